/*
 * Collects the account for a tax refund and checks it before the dialog may close with accept.
 * FormShow loads initial_ into the controls, and Account() reads them back as one value. The
 * institution kind selects the bank table, the code is looked up in it, and the bank and account
 * type give the required length. That length is kept in DialogAcctLen, which the captions, the
 * focus-out hint and the upload check share; BankNotFound tells them whether the code is known.
 * Handlers clear and refill each other's fields, so the order of the calls matters.
 */
#include "identity/widgets/ZVRPayBackAcc.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/IdentityChecks.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZVRLib.h"
#include "identity/widgets/AccountEditorSteps.h"
#include "identity/widgets/BankAccountRules.h"
#include "identity/widgets/ZVRSelectBank.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBText.h"
#include "recordmodel/widgets/JDBWarn.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include <utility>

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string Trim(const std::string& text) { return std::string(TrimSpaces(text)); }

// Codes that HexTextToWide rejects by throwing give an empty name, so one bad record does not stop
// the whole list.
std::u16string NameOf(const std::string& codes) {
    try {
        return HexTextToWide(Trim(codes));
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

// ---- rules ----

std::vector<TPayBackDepositor> PayBackDepositors(TdmZVRMain& dm) {
    // Lists the people who may be named as account holder, in the order of mpAllDepnts. The walk
    // moves that table's current record, so a caller should not rely on its earlier position.
    const std::string payer = Trim(dm.mpBasic.GetFieldAsString("IDN"));
    const std::string spouse = Trim(dm.mpBasic.GetFieldAsString("SPOUS_IDN"));
    std::vector<TPayBackDepositor> result;
    TMemoryParsing& persons = dm.mpAllDepnts;
    for (int n = 0; n < persons.GetRecordCount(); ++n) {
        persons.MoveTo(n);
        TPayBackDepositor person{
            Trim(persons.GetFieldAsString("IDN")), Trim(persons.GetFieldAsString("NM")), {}};
        // The test for an empty number keeps a person without an ID from matching a payer or
        // spouse whose ID is blank. Both take their shown name from mpBasic and not from their own
        // row.
        if (!payer.empty() && person.idn == payer)
            person.shown = NameOf(dm.mpBasic.GetFieldAsString("NMCODE"));
        else if (!spouse.empty() && person.idn == spouse)
            person.shown = NameOf(dm.mpBasic.GetFieldAsString("SPOUSCODE"));
        else if (IsValidARC(person.idn) || IsIDNFormat(person.idn)) {
            // Other people are listed only if their number passes one of the two ID checks; the
            // rest are skipped. The name in NMCODE is preferred, and the Cp950 name is converted
            // only when that one is empty or unreadable.
            person.shown = NameOf(persons.GetFieldAsString("NMCODE"));
            if (person.shown.empty())
                person.shown = Utf8ToUtf16Replacing(Cp950ToUtf8(person.nm));
        } else
            continue;
        result.push_back(std::move(person));
    }
    return result;
}

// Returns the first problem found, or an empty text when the account may be used. Empty fields are
// tested before the length, so a blank account number gets its own message. With requiredLength 7,
// the length message is filled with "7".
std::string PayBackAccountError(const TPayBackAccount& account, int requiredLength) {
    const std::string idn = Trim(account.idn);
    // "<?>" counts as no depositor, just like an empty number.
    if (idn.empty() || idn == "<?>")
        return "存款人資料不可為空白，請重新輸入!";
    if (Trim(account.bankTp).empty())
        return "金融機構類別不可為空白，請重新輸入!";
    if (Trim(account.bank).empty())
        return "金融機構代號不可為空白，請重新輸入!";
    if (Trim(account.acctNo).empty())
        return "帳號不可為空白，請重新輸入!";
    if (AccountLengthWrong(account.acctNo, requiredLength))
        return FormatMessageText("Error_CalcAll_AcctLen", {std::to_string(requiredLength)});
    return {};
}

// ---- building ----

TfrmZVRPayBackAcc::TfrmZVRPayBackAcc(TdmZVRMain& dm, bool barcode, const TPayBackAccount& initial,
                                     const std::string& actionCaption, QWidget* parent)
    : QDialog(parent), dm_(dm), barcode_(barcode), initial_(initial), actionCaption_(actionCaption) {
    // The bank chooser is held as a function, so it can be replaced without touching
    // btnGetBankClick.
    PickBank = [this](const std::string& code, const std::string& kind) {
        return ShowSelectBank(this, dm_, code, kind);
    };
    // The widgets must exist before they are bound. Binding second also means that the settings
    // made while building run none of the handlers.
    BuildForm();
    BindEvents();
}

void TfrmZVRPayBackAcc::BuildForm() {
    PlaceForm(*this, {"frmZVRPayBackAcc",
                      "輸入退稅帳號",
                      {640, 520},
                      ProgramFontPixels(QStringLiteral("新細明體"), 15),
                      true});
    labNotice = Place<QLabel>(this, "labNotice", {20, 10, 600, 26}, {.caption = "愛心叮嚀！"});
    labNotice->setStyleSheet("color: red; font-weight: bold");
    memNote = Place<QPlainTextEdit>(this, "memNote", {20, 40, 600, 100});
    memNote->setReadOnly(true);
    memNote->setFont(ProgramFontPixels(QStringLiteral("新細明體"), 13));
    memNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memNote->setFocusPolicy(Qt::NoFocus);
    labFill = Place<QLabel>(this, "labFill", {20, 146, 200, 24}, {.caption = "◎請填入您的帳號："});
    labOnlyRefund = Place<QLabel>(this, "labOnlyRefund", {220, 146, 400, 24},
                                  {.caption = "（此帳號僅供匯入退稅款使用，非供繳稅扣款用）"});
    labOnlyRefund->setStyleSheet("color: blue");

    labDepositor = Place<QLabel>(this, "labDepositor", {20, 180, 110, 24}, {.caption = "存款人"});
    TntUploadData_IDN = Place<QComboBox>(this, "TntUploadData_IDN", {130, 180, 180, 26}, {.tab = 0});
    pnlUploadData_IDN = Place<QLabel>(this, "pnlUploadData_IDN", {320, 180, 140, 26});
    labBankTp = Place<QLabel>(this, "labBankTp", {20, 214, 110, 24}, {.caption = "金融機構類別"});
    cjdbUploadData_BANK_TP =
        Place<TJDBCodeComboBox>(this, "cjdbUploadData_BANK_TP", {130, 214, 200, 26}, {.tab = 1});
    cjdbUploadData_BANK_TP->SetAutoEditWidth(false);
    cjdbUploadData_BANK_TP->SetEditWidth(30);
    // Codes and names are paired by position, so "P" is 郵局. The change handler compares these
    // letters, and both lists must be changed together.
    cjdbUploadData_BANK_TP->SetCodeIDList({"B", "C", "F", "P"});
    cjdbUploadData_BANK_TP->SetCodeNameList({"銀行", "信用合作社", "農漁會", "郵局"});
    labBankNo = Place<QLabel>(this, "labBankNo", {20, 248, 110, 24}, {.caption = "金融機構代號"});
    cedtUploadData_BANK = Place<TJDBEdit>(this, "cedtUploadData_BANK", {130, 248, 100, 26}, {.tab = 2});
    cedtUploadData_BANK->SetValidTextType({ceftNumber});
    cedtUploadData_BANK->SetMaxLength(7);
    cedtUploadData_Null = Place<TJDBEdit>(this, "cedtUploadData_Null", {236, 248, 240, 26});
    // The bank's name is filled in by the program only; without focus it is also left out of the
    // tab order.
    cedtUploadData_Null->setReadOnly(true);
    cedtUploadData_Null->setFocusPolicy(Qt::NoFocus);
    cedtUploadData_Null->setAccessibleName(
        QStringLiteral("金融機構名稱")); // the chosen bank's name beside its code
    btnGetBank =
        Place<TGradBtn>(this, "btnGetBank", {484, 247, 136, 28}, {.caption = "選取金融機構", .tab = 3});
    labUnconnectedBank = Place<QLabel>(this, "labUnconnectedBank", {130, 278, 490, 20},
                                       {.caption = "非連線\"銀行\"，請輸入總行及分行代碼共 7 碼"});
    labUnconnectedBank->setStyleSheet("color: red");
    labUnconnectedBank->hide();
    labAccuTp = Place<QLabel>(this, "labAccuTp", {20, 302, 110, 24}, {.caption = "存款帳戶類別"});
    cjdbUploadData_ACCT_TP =
        Place<TJDBCodeComboBox>(this, "cjdbUploadData_ACCT_TP", {130, 302, 200, 26}, {.tab = 4});
    cjdbUploadData_ACCT_TP->SetAutoEditWidth(false);
    cjdbUploadData_ACCT_TP->SetEditWidth(30);
    // The account type starts hidden and appears once a kind other than "B", "C" or "F" is chosen.
    labAccuTp->hide();
    cjdbUploadData_ACCT_TP->hide();
    labAccuNo = Place<QLabel>(this, "labAccuNo", {20, 336, 110, 24}, {.caption = "帳號"});
    cedtUploadData_ACCT_NO = Place<TJDBEdit>(this, "cedtUploadData_ACCT_NO", {130, 336, 180, 26}, {.tab = 5});
    cedtUploadData_ACCT_NO->SetValidTextType({ceftNumber});
    cedtUploadData_ACCT_NO->SetMaxLength(AccountNoWidth);
    labAccLen = Place<QLabel>(this, "labAccLen", {316, 336, 90, 26}, {.caption = "帳號需"});
    labAccLen->hide();
    labAccMsg = Place<QLabel>(this, "labAccMsg", {406, 336, 230, 26},
                              {.font = ProgramFontPixels(QStringLiteral("新細明體"), 13),
                               .caption = "帳號請參照存摺（非金融卡號碼）"});
    labMsg = Place<QLabel>(this, "labMsg", {130, 366, 380, 20},
                           {.caption = "帳號包含分行別、部、科目、編號及檢查碼，帳號不足請"});
    labMsg4 = Place<QLabel>(this, "labMsg4", {510, 366, 60, 20}, {.caption = "前補０"});
    chkREF_30MK = Place<QCheckBox>(
        this, "chkREF_30MK", {20, 404, 610, 28},
        {.font = ProgramFontPixels(QStringLiteral("新細明體"), 13),
         .caption = "如經國稅局日後核定退稅金額30元以下，且無法直撥時，同意不領取退稅憑單（支票）",
         .tab = 6});
    btnAccUpload =
        Place<TGradBtn>(this, "btnAccUpload", {160, 458, 140, 36}, {.caption = "帳號上傳", .tab = 7});
    btn2 = Place<TGradBtn>(this, "btn2", {340, 458, 140, 36}, {.caption = "離開", .tab = 8});
}

void TfrmZVRPayBackAcc::BindEvents() {
    cjdbUploadData_BANK_TP->OnChange = [this](QWidget*) { cjdbUploadData_BANK_TPChange(); };
    cjdbUploadData_ACCT_TP->OnChange = [this](QWidget*) { cjdbUploadData_ACCT_TPChange(); };
    // textEdited comes only from typing, not from text set by the program. The flag is taken and
    // reset by the next OnChange, so one keystroke counts once and a later SetText is seen as a
    // program change.
    connect(cedtUploadData_BANK, &QLineEdit::textEdited, this, [this] { userEditedCode_ = true; });
    cedtUploadData_BANK->OnChange = [this](TJDBEdit*) {
        cedtUploadData_BANKChange(std::exchange(userEditedCode_, false));
    };
    cedtUploadData_BANK->OnExit = [this](QWidget*) { cedtUploadData_BANKExit(); };
    cedtUploadData_Null->OnChange = [this](TJDBEdit*) { cedtUploadData_NullChange(); };
    cedtUploadData_ACCT_NO->OnCheckData = [this](QWidget*, const std::string&, const std::string&,
                                                 const std::string&, std::string& errorMsg, bool& hasError) {
        cedtUploadData_ACCT_NOCheckData(errorMsg, hasError);
    };
    cedtUploadData_ACCT_NO->OnExit = [this](QWidget*) { cedtUploadData_ACCT_NOExit(); };
    connect(chkREF_30MK, &QCheckBox::clicked, this, [this] { chkREF_30MKClick(); });
    connect(btnGetBank, &TGradBtn::clicked, this, [this] { btnGetBankClick(); });
    connect(TntUploadData_IDN, &QComboBox::activated, this,
            [this](int index) { TntUploadData_IDNChange(index); });
    connect(btnAccUpload, &TGradBtn::clicked, this, [this] { btnAccUploadClick(); });
    // Leaving runs none of the account checks.
    connect(btn2, &TGradBtn::clicked, this, &QDialog::reject);
}

// ---- values ----

std::string TfrmZVRPayBackAcc::Kind() const { return Trim(cjdbUploadData_BANK_TP->GetCode()); }
std::string TfrmZVRPayBackAcc::Code() const { return Trim(cedtUploadData_BANK->Text()); }
std::string TfrmZVRPayBackAcc::AccountType() const { return Trim(cjdbUploadData_ACCT_TP->GetCode()); }
// True when the calculated PayBack is above the default Currency value. Banks whose connect is "N"
// are treated differently depending on this.
bool TfrmZVRPayBackAcc::RefundDue() const { return FieldAmount(dm_.mpCalcAll, "PayBack") > Currency(); }

// Bundles the widgets that the shared account steps work on. They are matched by position, so the
// order must follow the fields of TAccountControls.
TAccountControls TfrmZVRPayBackAcc::Controls() const {
    return {cjdbUploadData_BANK_TP, cedtUploadData_BANK, cedtUploadData_Null, cjdbUploadData_ACCT_TP,
            labUnconnectedBank};
}

// Looks up the present kind and code and shows the result. A true answer must come before
// CurrentBank is used, because CurrentBank is given only the table and no code.
bool TfrmZVRPayBackAcc::LookUp() {
    return ShowLookedUpBank(dm_, Controls(), Kind(), Code(), BankNotFound).has_value();
}

// The length is shown only when kind and code are both filled, the bank is known and the length is
// above 0; a length of 0 shows nothing.
void TfrmZVRPayBackAcc::ShowLength() {
    labAccLen->setText(Q(AccountLengthCaption(DialogAcctLen)));
    labAccLen->setVisible(!Kind().empty() && !Code().empty() && DialogAcctLen > 0 && !BankNotFound);
}

// Gathers the trimmed entries. The ID comes from depositors_ by index, because the list itself
// shows only names; with no selection it stays empty, and PayBackAccountError then reports a
// missing depositor.
TPayBackAccount TfrmZVRPayBackAcc::Account() const {
    const int index = TntUploadData_IDN->currentIndex();
    TPayBackAccount account;
    account.acctNo = Trim(cedtUploadData_ACCT_NO->Text());
    account.acctTp = AccountType();
    account.bank = Code();
    account.bankTp = Kind();
    account.idn =
        index >= 0 && index < static_cast<int>(depositors_.size()) ? depositors_[index].idn : std::string();
    account.ref30 = chkREF_30MK->isChecked();
    return account;
}

// ---- handlers ----

void TfrmZVRPayBackAcc::FormShow() {
    depositors_ = PayBackDepositors(dm_);
    // Clearing loses the selection, and QComboBox selects the first item added to an empty list.
    // Restoring the old index undoes that: -1 on the first fill means nobody is chosen, unless
    // initial_ names a listed person.
    const int kept = TntUploadData_IDN->currentIndex();
    TntUploadData_IDN->clear();
    for (const TPayBackDepositor& person : depositors_)
        TntUploadData_IDN->addItem(QString::fromStdU16String(person.shown));
    TntUploadData_IDN->setCurrentIndex(kept);
    for (size_t i = 0; i < depositors_.size(); ++i)
        if (depositors_[i].idn == Trim(initial_.idn))
            TntUploadData_IDN->setCurrentIndex(static_cast<int>(i));
    // The activated signal comes only from a choice by the user, so the ID beside the list has to
    // be filled by hand here.
    TntUploadData_IDNChange(TntUploadData_IDN->currentIndex());
    cjdbUploadData_BANK_TP->SetCode(Trim(initial_.bankTp));
    cedtUploadData_BANK->SetText(Trim(initial_.bank));
    // The order matters: this handler looks up the bank, refills the account types and empties the
    // account number. The saved type and number can therefore be set only after it, the number
    // last.
    cjdbUploadData_BANK_TPChange();
    cjdbUploadData_ACCT_TP->SetCode(Trim(initial_.acctTp));
    cedtUploadData_ACCT_NO->SetText(Trim(initial_.acctNo));
    chkREF_30MK->setChecked(initial_.ref30);
    const std::string second = barcode_ ? "二、如不提供帳戶，請選擇「離開」鈕，並點選憑單退稅後"
                                        : "二、如不提供帳戶，請選擇「離開」鈕，並點選「憑單退稅」後";
    memNote->setPlainText(Q("一、您今年申報結果雖屬繳稅案件，但日後如經國稅局核定有應退\n"
                            "　　稅款時，退稅款將直接匯入您下列所填報之金融機構或郵局存\n"
                            "　　款帳號。\n" +
                            second + "\n　　繼續執行「" + actionCaption_ + "」步驟。"));
    btnAccUpload->setText(barcode_ ? QStringLiteral("產生二維申報書及繳款書") : QStringLiteral("帳號上傳"));
    // The wider barcode button ends at 90 + 260 = 350, so the leave button moves from 340 to 380
    // to stay clear of it.
    btnAccUpload->setGeometry(barcode_ ? 90 : 160, btnAccUpload->y(), barcode_ ? 260 : 140,
                              btnAccUpload->height());
    btn2->move(barcode_ ? 380 : 340, btn2->y());
}

// Brings the rest of the form in line with a new institution kind. An account number typed for the
// previous kind is dropped.
void TfrmZVRPayBackAcc::cjdbUploadData_BANK_TPChange() {
    const std::string kind = Kind();
    cedtUploadData_ACCT_NO->SetText({});
    ShowKindCaptions(labBankNo, labMsg, labMsg4, kind);
    // The table for the kind has to be loaded before the code can be looked up in it.
    EnsureBankTable(dm_, kind);
    // During a pick, TakePickedBank has charge of the bank, and a lookup here would work on a
    // half-changed form.
    if (!picking_)
        LookUp();
    labAccLen->hide();
    // The choices depend on the kind, so they are replaced before the type's own handler works out
    // the length from them.
    SetAccountTypes(cjdbUploadData_ACCT_TP, kind);
    cjdbUploadData_ACCT_TPChange();
    // Any kind that is filled and is not "B", "C" or "F" counts as the post office. From the list
    // above that is "P"; an empty kind gives false.
    const bool postOffice = !kind.empty() && kind != "B" && kind != "C" && kind != "F";
    labAccuTp->setVisible(postOffice);
    cjdbUploadData_ACCT_TP->setVisible(postOffice);
    cjdbUploadData_ACCT_TP->setEnabled(postOffice);
    if (!postOffice) {
        cjdbUploadData_ACCT_TP->SetCode({});
        // The postal transfer code belongs to account type "J" and would make no sense under
        // another kind. A code of any other value is kept.
        if (Code() == PostalTransferBank)
            cedtUploadData_BANK->SetText({});
    }
    // Comes last, because the steps above may still change the code, BankNotFound and
    // DialogAcctLen.
    ShowLength();
}

// Applies the account type to the length, and for "H" and "J" to the bank code too. "H" requires 7
// digits and "J" requires 8.
void TfrmZVRPayBackAcc::cjdbUploadData_ACCT_TPChange() {
    const std::string type = AccountType();
    if (type == "H") {
        DialogAcctLen = 7;
        // Removes the code and name that an earlier choice of "J" filled in; a code the user typed
        // stays.
        if (Code() == PostalTransferBank) {
            cedtUploadData_BANK->SetText({});
            cedtUploadData_Null->SetText({});
        }
    } else if (type == "J") {
        DialogAcctLen = 8;
        // "J" fixes the bank, so its code is entered for the user. The name is written after the
        // code, because a code change runs StartCodeChange on these same controls. If the table
        // lacks the code, the name is left empty and BankNotFound is set.
        cedtUploadData_BANK->SetText(PostalTransferBank);
        const std::optional<TBankEntry> bank = LookUpBank(dm_, Kind(), PostalTransferBank);
        cedtUploadData_Null->SetText(bank ? bank->name : std::string());
        BankNotFound = !bank.has_value();
    } else {
        // Other types leave the length to LengthAfterAccountType, which is also given the present
        // length and whether the bank is known.
        DialogAcctLen = LengthAfterAccountType(type, BankNotFound, DialogAcctLen);
    }
    labAccLen->setText(Q(AccountLengthCaption(DialogAcctLen)));
    labAccLen->setVisible(DialogAcctLen > 0 && (type == "H" || type == "J"));
}

// Runs for each change of the code, typed or set. Only typing goes on to the lookup; code that
// sets the text looks after the name and length itself.
void TfrmZVRPayBackAcc::cedtUploadData_BANKChange(bool userEdit) {
    StartCodeChange(Controls());
    if (!userEdit)
        return;
    if (LookUp()) {
        DialogAcctLen = AccountLengthRule(AccountType(), CurrentBank(dm_.mpCodeBank).accountLength);
        ShowLength();
        // The notice needs three things together: no refund due, a bank whose connect is "N", and
        // a Pay amount above the default.
        if (!RefundDue() && CurrentBank(dm_.mpCodeBank).connect == "N" &&
            FieldAmount(dm_.mpCalcAll, "Pay") > Currency())
            labUnconnectedBank->show();
    } else {
        labAccLen->hide();
    }
}

void TfrmZVRPayBackAcc::cedtUploadData_BANKExit() {
    // The focus also leaves when the dialog is deactivated, hidden or destroyed: no check then.
    if (!isActiveWindow())
        return;
    const std::string code = Code();
    // An empty code passes quietly here; the upload button reports it.
    if (code.empty())
        return;
    if (LookUp()) {
        // With a refund due, a bank whose connect is "N" is refused: the user is told and the code
        // is emptied. Without one, the code is kept.
        if (RefundDue() && CurrentBank(dm_.mpCodeBank).connect == "N") {
            ShowMsgInfo("Hint_Upload_ChkBank");
            cedtUploadData_BANK->SetText({});
        }
        return;
    }
    // The code is passed as it was read on entry, so the report names what the user typed.
    ReportUnknownCode(Controls(), RefundDue(), code);
}

// Lets the user choose a bank from a list in place of typing its code. picking_ is handed over so
// that the kind's change handler can tell a pick is under way. When nothing is picked, no further
// step is taken here.
void TfrmZVRPayBackAcc::btnGetBankClick() {
    const std::optional<TBankEntry> picked =
        TakePickedBank(dm_, Controls(), PickBank, BankNotFound, DialogAcctLen, picking_);
    if (!picked)
        return;
    const TBankEntry& bank = *picked;
    if (bank.connect == "N" && FieldAmount(dm_.mpCalcAll, "Pay") > Currency())
        labUnconnectedBank->show();
    // The type rule is applied again for the newly chosen bank, and ShowLength then decides afresh
    // whether the caption is visible, since that handler shows it only for "H" and "J".
    cjdbUploadData_ACCT_TPChange();
    ShowLength();
}

// Shows the ID of the chosen person beside the name, which helps to tell namesakes apart. An index
// of -1 or past the list clears it.
void TfrmZVRPayBackAcc::TntUploadData_IDNChange(int index) {
    const std::string idn =
        index >= 0 && index < static_cast<int>(depositors_.size()) ? depositors_[index].idn : std::string();
    pnlUploadData_IDN->setText(Q(Cp950ToUtf8(idn)));
}

// The required length from the account type, or the institution's; while
// the code is in no table only "H" and "J" change it.
int TfrmZVRPayBackAcc::RequiredLength() {
    // The bank's own length is read only when the code is known; otherwise 0 is passed, as the
    // table's current record need not belong to the code. The result is stored so that messages
    // built later name the same length that was checked.
    DialogAcctLen = CheckedAccountLength(AccountType(), BankNotFound, DialogAcctLen,
                                         BankNotFound ? 0 : CurrentBank(dm_.mpCodeBank).accountLength);
    return DialogAcctLen;
}

// True means the length is wrong. The call also refreshes DialogAcctLen, and btnAccUploadClick
// depends on that.
bool TfrmZVRPayBackAcc::chkACCT_NO_DATA(const std::string& accountNo) {
    return AccountLengthWrong(accountNo, RequiredLength());
}

// Only the wording follows a new bank name; whether the caption is visible is left to the other
// handlers.
void TfrmZVRPayBackAcc::cedtUploadData_NullChange() {
    labAccLen->setText(Q(AccountLengthCaption(RequiredLength())));
}

// Writes its two outputs only on a wrong length, so the caller must start with hasError false. The
// message can use DialogAcctLen directly, because the check has just updated it.
void TfrmZVRPayBackAcc::cedtUploadData_ACCT_NOCheckData(std::string& errorMsg, bool& hasError) {
    const std::string accountNo = Trim(cedtUploadData_ACCT_NO->Text());
    if (!chkACCT_NO_DATA(accountNo))
        return;
    hasError = true;
    errorMsg = FormatMessageText("Error_CalcAll_AcctLen", {std::to_string(DialogAcctLen)});
}

// An account of the wrong length is pointed out as soon as the focus moves
// on to another entry of the dialog; the buttons do their own checks (or
// leave), and an empty account is reported by the upload button.
void TfrmZVRPayBackAcc::cedtUploadData_ACCT_NOExit() {
    // There is no focus widget when the focus has left the program, so null is tested before the
    // widget is used. A widget outside this dialog also ends the check.
    QWidget* next = QApplication::focusWidget();
    if (!isActiveWindow() || !next || !isAncestorOf(next) || qobject_cast<TGradBtn*>(next) ||
        Trim(cedtUploadData_ACCT_NO->Text()).empty())
        return;
    std::string errorMsg;
    bool hasError = false;
    cedtUploadData_ACCT_NOCheckData(errorMsg, hasError);
    if (hasError)
        ShowWarningHint(cedtUploadData_ACCT_NO, errorMsg);
}

// The callback is optional. It follows clicks only, so the setChecked in FormShow does not reach
// it.
void TfrmZVRPayBackAcc::chkREF_30MKClick() {
    if (OnRef30Click)
        OnRef30Click(chkREF_30MK->isChecked());
}

void TfrmZVRPayBackAcc::btnAccUploadClick() {
    const TPayBackAccount account = Account();
    // Called for its effect on DialogAcctLen and not for its answer: the required length must be
    // current before PayBackAccountError compares and reports it.
    chkACCT_NO_DATA(account.acctNo);
    const std::string error = PayBackAccountError(account, DialogAcctLen);
    if (!error.empty()) {
        ShowMsgError(error);
        return;
    }
    // Reached only when every check has passed; after an error the dialog stays open with the
    // entries kept.
    accept();
}
