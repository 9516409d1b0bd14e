#pragma once
// The financial-institution picker "請在選擇列中點選金融機構名稱": the user
// narrows the bank table by kind, city and head office and picks a row; on
// OK the chosen institution is the current record of mpCodeBank.
#include <QDialog>

#include <string>

class QLabel;
class TGradBtn;
class TJDBCodeComboBox;
class TJDBGrid;
class TJDBMemoryParsingPanel;
class TdmZVRMain;

// "CODE" or "NAME": the order of the banks of kind "B"; kept for the run.
extern std::string BankSortMode;

// What the kind shown enables.
struct TBankPickerState {
    bool sortButtonsShown = false;
    bool bankKindEnabled = false;
    bool cityEnabled = false;
};
TBankPickerState BankPickerStateOf(const std::string& kind);
// The kind shown first: the initial kind when it is one of B, C, F, P, else "B".
std::string ShownBankKind(const std::string& initialKind);

class TfrmSelectBank : public QDialog {
public:
    TfrmSelectBank(QWidget* parent, TdmZVRMain& dm);

    std::string InitialBankType;
    std::string InitialBankCode;

    // ---- handlers ----
    void FormShow();
    void ccbxBankTpChange();
    void ccbxCityIDChange();
    void btnReselectClick();
    void btnBankCodeSortClick();
    void btnBankNameSortClick();
    void cgrdBankDblClick();
    void btnOKClick();
    void btnCancelClick();

    // ---- components ----
    QLabel *labBankTp = nullptr, *labCityID = nullptr, *labBankKind = nullptr;
    TJDBCodeComboBox *ccbxBankTp = nullptr, *ccbxCityID = nullptr, *ccbxBankKind = nullptr;
    TGradBtn *btnReselect = nullptr, *btnBankCodeSort = nullptr, *btnBankNameSort = nullptr;
    TJDBMemoryParsingPanel* mpnlBank = nullptr;
    TJDBGrid* cgrdBank = nullptr;
    TGradBtn *btnOK = nullptr, *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    void BindEvents();
    void LoadTable(const std::string& kind);
    // Makes the record of InitialBankCode current; the grid shows it at the top.
    void LocateInitialBank();
    void ShowCurrent();
    template <class Step> void HoldingNotices(Step step);

    TdmZVRMain& dm_;
    bool shown_ = false;
    bool filling_ = false;
};

// Creates the picker owned by `owner`, hands it the code and kind, shows it
// modally and frees it; true on OK.
bool ShowSelectBank(QWidget* owner, TdmZVRMain& dm, const std::string& initialCode,
                    const std::string& initialType);
