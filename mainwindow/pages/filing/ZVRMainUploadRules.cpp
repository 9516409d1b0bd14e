/*
 * Decides, from plain values, what the upload action asks, refuses, stores and reports. The
 * functions read no window and no record and keep no state, so they need no order of calls among
 * themselves. A payment method comes in as STUS together with INSTANT, because "I" alone does not
 * tell a chip card from an account debit. Refusals, notices and results name a message key, while
 * the consent question is returned as finished text; an empty question or refusal means there is
 * nothing to show.
 */
#include "mainwindow/pages/filing/ZVRMainUploadRules.h"

#include "helpers/DateTime.h"
#include "helpers/FormatText.h"
#include "helpers/IdentityChecks.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRLib.h"
#include "printing/ReportCopies.h"

#include <algorithm>

bool IsChipCardPayment(std::string_view stus, std::string_view instant) { return stus == "I" && instant == "1"; }

bool IsAccountDebit(std::string_view stus, std::string_view instant) { return stus == "I" && instant == "7"; }

namespace {

// General payment, credit card or chip card: a later refund is chosen apart.
bool KeepsRefundApart(std::string_view method, std::string_view instant) {
    // The account debit ("I" with "7") is not among these, so LaterRefundAccountMissing stays
    // false for it whatever the account holds.
    return method == "6" || method == "5" || IsChipCardPayment(method, instant);
}

} // namespace

bool LaterRefundAccountMissing(std::string_view method, std::string_view instant, int payBackItem,
                               bool accountComplete) {
    // A cheque or no choice (-1) passes with an incomplete account, since only a transfer needs
    // one.
    return KeepsRefundApart(method, instant) && payBackItem == PayBackTransfer && !accountComplete;
}

std::string RefundConsentQuestion(std::string_view method, std::string_view instant, int payBackItem) {
    const char* noTransfer = "如經國稅局核定退稅金額30元以下，且無法直撥時，是否同意不領取退稅憑單(支票)。";
    // The method is tested before the refund choice, so "4", "3", "2" and the account debit give
    // the same text for any payBackItem. Method "6" depends on it: item 0 gives noTransfer, item 1
    // the cheque question, -1 nothing.
    if (method == "4")
        return "如經國稅局核定退稅金額30元以下，且無法直撥時，同意不領取退稅憑單(支票)。";
    if (method == "3")
        return "如經國稅局核定退稅金額30元以下同意不領取退稅憑單(支票)。";
    if (method == "2" || IsAccountDebit(method, instant))
        return noTransfer;
    if (KeepsRefundApart(method, instant) && payBackItem == PayBackTransfer)
        return noTransfer;
    if (payBackItem == PayBackCheque)
        return "如經國稅局核定退稅金額30元以下，是否同意不領取退稅憑單(支票)。";
    return {};
}

std::string LaterRefundMethod(bool choiceShown, int payBackItem, std::string_view stus, std::string_view instant) {
    std::string method = choiceShown && payBackItem == PayBackCheque ? "3" : "4";
    // Comes after the choice so that it overrides it: "2" with a shown cheque choice still stores
    // "4".
    if (stus == "2" || stus == "4" || IsAccountDebit(stus, instant))
        method = "4";
    return method;
}

std::string EarlierFilingRefusal(std::string_view stus, std::string_view instant, bool paidByChipCard,
                                 bool paidByAccount) {
    const bool other = stus == "2" || stus == "5" || stus == "6";
    // The same channel may be used again: "I" with "1" passes after a chip card filing, while "I"
    // with "7" does not. When both earlier payments are set and the method is "6", this first key
    // wins.
    if (paidByChipCard && (other || IsAccountDebit(stus, instant)))
        return "Error_CalcAll_NotOnlinePayTax";
    if (paidByAccount && (other || IsChipCardPayment(stus, instant)))
        return "Error_CalcAll_NotAccountOnlinePayTax";
    return {};
}

std::optional<TGeneralPaymentNotice> GeneralPaymentNotice(std::string_view bankTp, bool difference) {
    if (bankTp == "1")
        return TGeneralPaymentNotice{difference ? "Hint_Upload_PayCash2_1" : "Hint_Upload_PayCash2",
                                     "申報上傳及列印繳款書"};
    if (bankTp == "2")
        return TGeneralPaymentNotice{difference ? "Hint_Upload_PayCash3_1" : "Hint_Upload_PayCash3",
                                     "申報上傳及列印繳款書"};
    // Only the upload is named on the button, in line with MakesPaymentSlip, which is false for
    // "3".
    if (bankTp == "3")
        return TGeneralPaymentNotice{difference ? "Hint_Upload_PayCash4_1" : "Hint_Upload_PayCash4", "申報上傳"};
    return std::nullopt;
}

std::string PayDigits(Currency pay) { return FormatAmountPlain(pay); }

// Characters are counted, not the value: "9999999999" has 10 and fits, "10000000000" has 11 and
// does not.
bool CardAmountFits(std::string_view payDigits) { return TrimSpaces(payDigits).size() <= 10; }

bool NeedsHouseholdCheckOnLine(std::string_view method, std::string_view instant) {
    return IsChipCardPayment(method, instant) || method == "5";
}

bool NeedsHouseholdEntry(std::string_view householdNo, bool householdChecked) {
    return TrimSpaces(householdNo).empty() || !householdChecked;
}

std::string UploadConfirmKey(std::string_view stus) {
    return stus == "2" || stus == "5" || stus == "6" ? "Hint_Upload_Conf3" : "Hint_Upload_Conf";
}

bool CardHolderIdValid(std::string_view idn) {
    // The format test guards each check-digit test, which is reached only with text of the right
    // shape.
    return (IsIDNFormat(idn) && IsValidIDN(idn)) || (IsARCFormat(idn) && IsValidARC(idn));
}

std::string PaymentTownCode(std::string_view hsn, std::string_view town) {
    return hsn == "A" || hsn == "E" ? std::string("00") : std::string(town);
}

TPaymentRefusal ReadPaymentRefusal(std::string_view result) {
    const size_t colon = result.find(':');
    if (colon == std::string_view::npos || result.substr(0, colon) != "9998")
        return {};
    return {true, std::string(result.substr(colon + 1))};
}

bool SameAsDownloadedAccount(const TBankAccount& entered, const TBankAccount& downloaded) {
    // Padding makes "12345" and "000000012345" equal, both "00000000012345". The other parts are
    // only trimmed, so a leading zero counts there.
    auto number = [](const std::string& text) { return PadLeft(TrimSpaces(text), 14, '0'); };
    return TrimSpaces(entered.bankTp) == TrimSpaces(downloaded.bankTp) &&
           TrimSpaces(entered.bank) == TrimSpaces(downloaded.bank) &&
           number(entered.acctNo) == number(downloaded.acctNo) &&
           TrimSpaces(entered.acctTp) == TrimSpaces(downloaded.acctTp);
}

std::vector<std::string> UploadSettingNames(std::string_view stus, std::string_view instant) {
    std::vector<std::string> names = {"firstUpload-"};
    if (IsChipCardPayment(stus, instant))
        names.push_back("OnlinePayTax-");
    if (stus == "5")
        names.push_back("CreditCardPayTax-");
    if (IsAccountDebit(stus, instant))
        names.push_back("AccountOnlinePayTax-");
    return names;
}

std::vector<std::string> ReplacedCopyKinds() {
    return {RptKindList, RptKindListPDF, RptKindMail, RptKindReceipt, RptKindPayment, RptKindSaperTax};
}

bool MakesPaymentSlip(std::string_view stus, std::string_view bankTp) {
    return stus == "6" && (bankTp == "1" || bankTp == "2");
}

TUploadResultMessage UploadResultMessage(bool differencePaid, std::string_view stus, std::string_view bankTp,
                                         Currency paidBefore, const std::string& serverText) {
    const std::vector<std::string> okFirst = {"確定", "查詢申報結果"};
    if (differencePaid && stus == "6") {
        const char* key = bankTp == "1"   ? "Hint_Upload_Success_Payagain_CASH"
                          : bankTp == "2" ? "Hint_Upload_Success_Payagain_BILL"
                          : bankTp == "3" ? "Hint_Upload_Success_Payagain_ATM"
                                          : nullptr;
        // An unknown bankTp leaves the key null and falls through to the ordinary success
        // messages.
        if (key)
            return {key, FormatAmount(paidBefore), okFirst, mrNo};
    }
    if (serverText.empty())
        return {"Hint_Upload_Success", {}, okFirst, mrNo};
    // The captions are swapped here, so the query is the first button and its answer is mrYes
    // instead of mrNo.
    return {"Hint_Upload_Success_Detail", serverText, {"查詢申報結果", "確定"}, mrYes};
}

bool CertificateExpiresSoon(std::string_view notBefore, std::string_view notAfter,
                            std::string_view twoMonthsAhead) {
    if (notAfter.empty() || notBefore.size() < 4 || notAfter.size() < 4)
        return false;
    // std::stoi would throw on text that does not start with a number, so both years are tested
    // first.
    if (!IsAllDigits(notBefore.substr(0, 4)) || !IsAllDigits(notAfter.substr(0, 4)))
        return false;
    const int years = std::stoi(std::string(notAfter.substr(0, 4))) - std::stoi(std::string(notBefore.substr(0, 4)));
    // Fixed-width yyyymmdd text sorts like the dates themselves. Only the years are subtracted, so
    // "20120701" to "20170701" counts as 5; an end on the very day two months ahead is not
    // reported.
    return twoMonthsAhead > notAfter && years == 5;
}

std::string TwoMonthsAhead(int year, int month, int day) {
    month += 2;
    if (month > 12) {
        month -= 12;
        ++year;
    }
    // The year has to be carried over before this, as February depends on it: 31 December 2017
    // becomes month 2 of 2018 and day 28, "20180228".
    day = std::min(day, DaysInMonth(year, month));
    return PadLeft(std::to_string(year), 4, '0') + PadLeft(std::to_string(month), 2, '0') +
           PadLeft(std::to_string(day), 2, '0');
}

std::string NoDocumentsNotice(const std::string& webAddress) {
    return "1. 您的所得申報資料不需檢附任何證明文件，故亦無\n\r   附件回函\n\r2. 您可至網址: " + webAddress +
           " 查詢您的\n\r   申報結果";
}
