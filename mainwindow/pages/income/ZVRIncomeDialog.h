#pragma once
// The frame shared by the cost and revenue dialogs of the income page: a
// data panel over the one record of mpRentDeductTemp, bound entry edits, and
// "完成登錄" and "取消". The bound edits reach the record only through the
// panel's UpdateRecord on confirm, so a cancel leaves it as it was.
#include <QDialog>
#include <QString>

#include <string>

class QLabel;
class TGradBtn;
class TJDBEdit;
class TJDBMemoryParsingPanel;
class TdmZVRMain;

class TIncomeDialog : public QDialog {
    Q_OBJECT
public:
    TIncomeDialog(TdmZVRMain& dm, const char* name, const QString& caption, QSize size,
                  QWidget* parent = nullptr);

    TJDBMemoryParsingPanel* cpnlRentDeduct = nullptr;
    TGradBtn *btnOk = nullptr, *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // After the record is shown in the bound edits.
    virtual void FormShow() {}

    // A bound amount edit of the panel: digits and the symbols, `length` characters.
    TJDBEdit* AmountEdit(const char* name, const char* field, const QRect& geometry, int length = 11,
                         const char* symbols = ".");
    QLabel* Label(const char* name, const QRect& geometry, const QString& text = {});
    // The confirm and cancel buttons at the given height.
    void PlaceButtons(int y);
    // Writes the bound edits into the record; false when the panel refused.
    bool StoreRecord();

    TdmZVRMain& dm_;
    int tab_ = 0;
};
