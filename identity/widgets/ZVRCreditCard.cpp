/*
 * Takes a card number and expiry, sends them with the tax due to the payment front-end and turns
 * the reply into a new button set, messages and record fields. FormShow loads the values to send
 * from mpCreditCard and mpBasic and sets state_ to ccEntry. After that butOKClick picks the next
 * step from state_: Authorise, ReEnter or closing the dialog. The outcome leaves by two ways, the
 * modal result and variables outside the class such as CardPayKind and CreditCardPayAmount, so a
 * caller needs both.
 */
#include "identity/widgets/ZVRCreditCard.h"

#include "exchange/ServerAddresses.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "identity/FCARDInterFace.h"
#include "identity/widgets/CreditCardRules.h"
#include "identity/widgets/ZVRImgMsg.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/FCardRecord.h"
#include "returndata/ZVRDataModule.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QUrl>

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string Trim(const std::string& text) { return std::string(TrimSpaces(text)); }
QFont FormFont(int pixels = 15) { return ProgramFontPixels(QStringLiteral("新細明體"), pixels); }

// Kept as one constant because Authorise appends the card number to it and ReEnter puts the bare
// caption back.
const char* const CardNoCaption = "信用卡卡號（Credit Card No）：";

// Record text is CP950 while the widgets and messages here use UTF-8, so it is converted before it
// is shown or sent.
std::string Field(TMemoryParsing& set, const char* name) {
    return Trim(Cp950ToUtf8(set.GetFieldAsString(name)));
}

// The set's record in edit mode (appended when there is none).
void Edit(TMemoryParsing& set) {
    // A set already in edit or insert state is left as it is, so values written but not yet posted
    // stay in the same edit. An empty set has no record to edit and gets a new one.
    if (!set.GetActive())
        set.Open();
    if (set.GetState() == dsEdit || set.GetState() == dsInsert)
        return;
    if (set.GetRecordCount() == 0)
        set.Append();
    else
        set.Edit();
}

} // namespace

// ---- building ----

TfrmCreditCard::TfrmCreditCard(TdmZVRMain& dm, QWidget* parent,
                               std::function<void(const std::string&)> openLink)
    : QDialog(parent), dm_(dm), openLink_(std::move(openLink)) {
    if (!openLink_)
        openLink_ = [](const std::string& url) { QDesktopServices::openUrl(QUrl(Q(url))); };
    BuildForm();
}

void TfrmCreditCard::BuildForm() {
    PlaceForm(*this, {"frmCreditCard", "信用卡繳稅", {660, 456}, FormFont(), true});
    // CustomizeWindowHint drops the default title bar buttons, so there is a title but no close
    // button and the user leaves through the buttons below or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    pnlTitle =
        Place<QLabel>(this, "pnlTitle", {0, 0, 660, 44}, {.font = FormFont(22), .caption = "信用卡繳稅"});
    pnlTitle->setAlignment(Qt::AlignCenter);
    pnlTitle->setStyleSheet("background-color: #d8e8f8");
    labNotice = Place<QLabel>(this, "labNotice", {20, 50, 620, 22},
                              {.caption = "請注意－若使用信用卡繳稅，部份銀行可能酌收手續費或其他費用"});
    labNotice->setStyleSheet("color: blue");
    Label1 = Place<QLabel>(this, "Label1", {40, 80, 220, 22}, {.caption = "持卡人身分證號碼："});
    labIDN = Place<QLabel>(this, "labIDN", {260, 80, 300, 22});
    Label7 = Place<QLabel>(this, "Label7", {40, 106, 220, 22}, {.caption = "應繳納稅額："});
    labAmount = Place<QLabel>(this, "labAmount", {260, 106, 300, 22});
    Label3 = Place<QLabel>(this, "Label3", {40, 132, 220, 22}, {.caption = "縣市鄉鎮機關代號："});
    labCity_Code = Place<QLabel>(this, "labCity_Code", {260, 132, 300, 22});
    lab1 = Place<QLabel>(this, "lab1", {40, 164, 400, 24}, {.caption = CardNoCaption});
    edCardNo = Place<QLineEdit>(this, "edCardNo", {40, 190, 240, 26}, {.tab = 0});
    edCardNo->setMaxLength(16);
    edCardNo->setAlignment(Qt::AlignCenter);
    // The pattern also accepts an empty text, which is why butOKClick tests for that itself.
    edCardNo->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edCardNo));
    edCardNo->setAttribute(Qt::WA_InputMethodEnabled, false);
    lab2 = Place<QLabel>(this, "lab2", {40, 224, 400, 24}, {.caption = "到期日（Valid Date）："});
    combMonth = Place<QComboBox>(this, "combMonth", {40, 250, 60, 26}, {.tab = 1});
    for (int month = 1; month <= 12; ++month)
        combMonth->addItem(QString::asprintf("%02d", month));
    labMonth = Place<QLabel>(this, "labMonth", {104, 250, 40, 26}, {.caption = "月／"});
    labCentury = Place<QLabel>(this, "labCentury", {146, 250, 24, 26}, {.caption = "20"});
    combYear = Place<QComboBox>(this, "combYear", {172, 250, 60, 26}, {.tab = 2});
    labYear = Place<QLabel>(this, "labYear", {236, 250, 24, 26}, {.caption = "年"});
    // The valid date's month and year stand between its parts' labels, not beside a caption.
    combMonth->setAccessibleName(QStringLiteral("到期日 月"));
    combYear->setAccessibleName(QStringLiteral("到期日 年"));
    labShowHint = Place<QPlainTextEdit>(this, "labShowHint", {40, 300, 580, 48});
    labShowHint->setReadOnly(true);
    labShowHint->setFocusPolicy(Qt::NoFocus);
    labShowHint->setAccessibleName(QStringLiteral("授權結果")); // under the date's unit labels, not captioned by them
    // Below lab2, which shows the authorisation code beside it.
    labOKMsg = Place<QPlainTextEdit>(this, "labOKMsg", {40, 250, 580, 48});
    labOKMsg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    labOKMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    labOKMsg->setReadOnly(true);
    labOKMsg->setFocusPolicy(Qt::NoFocus);
    labOKMsg->setPlainText(
        "您已完成信用卡繳稅授權成功，但申報上傳作業尚未完成\n，請點選上傳按鈕才能完成申報作業");
    labOKMsg->setStyleSheet("color: red");
    labOKMsg->hide();
    Panel2 = Place<QLabel>(this, "Panel2", {20, 354, 620, 24},
                           {.caption = "(若有差額請以「繳稅取款委託書」或「一般繳稅」方式繳納)"});
    Panel2->setAlignment(Qt::AlignCenter);
    butOK = Place<TGradBtn>(this, "butOK", {180, 390, 140, 36}, {.caption = "確定", .tab = 3});
    ButCan = Place<TGradBtn>(this, "ButCan", {340, 390, 140, 36}, {.caption = "取消", .tab = 4});
    btnHelp = Place<TGradBtn>(this, "btnHelp", {500, 390, 140, 36}, {.caption = "信用卡繳稅說明", .tab = 5});
    connect(butOK, &TGradBtn::clicked, this, [this] { butOKClick(); });
    connect(ButCan, &TGradBtn::clicked, this, [this] { ButCanClick(); });
    connect(btnHelp, &TGradBtn::clicked, this, [this] { btnHelpClick(); });
}

void TfrmCreditCard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog that is hidden and shown again must not run FormShow twice, as that would wipe the
    // state and the results.
    if (shown_)
        return;
    shown_ = true;
    // FormShow can open message dialogs of its own. The zero timer lets this show event finish
    // first, so they come up from the event loop over a visible form.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

// ---- helpers ----

std::string TfrmCreditCard::AmountText() const {
    // Read from the record at each call. EarlierAuthorisation overwrites AMOUNT with the
    // authorised sum, but ReEnter is not reached from the states it sets, so there the text is
    // still the tax due.
    return FormatAmount(FieldAmount(dm_.mpCreditCard, "AMOUNT"));
}

void TfrmCreditCard::ShowCardInputs(bool shown) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{edCardNo, combYear, combMonth, labMonth, labCentury, labYear})
        w->setVisible(shown);
}

void TfrmCreditCard::SetOKBold(bool bold) {
    QFont font = butOK->font();
    font.setBold(bold);
    butOK->setFont(font);
}

// ---- handlers ----

void TfrmCreditCard::FormShow() {
    // These outlive the dialog, so values from an earlier run are cleared before the caller can
    // read them.
    CardPayKind.clear();
    EarlierPaidAmount.clear();
    combYear->clear();
    // Two-digit years that follow the fixed "20" label: 17 to 36 stand for 2017 to 2036.
    for (int year = 17; year <= 36; ++year)
        combYear->addItem(QString::number(year));
    combYear->setCurrentIndex(0);
    // The second message appears only after a yes to the first, and the payment site opens only
    // when that second one returns mrNo.
    if (ShowMsgYesNo("Hint_CreditPay_start") &&
        ShowImgMsg("Hint_CreditCard_Msg", {"確定", "開啟相關網站"}, 1) == mrNo)
        openLink_(ServerAddresses.PaymentSite);
    TMemoryParsing& card = dm_.mpCreditCard;
    labIDN->setText(Q(Field(card, "IDN")));
    labAmount->setText(Q("新台幣" + AmountText() + "元"));
    labCity_Code->setText(Q(Field(card, "CityID") + Field(card, "TownID") + Field(card, "OrgID")));
    labShowHint->clear();
    taxpayerIDN_ = Trim(dm_.mpBasic.GetFieldAsString("IDN"));
    cityID_ = Field(card, "CityID");
    townID_ = Field(card, "TownID");
    orgID_ = Field(card, "OrgID");
    holderIDN_ = Field(card, "IDN");
    // Filled with blanks on the left to seven places: "12345" is sent as "  12345".
    amount_ = PadLeft(FormatAmountPlain(FieldAmount(card, "AMOUNT")), 7, ' ');
    state_ = ccEntry;
    CreditCardPayAmount = Currency();
    CreditCardAuthDate.clear();
    ButCan->setText("取消");
}

void TfrmCreditCard::butOKClick() {
    butOK->setEnabled(false);
    // The destructor enables the button again on every way out, early returns and exceptions
    // included. Until then a second click cannot start another authorisation.
    struct Enable {
        TGradBtn* button;
        ~Enable() { button->setEnabled(true); }
    } enableAgain{butOK};
    // Checked in ccEntry only, because in the other states the press no longer sends what the
    // fields hold.
    if (state_ == ccEntry && edCardNo->text().isEmpty()) {
        labShowHint->setPlainText("信用卡卡號不可為空白");
        return;
    }
    if (state_ == ccEntry && (combYear->currentText().isEmpty() || combMonth->currentText().isEmpty())) {
        labShowHint->setPlainText("信用卡到期日不可為空白");
        return;
    }
    switch (state_) {
    case ccEntry:
        Authorise();
        return;
    case ccReEntry:
        ReEnter();
        return;
    // ccAuthorised and ccEarlierSmaller both end here and the caption tells them apart, so the
    // text must match the one set in EarlierAuthorisation. Choosing the withdrawal form sets
    // CardPayKind to "2" and rejects: the dialog then reports false although a choice was made.
    default:
        if (butOK->text() == QStringLiteral("繳稅取款委託書")) {
            CardPayKind = "2";
            reject();
        } else {
            accept();
        }
    }
}

void TfrmCreditCard::Authorise() {
    // A number shorter than 16 digits is filled with blanks on the right. The expiry is year
    // before month, the reverse of the screen: month 05 and year 27 give "2705".
    const std::string cardNo = PadRight(edCardNo->text().toStdString(), 16, " ");
    const std::string expiry = combYear->currentText().toStdString() + combMonth->currentText().toStdString();
    labShowHint->setPlainText("授權中，請稍後．．．");
    // Draws the waiting text now; a queued paint would have to wait until control returns to the
    // event loop.
    repaint();
    // Filled by position, so the order counts: the office code comes before the town code here,
    // unlike in labCity_Code.
    TCreditCardData data{cityID_, orgID_,           townID_,    taxpayerIDN_, "",
                         amount_, PaymentPageURL(), holderIDN_, cardNo,       expiry};
    CreditCardCreate();
    std::string message;
    try {
        // CreditCardCreate must be paired with CreditCardRelease, hence the release before
        // rethrowing. After an exception state_ is still ccEntry and the user can press again.
        message =
            PayIntoFCard(dm_.mpFCard, [&](TFCardStore& store) { return CreditCardAuthorize(data, store); });
    } catch (...) {
        CreditCardRelease();
        throw;
    }
    CreditCardRelease();

    // Re-entry is the default outcome. Authorised and EarlierAuthorisation replace the state and
    // caption, so this has to come before them; an empty reply or another command keeps it.
    state_ = ccReEntry;
    butOK->setText("重新輸入");
    labOKMsg->hide();
    lab1->setText(Q(CardNoCaption + Trim(cardNo)));
    lab2->clear();
    if (message.empty()) {
        const std::string text = GetMessageText("credit_msg_15");
        labShowHint->setPlainText(Q(text));
        AppendActionLog(text);
        return;
    }
    const std::string command = ExtractMsgValue(message, "command");
    const std::string desc = ExtractMsgValue(message, "desc");
    labShowHint->setPlainText(Q(desc));
    // The log gets the masked form of the reply, not the raw message.
    AppendActionLog(MaskedCreditMessage(message));
    if (command == "0")
        Authorised(message, desc, cardNo, expiry);
    else if (command == "4" || command == "5")
        EarlierAuthorisation(message, command, expiry);
    else
        return ShowCardInputs(false);
    ShowCardInputs(false);
}

// Handles command "0". CreditCardPayAmount keeps the value FormShow gave it, since only an earlier
// authorisation sets it.
void TfrmCreditCard::Authorised(const std::string& message, const std::string& desc,
                                const std::string& cardNo, const std::string& expiry) {
    CardPayKind.clear();
    Edit(dm_.mpPayDiff);
    dm_.mpPayDiff.SetFieldAsString("FlgChgPayStus", "");
    dm_.mpPayDiff.Post();
    state_ = ccAuthorised;
    if (TrimSpaces(desc).empty())
        labShowHint->setPlainText(Q(GetMessageText("credit_msg_12_0000")));
    ShowMsgInfo("Hint_CreditPay_cancel", {106, 6, 1, 106, 6, 1});
    // With ButCan hidden, the remaining button moves from 180 towards the middle of the form.
    butOK->move(264, butOK->y());
    butOK->setText("上傳");
    SetOKBold(true);
    ButCan->hide();
    labOKMsg->show();
    const std::string approveNo = ExtractMsgValue(message, "approve_no");
    const std::string approveDateTime = ExtractMsgValue(message, "approve_datetime");
    lab2->setText(Q("信用卡繳稅授權碼：" + approveNo));
    TMemoryParsing& card = dm_.mpCreditCard;
    Edit(card);
    card.SetFieldAsString("CARD_NO", cardNo);
    card.SetFieldAsString("VALID_DATE", expiry);
    card.SetFieldAsString("TAX_NO", "15G");
    card.SetFieldAsString("AUTHORIZE", approveNo);
    card.SetFieldAsString("AUTH_DATE", approveDateTime);
    // Without a time in the reply, CreditCardAuthDate stays empty as FormShow left it.
    if (!TrimSpaces(approveDateTime).empty())
        CreditCardAuthDate = CreditDateText(approveDateTime);
}

void TfrmCreditCard::EarlierAuthorisation(const std::string& message, const std::string& command,
                                          const std::string& expiry) {
    // Command "4" opens mpPayDiff for editing and leaves it unposted; both branches further down
    // post it. Command "5" skips this and keeps CardPayKind.
    if (command == "4") {
        CardPayKind.clear();
        Edit(dm_.mpPayDiff);
        dm_.mpPayDiff.SetFieldAsString("FlgChgPayStus", "");
    }
    const std::string approveNo = ExtractMsgValue(message, "approve_no");
    const std::string amountText = ExtractMsgValue(message, "amount");
    const std::string approveDateTime = ExtractMsgValue(message, "approve_datetime");
    const std::string cid = ExtractMsgValue(message, "cid");
    // An amount that cannot be read counts as a default Currency, and the comparison below then
    // works with that.
    const Currency authorised = Currency::FromText(Trim(amountText)).value_or(Currency());
    Label7->setText("已授權之金額：");
    labAmount->setText(Q("新台幣" + FormatAmount(authorised) + "元  "));
    lab2->setText(Q("已授權之授權碼：" + approveNo));
    TMemoryParsing& card = dm_.mpCreditCard;
    Edit(card);
    // The card number comes from the reply, as the earlier payment may have used another card than
    // the one just typed.
    card.SetFieldAsString("CARD_NO", cid);
    card.SetFieldAsString("AUTHORIZE", approveNo);
    card.SetFieldAsString("AUTH_DATE", approveDateTime);
    CreditCardAuthDate = CreditDateText(approveDateTime);
    labShowHint->setPlainText(Q("前次已於" + CreditCardAuthDate +
                                "授權成功，本次若有新增稅額者，請詳閱信用卡繳稅說明；前次授權資料如下："));
    lab1->setText(Q(CardNoCaption + cid));
    // AMOUNT must still be the tax due here, so the overwrite at the end has to stay last. With
    // 50000 due, 30000 authorised leaves a difference to pay another way; 50000 or more goes
    // straight to the upload.
    if (authorised < FieldAmount(card, "AMOUNT")) {
        state_ = ccEarlierSmaller;
        butOK->setText("繳稅取款委託書");
        ButCan->setText("一般繳稅");
        CreditCardPayAmount = authorised;
        ShowMsgInfo("Hint_CreditPayAgain_notSameAmt");
        TMemoryParsing& fcard = dm_.mpFCard;
        Edit(dm_.mpPayDiff);
        // The transaction fields and the paid amount are copied out of mpFCard before ClearRecords
        // empties it.
        dm_.mpPayDiff.SetFieldAsString("TxnNo", fcard.GetFieldAsString("TxnNo"));
        dm_.mpPayDiff.SetFieldAsString("LastStan", fcard.GetFieldAsString("LastStan"));
        dm_.mpPayDiff.SetFieldAsString("PayedAmt", fcard.GetFieldAsString("PayedAmount"));
        EarlierPaidAmount = Trim(fcard.GetFieldAsString("PayedAmount"));
        dm_.mpPayDiff.Post();
        fcard.ClearRecords();
    } else {
        // After command "5" the set may not be in edit state, so it is posted only when an edit is
        // open.
        if (dm_.mpPayDiff.GetState() == dsEdit || dm_.mpPayDiff.GetState() == dsInsert)
            dm_.mpPayDiff.Post();
        state_ = ccAuthorised;
        butOK->setText("上傳");
        SetOKBold(true);
        labOKMsg->show();
        card.SetFieldAsString("VALID_DATE", expiry);
        card.SetFieldAsString("TAX_NO", "15G");
        CreditCardPayAmount = authorised;
    }
    card.SetFieldAsString("AMOUNT", FormatAmountPlain(authorised));
}

// Restores the captions Authorise changed. The typed number and the chosen date are not cleared,
// so the user can correct them.
void TfrmCreditCard::ReEnter() {
    lab1->setText(CardNoCaption);
    labShowHint->clear();
    Label7->setText("應繳納稅額：");
    labAmount->setText(Q("新台幣" + AmountText() + "元"));
    lab2->setText("到期日（Valid Date）：");
    butOK->setText("確定");
    SetOKBold(false);
    labOKMsg->hide();
    ShowCardInputs(true);
    state_ = ccEntry;
}

void TfrmCreditCard::ButCanClick() {
    // The caption serves as the state here too: EarlierAuthorisation sets this text when the sum
    // falls short. Both cases reject, and only CardPayKind "6" tells ordinary payment from a plain
    // cancel.
    if (ButCan->text() == QStringLiteral("一般繳稅"))
        CardPayKind = "6";
    reject();
}

void TfrmCreditCard::btnHelpClick() { ShowImgMsg("Hint_CreditCard", {"確定"}, -1); }

// False covers cancelling as well as the two other ways of paying, so the caller has to look at
// CardPayKind to tell them apart.
bool ShowCreditCardDialog(TdmZVRMain& dm, QWidget* parent, std::function<void(const std::string&)> openLink) {
    TfrmCreditCard dialog(dm, parent, std::move(openLink));
    return dialog.exec() == QDialog::Accepted;
}
