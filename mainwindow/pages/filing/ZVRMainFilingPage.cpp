/*
 * Builds the filing page, where the payment method, the accounts and the refund choice are set
 * before the return is uploaded. The controls themselves hold the page's state: Values and
 * ReadView take a snapshot of them, a rule from outside this code changes the snapshot, and
 * ShowView and ShowValues write it back. Apply joins these steps, and most change handlers go
 * through it and then show their notices. Control changes made while writing back must not start
 * the handlers again, so several setters work quietly. The upload itself is handed to
 * UploadAction.
 */
#include "mainwindow/pages/filing/ZVRMainFilingPage.h"

#include "exchange/ServerAddresses.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "identity/widgets/ZVRImgMsg.h"
#include "identity/widgets/ZVRPayBackAcc.h"
#include "mainwindow/NoticePanel.h"
#include "mainwindow/TwoItemGroup.h"
#include "mainwindow/ZVRAccountEditors.h"
#include "mainwindow/ZVRMainPersons.h"
#include "mainwindow/ZVRMainPageParts.h"
#include "printing/TextListing.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBText.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextDocument>

#include <utility>

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Copies the notice's arguments into the list type that ShowMsgInfo takes.
void ShowNotice(const FilingNotice& notice) { ShowMsgInfo(notice.key, {notice.args.begin(), notice.args.end()}); }

std::string Trim(const std::string& text) { return std::string(TrimSpaces(text)); }


// Makes a text block that looks like part of the panel: no frame, no focus, no scroll bars, and
// the parent's window colour behind the text. Wrapping is off, so the caller has to break the
// lines to fit the area.
QPlainTextEdit* Memo(QWidget* parent, const char* name, const QRect& area, const std::vector<std::string>& lines,
                     const QColor& color = Qt::black) {
    auto* memo = Place<QPlainTextEdit>(parent, name, area, {.font = PageFont(12)});
    memo->document()->setDocumentMargin(1);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, parent->palette().color(QPalette::Window));
    palette.setColor(QPalette::Text, color);
    memo->setPalette(palette);
    QString text;
    for (const std::string& line : lines)
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + Q(line);
    memo->setPlainText(text);
    return memo;
}

// An empty memo gives no lines; split would give one empty line, and the comparison in
// SetMemoLines with an empty list would then fail.
std::vector<std::string> MemoLines(const QPlainTextEdit* memo) {
    std::vector<std::string> lines;
    const QString text = memo->toPlainText();
    if (text.isEmpty())
        return lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines.push_back(line.toStdString());
    return lines;
}

void SetMemoLines(QPlainTextEdit* memo, const std::vector<std::string>& lines) {
    // ShowView runs after every rule, so an unchanged text is left alone and not laid out again.
    if (MemoLines(memo) == lines)
        return;
    QString text;
    for (const std::string& line : lines)
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + Q(line);
    memo->setPlainText(text);
}

// Codes arrive as CP950 and names as UTF-8, hence the two conversions. Both lists are replaced
// before SyncCodeName, so that place n in one belongs to place n in the other when code and name
// are matched.
void SetList(TJDBCodeComboBox* combo, const std::vector<FilingListItem>& items) {
    QStringList codes, names;
    for (const FilingListItem& item : items) {
        codes << Cp950ToQString(item.code);
        names << Q(item.name);
    }
    combo->SetCodeIDList(codes);
    combo->SetCodeNameList(names);
    combo->SyncCodeName();
}

// isVisibleTo tells whether the label would show if the panel did. isVisible would be false for
// every label while another page is in front, and the rules would then start from a wrong view.
FilingHint ReadHint(const QLabel* label, const QWidget* panel) {
    return {label->text().toStdString(), label->isVisibleTo(panel), label->font().bold()};
}

// Works on a copy of the label's font so that size and family stay as they were built.
void ShowHint(QLabel* label, const FilingHint& hint) {
    label->setText(Q(hint.caption));
    label->setVisible(hint.shown);
    QFont font = label->font();
    font.setBold(hint.bold);
    label->setFont(font);
}

// Sets a code combo without running its change handler.
void SetCodeQuietly(TJDBCodeComboBox* combo, const std::string& code) {
    // An equal code is left alone; stored codes may carry blanks, so the combo's code is trimmed
    // first. The expected code has to come trimmed already.
    if (Trim(combo->GetCode()) == code)
        return;
    // ShowValues calls this from within a change handler. With the handler still in place, SetCode
    // would start the next rule before the values of the present one are all written.
    auto handler = std::exchange(combo->OnChange, nullptr);
    combo->SetCode(code);
    combo->OnChange = std::move(handler);
}

// Not a quiet setter: a real change runs whatever the edit has bound. Comparing first keeps a
// write-back of the same text from doing so.
void SetTextIfChanged(TJDBEdit* edit, const std::string& text) {
    if (Trim(edit->Text()) != text)
        edit->SetText(text);
}

// Blocks all signals of the box for this one call; the blocker lifts the block when it leaves
// scope.
void SetCheckedQuietly(QCheckBox* box, bool checked) {
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

} // namespace

// ---- building ----

TFilingPage::TFilingPage(TfrmZVRMain& form) : form_(form) {
    // A function and not a device, so nothing is opened here; cccbSelectPayChange passes it on
    // with the payment instructions.
    MakeAtmPrinter = [] { return MakePrinterTextDevice({}, true); };
    calcAllEdits = BuildCalcAllFigures(form_.mpnlCalcAll, form_.DataModule().mpCalcAll, "cedtCalcAll_");
    // The order matters: the steps below use the controls made here, and the events are bound last
    // so that filling lists and setting defaults runs no handler of this page.
    BuildUploadData();
    MakeReadOnlyCodesTabStops(form_.mpnlUploadData);
    PlaceEditorsInTabOrder();
    BindEvents();
}

TFilingPage::~TFilingPage() = default;

// Creates the controls with the panel as their parent, which therefore owns them; the page keeps
// plain pointers. Many start hidden and appear when a rule's view asks for them, and some share
// one place, so the rules must not show both of a pair.
void TFilingPage::BuildUploadData() {
    QWidget* p = form_.mpnlUploadData;
    auto hint = [&](const char* name, const QRect& area, const char* caption) {
        auto* label = Place<QLabel>(p, name, area, {.font = PageFont(15, true), .caption = caption});
        label->setStyleSheet("color: navy");
        return label;
    };
    Label52 = hint("Label52", {10, 6, 170, 26}, "1.請點選繳稅方式");
    cccbSelectSTUS = Place<TJDBCodeComboBox>(p, "cccbSelectSTUS", {180, 6, 290, 26}, {.font = PageFont(15), .tab = 0});
    // Bound to STUS, so the panel moves the code between record and combo. Its list, like that of
    // cccbInstant, is not filled here but by ShowView when a rule supplies the lists.
    cccbSelectSTUS->SetJDBDataField("STUS");
    cccbSelectSTUS->SetEditReadOnly(true);
    cccbSelectSTUS->SetAutoEditWidth(false);
    cccbSelectSTUS->SetEditWidth(24);
    cccbInstant = Place<TJDBCodeComboBox>(p, "cccbInstant", {480, 6, 230, 26}, {.font = PageFont(15), .tab = 1});
    cccbInstant->SetJDBDataField("INSTANT");
    cccbInstant->SetEditReadOnly(true);
    cccbInstant->SetAutoEditWidth(false);
    cccbInstant->SetEditWidth(24);
    cccbInstant->hide();

    labAccuIDN = hint("labAccuIDN", {10, 38, 420, 24}, "2.身分證統一編（證）號/存款人姓名");
    btnDnldAccn = Place<TGradBtn>(p, "btnDnldAccn", {480, 36, 230, 28},
                                  {.font = PageFont(14), .caption = "帶入下載的帳號資料", .tab = 2});
    btnDnldAccn->hide();
    // The general-payment kind takes the depositor's place (never shown together).
    cccbSelectPay = Place<TJDBCodeComboBox>(p, "cccbSelectPay", {180, 68, 290, 26}, {.font = PageFont(15), .tab = 3});
    // This list is fixed and set once. The combo gets no data field yet; BindKindCombo gives it
    // BANK_TP when a view asks for it.
    SetList(cccbSelectPay, GeneralPaymentList());
    cccbSelectPay->SetEditReadOnly(true);
    cccbSelectPay->SetAutoEditWidth(false);
    cccbSelectPay->SetEditWidth(24);
    cccbSelectPay->hide();
    labPlease = hint("labPlease", {340, 100, 370, 26}, "3.請按下鈕選取金融機構");
    labPlease->setFont(PageFont(14, true));

    // Not made by Place, so font, geometry and tab position are set by hand. Position 10 follows
    // the account editors, which take 4 to 9.
    rgPayBackSelect = new TTwoItemGroup(p, "rgPayBackSelect", "直撥（轉帳）退稅", "憑單退稅", 200);
    rgPayBackSelect->setTitle("日後如有核定退稅款，請選擇退稅方式");
    rgPayBackSelect->setGeometry(10, 100, 420, 52);
    rgPayBackSelect->setFont(PageFont(13));
    SetTabPosition(rgPayBackSelect, 10);
    rgPayBackSelect->hide();
    btnGetPayBackBank = Place<TGradBtn>(p, "btnGetPayBackBank", {440, 114, 150, 30},
                                        {.font = PageFont(14), .caption = "輸入退稅帳號", .tab = 11});
    btnGetPayBackBank->hide();
    // One text for both consent boxes; each belongs to another payment view.
    const char* consent = "如經國稅局核定退稅金額30元以下，且無法直撥時，同意不領取退稅憑單（支票）";
    chk30MK_forPay = Place<QCheckBox>(p, "chk30MK_forPay", {10, 156, 700, 24},
                                      {.font = PageFont(13), .caption = consent, .tab = 12});
    chk30MK_forPay->hide();
    pnlNPayMsg = Place<QLabel>(p, "pnlNPayMsg", {10, 184, 700, 40},
                               {.font = PageFont(13),
                                .caption = Q("選擇一般繳稅以(現金、票據或AMT轉帳）之方式者，如不採轉帳退稅，請按\"申報資料上傳\"鈕")});
    pnlNPayMsg->setWordWrap(true);
    pnlNPayMsg->hide();
    labTaxEnter1 = Place<QLabel>(p, "labTaxEnter1", {10, 230, 200, 24},
                                 {.font = PageFont(14), .caption = "＊Vastel稅務入口網網址："});
    labTaxEnter2 = Place<TNoticePanel>(p, "labTaxEnter2", {210, 230, 360, 24},
                                       {.font = PageFont(14), .caption = Q(ServerAddresses.TaxPortal), .tab = 13});
    labTaxEnter2->SetLink(true);
    labTaxEnter2->SetTextColor(Qt::blue);
    labTaxEnter1->hide();
    labTaxEnter2->hide();

    // The consent box that is bound to the record, storing "1" or an empty text. chk30MK_forPay
    // and chk30MK_forPayTran have no field of their own and pass their state through this one.
    jdbckREF_B_30_MK = Place<TJDBCheckBox>(p, "jdbckREF_B_30_MK", {10, 292, 700, 24}, {.font = PageFont(13), .tab = 14});
    jdbckREF_B_30_MK->SetStateCheckedValue("1");
    jdbckREF_B_30_MK->SetStateUncheckedValue("");
    jdbckREF_B_30_MK->SetJDBDataField("REF_B_30_MK");
    jdbckREF_B_30_MK->hide();
    // Takes the same rectangle as jdbckREF_B_30_MK, so a view may show one of the two.
    chk30MK_forPayTran = Place<QCheckBox>(p, "chk30MK_forPayTran", {10, 292, 700, 24},
                                          {.font = PageFont(13), .caption = consent, .tab = 15});
    chk30MK_forPayTran->hide();

    Label51 = hint("Label51", {10, 320, 420, 24}, "4.請按下鈕上傳申報資料");
    btnUpload = Place<TGradBtn>(p, "btnUpload", {10, 348, 170, 36},
                                {.font = PageFont(16, true), .caption = "申報資料上傳", .tab = 16});
    Label169 = Place<QLabel>(p, "Label169", {190, 348, 520, 36},
                             {.font = PageFont(13), .caption = Q(UploadNoteCaption("申報資料上傳"))});
    Label169->setWordWrap(true);
    Label169->setStyleSheet("color: red");

    Button4 = Place<TGradBtn>(p, "Button4", {712, 4, 90, 28}, {.font = PageFont(14), .caption = "說明", .tab = 17});
    Button4->hide();
    Memo15 = Memo(p, "Memo15", {712, 36, 306, 96},
                  {"＊日後如經國稅局核定有應退稅款時，國稅", "　局將主動辦理退稅，為便利您日後領取退",
                   "　稅款，建議您點選「直撥(轉帳)退稅」方", "　式"});
    // Lies exactly over Memo15, so the two texts are meant to take turns.
    msgBank = Memo(p, "msgBank", {712, 36, 306, 96},
                   {"＊存款人同意國稅局於下列填載之金融（郵", "　政）機構存款帳戶內就納稅義務人應自行",
                    "　繳納之綜合所得稅額提款繳納稅款，且若", "　日後經核定有應退稅款者將直接撥入所填", "　載之帳戶。"},
                   Qt::darkBlue);
    msgBank->hide();
    // Starts without text; the rules supply its lines through memoUploadLines.
    MemoUploadMsg = Memo(p, "MemoUploadMsg", {712, 134, 306, 114}, {});
    MemoUploadMsg2 = Memo(p, "MemoUploadMsg2", {712, 250, 306, 22}, {"＊如已上傳申報過，本次申報將覆蓋前次申報資料。"});
    MemoUploadMsg3 = Memo(p, "MemoUploadMsg3", {712, 276, 306, 60},
                          {"＊「線上即時扣款繳稅」或「信用卡繳稅」繳稅成功，", "　如申報上傳失敗，以同一種繳稅方式再次申報上傳，",
                           "　不會重覆扣款或重覆授權。"},
                          Qt::red);
    GradBtn7 = Place<TGradBtn>(p, "GradBtn7", {712, 348, 306, 36},
                               {.font = PageFont(15), .caption = "查詢是否完成申報", .tab = 18});

    // Hidden editors the upload and the refund-account dialog read and write.
    auto hidden = [&](const char* name, const char* field) {
        auto* edit = Place<TJDBEdit>(p, name, {0, 0, 10, 10});
        edit->SetJDBDataField(field);
        edit->hide();
        return edit;
    };
    jdbeREF_STUS = hidden("jdbeREF_STUS", "REF_STUS");
    jdbeBackIDN = hidden("jdbeBackIDN", "PAYBACK_IDN");
    jdbeBackBankTp = hidden("jdbeBackBankTp", "PAYBACK_BANK_TP");
    jdbeBackBank = hidden("jdbeBackBank", "PAYBACK_BANK");
    jdbeBackAccTp = hidden("jdbeBackAccTp", "PAYBACK_ACCT_TP");
    jdbeBackAccNo = hidden("jdbeBackAccNo", "PAYBACK_ACCT_NO");
    // Hidden like the editors above but a check box, so that Values can read the consent as a
    // tick; the record holds "1" or an empty text.
    jdbckCERT_LOTTERY = Place<TJDBCheckBox>(p, "jdbckCERT_LOTTERY", {0, 0, 10, 10},
                                            {.caption = "同意將資料提供國稅局以參加油獎活動"});
    jdbckCERT_LOTTERY->SetStateCheckedValue("1");
    jdbckCERT_LOTTERY->SetStateUncheckedValue("");
    jdbckCERT_LOTTERY->SetJDBDataField("CERT_LOTTERY");
    jdbckCERT_LOTTERY->hide();
}

void TFilingPage::PlaceEditorsInTabOrder() {
    // The account editors come after the method, before the refund choices.
    TZVRAccountEditors& e = Editors();
    // Six controls take 4 to 9, the gap left between cccbSelectPay at 3 and rgPayBackSelect at 10.
    // Another editor in this list would run into the refund group's position.
    int tab = 4;
    for (QWidget* control : std::initializer_list<QWidget*>{e.TntUploadData_IDN, e.cjdbUploadData_BANK_TP,
                                                           e.cedtUploadData_BANK, e.btnGetBank,
                                                           e.cjdbUploadData_ACCT_TP, e.cedtUploadData_ACCT_NO})
        SetTabPosition(control, tab++);
}

// Connects the controls to the handlers. Those that may raise an error go through Run, so a
// failure ends in a message instead of leaving through Qt's event handling.
void TFilingPage::BindEvents() {
    TJDBMemoryParsingPanel* panel = form_.mpnlUploadData;
    // The panel has room for one handler, so an earlier one is kept and called first; assigning
    // without it would silently switch that one off.
    auto previousBefore = panel->BeforeResetData;
    panel->BeforeResetData = [this, previousBefore](TJDBKernel* sender) {
        if (previousBefore)
            previousBefore(sender);
        Run([this] { mpnlUploadDataBeforeResetData(); });
    };
    cccbSelectSTUS->OnChange = [this](QWidget*) { Run([this] { cccbSelectSTUSChange(); }); };
    cccbInstant->OnChange = [this](QWidget*) { Run([this] { cccbInstantChange(); }); };
    cccbSelectPay->OnChange = [this](QWidget*) { Run([this] { cccbSelectPayChange(); }); };
    // Called while the panel brings the record's text to the editor. The handler takes the text as
    // read-only, so the editor still receives it unchanged.
    jdbeREF_STUS->OnResetData = [this](QWidget*, const std::string&, std::string& value) {
        jdbeREF_STUSResetData(value);
    };
    jdbckREF_B_30_MK->OnResetData = [this](QWidget*, const std::string&, std::string& value) {
        jdbckREF_B_30_MKResetData(value);
    };
    rgPayBackSelect->OnClick = [this] { Run([this] { rgPayBackSelectClick(); }); };
    // Qt sends clicked for a click by the user but not for setChecked, so ticking these boxes from
    // code does not come back here and the boxes cannot chase each other.
    QObject::connect(chk30MK_forPay, &QCheckBox::clicked, &form_, [this] { chk30MK_forPayClick(); });
    QObject::connect(chk30MK_forPayTran, &QCheckBox::clicked, &form_, [this] { chk30MK_forPayTranClick(); });
    // Takes a member function, so each button's click gets the same wrapping in Run.
    auto connectClick = [this](TGradBtn* button, void (TFilingPage::*handler)()) {
        QObject::connect(button, &TGradBtn::clicked, &form_,
                         [this, handler] { Run([this, handler] { (this->*handler)(); }); });
    };
    connectClick(btnDnldAccn, &TFilingPage::btnDnldAccnClick);
    connectClick(Button4, &TFilingPage::Button4Click);
    connectClick(btnGetPayBackBank, &TFilingPage::btnGetPayBackBankClick);
    connectClick(btnUpload, &TFilingPage::btnUploadClick);
    QObject::connect(GradBtn7, &TGradBtn::clicked, &form_, [this] { Run([this] { GradBtn6Click(form_); }); });
    QObject::connect(labTaxEnter2, &TNoticePanel::clicked, &form_, [this] { Run([this] { labTaxEnter2Click(); }); });
}

// Logs and shows a standard exception and then returns normally, so the caller cannot tell that
// the handler failed. What the handler had done before the throw stays done; other kinds of
// exception pass through.
void TFilingPage::Run(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        AppendActionLog(e.what());
        ShowMsgError(e.what());
    }
}

// Looked up anew at each call and not kept. The result is dereferenced at once, so the account
// editors must exist before the page is built.
TZVRAccountEditors& TFilingPage::Editors() const { return *AccountEditors(form_, false); }

// ---- values and view ----

FilingPageValues TFilingPage::Values() const {
    TdmZVRMain& dm = form_.DataModule();
    FilingPageValues v;
    v.Pay = FieldAmount(dm.mpCalcAll, "Pay");
    v.PayBack = FieldAmount(dm.mpCalcAll, "PayBack");
    v.loginMode = LoginMode;
    v.accessible = AccessibleVersion;
    v.cardPayKind = CardPayKind;
    v.fileLoaded = FileLoaded;
    v.recordExists = dm.mpUploadData.GetRecordCount() > 0;
    // Without a record the stored fields are not read and keep their defaults; recordExists tells
    // a rule which of the two it has.
    if (v.recordExists) {
        v.storedMethod = TrimmedField(dm.mpUploadData, "STUS");
        v.storedInstant = TrimmedField(dm.mpUploadData, "INSTANT");
        v.storedAccountNo = TrimmedField(dm.mpUploadData, "ACCT_NO");
    }
    if (dm.mpTmpUpload.GetRecordCount() > 0)
        v.downloadedAccountNo = TrimmedField(dm.mpTmpUpload, "ACCT_NO");
    v.method = Trim(cccbSelectSTUS->GetCode());
    v.instant = Trim(cccbInstant->GetCode());
    v.general = Trim(cccbSelectPay->GetCode());
    v.refund = rgPayBackSelect->ItemIndex();
    v.refStus = Trim(jdbeREF_STUS->Text());
    v.ref30 = jdbckREF_B_30_MK->isChecked();
    v.ref30ForPay = chk30MK_forPay->isChecked();
    v.ref30ForPayTran = chk30MK_forPayTran->isChecked();
    v.certLottery = jdbckCERT_LOTTERY->isChecked();
    // Fills the depositor's ID and the bank and account values, which ShowValues writes back one
    // by one.
    ReadAccountEditors(Editors(), v);
    v.backIdn = Trim(jdbeBackIDN->Text());
    v.backBankTp = Trim(jdbeBackBankTp->Text());
    v.backBank = Trim(jdbeBackBank->Text());
    v.backAcctTp = Trim(jdbeBackAccTp->Text());
    v.backAcctNo = Trim(jdbeBackAccNo->Text());
    return v;
}

// Writes back what differs. The method combos and consent boxes are set quietly, since the rule
// has already dealt with their effects; the account editors are not.
void TFilingPage::ShowValues(const FilingPageValues& v) {
    SetCodeQuietly(cccbSelectSTUS, v.method);
    SetCodeQuietly(cccbInstant, v.instant);
    SetCodeQuietly(cccbSelectPay, v.general);
    // Skipped when equal, so if setting the item runs the click handler, that handler's own
    // write-back finds nothing left to change.
    if (rgPayBackSelect->ItemIndex() != v.refund)
        rgPayBackSelect->SetItemIndex(v.refund);
    SetTextIfChanged(jdbeREF_STUS, v.refStus);
    SetCheckedQuietly(jdbckREF_B_30_MK, v.ref30);
    SetCheckedQuietly(chk30MK_forPay, v.ref30ForPay);
    SetCheckedQuietly(chk30MK_forPayTran, v.ref30ForPayTran);
    SetCheckedQuietly(jdbckCERT_LOTTERY, v.certLottery);
    // The editors run their own handlers, which keep the name and length in step.
    TZVRAccountEditors& e = Editors();
    // From here the order counts: each kind is set before the text that belongs to it, so whatever
    // its handler does to that text is put right by the next lines.
    if (Trim(e.dbccUploadData_IDN->GetCode()) != v.idn)
        e.dbccUploadData_IDN->SetCode(v.idn);
    if (Trim(e.cjdbUploadData_BANK_TP->GetCode()) != v.bankTp)
        e.cjdbUploadData_BANK_TP->SetCode(v.bankTp);
    SetTextIfChanged(e.cedtUploadData_BANK, v.bank);
    if (Trim(e.cjdbUploadData_ACCT_TP->GetCode()) != v.acctTp)
        e.cjdbUploadData_ACCT_TP->SetCode(v.acctTp);
    SetTextIfChanged(e.cedtUploadData_ACCT_NO, v.acctNo);
    SetTextIfChanged(jdbeBackIDN, v.backIdn);
    SetTextIfChanged(jdbeBackBankTp, v.backBankTp);
    SetTextIfChanged(jdbeBackBank, v.backBank);
    SetTextIfChanged(jdbeBackAccTp, v.backAcctTp);
    SetTextIfChanged(jdbeBackAccNo, v.backAcctNo);
}

// Reads the view back from the controls, so no second copy of the page's state can get out of
// step. The fields that are orders to ShowView, such as listsFilled and depositors, are not read
// and keep their defaults.
FilingPageView TFilingPage::ReadView() const {
    QWidget* p = form_.mpnlUploadData;
    const TZVRAccountEditors& e = Editors();
    FilingPageView view;
    view.step1 = ReadHint(Label52, p);
    view.step2 = ReadHint(labAccuIDN, p);
    view.step3 = ReadHint(labPlease, p);
    view.step4 = ReadHint(Label51, p);
    view.methodCombo = cccbSelectSTUS->isVisibleTo(p);
    view.instantCombo = cccbInstant->isVisibleTo(p);
    view.selectPay = cccbSelectPay->isVisibleTo(p);
    // The binding itself is the state: whichever combo holds BANK_TP tells which kind of choice is
    // active.
    view.selectPayBound = cccbSelectPay->JDBDataField() == "BANK_TP";
    // The bank edit stands for the whole group of account editors, and labTaxEnter2 below for both
    // parts of the portal line.
    view.accountEditors = e.cedtUploadData_BANK->isVisibleTo(p);
    view.nameChooser = e.TntUploadData_IDN->isVisibleTo(p);
    view.idPanel = e.pnlUploadData_IDN->isVisibleTo(p);
    view.lengthLabel = e.labAccLen->isVisibleTo(p);
    view.memo15 = Memo15->isVisibleTo(p);
    view.msgBank = msgBank->isVisibleTo(p);
    view.memoUploadMsg = MemoUploadMsg->isVisibleTo(p);
    view.memoUploadMsg2 = MemoUploadMsg2->isVisibleTo(p);
    view.memoUploadLines = MemoLines(MemoUploadMsg);
    view.pnlNPayMsg = pnlNPayMsg->isVisibleTo(p);
    view.taxPortal = labTaxEnter2->isVisibleTo(p);
    view.btnDnldAccn = btnDnldAccn->isVisibleTo(p);
    view.btnGetPayBackBank = btnGetPayBackBank->isVisibleTo(p);
    view.btnGetBank = e.btnGetBank->isVisibleTo(p);
    view.btnGetBankCaption = e.btnGetBank->text().toStdString();
    view.rgPayBackSelect = rgPayBackSelect->isVisibleTo(p);
    view.chk30ForPay = chk30MK_forPay->isVisibleTo(p);
    view.chk30ForPayTran = chk30MK_forPayTran->isVisibleTo(p);
    view.ref30Box = jdbckREF_B_30_MK->isVisibleTo(p);
    view.ref30Caption = jdbckREF_B_30_MK->text().toStdString();
    view.uploadCaption = btnUpload->text().toStdString();
    view.uploadWidth = btnUpload->width();
    return view;
}

// BANK_TP is shared by the account kind and the general-payment kind, so the field has to move
// between the two combos.
void TFilingPage::BindKindCombo(bool selectPayBound) {
    TJDBCodeComboBox* kind = Editors().cjdbUploadData_BANK_TP;
    // Unbind first: one field, one control.
    if (selectPayBound) {
        kind->SetJDBDataField({});
        cccbSelectPay->SetJDBDataField("BANK_TP");
    } else {
        cccbSelectPay->SetJDBDataField({});
        kind->SetJDBDataField("BANK_TP");
    }
}

// Brings the controls in line with the view. Steps that set a whole group come before those that
// set a single member of it.
void TFilingPage::ShowView(const FilingPageView& view) {
    TZVRAccountEditors& e = Editors();
    ShowHint(Label52, view.step1);
    ShowHint(labAccuIDN, view.step2);
    ShowHint(labPlease, view.step3);
    ShowHint(Label51, view.step4);
    // Lists are replaced just when the rule has filled them; otherwise the view's empty lists
    // would wipe the choices.
    if (view.listsFilled) {
        SetList(cccbSelectSTUS, view.methodList);
        SetList(cccbInstant, view.instantList);
    }
    cccbSelectSTUS->setVisible(view.methodCombo);
    cccbInstant->setVisible(view.instantCombo);
    {
        // Binding reloads the combos from the record: no change handlers then.
        auto selectPayHandler = std::exchange(cccbSelectPay->OnChange, nullptr);
        BindKindCombo(view.selectPayBound);
        cccbSelectPay->OnChange = std::move(selectPayHandler);
    }
    cccbSelectPay->setVisible(view.selectPay);
    // Switches the whole group first; the chooser, the ID panel and the bank button after it then
    // get their own state, which this call would otherwise overwrite.
    e.ShowAccountEditors(view.accountEditors);
    e.TntUploadData_IDN->setVisible(view.nameChooser);
    e.pnlUploadData_IDN->setVisible(view.idPanel);
    e.btnGetBank->setVisible(view.btnGetBank);
    e.btnGetBank->setText(Q(view.btnGetBankCaption));
    // The view can hide the length label but not show it here; showing it is left to the account
    // editors.
    if (!view.lengthLabel)
        e.labAccLen->hide();
    Memo15->setVisible(view.memo15);
    msgBank->setVisible(view.msgBank);
    MemoUploadMsg->setVisible(view.memoUploadMsg);
    MemoUploadMsg2->setVisible(view.memoUploadMsg2);
    SetMemoLines(MemoUploadMsg, view.memoUploadLines);
    pnlNPayMsg->setVisible(view.pnlNPayMsg);
    labTaxEnter1->setVisible(view.taxPortal);
    labTaxEnter2->setVisible(view.taxPortal);
    btnDnldAccn->setVisible(view.btnDnldAccn);
    btnGetPayBackBank->setVisible(view.btnGetPayBackBank);
    rgPayBackSelect->setVisible(view.rgPayBackSelect);
    chk30MK_forPay->setVisible(view.chk30ForPay);
    chk30MK_forPayTran->setVisible(view.chk30ForPayTran);
    jdbckREF_B_30_MK->setVisible(view.ref30Box);
    jdbckREF_B_30_MK->setText(Q(view.ref30Caption));
    btnUpload->setText(Q(view.uploadCaption));
    // The note beside the button follows its width. With the built width of 170 the button's right
    // edge is 10 + 170 - 1 = 179, so the note starts at 189 and is 710 - 189 = 521 wide. Its own
    // right end thus stays put while the button grows.
    btnUpload->resize(view.uploadWidth, btnUpload->height());
    Label169->setText(Q(UploadNoteCaption(view.uploadCaption)));
    Label169->move(btnUpload->geometry().right() + 10, Label169->y());
    Label169->resize(710 - Label169->x(), Label169->height());
    // Both depositor lists are refilled together, because SyncDepositor uses the position of an ID
    // in the one as the index in the other.
    switch (view.depositors) {
    case FilingDepositors::TaxpayerAndSpouse:
        ResetAllDepntCode4(form_, e.dbccUploadData_IDN);
        ResetAllDepntSpeCode4(form_, e.TntUploadData_IDN);
        break;
    case FilingDepositors::CheckedPersons:
        ResetAllDepntCode3(form_, e.dbccUploadData_IDN);
        ResetAllDepntSpeCode3(form_, e.TntUploadData_IDN);
        break;
    case FilingDepositors::Unchanged:
        break;
    }
}

// The common path of the rules: snapshot, rule, write back. The view goes first because the values
// need the new lists and the right binding of BANK_TP to be in place.
TFilingPage::TRuleResult TFilingPage::Apply(const std::function<void(FilingPageView&, FilingPageValues&)>& rule) {
    TRuleResult result{ReadView(), Values()};
    rule(result.view, result.values);
    ShowView(result.view);
    ShowValues(result.values);
    // This is what the rule decided, not a fresh reading; editor handlers run by ShowValues may
    // have changed a control since.
    return result;
}

// ---- entering ----

void TFilingPage::Enter() {
    // The entry rule may refill the depositor lists and set the ID, so the name and the chooser
    // are matched to the code afterwards. The chooser's own handler is not run, as nobody has made
    // a choice yet.
    Apply(&ApplyFilingEntry);
    Editors().dbccUploadData_IDN->SyncCodeName();
    SyncDepositor(false);
}

void TFilingPage::Focus(bool) {
    // Here real visibility counts, not isVisibleTo, since a control that is not on screen cannot
    // take the focus; the upload button is the fallback.
    if (cccbSelectSTUS->isVisible() && cccbSelectSTUS->isEnabled())
        cccbSelectSTUS->SetFocus();
    else
        btnUpload->setFocus();
    TZVRAccountEditors& e = Editors();
    // A depositor code without a name is no longer in the list, so code and chooser are both
    // emptied rather than left pointing at nobody.
    if (e.dbccUploadData_IDN->GetCodeName().isEmpty()) {
        e.dbccUploadData_IDN->SetCode({});
        e.TntUploadData_IDN->setCurrentIndex(-1);
    }
}

void TFilingPage::Complete() {
    // Runs both change handlers as if the user had chosen, notices included. Each has its own Run,
    // so an error in the first does not skip the second.
    Run([this] { cccbSelectSTUSChange(); });
    Run([this] { cccbSelectPayChange(); });
}

// Carries the depositor's ID from the code combo to the ID panel and the chooser. An ID that is
// not in the list gives position -1, which clears the chooser.
void TFilingPage::SyncDepositor(bool runChooser) {
    TZVRAccountEditors& e = Editors();
    const QString idn = Cp950ToQString(Trim(e.dbccUploadData_IDN->GetCode()));
    e.pnlUploadData_IDN->setText(idn);
    const int position = e.dbccUploadData_IDN->CodeIDList().indexOf(idn);
    e.TntUploadData_IDN->setCurrentIndex(position);
    // The chooser's handler runs from position 1 on; the first entry and an unknown ID leave the
    // other editors as they are.
    if (runChooser && position > 0)
        e.TntUploadData_IDNChange(position);
}

// ---- handlers ----

void TFilingPage::mpnlUploadDataBeforeResetData() {
    // Runs before the panel copies the record into the controls, for example after
    // btnDnldAccnClick has posted an account. Whatever the rule changes in the values is dropped,
    // since the record is about to replace them.
    FilingPageValues values = Values();
    FilingPageView view = ReadView();
    ResetFilingPage(view, values);
    // The panel copies the record into the controls next; only the view is shown.
    ShowView(view);
}

// Order of events: apply the rule, match the depositor, then show the notices, so the page already
// shows the new method behind the boxes.
void TFilingPage::cccbSelectSTUSChange() {
    // Has to be read before Apply, because the rule may fill in the kind itself and the notices
    // for it depend on whether it was empty.
    const bool instantChosen = !Trim(cccbInstant->GetCode()).empty();
    const auto [view, values] = Apply(&ChangeFilingMethod);
    // After Apply, since the lists in which the ID is looked up may just have been refilled.
    if (view.syncDepositor)
        SyncDepositor(true);
    // The accessible version gets the changed page but none of the notices that follow.
    if (values.accessible)
        return;
    // Choosing "I" sets the kind "1" as the user would, with its notices.
    if (values.method == "I" && !instantChosen)
        for (const FilingNotice& notice : InstantNotices(values))
            ShowNotice(notice);
    ShowNotices(MethodNotices(values));
}

// Puts the kind into the snapshot before the rule sees it, so the combo is set along with the
// other results and without running its handler.
void TFilingPage::setCccbInstant(const std::string& kind) {
    Apply([&kind](FilingPageView& view, FilingPageValues& values) {
        values.instant = kind;
        ApplyInstantKind(view, values);
    });
}

void TFilingPage::cccbInstantChange() {
    setCccbInstant(Trim(cccbInstant->GetCode()));
    // Read again after the rule, so the notices match what the page now holds.
    const FilingPageValues values = Values();
    if (values.accessible)
        return;
    for (const FilingNotice& notice : InstantNotices(values))
        ShowNotice(notice);
}

// Does not use Apply: the rule may change the view but not the values, so only the view is written
// back. The returned step tells which message or instructions follow once the page is up to date.
void TFilingPage::cccbSelectPayChange() {
    const FilingPageValues values = Values();
    FilingPageView view = ReadView();
    const GeneralPaymentStep step = ChangeGeneralPayment(view, values);
    ShowView(view);
    if (step == GeneralPaymentStep::Cheque)
        ShowMsgInfo("Hint_Upload_PayCash5");
    else if (step == GeneralPaymentStep::Atm)
        ShowAtmPayInstructions(form_.DataModule(), MakeAtmPrinter);
}

// Copies the downloaded account into the upload record and lets the panel show it, instead of
// filling the editors one by one.
void TFilingPage::btnDnldAccnClick() {
    TZVRAccountEditors& e = Editors();
    // Without a visible account number there is no place for the account, and the record stays
    // untouched.
    if (!e.cedtUploadData_ACCT_NO->isVisibleTo(form_.mpnlUploadData))
        return;
    TdmZVRMain& dm = form_.DataModule();
    TMemoryParsing& upload = dm.mpUploadData;
    TMemoryParsing& downloaded = dm.mpTmpUpload;
    downloaded.First();
    const FilingAccount from{TrimmedField(downloaded, "IDN"), TrimmedField(downloaded, "BANK_TP"),
                             TrimmedField(downloaded, "BANK"), TrimmedField(downloaded, "ACCT_NO"),
                             TrimmedField(downloaded, "ACCT_TP")};
    // The posted account may differ from the downloaded one. The DL_ fields below take the
    // downloaded values as they came, apart from trimming.
    const FilingAccount posted = DownloadedAccountPosted(from);
    upload.First();
    upload.Edit();
    try {
        // The method is posted along with the account because ResetData below reloads the controls
        // from the record; a choice not yet stored would be lost there.
        upload.SetFieldAsString("STUS", cccbSelectSTUS->GetCode());
        upload.SetFieldAsString("IDN", posted.idn);
        upload.SetFieldAsString("BANK_TP", posted.bankTp);
        upload.SetFieldAsString("ACCT_NO", posted.acctNo);
        upload.SetFieldAsString("ACCT_TP", posted.acctTp);
        upload.SetFieldAsString("BANK", posted.bank);
        upload.SetFieldAsString("DL_BANK_TP", from.bankTp);
        upload.SetFieldAsString("DL_BANK", from.bank);
        upload.SetFieldAsString("DL_ACCT_NO", from.acctNo);
        upload.SetFieldAsString("DL_ACCT_TP", from.acctTp);
        upload.Post();
    } catch (...) {
        // A half-written account is never posted.
        upload.Cancel();
        // Passed on after the cancel, so that Run logs and shows it, and the steps below that
        // expect a posted record are skipped.
        throw;
    }
    form_.mpnlUploadData->ResetData();
    SyncDepositor(false);
    // Set with the plain SetCode, not the quiet one, so the handler of the method runs as for a
    // user's choice and the page changes over to "4".
    if (TrimmedField(upload, "STUS") == "0")
        cccbSelectSTUS->SetCode("4");
    // Called by hand and last, when kind, bank and number all come from the posted record.
    e.cjdbUploadData_BANK_TPChange();
}

// Shows the explanations for the values as they are now on the page, posted or not.
void TFilingPage::Button4Click() { ShowNotices(ExplainNotices(Values())); }

void TFilingPage::ShowNotices(const FilingNotices& notices) {
    for (const FilingNotice& notice : notices.notices)
        ShowNotice(notice);
    // The question about card payment comes after all notices and just when they ask for it; a no
    // ends the matter.
    if (!notices.cardQuestion || !ShowMsgYesNo("Hint_CreditPay_start"))
        return;
    // The answer mrNo is the one that opens the payment site; mrOk and closing the box do not.
    if (ShowImgMsg("Hint_CreditCard_Msg", {"確定", "開啟相關網站"}, 1) == mrNo)
        form_.OpenUrl(ServerAddresses.PaymentSite);
}

void TFilingPage::rgPayBackSelectClick() { Apply(&ApplyRefundChoice); }

void TFilingPage::jdbeREF_STUSResetData(const std::string& value) {
    // Turns the record's refund code into the item of the group. The text passed in is used
    // because the hidden editor need not hold it yet.
    rgPayBackSelect->SetItemIndex(RefundItemOf(Trim(value)));
}

// Sets the bound box without blocking its signals, so the consent takes the same way as a tick on
// the bound box itself.
void TFilingPage::chk30MK_forPayClick() { jdbckREF_B_30_MK->setChecked(chk30MK_forPay->isChecked()); }

void TFilingPage::chk30MK_forPayTranClick() { jdbckREF_B_30_MK->setChecked(chk30MK_forPayTran->isChecked()); }

void TFilingPage::jdbckREF_B_30_MKResetData(const std::string& value) {
    // A partly filled snapshot: just the three consent ticks are set, since these are what is read
    // back below. The bound tick comes from the incoming text, so "1" gives true and an empty text
    // false, whatever the box shows at this moment.
    FilingPageValues values;
    values.ref30 = Trim(value) == "1";
    values.ref30ForPay = chk30MK_forPay->isChecked();
    values.ref30ForPayTran = chk30MK_forPayTran->isChecked();
    // The view goes along so that the rule can tell which consent box is in use.
    MirrorConsent(ReadView(), values);
    // Set quietly, so that loading a record is not taken for a change by whoever listens to the
    // boxes.
    SetCheckedQuietly(chk30MK_forPay, values.ref30ForPay);
    SetCheckedQuietly(chk30MK_forPayTran, values.ref30ForPayTran);
}

void TFilingPage::btnGetPayBackBankClick() {
    // The dialog gets the upload button's present caption and a way to start the upload, so it can
    // offer the same step under the same name.
    ShowPayBackAccountDialog(form_, false, btnUpload->text().toStdString(), [this] { btnUploadClick(); });
}

void TFilingPage::labTaxEnter2Click() { form_.OpenUrl(ServerAddresses.TaxPortal); }

void TFilingPage::btnUploadClick() {
    // With no action set the button does nothing. Otherwise the action gets a snapshot taken at
    // the click, and later changes on the page do not reach it.
    if (UploadAction)
        UploadAction(Values());
}

// ---- installing ----

void InstallFilingPage(TfrmZVRMain& form) { form.SetPage(pgPage9, std::make_unique<TFilingPage>(form)); }

// Null when no page or one of another type stands at pgPage9.
TFilingPage* FilingPage(TfrmZVRMain& form) { return dynamic_cast<TFilingPage*>(form.PageSteps(pgPage9)); }

// The page must have been installed, as the pointer is used unchecked. The reference leads into
// the page, so it ends with the page or its replacement.
FilingUploadAction& FilingPageUploadAction(TfrmZVRMain& form) { return FilingPage(form)->UploadAction; }
