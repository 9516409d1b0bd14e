#pragma once
// TfrmRebuyHouse "輸入重購自用住宅資料": the sale and re-purchase of an
// owner-occupied residence of the income year, kept as the repurchase text.
#include <QDialog>

#include <string>

class QLabel;
class TCustomDateEdit;
class TGradBtn;
class TJDBEdit;
class TdmZVRMain;
struct TRebuyFields;
enum class TRebuyEditor;

class TfrmRebuyHouse : public QDialog {
    Q_OBJECT
public:
    // `result` is the text the dialog hands back; it is rebuilt on confirm.
    TfrmRebuyHouse(TdmZVRMain& dm, std::string& result, QWidget* parent = nullptr);

    void FormShow();
    void btnAddr1Click();
    void btnAddr2Click();
    void btnOkClick();
    void btnCancelClick();
    // The editors as the checks read them (CP950).
    TRebuyFields ReadFields() const;

    TCustomDateEdit *jdbdRehouse_SALE_YR = nullptr, *jdbdRehouse_REBUY_YR = nullptr;
    TJDBEdit *cedtRehouse_SALE_PRICE = nullptr, *cedtRehouse_REBUY_PRICE = nullptr;
    TJDBEdit *cedtRehouse_SALE_LOS = nullptr, *cedtRehouse_SALE_ADDR = nullptr, *cedtRehouse_REBUY_LOSN = nullptr;
    TGradBtn *btnOk = nullptr, *btnCancel = nullptr, *btnAddr1 = nullptr, *btnAddr2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    QWidget* Editor(TRebuyEditor editor) const;

    TdmZVRMain& dm_;
    std::string& result_;
    std::string seqno_;
};

// Shows the dialog over the current RebuyData; the new repurchase text when
// it closes with OK, else an empty text.
std::string ShowRebuyHouseDialog();
