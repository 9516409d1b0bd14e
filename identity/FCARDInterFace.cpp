/*
 * Drives three payment components, for the chip card, the credit card and the account debit, each
 * kept in a file-wide reference. A component must be created before its payment call. The call
 * writes the payer's data, starts the transaction, and copies the outcome into the caller's store.
 * Chip card and account debit share one template and differ in component and deadline; the credit
 * card has its own path, which returns a message text instead of an error text.
 */
#include "identity/FCARDInterFace.h"

#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZVRLib.h"
#include "platform/components/FCARDTax_TLB.h"

#include <charconv>

namespace {

ComPtr<IICApi> ICApi;
ComPtr<ICardApi> CardApi;
ComPtr<IIDApi> IDApi;

std::u16string Wide(const std::string& utf8) { return Utf8ToUtf16Replacing(utf8); }

// Takes the getter as a member pointer, so one helper serves all three interfaces. The call's
// result is checked before the value is converted.
template <class Object, class Getter> std::string Read(Object& object, Getter getter) {
    std::u16string value;
    OleCheck((object.*getter)(value));
    return Utf16ToUtf8(value);
}

template <class Object, class Setter> void Write(Object& object, Setter setter, const std::string& value) {
    OleCheck((object.*setter)(Wide(value)));
}

// A payment call before creation or after release ends here with an error naming the component,
// not in a null dereference.
template <class I> I& Object(const ComPtr<I>& reference, const char* name) {
    if (!reference)
        throw EOleSysError(E_POINTER, std::string(name) + "元件尚未建立");
    return *reference;
}

// Only reports; it returns normally either way, so the caller goes on to try the creation.
void CheckRegistered(const std::string& progID, const std::string& message, const std::string& logLine) {
    if (ProgIDRegistered(progID))
        return;
    ShowMsgInfo(message);
    AppendActionLog(logLine);
}

// True when the text reads as a number below 0; a text that is no number counts as 0.
bool IsNegativeNumber(const std::string& text) {
    const std::string_view trimmed = TrimSpaces(text);
    double value = 0;
    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole trimmed text must be a number: "-12" is negative, "-12x" is not.
    return error == std::errc() && end == last && value < 0;
}

// The tax month and the payer's codes as they were handed to the server.
void FillPayer(TFCardFields& f, const std::string& city, const std::string& taxOffice,
               const std::string& town, const std::string& idn) {
    f.PaymentType = FCardPaymentType;
    f.TaxMonth = FCardTaxMonth();
    f.CityID = city;
    f.OrgID = taxOffice;
    f.TownID = town;
    f.IdnBan = idn;
}

// The server's text of a refusal, or the failure's own text when the server
// gives none, so that a refusal never shows an empty box.
void ShowRefusal(const std::string& serverText, const std::string& failureText) {
    // A server text of blanks alone counts as none.
    ShowMsgInfo(TrimSpaces(serverText).empty() ? failureText : serverText);
}

// A day below 10 gets a leading zero, as the date has eight digits: 3 gives "20170603".
std::string Deadline(int day) { return "201706" + std::string(day < 10 ? "0" : "") + std::to_string(day); }

// Steps 1 to 5 of a chip-card payment or account debit.
template <class Api>
std::string PayThrough(Api& api, const TPayTaxData& data, const std::string& deadline, TFCardStore& store) {
    // All inputs are written before PayTax is called, since the component works from what was set
    // on it.
    Write(api, &Api::SetPaymentPage, data.paymentPage);
    Write(api, &Api::SetPaymentType, FCardPaymentType);
    Write(api, &Api::SetCityID, data.cityID);
    Write(api, &Api::SetIdnBan, data.idn);
    Write(api, &Api::SetAmount, data.amount);
    Write(api, &Api::SetTaxMonth, FCardTaxMonth());
    Write(api, &Api::SetPaymentDeadline, deadline);
    Write(api, &Api::SetOrgID, data.taxOffice);
    Write(api, &Api::SetTownID, data.townID);
    int16_t result = 0;
    OleCheck(api.PayTax(result));
    // Both success and the refusal -1 fill the store; any other result leaves it untouched and
    // comes back as text.
    if (result == 0 || result == -1) {
        // Set before the reads below, so a getter that raises still leaves the store marked as
        // started.
        store.started = true;
        TFCardFields& f = store.fields;
        f.TxnNo = Read(api, &Api::GetTxnNo);
        if (result == -1) {
            f.LastStan = Read(api, &Api::GetLastStanRefused);
            ShowRefusal(Read(api, &Api::GetErrorText), "線上繳稅失敗");
            f.RCode = "1";
        } else {
            f.LastStan = Read(api, &Api::GetLastStan);
            f.RCode = "0";
        }
        FillPayer(f, data.cityID, data.taxOffice, data.townID, data.idn);
        f.PayedAmount = Read(api, &Api::GetPayedAmount);
        const std::string amount = Read(api, &Api::GetTxnAmount);
        // A negative amount is stored as "0"; a text that is no number is stored as it came.
        f.TxnAmount = IsNegativeNumber(amount) ? "0" : amount;
        f.PaymentDeadline = deadline;
        f.VER = Read(api, &Api::GetVersion);
        // Empty for the refusal too, whose message has been shown already. The caller tells the
        // two apart by RCode, "0" or "1".
        return {};
    }
    if (result == 3)
        return Read(api, &Api::GetCodeText) + ":" + Read(api, &Api::GetErrorText);
    const std::string text = Read(api, &Api::GetErrorText);
    // The fixed text stands in for a blank one, so an empty return can't be mistaken for a
    // finished transaction.
    return TrimSpaces(text).empty() ? "線上繳稅失敗" : text;
}

} // namespace

std::string FCardTaxMonth() { return std::to_string(2016) + "05"; }
std::string FCardDeadline() { return Deadline(3); }
std::string AccountDebitDeadline() { return Deadline(1); }

void FCardCreate() {
    CheckRegistered(ICApiProgID, "晶片金融卡元件未註冊，請用最大權限登入系統，重新安裝申報程式",
                    "晶片金融卡元件(FCARDTax.ICApi)未註冊");
    ICApi = CoICApi::Create();
}
void FCardRelease() { ICApi.Reset(); }

void CreditCardCreate() {
    CheckRegistered(CardApiProgID, "信用卡元件未註冊，請用最大權限登入系統，重新安裝申報程式",
                    "信用卡元件(FCARDTax.CardApi)未註冊");
    CardApi = CoCardApi::Create();
}
void CreditCardRelease() { CardApi.Reset(); }

void AccountDebitCreate() { IDApi = CoIDApi::Create(); }
void AccountDebitRelease() { IDApi.Reset(); }

std::string FCardPayTax(const TPayTaxData& data, TFCardStore& store) {
    return PayThrough(Object(ICApi, "晶片金融卡"), data, FCardDeadline(), store);
}

std::string AccountDebitPayTax(const TPayTaxData& data, TFCardStore& store) {
    return PayThrough(Object(IDApi, "帳戶扣款"), data, AccountDebitDeadline(), store);
}

std::string CreditCardAuthorize(const TCreditCardData& data, TFCardStore& store) {
    ICardApi& api = Object(CardApi, "信用卡");
    // Kept in a variable because the same padded number goes to the component and into the success
    // message.
    const std::string cardNo = PadRight(data.cardNo, 16, " ");
    Write(api, &ICardApi::SetPaymentType, FCardPaymentType);
    Write(api, &ICardApi::SetTaxMonth, FCardTaxMonth());
    Write(api, &ICardApi::SetPaymentDeadline, FCardDeadline());
    Write(api, &ICardApi::SetCityID, data.cityID);
    Write(api, &ICardApi::SetOrgID, data.taxOffice);
    Write(api, &ICardApi::SetTownID, data.townID);
    Write(api, &ICardApi::SetIdnBan, data.idn);
    Write(api, &ICardApi::SetExtra, data.extra);
    Write(api, &ICardApi::SetAmount, PadLeft(data.amount, 7, ' '));
    Write(api, &ICardApi::SetPaymentPage, data.paymentPage);
    Write(api, &ICardApi::SetHolderIDN, data.holderIDN);
    Write(api, &ICardApi::SetCardNo, cardNo);
    Write(api, &ICardApi::SetValidDate, data.validDate);
    int16_t result = 0;
    OleCheck(api.Authorize(result));

    // Used twice: as desc in the message, and as the box's text when a refusal brings none of its
    // own.
    const std::string desc = CreditCardResultText(result);
    std::string message = "<msg>command=" + std::to_string(result) + "&desc=" + desc;
    // A success reports the new approval. Every other result, negative ones included, reports the
    // earlier approval and card number.
    if (result == 0)
        message += "&approve_no=" + Read(api, &ICardApi::GetApproveNo) +
                   "&approve_datetime=" + Read(api, &ICardApi::GetApproveDateTime) +
                   "&amount=" + Read(api, &ICardApi::GetAuthAmount) + "&cid=" + cardNo;
    else
        message += "&approve_no=" + Read(api, &ICardApi::GetEarlierApproveNo) +
                   "&approve_datetime=" + Read(api, &ICardApi::GetEarlierApproveDateTime) +
                   "&amount=" + Read(api, &ICardApi::GetPayedAmount) +
                   "&cid=" + Read(api, &ICardApi::GetEarlierCardNo);
    message += "</msg>";

    // A negative result returns only the message and leaves the store alone, unlike the chip
    // card's -1. Results above 0, 4 included, are stored with RCode "1".
    if (result >= 0) {
        store.started = true;
        TFCardFields& f = store.fields;
        f.TxnNo = Read(api, &ICardApi::GetTxnNo);
        if (result == 0) {
            f.LastStan = Read(api, &ICardApi::GetLastStan);
            f.RCode = "0";
        } else {
            f.LastStan = Read(api, &ICardApi::GetLastStanRefused);
            ShowRefusal(Read(api, &ICardApi::GetRefusalText), desc);
            f.RCode = "1";
        }
        FillPayer(f, data.cityID, data.taxOffice, data.townID, data.idn);
        f.PayedAmount = Read(api, &ICardApi::GetPayedAmount);
        f.TxnAmount =
            IsNegativeNumber(Read(api, &ICardApi::GetAuthAmount)) ? "0" : Read(api, &ICardApi::GetTxnAmount);
        f.PaymentDeadline = FCardDeadline();
        f.VER = Read(api, &ICardApi::GetVersion);
    }
    return message;
}

// Builds the text in three steps: a sentence by result code, replaced by the component's error
// text if there is one, then followed by the text of its error code. With result 1, error text "X"
// and code text "Y" it gives "Error:XY。".
std::string CreditCardResultText(int code) {
    std::string text;
    switch (code) {
    case 0:
        text = "交易成功。";
        break;
    case 1:
        text = "交易失敗。";
        break;
    case 2:
        text = "跨行金流交易失敗。";
        break;
    case 3:
        text = "繳稅元件版本不符，請關閉程式，更新版本後，再行繳稅申報。";
        break;
    case 4:
        text = "已有信用卡交易成功記錄，金額相符，請繼續進行上傳申報。";
        break;
    case 5:
        text = "已有信用卡交易成功記錄，但卡號或金額不符，請選擇公庫繳納方式進行申報。";
        break;
    default:
        text = "預期錯誤訊息。";
        break;
    }
    // Without a component there is nothing more to ask, so the plain sentence is the answer.
    if (!CardApi)
        return text;
    const std::string error = Read(*CardApi, &ICardApi::GetErrorText);
    if (!error.empty())
        text = "Error:" + error;
    int32_t errorCode = 0;
    OleCheck(CardApi->GetErrorCode(errorCode));
    if (errorCode != 0) {
        std::u16string codeText;
        OleCheck(CardApi->GetCodeErrorText(errorCode, codeText));
        if (!codeText.empty())
            text += Utf16ToUtf8(codeText) + "。";
    }
    return text;
}

// Drops all three references; a later payment call raises until its component is created again.
void FCardFinalize() {
    FCardRelease();
    CreditCardRelease();
    AccountDebitRelease();
}
