#pragma once
// The institution and account editors of the filing pages: depositor, kind
// of institution, seven-digit code with the institution's name, account type
// (post office only) and account number, bound to mpUploadData through the
// page's data panel. One group sits in each filing panel; the barcode page's
// twin carries the suffix "2" on every name and the differences of that page.
//
// Shared between both groups: RequiredAcctLen (helpers/ZVRLoginState.h), the
// frame's BankNotFound and the one bank table of the data module
// (TdmZVRMain::LoadBankTable / LoadedBankTable).
#include <QObject>
#include <QPoint>

#include <functional>
#include <string>

class QComboBox;
class QLabel;
class TGradBtn;
class TJDBCodeComboBox;
class TJDBEdit;
class TJDBMemoryParsingPanel;
class TdmZVRMain;
class TfrmZVRMain;
struct TAccountControls;

class TZVRAccountEditors : public QObject {
public:
    // Builds the group in the panel with its top left corner at `origin`.
    TZVRAccountEditors(TfrmZVRMain& form, TJDBMemoryParsingPanel* panel, bool barcode, QPoint origin);

    // The page's payment or refund method ("2", "4", "5", ...); the record's
    // STUS until the page sets its own.
    std::function<std::string()> Method;
    // Opens the institution picker with the code and kind; true on OK, the
    // chosen institution then being mpCodeBank's current record.
    std::function<bool(const std::string& code, const std::string& kind)> PickBank;

    // ---- handlers ----
    void ShowAccountEditors(bool show);
    void mpnlUploadDataBeforeResetData();
    void mpnlUploadDataAfterResetData();
    void cjdbUploadData_BANK_TPChange();
    void cedtUploadData_BANKChange(bool userEdit);
    void cedtUploadData_BANKExit();
    void btnGetBankClick();
    void cjdbUploadData_ACCT_TPChange();
    void cedtUploadData_NullChange();
    bool cedtUploadData_ACCT_NOCheckData(const std::string& accountNo, std::string& errorMsg);
    void TntUploadData_IDNChange(int index);
    // Fills the depositor lists with the persons of the return.
    void ResetDepositors();

    // ---- components (names carry the suffix "2" on the barcode page) ----
    QComboBox* TntUploadData_IDN = nullptr;
    TJDBCodeComboBox* dbccUploadData_IDN = nullptr;
    QLabel* pnlUploadData_IDN = nullptr;
    QLabel *labAccuIDN = nullptr, *labBankTp = nullptr, *labBankNo = nullptr, *labBankName = nullptr;
    TJDBCodeComboBox* cjdbUploadData_BANK_TP = nullptr;
    TJDBEdit* cedtUploadData_BANK = nullptr;
    TJDBEdit* cedtUploadData_Null = nullptr;
    TGradBtn* btnGetBank = nullptr;
    QLabel* labAccuTp = nullptr;
    TJDBCodeComboBox* cjdbUploadData_ACCT_TP = nullptr;
    QLabel *labAccuNo = nullptr, *labAccMsg = nullptr, *labAccLen = nullptr, *labUnconnectedBank = nullptr;
    TJDBEdit* cedtUploadData_ACCT_NO = nullptr;
    QLabel *labMsg = nullptr, *labMsg3 = nullptr, *labMsg4 = nullptr; // barcode page: labMsg2 in labMsg

private:
    void Build(QPoint origin);
    void BindEvents();
    TAccountControls Controls() const;
    std::string Kind() const;
    std::string Code() const;
    std::string AccountType() const;
    void SetCode(const std::string& code);
    // Step 1 of every look-up: the name and BankNotFound; true when found.
    bool LookUp(const std::string& kind, const std::string& code);
    int InstitutionLength() const;
    void ShowLength(bool shown);
    bool RefundDue() const;
    bool TaxDue() const;
    // The unconnected-institution rule after a look-up or a pick.
    void CheckConnected();
    std::string Name(const char* base) const;

    TfrmZVRMain& form_;
    TdmZVRMain& dm_;
    TJDBMemoryParsingPanel* panel_;
    bool barcode_;
    bool picking_ = false;
    bool userEditedCode_ = false;
};

// Places one group in each filing panel (mpnlUploadData, mpnlUploadData2).
void InstallAccountEditors(TfrmZVRMain& form);
// The group of a filing panel, or nullptr.
TZVRAccountEditors* AccountEditors(TfrmZVRMain& form, bool barcode);
