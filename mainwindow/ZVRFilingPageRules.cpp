/*
 * Decides what a filing page shows and which codes follow from a payment or refund choice, working
 * on plain structs instead of widgets. The functions change FilingPageView and FilingPageValues in
 * place, and what they do not set keeps the caller's state, so the calls build on each other.
 * Entering a page means ResetFilingPage, then ApplyFilingEntry; a later choice goes through
 * ChangeFilingMethod, which passes it to a helper for that method and often on to
 * ApplyRefundChoice. The notice functions only return message lists. The ATM part turns the
 * taxpayer's ID and the amount into texts, shows them and can print them.
 */
#include "mainwindow/ZVRFilingPageRules.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "printing/TextListing.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

namespace {

// The ID letter table in alphabetical order, A to Z.
constexpr int kLetterNumbers[26] = {10, 11, 12, 13, 14, 15, 16, 17, 34, 18, 19, 20, 21,
                                    22, 35, 23, 24, 25, 26, 27, 28, 29, 32, 30, 31, 33};

// Pads to two digits: 7 gives "07" and 26 stays "26". AtmPostNumber passes 1 to 26.
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Takes at most nine characters after the letter, without padding a shorter ID. The size check
// keeps substr from throwing on an empty ID.
std::string IdTail(const std::string& idn) { return idn.size() > 1 ? idn.substr(1, 9) : std::string(); }

} // namespace

// ---- the filing page ----

namespace {

// A std::string and not a literal, because two literals cannot be joined with +.
const std::string kQ = "\"";

// "選擇" "X" "後，請按" "申報資料上傳" "鈕" + tail: the hints that name a choice.
std::string ChooseThenUpload(const std::string& choice, const std::string& tail) {
    return "選擇" + kQ + choice + kQ + "後，請按" + kQ + "申報資料上傳" + kQ + "鈕" + tail;
}

// ResetFilingPage asks this first, so a return with tax to pay never reaches the refund test.
bool TaxDue(const FilingPageValues& v) { return v.Pay > Currency(); }
// Zero counts as well: without tax due, a PayBack of 0 gets the refund layout and only a negative
// one goes on to ResetForNothingToRefund.
bool RefundOrNothing(const FilingPageValues& v) { return v.PayBack >= Currency(); }

// Leaves bold alone, so a step that was made bold stays bold until it is cleared explicitly.
void Caption(FilingHint& hint, const std::string& caption, bool shown) {
    hint.caption = caption;
    hint.shown = shown;
}

// Switches the four account controls as a group. Card payment needs only the name chooser and the
// ID panel, so its branches turn those two on again after this call.
void ShowEditors(FilingPageView& view, bool shown) {
    view.accountEditors = shown;
    view.nameChooser = shown;
    view.idPanel = shown;
    view.btnGetBank = shown;
}

// Hides the instant-debit combo for either list, so a caller that needs it must set instantCombo
// afterwards. List 2 leaves the instant list empty.
void FillLists(FilingPageView& view, const FilingPageValues& v, int list) {
    view.methodList = FilingMethodList(list);
    view.instantList = InstantKindList(list, v.loginMode);
    view.instantCombo = false;
    view.listsFilled = true;
}

// The combo of the general-payment kind holds BANK_TP, or the kind combo does.
void BindGeneralPayment(FilingPageView& view, bool general) {
    // Both flags move together here; code that sets selectPay alone changes what is shown but not
    // the binding.
    view.selectPay = general;
    view.selectPayBound = general;
}

// Long sentences are broken by hand and go on after a full-width space, so a changed wording needs
// new breaks.
std::vector<std::string> PaymentMemoLines() {
    return {"＊申報資料上傳成功，才算完成申報手續。", "＊〔繳、退稅方式〕選項若未出現，請點",
            "　＜基本資料＞頁，再按本頁重新顯示。",   "＊如申報資料上傳失敗，但已取得之信用卡",
            "　授權碼仍然有效。若不欲採用信用卡繳稅", "　者，請向發卡銀行取消授權。"};
}

std::vector<std::string> RefundMemoLines() {
    return {"＊申報資料上傳成功，才算完成申報手續。", "＊〔繳、退稅方式〕選項若未出現，請點",
            "　＜基本資料＞頁，再按本頁重新顯示。", "＊網路申報優先列為第一批退稅案件，退稅",
            "  日期" + std::to_string(106) + "年" + std::to_string(7) + "月" + std::to_string(31) + "日"};
}

// Lays out the payment page from the stored method, not from the one in the combo. The common
// settings come first and the branch then overrides them: for "5", ShowEditors hides the name
// chooser and the ID panel and the branch shows them again. A stored method without a branch keeps
// the captions of steps 2 and 3 that were passed in.
void ResetForTaxDue(FilingPageView& view, FilingPageValues& v) {
    Caption(view.step1, "1.請點選繳稅方式", true);
    view.step3.shown = true;
    view.step2.shown = true;
    view.methodCombo = true;
    FillLists(view, v, 1);
    ShowEditors(view, v.storedMethod == "2");
    BindGeneralPayment(view, v.storedMethod == "6");
    view.memoUploadMsg = view.memoUploadMsg2 = true;
    view.memoUploadLines = PaymentMemoLines();
    const std::string& m = v.storedMethod;
    if (m == "5") {
        view.nameChooser = view.idPanel = true;
        view.step2.caption = "2.持卡人姓名/國民身分證統一編號";
        view.step3.shown = false;
    } else if (m == "2") {
        view.btnDnldAccn = !v.downloadedAccountNo.empty();
        view.step2.caption = "2.存款人姓名/國民身分證統一編號";
        view.step3.caption = "3.請按下鈕選取金融機構";
    } else if (m == "I" && v.storedInstant == "1") {
        view.step3.caption = ChooseThenUpload("線上繳稅", "開始繳稅");
        view.step2.shown = false;
        view.instantCombo = true;
        // ApplyInstantKind reads v.instant, so the stored kind must be copied before that call.
        v.instant = v.storedInstant;
        ApplyInstantKind(view, v);
    } else if (m == "6") {
        view.step2.caption = "2.請選擇一般繳稅之方式";
        // Stays empty until ChangeGeneralPayment recognises a kind and writes the caption.
        view.step3.caption.clear();
        view.pnlNPayMsg = false;
    } else if (m == "I" && v.storedInstant == "7") {
        view.step2.caption = "限納稅義務人帳戶且即時扣款";
        view.step2.bold = true;
        view.step3.caption = ChooseThenUpload("活期(儲蓄)存款帳戶繳稅", "");
        view.instantCombo = true;
        v.instant = v.storedInstant;
        // This call has the last word on the hints: it hides step 3 and also sets v.refund to 0.
        ApplyInstantKind(view, v);
    } else {
        view.step2.bold = false;
    }
}

// A stored "0" opens the account editors just as "4" does. A stored "3" needs no account, so step
// 2 goes and step 3 names the upload. Clearing selectPay alone is enough, because ResetFilingPage
// has already cleared selectPayBound.
void ResetForRefund(FilingPageView& view, FilingPageValues& v) {
    view.memo15 = true;
    Caption(view.step1, "1.請點選退稅方式", true);
    view.step3.shown = true;
    Caption(view.step2, "2.國民身分證統一編號/存款人姓名", true);
    view.methodCombo = true;
    FillLists(view, v, 2);
    view.selectPay = false;
    ShowEditors(view, v.storedMethod == "4" || v.storedMethod == "0");
    view.memoUploadMsg = view.memoUploadMsg2 = true;
    view.memoUploadLines = RefundMemoLines();
    if (v.storedMethod == "4") {
        view.btnDnldAccn = !v.downloadedAccountNo.empty();
    } else if (v.storedMethod == "3") {
        view.step2.shown = false;
        view.step3.caption = ChooseThenUpload("憑單退稅", "開始上傳");
    }
}

// Reached when no tax is due and PayBack is negative. No list is filled and step 4 is the only
// hint, except that the stored methods "5" and "6" bring step 3 back.
void ResetForNothingToRefund(FilingPageView& view, const FilingPageValues& v) {
    view.memoUploadMsg = view.memoUploadMsg2 = false;
    view.methodCombo = false;
    view.selectPay = false;
    ShowEditors(view, false);
    view.step1.shown = view.step2.shown = view.step3.shown = false;
    view.step4.shown = true;
    if (v.storedMethod == "5") {
        view.step4.caption = "4.請按下鈕開始”信用卡繳稅”及上傳申報資料";
        view.step3.shown = true;
    } else if (v.storedMethod == "6") {
        view.step4.caption = "4.請按下鈕上傳申報資料";
        view.step3.shown = true;
    } else {
        view.step4.caption = "請按下鈕上傳申報資料";
    }
}

// Methods "2" and "4": the account editors.
void ChooseAccountMethod(FilingPageView& view, FilingPageValues& v) {
    BindGeneralPayment(view, false);
    Caption(view.step2, "2.存款人姓名/身分證統一編（證）號", true);
    view.step4.caption = "4.請按下鈕上傳申報資料";
    Caption(view.step3, "3.請按下鈕選取金融機構", true);
    view.taxPortal = false;
    view.btnGetBankCaption = "選取金融機構";
    // The same editors serve paying and refunding. With tax due the depositor is the taxpayer or
    // the spouse and the mandate is shown; otherwise the list of checked persons applies.
    if (TaxDue(v)) {
        view.msgBank = true;
        view.depositors = FilingDepositors::TaxpayerAndSpouse;
    } else {
        view.depositors = FilingDepositors::CheckedPersons;
    }
    // Method "2" shows the consent through its mirror, which takes ref30 here so that it does not
    // appear with an old state. Method "4" shows the consent box itself.
    if (v.method == "2") {
        view.chk30ForPayTran = true;
        v.ref30ForPayTran = v.ref30;
    } else {
        view.ref30Box = true;
        view.ref30Caption = "如經國稅局核定退稅金額30元以下，且無法直撥時，同意不領取退稅憑單(支票)。";
    }
    // An account stored for another method is not carried over.
    if (v.recordExists && v.storedMethod != "2" && v.storedMethod != "4" && !v.storedAccountNo.empty()) {
        // Stored "2" and "4" both count as account methods, so changing between them keeps the
        // account. A record stored under "5" with an account number is emptied here.
        v.bankTp.clear();
        v.bank.clear();
        v.acctNo.clear();
    }
    view.syncDepositor = true;
}

// No account is needed, so step 2 is hidden and the upload becomes number 2. Step 3 is shown in
// either case, but its caption is empty unless PayBack is above zero.
void ChooseCheque(FilingPageView& view, const FilingPageValues& v) {
    view.lengthLabel = false;
    BindGeneralPayment(view, false);
    view.step2.shown = false;
    view.step4.caption = "2.請按下鈕上傳申報資料";
    view.taxPortal = false;
    Caption(view.step3, v.PayBack > Currency() ? ChooseThenUpload("憑單退稅", "開始上傳") : std::string(), true);
    view.ref30Box = true;
    view.ref30Caption = "如經國稅局核定退稅金額30元以下同意不領取退稅憑單(支票)。";
}

// Changes the upload button's caption and widens it from 170 to 305; ChangeFilingMethod puts both
// back when another method is chosen.
void ChooseCard(FilingPageView& view, FilingPageValues& v) {
    view.lengthLabel = false;
    BindGeneralPayment(view, false);
    view.nameChooser = view.idPanel = true;
    view.syncDepositor = true;
    Caption(view.step2, "2.持卡人姓名/國民身分證統一編號", true);
    view.step4.caption = "3.請按下鈕開始" + kQ + "信用卡繳稅" + kQ + "及上傳申報資料";
    view.depositors = FilingDepositors::TaxpayerAndSpouse;
    view.taxPortal = false;
    view.uploadCaption = "取得信用卡授權及上傳申報資料";
    view.uploadWidth = 305;
    // Only a starting value: ApplyRefundChoice below switches it off when v.refund is 1 and leaves
    // it on for 0 and -1.
    view.btnGetPayBackBank = true;
    view.rgPayBackSelect = true;
    view.step3.shown = false;
    ApplyRefundChoice(view, v);
}

void ChooseGeneralPayment(FilingPageView& view, FilingPageValues& v) {
    view.lengthLabel = false;
    BindGeneralPayment(view, true);
    Caption(view.step2, "2.請選擇一般繳稅之方式", true);
    view.step4.caption = "3.請按下鈕上傳申報資料";
    // The only place that turns taxPortal on. ChangeFilingMethod does not clear it, so the branch
    // of each other method must switch it off.
    view.taxPortal = true;
    view.btnGetPayBackBank = true;
    view.rgPayBackSelect = true;
    view.step3.shown = false;
    ApplyRefundChoice(view, v);
}

} // namespace

std::string UploadNoteCaption(const std::string& uploadCaption) {
    return "須點選「" + uploadCaption + "」並傳送資料成功才完成申報作業";
}

// These codes are the ones the branches of ChangeFilingMethod and MethodNotices compare with, so a
// new entry needs handling there too. A list number other than 1 or 2 gives an empty list.
std::vector<FilingListItem> FilingMethodList(int list) {
    if (list == 1)
        return {{"2", "繳稅取款委託書(轉帳繳稅)"}, {"I", "線上即時扣款繳稅"}, {"5", "信用卡繳稅"}, {"6", "一般繳稅"}};
    if (list == 2)
        return {{"4", "直撥(轉帳)退稅"}, {"3", "憑單退稅"}};
    return {};
}

std::vector<FilingListItem> InstantKindList(int list, int loginMode) {
    if (list != 1)
        return {};
    // The chip card is offered for every login mode, the savings account only for the two modes
    // tested below.
    std::vector<FilingListItem> kinds{{"1", "晶片金融卡"}};
    if (loginMode == LoginModeCitizenCard || loginMode == LoginModeFinancialCert)
        kinds.push_back({"7", "活期（儲蓄）存款帳戶繳稅"});
    return kinds;
}

std::vector<FilingListItem> GeneralPaymentList() {
    return {{"1", "現金繳稅"}, {"2", "以票據至金融機構繳稅"}, {"3", "ATM繳稅"}};
}

// Clears what an earlier method may have left, then picks one of three layouts; Pay 1200 with
// PayBack 0 gives the payment page, because Pay is tested first. The clearing must come before the
// layouts, since they turn some of these flags on again, such as btnDnldAccn and instantCombo.
void ResetFilingPage(FilingPageView& view, FilingPageValues& v) {
    view.btnGetPayBackBank = false;
    view.pnlNPayMsg = false;
    view.btnDnldAccn = false;
    view.instantCombo = false;
    view.taxPortal = false;
    view.memo15 = v.method == "4" || v.method == "3";
    view.selectPayBound = false;
    view.syncDepositor = false;
    if (TaxDue(v))
        ResetForTaxDue(view, v);
    else if (RefundOrNothing(v))
        ResetForRefund(view, v);
    else
        ResetForNothingToRefund(view, v);
}

// Must run after ResetFilingPage, which clears syncDepositor. With tax due and a stored method
// other than "2" or "5", the depositor setting is left as it was. The last line replaces what the
// reset may have put into v.refund.
void ApplyFilingEntry(FilingPageView& view, FilingPageValues& v) {
    if (TaxDue(v) && v.storedMethod == "2") {
        view.chk30ForPayTran = true;
        v.ref30ForPayTran = v.ref30;
    }
    if (!TaxDue(v) || v.storedMethod == "2" || v.storedMethod == "5")
        view.depositors = FilingDepositors::TaxpayerAndSpouse;
    view.syncDepositor = true;
    v.refund = RefundItemOf(v.refStus);
}

// Puts the shared controls into a neutral state, then lets one branch turn on what its method
// needs. In the opposite order the card method's button caption and the bold step 2 of instant
// kind "7" would be lost. A code without a branch, such as "0", gets the neutral state only.
void ChangeFilingMethod(FilingPageView& view, FilingPageValues& v) {
    const std::string& m = v.method;
    view.rgPayBackSelect = false;
    view.chk30ForPay = view.chk30ForPayTran = false;
    view.btnGetPayBackBank = false;
    view.pnlNPayMsg = false;
    view.msgBank = false;
    view.memo15 = m == "4" || m == "3";
    view.instantCombo = false;
    view.syncDepositor = false;

    ShowEditors(view, m == "2" || m == "4");
    view.btnDnldAccn = (m == "2" || m == "4") && !v.downloadedAccountNo.empty();

    view.step2.bold = false;
    view.ref30Box = false;
    view.uploadCaption = "申報資料上傳";
    view.uploadWidth = 170;

    if (m == "2" || m == "4") {
        ChooseAccountMethod(view, v);
    } else if (m == "I") {
        view.instantCombo = true;
        view.lengthLabel = false;
        // ApplyInstantKind has no branch for an empty kind, so the chip card is the default.
        if (v.instant.empty())
            v.instant = "1";
        ApplyInstantKind(view, v);
    } else if (m == "3") {
        ChooseCheque(view, v);
    } else if (m == "5") {
        ChooseCard(view, v);
    } else if (m == "6") {
        ChooseGeneralPayment(view, v);
    }
}

// Used by the reset and by a method change, which both see to v.instant first. Kind "1" leaves the
// later refund to the radio choice. Kind "7" takes that choice away, sets v.refund to 0 and shows
// the consent box directly.
void ApplyInstantKind(FilingPageView& view, FilingPageValues& v) {
    view.taxPortal = false;
    view.selectPay = true;
    if (v.instant == "7")
        view.step2.bold = true;
    if (v.instant == "1") {
        BindGeneralPayment(view, false);
        view.step2.shown = false;
        view.step4.caption = "2.請按下鈕上傳申報資料";
        view.btnGetPayBackBank = true;
        view.rgPayBackSelect = true;
        view.step3.shown = false;
        ApplyRefundChoice(view, v);
    } else if (v.instant == "7") {
        v.refund = 0;
        BindGeneralPayment(view, false);
        Caption(view.step2, "限納稅義務人帳戶且即時扣款", true);
        Caption(view.step3, ChooseThenUpload("活期（儲蓄）存款帳戶繳稅", ""), false);
        view.step4.caption = "2.請按下鈕上傳申報資料";
        view.btnGetPayBackBank = false;
        view.rgPayBackSelect = false;
        view.chk30ForPay = false;
        view.ref30Box = true;
        view.ref30Caption = "如經國稅局核定退稅金額30元以下，且直撥不成功時，同意不領取退稅憑單(支票)。";
    }
}

// Keeps the radio item, the mirror, the account button and refStus in step: item 1 stores "3",
// item 0 stores "4" and offers the refund account. With -1 those four stay as they are and only
// the bank picker is hidden.
void ApplyRefundChoice(FilingPageView& view, FilingPageValues& v) {
    if (v.refund == 1) {
        view.chk30ForPay = true;
        v.ref30ForPay = v.ref30;
        view.btnGetPayBackBank = false;
        v.refStus = "3";
    } else if (v.refund == 0) {
        view.chk30ForPay = false;
        view.btnGetPayBackBank = true;
        v.refStus = "4";
    }
    view.btnGetBank = false;
}

// The way back from ApplyRefundChoice. Any text other than "3", an empty one included, gives 0, so
// the result is never -1.
int RefundItemOf(const std::string& refStus) { return refStus == "3" ? 1 : 0; }

// Updates one mirror at most, asking chk30ForPay first. A hidden mirror may be out of date; the
// code that shows it copies ref30 again.
void MirrorConsent(const FilingPageView& view, FilingPageValues& v) {
    if (view.chk30ForPay)
        v.ref30ForPay = v.ref30;
    else if (view.chk30ForPayTran)
        v.ref30ForPayTran = v.ref30;
}

// An unknown kind returns before the view is touched, so an empty combo leaves the hints alone.
// The three known kinds share one caption for step 3, and the caller acts on the returned step.
GeneralPaymentStep ChangeGeneralPayment(FilingPageView& view, const FilingPageValues& v) {
    GeneralPaymentStep step = GeneralPaymentStep::Unknown;
    if (v.general == "1")
        step = GeneralPaymentStep::Cash;
    else if (v.general == "2")
        step = GeneralPaymentStep::Cheque;
    else if (v.general == "3")
        step = GeneralPaymentStep::Atm;
    else
        return step;
    view.step3.caption = "3.如日後有核定退稅款，同意採取轉帳者，請按" + kQ + "輸入退稅帳號" + kQ + "鈕填寫";
    view.pnlNPayMsg = false;
    return step;
}

// Method "I" gets nothing here, as its notices come from InstantNotices. Method "6" gets none when
// cardPayKind is already "6".
FilingNotices MethodNotices(const FilingPageValues& v) {
    FilingNotices out;
    const std::string& m = v.method;
    if (m == "2")
        out.notices = {{"Hint_ACCOUNT_PayTax", {}},
                       {"Hint_ACCOUNT_PayTax2", {}},
                       {"Hint_Upload_Account", {106, 6, 1}}};
    else if (m == "3")
        out.notices = {{"Hint_Normal_PayTax", {}}};
    else if (m == "4")
        out.notices = {{"Hint_ACCOUNT_PayBakTax", {}}};
    else if (m == "5") {
        out.notices = {{"Hint_CreditPay_over", {}}};
        out.cardQuestion = true;
    } else if (m == "6" && v.cardPayKind != "6")
        out.notices = {{"Hint_Upload_PayCash", {}}};
    return out;
}

std::vector<FilingNotice> InstantNotices(const FilingPageValues& v) {
    if (v.instant != "1")
        return {};
    std::vector<FilingNotice> notices;
    if (v.fileLoaded)
        notices.push_back({"須先申請晶片金融卡，申請金融卡請洽金融機構.", {}});
    notices.push_back({"Hint_Online_PayTax", {}});
    return notices;
}

FilingNotices ExplainNotices(const FilingPageValues& v) {
    if (!v.accessible)
        return {};
    FilingNotices out = MethodNotices(v);
    // The temporary vector lives until the loop ends, so its notices can be moved out instead of
    // copied.
    if (v.method == "I")
        for (FilingNotice& notice : InstantNotices(v))
            out.notices.push_back(std::move(notice));
    return out;
}

// Works on a copy, so the caller still has the whole code. For kind "B" a bank of "1234567"
// becomes "123"; shorter codes and other kinds pass unchanged.
FilingAccount DownloadedAccountPosted(const FilingAccount& downloaded) {
    FilingAccount posted = downloaded;
    if (posted.bankTp == "B" && posted.bank.size() > 3)
        posted.bank.resize(3);
    return posted;
}

// The range check keeps the table index within 0 to 25, and a lower-case letter gives an empty
// text. 'I' has index 8 and gives "34".
std::string AtmLetterNumber(char letter) {
    if (letter < 'A' || letter > 'Z')
        return {};
    return std::to_string(kLetterNumbers[letter - 'A']);
}

// "A123456789" becomes "10123456789". An empty ID, or one that does not start with A to Z, gives
// an empty text.
std::string AtmBankNumber(const std::string& idn) {
    if (idn.empty() || AtmLetterNumber(idn[0]).empty())
        return {};
    return AtmLetterNumber(idn[0]) + IdTail(idn);
}

// Only the prefix differs from the bank number: 'A' gives "01" instead of "10", and 'J' gives "10"
// instead of "18".
std::string AtmPostNumber(const std::string& idn) {
    if (idn.empty() || idn[0] < 'A' || idn[0] > 'Z')
        return {};
    return TwoDigits(idn[0] - 'A' + 1) + IdTail(idn);
}

// With neither a card kind nor the flag "Y" the full Pay is due. With a card kind but no stored
// difference it is Pay less the earlier amount, so 5000 after 3000 leaves 2000. In the remaining
// cases the stored difference decides.
std::string AtmPayAmount(const TAtmAmountCase& c) {
    if (c.cardPayKind.empty() && c.flgChgPayStus != "Y")
        return FormatAmount(c.pay);
    if (c.diffAmt.empty() && !c.cardPayKind.empty())
        return FormatAmount(c.pay - c.earlierPaid);
    return FormatAmount(Currency::FromUnits(TextToIntDef0(c.diffAmt)));
}

// Inserts the four texts as they come, so the amount must already be formatted; an empty number
// leaves its label without a value.
std::vector<std::string> AtmSheetLines(const std::string& agency, const std::string& bankNumber,
                                       const std::string& postNumber, const std::string& amount) {
    return {"",
            "",
            "納稅義務人請於繳納截止日24時前，持中華郵政股份有限公司或開辦自動櫃員機",
            "轉帳繳稅作業金融機構之金融卡，至貼有「跨行：提款＋轉帳＋繳稅」標誌之自",
            "動櫃員機(提款機)或至各該金融機構之網路ATM，參照下列方式操作。",
            "",
            "    1.　插入金融卡，輸入密碼，選擇繳稅之選項",
            "    2.　輸入繳款類別：15001。",
            "    3.　輸入機關代號：" + agency,
            "    4.　輸入統一編號：",
            "        *銀行、農會及信用合作社：" + bankNumber,
            "        *郵局：" + postNumber,
            "    ※上述前2位數字係為身分證統一編號第1位英文字母轉換而來，如自動櫃員",
            "      機上有顯示英文字母轉換數字對照表，請依畫面顯示資料為主",
            "    5.  輸入繳款金額：" + amount,
            "    6.　確認上述繳款類別、機關代號、統一編號、繳款金額等各欄項資料",
            "",
            "",
            "收取交易明細表，若交易成功扣款完成，請將該交易明細表替代繳款書收據",
            "（網路報稅免附），併同附件逕向國稅局辦理。若交易不成功，請於申報期",
            "限內，改採其他繳稅方式（如繳稅取款委託書、晶片金融卡、信用卡及活儲",
            "）。"};
}

// Begin stands outside the try, so a device that failed to start is not ended. The last End is
// outside too, so a failure in it does not lead to a second End.
void PrintAtmSheet(TTextDevice& device, const std::vector<std::string>& lines) {
    device.Begin("ATM繳稅操作說明");
    try {
        device.SetFontSize(14);
        for (const std::string& line : lines)
            device.WriteLine(Utf8ToCp950(line));
    } catch (...) {
        device.End();
        throw;
    }
    device.End();
}

void ShowAtmPayInstructions(TdmZVRMain& dm, const std::function<std::unique_ptr<TTextDevice>()>& makeDevice) {
    const std::string idn = TrimmedField(dm.mpBasic, "IDN");
    // The initialisers follow the member order of TAtmAmountCase. Three strings stand side by
    // side, so swapping them would still compile and give a wrong amount.
    const std::string amount = AtmPayAmount({FieldAmount(dm.mpCalcAll, "Pay"), CardPayKind,
                                             TrimmedField(dm.mpPayDiff, "FlgChgPayStus"),
                                             TrimmedField(dm.mpPayDiff, "DiffAmt"), CreditCardPayAmount});
    const std::string bank = AtmBankNumber(idn), post = AtmPostNumber(idn);
    const int answer = ShowMsgButtons("Hint_ATM_PayTax", {TaxOfficeAtmCode, bank, post, amount}, clNavy,
                                      ButtonSet({mbYes, mbNo}), {"確定", "列印"});
    // The button labelled "列印" is mbNo, so mrNo means print; any other answer ends here before a
    // device is made.
    if (answer != mrNo)
        return;
    ShowMsgInfo("請開啟印表機");
    // makeDevice is called inside the try, so a device that cannot be created is reported like a
    // failed write.
    try {
        std::unique_ptr<TTextDevice> device = makeDevice();
        PrintAtmSheet(*device, AtmSheetLines(TaxOfficeAtmCode, bank, post, amount));
    } catch (const std::exception& e) {
        ShowMsgError(e.what());
    }
}
