#pragma once
// The rules of the internet upload button that need no window: the consent
// questions, the refund method stored with the return, the limits of the
// payment methods after an earlier filing, the household-number dialogs, the
// account compared with the downloaded one, the result texts of a payment,
// and what the filing leaves behind: the settings, the saved copies, the
// result message and the certificate warning. The upload unit runs them in
// the button's order.
#include "helpers/Currency.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---- before the upload ----

// The way the page's refund choice "日後如有核定退稅款，請選擇退稅方式" stands:
// item 0 direct transfer, item 1 cheque, -1 none.
inline constexpr int PayBackTransfer = 0, PayBackCheque = 1;

// The method of STUS with INSTANT: a chip card ("I" with "1"), a savings
// account debit ("I" with "7").
bool IsChipCardPayment(std::string_view stus, std::string_view instant);
bool IsAccountDebit(std::string_view stus, std::string_view instant);

// A method that keeps a later refund apart (general payment, credit card,
// chip card) chose a transfer for it but left a part of the account empty.
bool LaterRefundAccountMissing(std::string_view method, std::string_view instant, int payBackItem,
                               bool accountComplete);

// The question on refunds of 30 yuan or less; empty: none is asked.
std::string RefundConsentQuestion(std::string_view method, std::string_view instant, int payBackItem);

// The refund method kept for a later refund (REF_STUS): "4" unless the
// choice is shown on cheque, and always "4" for the mandate, the direct
// refund and the account debit.
std::string LaterRefundMethod(bool choiceShown, int payBackItem, std::string_view stus, std::string_view instant);

// The refusal of a method after an earlier filing of the taxpayer paid by
// chip card ("OnlinePayTax-") or by account debit ("AccountOnlinePayTax-"):
// the message key, empty when the method may be used.
std::string EarlierFilingRefusal(std::string_view stus, std::string_view instant, bool paidByChipCard,
                                 bool paidByAccount);

// The notice of a general payment by BANK_TP ("1" cash, "2" cheque, "3"
// ATM): its message key and the caption of its one button; `difference`
// when only what an earlier card payment left is paid.
struct TGeneralPaymentNotice {
    std::string key;
    std::string button;
};
std::optional<TGeneralPaymentNotice> GeneralPaymentNotice(std::string_view bankTp, bool difference);

// The tax due as the payment channels and the length test take it: whole
// units in plain digits, without separators.
std::string PayDigits(Currency pay);
// The credit-card authorisation takes at most 10 characters of amount.
bool CardAmountFits(std::string_view payDigits);

// The household dialogs of the household-number login: the check on line
// first (chip card and credit card always ask it), then the entry-only
// dialog when the number is missing or was not checked.
bool NeedsHouseholdCheckOnLine(std::string_view method, std::string_view instant);
bool NeedsHouseholdEntry(std::string_view householdNo, bool householdChecked);

// The key of the final question: "Hint_Upload_Conf3" for the methods that
// take money after the filing (mandate, credit card, general payment).
std::string UploadConfirmKey(std::string_view stus);

// A national ID or a resident certificate number with a right check digit.
bool CardHolderIdValid(std::string_view idn);

// The town code the payment is handed: "00" for the counties "A" and "E".
std::string PaymentTownCode(std::string_view hsn, std::string_view town);

// A payment channel's result text: empty to go on; "9998:<address>" when the
// payment component is out of date; else the text to show.
struct TPaymentRefusal {
    bool outdated = false;   // code "9998": the download page is offered
    std::string downloadURL; // the text after the first ":"
};
TPaymentRefusal ReadPaymentRefusal(std::string_view result);

// The account as the page holds it, and as it was downloaded.
struct TBankAccount {
    std::string bankTp, bank, acctNo, acctTp;
};
// The same institution, kind and number (numbers right-aligned to 14
// digits with leading zeros): no re-entry is asked.
bool SameAsDownloadedAccount(const TBankAccount& entered, const TBankAccount& downloaded);

// ---- after the upload ----

// The settings the filing writes, each followed by the taxpayer's ID, in
// their order; every value is "Yes".
std::vector<std::string> UploadSettingNames(std::string_view stus, std::string_view instant);

// The taxpayer's copies a new filing replaces, in the order they go. The
// reference lists of the downloads stay.
std::vector<std::string> ReplacedCopyKinds();

// A payment slip is written for a general payment in cash or by cheque.
bool MakesPaymentSlip(std::string_view stus, std::string_view bankTp);

// The message that tells the result, its buttons and which answer opens the
// filing-result page.
struct TUploadResultMessage {
    std::string key;
    std::string argument;               // formatted into the text; empty: none
    std::vector<std::string> captions;  // of the buttons yes and no
    int queryAnswer = 0;                // the modal result of "查詢申報結果"
};
TUploadResultMessage UploadResultMessage(bool differencePaid, std::string_view stus, std::string_view bankTp,
                                         Currency paidBefore, const std::string& serverText);

// The citizen card's certificate (validity dates yyyymmdd) of five years runs
// out before the day two months from today (yyyymmdd).
bool CertificateExpiresSoon(std::string_view notBefore, std::string_view notAfter,
                            std::string_view twoMonthsAhead);
// yyyymmdd of the day two months after the date (the month's last day when
// it has no such day).
std::string TwoMonthsAhead(int year, int month, int day);

// The notice of a filing without documents to send, four lines.
std::string NoDocumentsNotice(const std::string& webAddress);
