/*
 * Computes and checks the figures of the investment, house repurchase and mainland credits. The
 * functions ending in Changed rewrite amount texts in place after an input, so that dependent
 * figures follow; the checks change no amounts and return nothing when the input passes, else a
 * message key or the message text itself. The record checks also search the module's tables for
 * duplicates, matching income or a sale year.
 */
#include "mainwindow/pages/credits/ZVRCreditRules.h"

#include "helpers/CusDialog.h"
#include "helpers/IdentityChecks.h"
#include "helpers/TaxYear.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/ZVRPageNumbers.h"
#include "returndata/CalcLookups.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <cstdlib>

namespace {

// Years before this one are past the five-year limit of the credit.
constexpr int FirstCreditYear = TaxYear - 4;
// The newly emerging strategic industries count from the year after this one.
constexpr int LastNonStrategicYear = 90;
// Two dates read as YYYMMDD numbers may lie at most two years apart.
constexpr long MaxRepurchaseDistance = 20000;

const char* const kDuplicateInvest = "已有此筆資料，請勿重覆輸入!";

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

// Text that is not a whole number counts as 0, so an empty date has year 0 rather than failing.
long NumberOf(std::string_view text) { return WholeNumber(text).value_or(0); }

// The year is the first three characters, so a two-digit year needs its leading zero: "0990101"
// gives 99.
int YearOf(std::string_view dateText) { return static_cast<int>(NumberOf(dateText.substr(0, 3))); }

// Compares text, not value: blank and exactly "0" mean no amount.
bool HasAmount(std::string_view text) {
    const std::string trimmed = Trimmed(text);
    return !trimmed.empty() && trimmed != "0";
}

} // namespace

// ---- investment ----

int InvestYear(std::string_view dateText) { return YearOf(dateText); }

void InvestYearChanged(TInvestAmounts& amounts, int year) {
    amounts.ZSY_CTX = year >= FirstCreditYear ? amounts.UN_CTX : std::string();
    // In the tax year itself nothing can have been used earlier, so the previous amount is fixed
    // at 0; for other years it is emptied for fresh input.
    amounts.prevLocked = year == TaxYear;
    amounts.PREV_CTX = amounts.prevLocked ? "0" : "";
    InvestPrevChanged(amounts, year);
}

void InvestCreditableChanged(TInvestAmounts& amounts, int year) {
    // The amount used before is capped at the creditable total: with a total of 800, an entry of
    // 1000 becomes 800 and leaves 0 unused.
    amounts.PREV_CTX = FormatAmountPlain(MinCurr(StrToAmount(amounts.T_CTX), StrToAmount(amounts.PREV_CTX)));
    InvestPrevChanged(amounts, year);
}

void InvestPrevChanged(TInvestAmounts& amounts, int year) {
    // While the previous amount is being typed it may exceed the total, so the rest is held at 0;
    // CheckInvestPrev reports the excess.
    const Currency unused =
        MaxCurr(StrToAmount(amounts.T_CTX) - StrToAmount(amounts.PREV_CTX), Currency());
    amounts.UN_CTX = FormatAmountPlain(unused);
    amounts.ZSY_CTX = year >= FirstCreditYear ? amounts.UN_CTX : std::string();
}

// A year after the tax year is refused. One before FirstCreditYear passes with a notice only, as
// its amount for this year is left empty: for tax year 105 that means before 101.
std::optional<std::string> CheckInvestYear(int year, std::string& notice) {
    notice.clear();
    if (year > TaxYear)
        return FormatMessageText("Error_Invest_GetYR", {std::to_string(TaxYear)});
    if (year < FirstCreditYear)
        notice = "輸入之抵減年度已超過五年，本年度不予計入抵減稅額";
    return std::nullopt;
}

std::optional<std::string> CheckInvestPrev(const TInvestAmounts& amounts) {
    if (StrToAmount(amounts.PREV_CTX) > StrToAmount(amounts.T_CTX))
        return std::string("Error_Invest_PREV_CTX");
    return std::nullopt;
}

std::optional<std::string> CheckInvestThisYear(const TInvestAmounts& amounts) {
    if (StrToAmount(amounts.ZSY_CTX) > StrToAmount(amounts.UN_CTX))
        return std::string("Error_Invest_ZSY_CTX");
    return std::nullopt;
}

bool InvestRecordExists(TMemoryParsing& invest, const TInvestKey& key) {
    return KeyExists(invest, {"IDN", "BAN", "DOCU_NO"}, {Trimmed(key.IDN), Trimmed(key.BAN), Trimmed(key.DOCU_NO)});
}

std::optional<std::string> CheckInvestBAN(TMemoryParsing& invest, const TInvestKey& key,
                                          std::string_view oldBAN) {
    // The table is searched only when the number differs from the old one, otherwise an unchanged
    // record would be found as its own duplicate.
    if (Trimmed(key.BAN) != Trimmed(oldBAN) && InvestRecordExists(invest, key))
        return std::string(kDuplicateInvest);
    if (!IsValidBAN(Trimmed(key.BAN)))
        return std::string("Error_Invest_BAN");
    return std::nullopt;
}

std::optional<std::string> CheckInvestDocuNo(TMemoryParsing& invest, const TInvestKey& key,
                                             std::string_view oldDocuNo) {
    if (Trimmed(key.DOCU_NO) != Trimmed(oldDocuNo) && InvestRecordExists(invest, key))
        return std::string(kDuplicateInvest);
    return std::nullopt;
}

TInvestRecordResult CheckInvestRecord(TMemoryParsing& invest, const TInvestRecord& record) {
    TInvestRecordResult result;
    // Only a missing person ends the check at once. The later tests overwrite each other's
    // message, so the last one that fails is reported.
    if (!record.personChosen) {
        result.error = "請輸入「原始認股或應募人姓名」!";
        return result;
    }
    if (record.appending && InvestRecordExists(invest, record.key))
        result.error = kDuplicateInvest;
    if (!record.strategicYes && !record.strategicNo)
        result.error = "請勾選是否為〔新興重要策略性產業〕!";
    if (record.strategicYes && record.year <= LastNonStrategicYear) {
        result.error = "資料年度非屬新興重要策略性產業，請檢查!";
        result.clearStrategicYes = true;
    }
    return result;
}

// ---- house repurchase ----

bool HasPropertyTransactionIncome(TdmZVRMain& dm) {
    for (const char* kind : {"9", "E", "F", "G"})
        if (KeyExists(dm.mpIncom, {"INCM_CODE0"}, {kind}))
            return true;
    return false;
}

std::optional<std::string> CheckRehouseRecord(TdmZVRMain& dm, const TRehouseRecord& record) {
    std::optional<std::string> error;
    // Equal prices fail too; the new house must cost more. Here again a later failure replaces an
    // earlier one.
    if (!(StrToAmount(record.REBUY_PRICE) > StrToAmount(record.SALE_PRICE)))
        error = "Error_Rehouse_SALE_PRICE";
    if (YearOf(record.SALE_YR) == TaxYear && !HasPropertyTransactionIncome(dm))
        error = "Error_Rehouse_CheckIncom";
    if (YearOf(record.REBUY_YR) != TaxYear && YearOf(record.SALE_YR) != TaxYear)
        error = "Error_Rehouse_SALE_YR1";
    // The dates are subtracted as numbers: 1030615 and 1050615 differ by exactly 20000 and pass,
    // 1050616 gives 20001 and fails.
    if (std::labs(NumberOf(record.SALE_YR) - NumberOf(record.REBUY_YR)) > MaxRepurchaseDistance)
        error = "Error_Rehouse_SALE_YR2";
    return error;
}

TRehouseButtons RehouseButtonRule(std::string_view saleDateText, std::string_view sequenceText) {
    TRehouseButtons buttons;
    // A sale in the tax year switches off all three buttons; a sequence other than "0" takes away
    // only update and delete.
    if (YearOf(saleDateText) == TaxYear)
        buttons = {false, false, false};
    if (Trimmed(sequenceText) != "0")
        buttons.update = buttons.del = false;
    return buttons;
}

std::string RehouseCreditable(const TRehouseYearAmounts& amounts) {
    // A tax of 5000 with the gain and 3000 without it gives 2000. The result is not held at 0;
    // CheckRehouseYearTax refuses the reversed case.
    return FormatAmountPlain(StrToAmount(amounts.withGain) - StrToAmount(amounts.withoutGain));
}

std::optional<std::string> CheckRehouseYearTax(const TRehouseYearAmounts& amounts) {
    if (StrToAmount(amounts.withoutGain) > StrToAmount(amounts.withGain))
        return std::string("Error_Rehouse_PRE_AMT");
    return std::nullopt;
}

std::optional<std::string> CheckRehouseSumYear(TdmZVRMain& dm, std::string_view year,
                                               std::string_view creditable, bool& focusWithGain) {
    focusWithGain = false;
    TMemoryParsing& rehouse = dm.mpRehouse;
    // The current record is remembered and restored around the search, so the check does not move
    // the user's place. The range test covers a table without a current record.
    const int current = rehouse.GetRecNo();
    const bool sold = HasRehouseSaleYear(dm, PadLeft(year, 3, '0'));
    if (current >= 0 && current < rehouse.GetRecordCount())
        rehouse.MoveTo(current);
    const Currency amount = StrToAmount(creditable);
    const std::string y(year);
    if (amount > Currency() && !sold)
        return "請先在左方輸入" + y + "年度資料";
    // The two sides must agree: a credit needs a sale in that year, and a sale needs a credit.
    // Only the second case sends the focus to the tax amount.
    if (amount.IsZero() && sold) {
        focusWithGain = true;
        return "請在右方輸入" + y + "年度[出售年度應納稅額]資料";
    }
    return std::nullopt;
}

// ---- mainland ----

void MainlandTaxChanged(TMainlandAmounts& amounts) {
    amounts.D = FormatAmountPlain(StrToAmount(amounts.B) - StrToAmount(amounts.C));
}

bool MainlandCreditChanged(TMainlandAmounts& amounts) {
    // With A given, F is the smaller of E and D: 500 and 700 give 500. With E but no A, F becomes
    // 0 and true is returned; with neither, F stays as it was.
    if (HasAmount(amounts.A)) {
        amounts.F = FormatAmountPlain(MinCurr(StrToAmount(amounts.E), StrToAmount(amounts.D)));
        return false;
    }
    if (HasAmount(amounts.E)) {
        amounts.F = "0";
        return true;
    }
    return false;
}

std::optional<std::string> CheckMainlandC(const TMainlandAmounts& amounts) {
    // C above B would make the difference D negative.
    if (StrToAmount(amounts.C) > StrToAmount(amounts.B))
        return std::string("Error_Mainland_B");
    return std::nullopt;
}
