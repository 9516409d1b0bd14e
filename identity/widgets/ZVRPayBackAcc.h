#pragma once
// TfrmZVRPayBackAcc "輸入退稅帳號": when the return shows tax to pay, the
// account into which a later refund is paid: depositor, institution kind and
// code, account type (post office only) and account number. The dialog
// closes with OK and hands the account back; the filing page copies it and
// then starts its upload or barcode action.
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class TGradBtn;
class TJDBCodeComboBox;
class TJDBEdit;
class TdmZVRMain;
struct TAccountControls;

// The refund account, as the filing page's hidden editors hold it (CP950 codes).
struct TPayBackAccount {
    std::string bank, bankTp, acctNo, acctTp, idn;
    bool ref30 = false; // REF_B_30_MK
};

// A depositor the pick list offers.
struct TPayBackDepositor {
    std::string idn;      // CP950
    std::string nm;       // NM of mpAllDepnts, CP950
    std::u16string shown; // the name the list shows
};

// The persons of mpAllDepnts the dialog offers: the taxpayer and the spouse
// named by the basic record's name codes, the others with a resident-
// certificate number or the form of a national ID number, named by their own
// name codes (or NM when those are empty).
std::vector<TPayBackDepositor> PayBackDepositors(TdmZVRMain& dm);

// The checks of the account upload in their order; the message of the first
// that fails, formatted; empty when all pass.
std::string PayBackAccountError(const TPayBackAccount& account, int requiredLength);

class TfrmZVRPayBackAcc : public QDialog {
public:
    // `barcode`: opened from the barcode filing page; `actionCaption` is that
    // page's action button caption, named in the memo.
    TfrmZVRPayBackAcc(TdmZVRMain& dm, bool barcode, const TPayBackAccount& initial,
                      const std::string& actionCaption, QWidget* parent = nullptr);

    // What the dialog hands back on OK.
    TPayBackAccount Account() const;
    // The institution picker; true on OK. Replaceable for tests.
    std::function<bool(const std::string& code, const std::string& kind)> PickBank;
    // The small-refund consent as the user ticks it, for the filing page to
    // take at once (it stays when the dialog is left without the upload).
    std::function<void(bool checked)> OnRef30Click;

    bool BankNotFound = true;
    int DialogAcctLen = 0;

    // ---- handlers ----
    void FormShow();
    void cjdbUploadData_BANK_TPChange();
    void cjdbUploadData_ACCT_TPChange();
    void cedtUploadData_BANKChange(bool userEdit);
    void cedtUploadData_BANKExit();
    void cedtUploadData_NullChange();
    void cedtUploadData_ACCT_NOCheckData(std::string& errorMsg, bool& hasError);
    void cedtUploadData_ACCT_NOExit();
    void chkREF_30MKClick();
    void btnGetBankClick();
    void TntUploadData_IDNChange(int index);
    bool chkACCT_NO_DATA(const std::string& accountNo);
    void btnAccUploadClick();

    // ---- components ----
    QLabel *labNotice = nullptr, *labFill = nullptr, *labOnlyRefund = nullptr;
    QPlainTextEdit* memNote = nullptr;
    QLabel *labDepositor = nullptr, *pnlUploadData_IDN = nullptr;
    QComboBox* TntUploadData_IDN = nullptr;
    QLabel* labBankTp = nullptr;
    TJDBCodeComboBox* cjdbUploadData_BANK_TP = nullptr;
    QLabel* labBankNo = nullptr;
    TJDBEdit *cedtUploadData_BANK = nullptr, *cedtUploadData_Null = nullptr;
    TGradBtn* btnGetBank = nullptr;
    QLabel *labUnconnectedBank = nullptr, *labAccuTp = nullptr;
    TJDBCodeComboBox* cjdbUploadData_ACCT_TP = nullptr;
    QLabel* labAccuNo = nullptr;
    TJDBEdit* cedtUploadData_ACCT_NO = nullptr;
    QLabel *labAccLen = nullptr, *labAccMsg = nullptr, *labMsg = nullptr, *labMsg4 = nullptr;
    QCheckBox* chkREF_30MK = nullptr;
    TGradBtn *btnAccUpload = nullptr, *btn2 = nullptr;

private:
    void BuildForm();
    void BindEvents();
    std::string Kind() const;
    std::string Code() const;
    std::string AccountType() const;
    TAccountControls Controls() const;
    bool LookUp();
    int RequiredLength();
    void ShowLength();
    bool RefundDue() const;

    TdmZVRMain& dm_;
    bool barcode_;
    TPayBackAccount initial_;
    std::string actionCaption_;
    std::vector<TPayBackDepositor> depositors_;
    bool picking_ = false;
    bool userEditedCode_ = false;
};
