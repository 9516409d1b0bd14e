/*
 * Builds the widgets in which a filing page takes a depositor, an institution and an account
 * number, and keeps them consistent with one another. Build creates the widgets, then BindEvents
 * ties them and the data panel's reset callbacks to the handlers. A change of kind brings the bank
 * table and the account types in line, a user's change of code looks the institution up, and both
 * lead to RequiredAcctLen, against which the account number is finally checked. Because the two
 * groups share that length, BankNotFound and the bank table, what one leaves there is seen by the
 * other.
 */
#include "mainwindow/ZVRAccountEditors.h"

#include "helpers/CusDialog.h"
#include "helpers/IdentityChecks.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "identity/widgets/AccountEditorSteps.h"
#include "identity/widgets/BankAccountRules.h"
#include "identity/widgets/ZVRSelectBank.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/ZVRMainPersons.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBKernel.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBText.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <QComboBox>
#include <QLabel>

#include <utility>

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
// Codes and record fields pass through here before they are compared, so a value of spaces counts
// as empty.
std::string Trim(const std::string& text) { return std::string(TrimSpaces(text)); }

// Indexed by the barcode flag. The constructor names the object from this table and AccountEditors
// finds it again by the same entry, so the order must stay.
const char* const EditorsName[] = {"AccountEditors", "AccountEditors2"};

} // namespace

// ---- building ----

TZVRAccountEditors::TZVRAccountEditors(TfrmZVRMain& form, TJDBMemoryParsingPanel* panel, bool barcode,
                                       QPoint origin)
    : QObject(panel), form_(form), dm_(form.DataModule()), panel_(panel), barcode_(barcode) {
    setObjectName(EditorsName[barcode ? 1 : 0]);
    // The record is read at the time of the call, not now, so the method follows the record when
    // other data is loaded.
    Method = [this] { return Trim(dm_.mpUploadData.GetFieldAsString("STUS")); };
    PickBank = [this](const std::string& code, const std::string& kind) {
        return ShowSelectBank(&form_, dm_, code, kind);
    };
    // The widgets must exist before BindEvents dereferences them. This order also keeps the
    // property settings in Build from running the handlers of a half-built group.
    Build(origin);
    BindEvents();
}

// Name("labBankNo") gives "labBankNo" on the internet page and "labBankNo2" on the barcode page.
std::string TZVRAccountEditors::Name(const char* base) const {
    return std::string(base) + (barcode_ ? "2" : "");
}

// Geometries are relative to the group's corner. The code edit at (100, 64) lands at (120, 132)
// with the internet page's origin (20, 68), and at (120, 72) with the barcode page's (20, 8).
void TZVRAccountEditors::Build(QPoint origin) {
    QWidget* p = panel_;
    const int x = origin.x(), y = origin.y();
    auto label = [&](const char* base, QRect geometry, const char* caption) {
        const std::string name = Name(base);
        return Place<QLabel>(p, name.c_str(), geometry.translated(x, y),
                             {.caption = QString::fromUtf8(caption)});
    };
    // The widget class is deduced from the member passed in, so the declaration in the header
    // alone decides what is created.
    auto place = [&]<class W>(W*& member, const char* base, QRect geometry, int tab) {
        const std::string name = Name(base);
        member = Place<W>(p, name.c_str(), geometry.translated(x, y), {.tab = tab});
    };
    if (barcode_)
        labAccuIDN = label("labAccuIDN", {0, 0, 100, 24}, "存款人");
    place(TntUploadData_IDN, "TntUploadData_IDN", {100, 0, 160, 24}, 0);
    if (!barcode_) // the internet panel shows no caption beside the depositor list
        TntUploadData_IDN->setAccessibleName("存款人");
    // Hidden partner of the depositor list: this one is bound to the record's IDN, the visible one
    // takes the user's choice. TntUploadData_IDNChange carries the choice over by index, so both
    // lists need the same order.
    place(dbccUploadData_IDN, "dbccUploadData_IDN", {100, 0, 160, 24}, -1);
    dbccUploadData_IDN->SetJDBDataField("IDN");
    dbccUploadData_IDN->hide();
    pnlUploadData_IDN = label("pnlUploadData_IDN", {270, 0, 120, 24}, "");

    labBankTp = label("labBankTp", {0, 32, 100, 24}, "金融機構類別");
    place(cjdbUploadData_BANK_TP, "cjdbUploadData_BANK_TP", {100, 32, 200, 24}, 1);
    cjdbUploadData_BANK_TP->SetJDBDataField("BANK_TP");
    // Codes and names are matched by position: "B" belongs to the first name, "P" to the fourth.
    cjdbUploadData_BANK_TP->SetCodeIDList({"B", "C", "F", "P"});
    cjdbUploadData_BANK_TP->SetCodeNameList({"銀行", "信用合作社", "農漁會", "郵局"});
    cjdbUploadData_BANK_TP->SetEditReadOnly(true);
    cjdbUploadData_BANK_TP->SetAutoEditWidth(false);
    cjdbUploadData_BANK_TP->SetEditWidth(30);

    labBankNo = label("labBankNo", {0, 64, 100, 24}, "金融機構代號");
    place(cedtUploadData_BANK, "cedtUploadData_BANK", {100, 64, 100, 24}, 2);
    cedtUploadData_BANK->SetJDBDataField("BANK");
    cedtUploadData_BANK->SetValidTextType({ceftNumber});
    cedtUploadData_BANK->SetMaxLength(7);
    cedtUploadData_BANK->CheckAlways = true;
    cedtUploadData_BANK->CheckEmpty = true;
    labBankName = label("labBankName", {210, 64, 70, 24}, "金融機構");
    place(cedtUploadData_Null, "cedtUploadData_Null", {280, 64, 260, 24}, -1);
    // Display of the looked-up name. It gets no data field, cannot be typed in and is left out of
    // the Tab order.
    cedtUploadData_Null->setReadOnly(true);
    cedtUploadData_Null->AllowUpdate = false;
    cedtUploadData_Null->setFocusPolicy(Qt::NoFocus);
    place(btnGetBank, "btnGetBank", {550, 63, 130, 26}, 3);
    btnGetBank->setText("選取金融機構");
    labUnconnectedBank =
        label("labUnconnectedBank", {100, 92, 440, 20}, "非連線銀行，請輸入總行及分行代碼共 7 碼");
    labUnconnectedBank->setStyleSheet("color: red");
    labUnconnectedBank->hide();

    labAccuTp = label("labAccuTp", {0, 116, 100, 24}, "存款帳戶類別");
    place(cjdbUploadData_ACCT_TP, "cjdbUploadData_ACCT_TP", {100, 116, 200, 24}, 4);
    cjdbUploadData_ACCT_TP->SetJDBDataField("ACCT_TP");
    cjdbUploadData_ACCT_TP->SetEditReadOnly(true);
    cjdbUploadData_ACCT_TP->SetAutoEditWidth(false);
    cjdbUploadData_ACCT_TP->SetEditWidth(30);
    // The type row starts hidden; cjdbUploadData_BANK_TPChange brings it up for a kind other than
    // "B", "C" and "F".
    labAccuTp->hide();
    cjdbUploadData_ACCT_TP->hide();

    labAccuNo = label("labAccuNo", {0, 148, 100, 24}, "帳號");
    place(cedtUploadData_ACCT_NO, "cedtUploadData_ACCT_NO", {100, 148, 160, 24}, 5);
    cedtUploadData_ACCT_NO->SetJDBDataField("ACCT_NO");
    cedtUploadData_ACCT_NO->SetValidTextType({ceftNumber});
    cedtUploadData_ACCT_NO->SetMaxLength(AccountNoWidth);
    cedtUploadData_ACCT_NO->CheckAlways = true;
    cedtUploadData_ACCT_NO->CheckEmpty = true;
    labAccLen = label("labAccLen", {270, 148, 100, 24}, "帳號需");
    labAccLen->hide();
    labAccMsg = label("labAccMsg", {380, 148, 300, 24}, "帳號請參照存摺（非金融卡號碼）");
    if (barcode_) {
        labMsg =
            label("labMsg", {100, 178, 560, 20}, "帳號包含分行別、部、科目、編號及檢查碼，帳號不足請前補０");
        labMsg->setObjectName("labMsg2");
    } else {
        // One sentence in two labels: the second starts at 430, where the first ends (100 + 330).
        // ShowKindCaptions receives both, so they have to be kept together.
        labMsg = label("labMsg", {100, 178, 330, 20}, "帳號包含分行別、部、科目、編號及檢查碼，帳號不足請");
        labMsg4 = label("labMsg4", {430, 178, 60, 20}, "前補０");
        labMsg3 =
            label("labMsg3", {100, 200, 560, 20}, "稽徵機關於申報期間結束後，將進行扣款作業，請檢視存款餘額");
    }
}

void TZVRAccountEditors::BindEvents() {
    // The panel has a single callback of each sort, so one already installed is kept and called
    // first; plain assignment would silently drop it.
    auto previousBefore = panel_->BeforeResetData;
    panel_->BeforeResetData = [this, previousBefore](TJDBKernel* sender) {
        if (previousBefore)
            previousBefore(sender);
        mpnlUploadDataBeforeResetData();
    };
    auto previousAfter = panel_->AfterResetData;
    panel_->AfterResetData = [this, previousAfter](TJDBKernel* sender) {
        if (previousAfter)
            previousAfter(sender);
        mpnlUploadDataAfterResetData();
    };
    cjdbUploadData_BANK_TP->OnChange = [this](QWidget*) { cjdbUploadData_BANK_TPChange(); };
    // textEdited (the user's edits only) comes before the change itself.
    connect(cedtUploadData_BANK, &QLineEdit::textEdited, this, [this] { userEditedCode_ = true; });
    // Reading the flag also clears it. A typed digit arrives as true, while a later SetCode from
    // the program arrives as false and starts no look-up.
    cedtUploadData_BANK->OnChange = [this](TJDBEdit*) {
        cedtUploadData_BANKChange(std::exchange(userEditedCode_, false));
    };
    cedtUploadData_BANK->OnExit = [this](QWidget*) { cedtUploadData_BANKExit(); };
    connect(btnGetBank, &TGradBtn::clicked, this, [this] { btnGetBankClick(); });
    cjdbUploadData_ACCT_TP->OnChange = [this](QWidget*) { cjdbUploadData_ACCT_TPChange(); };
    cedtUploadData_Null->OnChange = [this](TJDBEdit*) { cedtUploadData_NullChange(); };
    cedtUploadData_ACCT_NO->OnCheckData = [this](QWidget*, const std::string&, const std::string&,
                                                 const std::string& newValue, std::string& errorMsg,
                                                 bool& hasError) {
        // An error found by an earlier check stands, with its message; the length is tested only
        // when there is none.
        if (!hasError)
            hasError = cedtUploadData_ACCT_NOCheckData(newValue, errorMsg);
    };
    // QComboBox::activated comes from the user's choice, not from the program refilling the list,
    // so ResetDepositors does not overwrite the record's depositor through this path.
    connect(TntUploadData_IDN, &QComboBox::activated, this,
            [this](int index) { TntUploadData_IDNChange(index); });
}

// ---- values ----

std::string TZVRAccountEditors::Kind() const { return Trim(cjdbUploadData_BANK_TP->GetCode()); }
std::string TZVRAccountEditors::Code() const { return Trim(cedtUploadData_BANK->Text()); }
std::string TZVRAccountEditors::AccountType() const { return Trim(cjdbUploadData_ACCT_TP->GetCode()); }
void TZVRAccountEditors::SetCode(const std::string& code) { cedtUploadData_BANK->SetText(code); }

// The members are filled by position, so this order must match the declaration of
// TAccountControls. The shared helpers can then work on either group.
TAccountControls TZVRAccountEditors::Controls() const {
    return {cjdbUploadData_BANK_TP, cedtUploadData_BANK, cedtUploadData_Null, cjdbUploadData_ACCT_TP,
            labUnconnectedBank};
}

// After true, mpCodeBank's current record is the institution found, which callers read through
// CurrentBank.
bool TZVRAccountEditors::LookUp(const std::string& kind, const std::string& code) {
    return ShowLookedUpBank(dm_, Controls(), kind, code, form_.BankNotFound).has_value();
}

// After a failed look-up the current bank record need not belong to the code on screen, so its
// length is not used; 0 stands for no known length.
int TZVRAccountEditors::InstitutionLength() const {
    return form_.BankNotFound ? 0 : CurrentBank(dm_.mpCodeBank).accountLength;
}

// The caption is made from the shared RequiredAcctLen, so callers set that first.
void TZVRAccountEditors::ShowLength(bool shown) {
    labAccLen->setText(Q(AccountLengthCaption(RequiredAcctLen)));
    labAccLen->setVisible(shown);
}

// The comparison is strict: an amount of zero is neither a refund nor, in TaxDue, a tax to pay.
bool TZVRAccountEditors::RefundDue() const { return FieldAmount(dm_.mpCalcAll, "PayBack") > Currency(); }
bool TZVRAccountEditors::TaxDue() const { return FieldAmount(dm_.mpCalcAll, "Pay") > Currency(); }

// Call it right after a look-up or pick, while the institution is the current bank record. For an
// institution with connect "N", a refund empties code and name after a message, a tax to pay keeps
// them and shows the red hint, and with neither nothing happens.
void TZVRAccountEditors::CheckConnected() {
    if (form_.BankNotFound || CurrentBank(dm_.mpCodeBank).connect != "N")
        return;
    if (RefundDue()) {
        ShowMsgInfo("Hint_Upload_ChkBank");
        SetCode({});
        cedtUploadData_Null->SetText({});
        // The refused institution may still be the table's current record; the flag makes
        // InstitutionLength return 0 instead of its length.
        form_.BankNotFound = true;
    } else if (TaxDue()) {
        labUnconnectedBank->show();
    }
}

// ---- handlers ----

void TZVRAccountEditors::ShowAccountEditors(bool show) {
    // Some labels exist on one page only, hence the null test below. labAccLen and
    // labUnconnectedBank are not in this list: their handlers decide when they show.
    for (QWidget* control : std::initializer_list<QWidget*>{
             TntUploadData_IDN, pnlUploadData_IDN, labBankTp, cjdbUploadData_BANK_TP, labBankNo,
             cedtUploadData_BANK, labBankName, cedtUploadData_Null, btnGetBank, labAccMsg, labAccuNo,
             cedtUploadData_ACCT_NO, labMsg, labMsg3, labMsg4, labAccuIDN})
        if (control)
            control->setVisible(show);
    // The type's own state: the window is disabled while it is busy.
    const bool typeEnabled = OwnEnabled(cjdbUploadData_ACCT_TP);
    // The enabled state doubles as the memory of whether the type row applies: on the internet
    // page cjdbUploadData_BANK_TPChange disables it for "B", "C" and "F", so showing the group
    // again does not bring the row back.
    const bool typeShown = show && typeEnabled;
    labAccuTp->setVisible(typeShown);
    cjdbUploadData_ACCT_TP->setVisible(typeShown);
    if (barcode_ && !typeEnabled)
        cjdbUploadData_ACCT_TP->SetCode({});
}

// Until the new data has been looked up, the current bank record may belong to the old data. The
// flag keeps cedtUploadData_NullChange from taking a length from it.
void TZVRAccountEditors::mpnlUploadDataBeforeResetData() { form_.BankNotFound = true; }

void TZVRAccountEditors::mpnlUploadDataAfterResetData() {
    const std::string storedKind = Trim(dm_.mpUploadData.GetFieldAsString("BANK_TP"));
    const std::string storedCode = Trim(dm_.mpUploadData.GetFieldAsString("BANK"));
    // Kind and code must both be stored for a look-up. A record with kind "B" but no code gets an
    // empty name and counts as not found.
    if (!storedKind.empty() && !storedCode.empty()) {
        LookUp(storedKind, Code());
    } else {
        cedtUploadData_Null->SetText({});
        form_.BankNotFound = true;
    }
    if (barcode_)
        labBankNo->setText(storedKind == "P" ? "郵局局號" : "金融機構代號");
}

// The order matters: the bank table has to match the kind before LookUp searches it, and the
// account types have to be refilled before cjdbUploadData_ACCT_TPChange derives a length from the
// selected one.
void TZVRAccountEditors::cjdbUploadData_BANK_TPChange() {
    const std::string kind = Kind();
    const std::string method = Method();
    labAccLen->hide();
    // On the barcode page, kinds other than "P" change the captions only under methods "2" and
    // "4"; under another method they stay as they were.
    if (barcode_) {
        if (kind == "P") {
            labBankNo->setText("郵局局號");
            labMsg->hide();
        } else if (method == "2" || method == "4") {
            labBankNo->setText("金融機構代號");
            labMsg->show();
        }
    } else {
        ShowKindCaptions(labBankNo, labMsg, labMsg4, kind);
    }
    if (!kind.empty())
        EnsureBankTable(dm_, kind);
    else
        LoadBankTableShown(dm_, kind);
    // While the internet page takes over a picked institution, a look-up of the code still in the
    // edit could move the table away from the picked record, so it is skipped.
    if (barcode_ || !picking_)
        LookUp(kind, Code());

    labAccLen->hide();
    SetAccountTypes(cjdbUploadData_ACCT_TP, kind);
    // The refilled list may leave the selection without a change event, so name and handler are
    // brought up to date explicitly.
    cjdbUploadData_ACCT_TP->SyncCodeName();
    cjdbUploadData_ACCT_TPChange();

    const bool institution = kind == "B" || kind == "C" || kind == "F";
    // On the internet page, a method such as "5" leaves the type row and its checks untouched.
    if (barcode_ || method == "2" || method == "4" || method == "0") {
        if (!institution) {
            // isVisibleTo ignores whether the panel itself is shown, so the answer is right even
            // while the page is hidden; isVisible would then be false.
            if (cjdbUploadData_BANK_TP->isVisibleTo(panel_)) {
                labAccuTp->show();
                cjdbUploadData_ACCT_TP->show();
                cjdbUploadData_ACCT_TP->setEnabled(true);
                cjdbUploadData_ACCT_TP->CheckAlways = true;
                cjdbUploadData_ACCT_TP->CheckEmpty = true;
            }
        } else {
            labAccuTp->hide();
            cjdbUploadData_ACCT_TP->hide();
            cjdbUploadData_ACCT_TP->setEnabled(barcode_); // the barcode page only hides it
            // A hidden type is neither checked nor kept, so the user is not stopped by a field out
            // of sight.
            cjdbUploadData_ACCT_TP->CheckAlways = false;
            cjdbUploadData_ACCT_TP->CheckEmpty = false;
            cjdbUploadData_ACCT_TP->SetCode({});
            // This code belongs to type "J", which puts it in by itself; it must not remain beside
            // a kind "B", "C" or "F".
            if (Code() == PostalTransferBank)
                SetCode({});
        }
    }
    ShowLength(!kind.empty() && !Code().empty() && RequiredAcctLen > 0 &&
               cedtUploadData_BANK->isVisibleTo(panel_));
}

// Program changes stop after StartCodeChange, because the code that made them does its own
// look-up. For a user's edit, LookUp has to come before the length rule, since InstitutionLength
// reads the flag and record it leaves.
void TZVRAccountEditors::cedtUploadData_BANKChange(bool userEdit) {
    StartCodeChange(Controls());
    if (!userEdit)
        return;
    if (LookUp(Kind(), Code())) {
        RequiredAcctLen = AccountLengthRule(AccountType(), InstitutionLength());
        ShowLength(cedtUploadData_ACCT_NO->isVisibleTo(panel_) && RequiredAcctLen != 0);
        // An unconnected institution under a refund is refused when the edit is left.
        if (!RefundDue() && CurrentBank(dm_.mpCodeBank).connect == "N" && TaxDue())
            labUnconnectedBank->show();
    } else {
        labAccLen->hide();
    }
}

void TZVRAccountEditors::cedtUploadData_BANKExit() {
    // The focus also leaves when the window is deactivated, hidden or destroyed: no check then.
    if (!panel_->window()->isActiveWindow())
        return;
    // On the barcode page the code is checked on leaving only under method "2".
    if (barcode_ && Method() != "2")
        return;
    const std::string code = Code();
    if (code.empty())
        return;
    // Looked up again although typing already did so: the other group may have moved the shared
    // table since, or the program may have set the code.
    if (LookUp(Kind(), code)) {
        CheckConnected();
        return;
    }
    ReportUnknownCode(Controls(), RefundDue(), code);
}

void TZVRAccountEditors::btnGetBankClick() {
    // False means that no pick was taken over, and the remaining steps are left out.
    if (!TakePickedBank(dm_, Controls(), PickBank, form_.BankNotFound, RequiredAcctLen, picking_))
        return;
    // This may refuse the pick and set BankNotFound, which is why the flag is tested again when
    // the length is shown.
    CheckConnected();
    cjdbUploadData_ACCT_TPChange();
    ShowLength(cedtUploadData_ACCT_NO->isVisibleTo(panel_) && RequiredAcctLen != 0 && !form_.BankNotFound);
}

// Type "H" fixes the length at 7 and type "J" at 8, whatever the institution. "J" also fixes the
// code, so going from "J" to "H" has to remove that code and its name again.
void TZVRAccountEditors::cjdbUploadData_ACCT_TPChange() {
    const std::string type = AccountType();
    if (type == "H") {
        RequiredAcctLen = 7;
        ShowLength(cedtUploadData_ACCT_NO->isVisibleTo(panel_));
        if (Code() == PostalTransferBank) {
            SetCode({});
            cedtUploadData_Null->SetText({});
        }
    } else if (type == "J") {
        RequiredAcctLen = 8;
        SetCode(PostalTransferBank);
        ShowLength(cedtUploadData_ACCT_NO->isVisibleTo(panel_));
        // This look-up only supplies the name for the fixed code, so BankNotFound is put back to
        // what it was before.
        const bool notFound = form_.BankNotFound;
        const std::optional<TBankEntry> bank = LookUpBank(dm_, Kind(), PostalTransferBank);
        cedtUploadData_Null->SetText(bank ? bank->name : std::string());
        form_.BankNotFound = notFound;
        if (barcode_)
            cedtUploadData_BANKChange(false);
    } else if (!barcode_) {
        // For other types the internet page derives the length anew; the barcode page keeps the
        // present one.
        RequiredAcctLen = LengthAfterAccountType(type, form_.BankNotFound, RequiredAcctLen);
    }
}

// Runs when the displayed name changes, so the length follows the institution even if the program
// set the code. When none was found, RequiredAcctLen stays and just the caption is renewed.
void TZVRAccountEditors::cedtUploadData_NullChange() {
    if (!form_.BankNotFound)
        RequiredAcctLen = AccountLengthRule(AccountType(), InstitutionLength());
    labAccLen->setText(Q(AccountLengthCaption(RequiredAcctLen)));
}

// Returns true for an error, with the message filled in. The length is worked out again here
// because the other group writes the same variable; a result of 7 puts "7" into the message.
bool TZVRAccountEditors::cedtUploadData_ACCT_NOCheckData(const std::string& accountNo,
                                                         std::string& errorMsg) {
    RequiredAcctLen =
        CheckedAccountLength(AccountType(), form_.BankNotFound, RequiredAcctLen, InstitutionLength());
    if (!AccountLengthWrong(accountNo, RequiredAcctLen))
        return false;
    errorMsg = FormatMessageText("Error_CalcAll_AcctLen", {std::to_string(RequiredAcctLen)});
    return true;
}

void TZVRAccountEditors::TntUploadData_IDNChange(int index) {
    const QStringList& codes = dbccUploadData_IDN->CodeIDList();
    // An index outside the list gives an empty code, which clears the depositor in the record and
    // on the label.
    const std::string idn = index >= 0 && index < codes.size() ? QStringToCp950(codes[index]) : std::string();
    dbccUploadData_IDN->SetCode(idn);
    pnlUploadData_IDN->setText(Q(idn));
    // One passing test of the three is enough. The message is a notice: the chosen depositor stays
    // set.
    if (!barcode_ && index >= 0 && Method() == "5" && !IsValidIDN(idn) && !IsValidForeignIDN(idn) &&
        !IsValidARC(idn))
        ShowMsgInfo("身分證檢核錯誤，請確認，若有錯誤，請至〔基本資料〕頁修改");
}

// The hidden and the visible list are refilled together, since a choice is carried from one to the
// other by index.
void TZVRAccountEditors::ResetDepositors() {
    if (barcode_) {
        ResetAllDepntCode4(form_, dbccUploadData_IDN);
        ResetAllDepntSpeCode4(form_, TntUploadData_IDN);
    } else {
        ResetAllDepntCode3(form_, dbccUploadData_IDN);
        ResetAllDepntSpeCode3(form_, TntUploadData_IDN);
    }
}

// ---- installing ----

void InstallAccountEditors(TfrmZVRMain& form) {
    // The internet page's hints 1 and 2 and the method lists lie above its group.
    new TZVRAccountEditors(form, form.mpnlUploadData, false, {20, 68});
    // Nothing keeps the pointer: the panel is the parent and deletes the group with itself.
    new TZVRAccountEditors(form, form.mpnlUploadData2, true, {20, 8});
}

TZVRAccountEditors* AccountEditors(TfrmZVRMain& form, bool barcode) {
    TJDBMemoryParsingPanel* panel = barcode ? form.mpnlUploadData2 : form.mpnlUploadData;
    if (!panel)
        return nullptr;
    // The class has no Q_OBJECT, so findChild cannot search for its type; the object is found by
    // name and then cast. A panel without a group gives nullptr.
    return dynamic_cast<TZVRAccountEditors*>(
        panel->findChild<QObject*>(EditorsName[barcode ? 1 : 0], Qt::FindDirectChildrenOnly));
}
