/*
 * Nets each person's securities gains and losses, weights them by holding period and adds up the
 * household with its tax. BuildSecuSubRec gathers one person's sums, and CalcSecuIncome runs it
 * for each ID found in mpSecuIncm. Amounts travel between the steps as texts in the record fields,
 * so a field must be filled before a later step reads it.
 */
#include "returndata/CalcSecurities.h"

#include "helpers/ZVRLib.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <algorithm>

namespace {

// Raw values count ten-thousandths: 2500 is 0.25, 5000 is 0.5 and 1500 is 0.15.
const Currency kQuarter = Currency::FromRaw(2500);
const Currency kHalf = Currency::FromRaw(5000);
const Currency kSecuritiesRate = Currency::FromRaw(1500);

// Weights a at 0.25, b at 0.5 and c at 1, and lets losses reduce the heaviest-weighted gains
// first. With a = 100, b = 60 and c = -40 the net is 120: a counts 25, the remaining 20 counts as
// b for 10, and the result is 35.
Currency HoldingTaxable(Currency a, Currency b, Currency c) {
    const Currency zero;
    const Currency h = a + b + c;
    // A net loss is returned unweighted and negative, so that it can still offset trust income in
    // BuildSecuSubRec.
    if (h <= zero)
        return h;
    if (a > zero) {
        if (a >= h)
            return kQuarter * h;
        if (b > zero)
            return a + b >= h ? kQuarter * a + kHalf * (h - a) : kQuarter * a + kHalf * b + (h - a - b);
        // Here b is zero or a loss and reduces c: 100, -30 and 50 give 25 + 20 = 45.
        return kQuarter * a + (h - a);
    }
    if (b >= h)
        return kHalf * h;
    // A loss in a reduces c, not b: -20, 100 and 50 give 50 + 30 = 80.
    if (b > zero)
        return kHalf * b + (h - b);
    return h;
}

Currency SecuritiesSum(TdmZVRMain& dm, std::string_view id, const char* category) {
    return GetSUM(dm.mpSecuIncm, {"IDN", "INCM_CODE0", "INCM_CODE1"}, "INCM_AMT",
                  {std::string(id), "1", category});
}

} // namespace

std::string SecuAmountText(Currency amount) { return amount.ToText(); }

Currency SecuTextAmount(std::string_view text) { return StrToAmount(text); }

// The cut comes after the weighting: 43 in the first period alone gives 10.75, hence 10.
Currency LongHoldingTaxable(const TSecuSubRec& record) {
    return TruncCurr(HoldingTaxable(SecuTextAmount(record.STK_HOLD_INCM_A),
                                    SecuTextAmount(record.STK_HOLD_INCM_B),
                                    SecuTextAmount(record.STK_HOLD_INCM_C)));
}

Currency SumTaxableAmounts(TMemoryParsing& set, const std::vector<std::string>& keyFields,
                           const std::vector<std::string>& keyValues, std::string_view amountField,
                           std::string_view preferredField) {
    if (keyFields.size() != keyValues.size())
        throw ECalculationError("GetSUM: 錯誤的關鍵值欄位數");
    // Key fields come first, so column k belongs to key k, and the two amounts follow at
    // keyFields.size() and the column after it.
    std::vector<std::string> fields = keyFields;
    fields.emplace_back(amountField);
    fields.emplace_back(preferredField);
    const TRecordRows rows(set, std::move(fields));
    Currency sum;
    for (size_t r = 0; r < rows.Count(); ++r) {
        bool match = true;
        for (size_t k = 0; k < keyFields.size() && match; ++k)
            match = rows.Trimmed(r, static_cast<int>(k)) == keyValues[k];
        if (!match)
            continue;
        const Currency amount = StrToAmount(rows.Trimmed(r, static_cast<int>(keyFields.size())));
        const Currency preferred = StrToAmount(rows.Trimmed(r, static_cast<int>(keyFields.size()) + 1));
        // 500 with 200 preferred counts 200; -500 with 200 stays -500, and 500 with 0 stays 500.
        sum += amount > Currency() && preferred > Currency() ? preferred : amount;
    }
    return sum;
}

// Null depends on the whole set being empty, not on whether this ID has items.
std::unique_ptr<TSecuSubRec> BuildSecuSubRec(TdmZVRMain& dm, std::string_view id) {
    if (dm.mpSecuIncm.GetRecordCount() == 0)
        return nullptr;
    auto record = std::make_unique<TSecuSubRec>();
    record->STK_HOLD_INCM_A = SecuAmountText(SecuritiesSum(dm, id, "1"));
    record->STK_HOLD_INCM_B = SecuAmountText(SecuritiesSum(dm, id, "2"));
    record->STK_HOLD_INCM_C = SecuAmountText(SecuritiesSum(dm, id, "3"));
    record->TRST_SCTS_TRADE_INCM = SecuAmountText(SecuritiesSum(dm, id, "4"));
    const Currency taxable = LongHoldingTaxable(*record);
    record->SCTS_TRADE_INCM = SecuAmountText(taxable);
    // The floor applies to the sum, not to its parts: -300 from holdings and 500 from the trust
    // give 200, while -600 and 500 give 0. SCTS_TRADE_INCM itself keeps its loss.
    record->FLG_COST_INCM = SecuAmountText(MaxCurr(
        SecuTextAmount(record->SCTS_TRADE_INCM) + SecuTextAmount(record->TRST_SCTS_TRADE_INCM), Currency()));
    record->FLG_NON_ACT_COST_INCM =
        SecuAmountText(MaxCurr(SumTaxableAmounts(dm.mpSecuIncm, {"IDN", "INCM_CODE0"}, {std::string(id), "2"},
                                                 "INCM_AMT", "INCM_AMT_S"),
                               Currency()));
    return record;
}

std::vector<std::string> SecuritiesPersonIDs(TdmZVRMain& dm, bool ignoreCase) {
    const auto fold = [ignoreCase](char c) {
        return ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    // The four-iterator form of std::equal also compares lengths, so an ID that merely begins like
    // another stays distinct.
    const auto same = [&](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [&](char x, char y) { return fold(x) == fold(y); });
    };
    TMemoryParsing& items = dm.mpSecuIncm;
    TKeepRecNo saved(items);
    std::vector<std::string> ids;
    for (int i = 0; i < items.GetRecordCount(); ++i) {
        items.MoveTo(i);
        std::string id = FieldText(items, "IDN");
        if (std::none_of(ids.begin(), ids.end(), [&](const std::string& seen) { return same(seen, id); }))
            ids.push_back(std::move(id));
    }
    return ids;
}

std::unique_ptr<TSecuCalcRec> CalcSecuIncome(TdmZVRMain& dm) {
    const std::vector<std::string> ids = SecuritiesPersonIDs(dm, false);
    auto result = std::make_unique<TSecuCalcRec>();
    const auto add = [](std::string& total, Currency amount) {
        total = SecuAmountText(SecuTextAmount(total) + amount);
    };
    for (const std::string& id : ids) {
        // Not null here: an ID in the list means that mpSecuIncm has at least one record.
        std::unique_ptr<TSecuSubRec> person = BuildSecuSubRec(dm, id);
        const Currency nonActual = SecuTextAmount(person->FLG_NON_ACT_COST_INCM);
        const Currency actual = SecuTextAmount(person->FLG_COST_INCM);
        // Both amounts are already floored at 0 per person, so one person's loss does not lower
        // another's income.
        add(result->GG_TOL, nonActual);
        add(result->GF_TOL, actual);
        add(result->A_1, actual + nonActual);
    }
    // The tax is cut once, on the household total: two persons with 33 each give 66 × 0.15 = 9.9,
    // hence 9, where cutting per person would give 4 + 4.
    result->A_3 = SecuAmountText(TruncCurr(SecuTextAmount(result->A_1) * kSecuritiesRate));
    return result;
}

// The name is copied into the return value before the destructor of saved moves the set back.
std::string GetPersonName(TdmZVRMain& dm, std::string_view id) {
    TMemoryParsing& all = dm.mpAllDepnts;
    TKeepRecNo saved(all);
    if (!all.Locate({"IDN"}, {std::string(id)}, true))
        return "";
    return TrimmedField(all, "NM");
}
