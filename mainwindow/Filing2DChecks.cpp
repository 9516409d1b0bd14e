/*
 * Decides whether a barcode filing may go on, from amounts, dates and typed codes. The functions
 * are independent and keep no state between calls; all but ReturnHoldsIncome work from their
 * arguments' values alone, while that one reads the record sets of the return.
 */
#include "mainwindow/Filing2DChecks.h"

#include "recordmodel/RecordText.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <algorithm>
#include <string>

namespace {

constexpr int DeadlineRocYear = 106, DeadlineMonth = 6, DeadlineDay = 1;

// The authorisation dates of the payment period, ROC YYYMMDD, both ends in.
constexpr long FirstCardDate = 1060501, LastCardDate = 1060601;

} // namespace

bool PayNeedsConfirmation(Currency pay) { return pay > Currency::FromUnits(100000000); }

// Income items count by their sums, so items that are all zero do not hold income; for the other
// two sets one record is enough, whatever its amount.
bool ReturnHoldsIncome(TdmZVRMain& dm) {
    if (dm.mpIncom.GetRecordCount() > 0 &&
        (SumField(dm.mpIncom, "INCM_AMT") > Currency() || SumField(dm.mpIncom, "RVNU_AMT") > Currency()))
        return true;
    return dm.mpBasicImcom.GetRecordCount() > 0 || dm.mpSecuIncm.GetRecordCount() > 0;
}

bool AfterBarcodeDeadline(TDateTime now) {
    // DateOf drops the time, so the whole of the last day is still in time. ROC year 106 + 1911
    // gives 2017.
    return DateOf(now) > EncodeDate(DeadlineRocYear + 1911, DeadlineMonth, DeadlineDay);
}

std::string BarcodeDeadlineText() {
    return std::to_string(DeadlineRocYear) + "年" + std::to_string(DeadlineMonth) + "月" +
           std::to_string(DeadlineDay) + "日";
}

bool AccountOfOneCharacter(std::string_view account) {
    return !account.empty() && std::all_of(account.begin(), account.end(), [&](char c) { return c == account[0]; });
}

TCardCheck CheckCardAuthorisation(std::string_view code, std::string_view date) {
    const std::string_view trimmed = TrimBlanks(code);
    if (trimmed.empty())
        return {"授權碼不可為空白！", false};
    if (trimmed.size() < 6)
        return {"授權碼位數不足！", false};
    const std::string_view day = TrimBlanks(date);
    if (day.empty())
        return {"授權日期不可為空白！", true};
    const bool digits = std::all_of(day.begin(), day.end(), [](char c) { return c >= '0' && c <= '9'; });
    // At most seven digits reach std::stol, so it cannot overflow. Other text, such as "106/6/1",
    // becomes -1, which lies below FirstCardDate and so gets the period message.
    const long number = digits && day.size() <= 7 ? std::stol(std::string(day)) : -1;
    if (number < FirstCardDate || number > LastCardDate)
        return {"授權日期非報稅繳納期間！", true};
    return {};
}

bool InstitutionCodeFits(std::string_view kind, std::string_view code, bool connected) {
    // Blanks around the code do not count towards its length.
    const size_t length = TrimBlanks(code).size();
    if (kind == "B")
        return length == (connected ? 3u : 7u);
    return length >= 7;
}

std::string StatusWithoutMethod(Currency pay, Currency payBack) {
    return pay.IsZero() && payBack.IsZero() ? "0" : "";
}
