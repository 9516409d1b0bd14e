/*
 * Decides what the filing page shows for each payment or refund method, working only on a view
 * description and the page's values. ResetFilingPage2 sets the page up from the amounts and the
 * stored method, ChangeFilingMethod2 rebuilds it when another method is picked, and
 * ChangeGeneralPayment2 handles the kind below the general payment. The remaining functions read
 * the choices to give notices, the consent question, the missing-account test and the posted
 * status. Codes are compared as exact texts, so an empty or unknown code matches no case.
 */
#include "mainwindow/pages/barcode/ZVRBarcodeFilingRules.h"

namespace {

const char* const kGenerate = "產生二維申報書";
const char* const kGenerateWithSlip = "產生二維申報書及繳款書";
const char* const kCardHolder = "2.持卡人姓名/國民身分證統一編號";
const char* const kDepositor = "2.存款人姓名/國民身分證統一編號";

bool IsOneOf(const std::string& code, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (code == c)
            return true;
    return false;
}

void SetHint(FilingHint& hint, const char* caption, bool shown) {
    hint.caption = caption;
    hint.shown = shown;
}

// The general payment's kind combo takes BANK_TP, or the institution kind does.
void BindGeneralPayment(FilingPageView2& view, bool bound) {
    // Unbinding leaves selectPay as it was, so a caller that wants the combo hidden has to clear
    // it separately.
    view.selectPayBound = bound;
    if (bound)
        view.selectPay = true;
}

// The card's editors: the holder, the authorisation code and date.
void CardLayout(FilingPageView2& view, bool reset) {
    // Shared by both entry points: ResetFilingPage2 passes reset as true, which keeps the credit
    // message off, uses the CardKeepTop layout and never runs the name chooser.
    // ChangeFilingMethod2 passes false and gets the opposite in all three.
    view.dateEdit = true;
    view.dateBound = true;
    view.persons = FilingPersons2::TaxpayerAndSpouse;
    view.nameChooser = view.idPanel = true;
    SetHint(view.step2, kCardHolder, true);
    SetHint(view.step3, "3.請輸入信用卡授權碼", true);
    view.creditMsg = !reset;
    view.codeEditShown = true;
    view.codeLayout = reset ? FilingCodeLayout::CardKeepTop : FilingCodeLayout::Card;
    view.step4.caption = "4.請按下鈕產生二維申報書";
    BindGeneralPayment(view, false);
    view.uploadCaption = kGenerate;
    view.nameChooserRun = reset ? NameChooserRun::Never : NameChooserRun::Always;
    view.rgPayBackSelect = true;
}

} // namespace

std::vector<FilingListItem> FilingMethodList2(int list) {
    // List 1 is the payment list; any other number gives the refund list.
    if (list == 1)
        return {{"2", "繳稅取款委託書(轉帳繳稅)"}, {"1", "一般繳稅"}, {"5", "信用卡繳稅"}};
    return {{"4", "直撥(轉帳)退稅"}, {"3", "憑單退稅"}};
}

std::vector<FilingListItem> GeneralPaymentList2() {
    return {{"1", "現金繳稅"}, {"2", "以票據至金融機構繳稅"}, {"3", "ATM繳稅"}, {"4", "晶片金融卡繳稅"}};
}

void ResetFilingPage2(FilingPageView2& view, FilingPageValues& values) {
    const std::string& shown = values.method; // the combo's code before the reset
    // These lines set the bank layout with the date, code and name parts off. They must come
    // before the branches, because CardLayout turns those parts on again.
    view.memo15 = IsOneOf(shown, {"4", "3"});
    BindGeneralPayment(view, false);
    view.dateBound = false;
    view.codeLayout = FilingCodeLayout::Bank;
    // The chooser and the code edit show with the editors, or in the card layout.
    view.codeEditShown = view.nameChooser = view.idPanel = false;
    view.listsFilled = true;
    if (values.Pay > Currency()) {
        SetHint(view.step1, "1.請點選繳稅方式", true);
        view.step3.shown = true;
        view.methodCombo = true;
        view.methodList = FilingMethodList2(1);
        // Two codes are at work here: the stored method decides the account editors and the
        // general payment, while the code shown in the combo decides the card layout and the third
        // hint.
        view.accountEditors = values.storedMethod == "2";
        view.selectPay = values.storedMethod == "1";
        BindGeneralPayment(view, view.selectPay);
        view.step2.shown = true;
        if (shown == "5") {
            CardLayout(view, true);
            ApplyRefundChoice(view, values);
        } else if (shown == "1") {
            view.step3.shown = false;
        }
    } else if (values.PayBack >= Currency()) {
        view.memo15 = true;
        SetHint(view.step1, "1.請點選退稅方式", true);
        view.step3.shown = shown != "3";
        view.methodCombo = true;
        view.methodList = FilingMethodList2(2);
        view.accountEditors = IsOneOf(values.storedMethod, {"4"});
        view.step2.caption = kDepositor;
        view.step2.shown = view.accountEditors;
        view.selectPay = false;
    } else {
        view.methodCombo = view.accountEditors = view.selectPay = false;
        view.step1.shown = view.step2.shown = view.step3.shown = false;
        view.step4.caption = "請按下鈕產生二維申報書";
    }
}

void ChangeFilingMethod2(FilingPageView2& view, FilingPageValues& values) {
    const std::string& m = values.method;
    // Everything that depends on the method is switched off first, and the branches below switch
    // on only what theirs needs. An unknown code therefore ends with these parts hidden, while the
    // third and fourth hints and the upload caption keep their earlier state.
    view.rgPayBackSelect = view.chk30ForPay = view.btnGetPayBackBank = false;
    view.chk30ForPayTran = view.ref30Box = view.creditMsg = view.msgBank = false;
    view.memo15 = IsOneOf(m, {"4", "3"});
    view.selectPay = false;
    view.dateEdit = view.dateBound = false;
    view.codeEditShown = view.nameChooser = view.idPanel = false;
    view.clearEditors = true;
    view.accountEditors = IsOneOf(m, {"2", "4"});
    view.step2.shown = view.accountEditors; // the hint goes with the editors
    if (m == "5") {
        CardLayout(view, false);
        ApplyRefundChoice(view, values);
    } else if (IsOneOf(m, {"1", "3"})) {
        view.clearAccountNo = true;
        view.step3.shown = false;
        // Methods "1" and "3" share this branch, and the amount to pay separates them. With tax
        // due, choosing the kind is step 2 and the button becomes step 3; otherwise there is no
        // kind to choose and the button is step 2.
        if (values.Pay > Currency()) {
            // Shows the second hint again, which was hidden above because these methods have no
            // account editors.
            SetHint(view.step2, "2.請選擇一般繳稅之方式", true);
            view.step4.caption = "3.請按下鈕產生二維申報書";
            view.clearKindText = true;
            BindGeneralPayment(view, true);
            view.rgPayBackSelect = true;
            ApplyRefundChoice(view, values);
        } else {
            BindGeneralPayment(view, false);
            view.step4.caption = "2.請按下鈕產生二維申報書";
            view.ref30Box = true;
            view.ref30Caption = "如經國稅局核定退稅金額30元以下同意不領取退稅憑單(支票)。";
        }
    } else if (IsOneOf(m, {"2", "4"})) {
        // A PayBack of exactly 0 gives CheckedPersons, unlike the reset, where 0 already selects
        // the refund side.
        view.persons =
            values.PayBack > Currency() ? FilingPersons2::AllPersons : FilingPersons2::CheckedPersons;
        if (values.Pay > Currency()) {
            view.msgBank = true;
            view.chk30ForPayTran = true;
            // The transfer's own consent value starts from the general one each time the method is
            // picked.
            values.ref30ForPayTran = values.ref30;
        }
        if (m == "4") {
            view.ref30Box = true;
            view.ref30Caption = "如經國稅局核定退稅金額30元以下，且直撥不成功時，同意不領取退稅憑單(支票)。";
        }
        view.step2.caption = kDepositor;
        view.step4.caption = "4.請按下鈕產生二維申報書";
        SetHint(view.step3, "3.請按下鈕選取金融機構", true);
        view.codeLayout = FilingCodeLayout::Bank;
        BindGeneralPayment(view, false);
        view.uploadCaption = kGenerate;
        view.nameChooserRun = NameChooserRun::WhenChosen;
    }
}

FilingNotices MethodNotices2(const std::string& method) {
    FilingNotices n;
    if (method == "2")
        n.notices.push_back({"Hint_ACCOUNT_PayTax_2D", {106, 6, 1}});
    else if (method == "3")
        n.notices.push_back({"Hint_Normal_PayTax", {}});
    else if (method == "4")
        n.notices.push_back({"Hint_ACCOUNT_PayBakTax", {}});
    else if (method == "5")
        n.cardQuestion = true;
    return n;
}

GeneralPaymentOutcome2 ChangeGeneralPayment2(FilingPageView2& view, const std::string& kind) {
    GeneralPaymentOutcome2 outcome;
    // An unknown kind returns before the view is touched, so the upload caption stays as it was.
    // Kind "3" is known but carries no notice key; the caller sees it through the atm flag.
    outcome.known = IsOneOf(kind, {"1", "2", "3", "4"});
    if (!outcome.known)
        return outcome;
    if (kind == "1")
        outcome.noticeKey = "Hint_CASH_PayTax";
    else if (kind == "2")
        outcome.noticeKey = "Hint_CHECK_PayTax";
    else if (kind == "4")
        outcome.noticeKey = "Hint_ONLINE_PayTax_2D";
    outcome.atm = kind == "3";
    view.uploadCaption = IsOneOf(kind, {"1", "2"}) ? kGenerateWithSlip : kGenerate;
    return outcome;
}

bool RefundAccountMissing2(const FilingPageValues& values) {
    // Only methods "1" and "5" with refund choice 0 need the account here. One empty part out of
    // the three is enough to report it missing, and any other choice returns false without looking
    // at them.
    if (!IsOneOf(values.method, {"1", "5"}) || values.refund != 0)
        return false;
    return values.backAcctNo.empty() || values.backBank.empty() || values.backBankTp.empty();
}

std::string ConsentQuestion2(const FilingPageValues& values) {
    // Consent already given means no question. After that the order matters: methods "4", "3" and
    // "2" are settled whatever the refund choice, so the last test serves the others. Method "1"
    // with refund 0 asks about a failed direct transfer, with refund 1 asks the plain question,
    // and with 2 asks nothing.
    if (values.ref30)
        return {};
    const std::string& m = values.method;
    if (m == "4")
        return "如經國稅局核定退稅金額30元以下，且無法直撥時，同意不領取退稅憑單(支票)。";
    if (m == "3")
        return "如經國稅局核定退稅金額30元以下同意不領取退稅憑單(支票)。";
    if (m == "2" || (IsOneOf(m, {"1", "5"}) && values.refund == 0))
        return "如經國稅局核定退稅金額30元以下，且無法直撥時，是否同意不領取退稅憑單(支票)。";
    if (values.refund == 1)
        return "如經國稅局核定退稅金額30元以下，是否同意不領取退稅憑單(支票)。";
    return {};
}

std::string PostedRefundStatus2(bool refundChoiceShown, int refundItem) {
    // A hidden choice gives "4" even when item 1 is still selected in it.
    if (refundChoiceShown && refundItem == 1)
        return "3";
    return "4";
}
