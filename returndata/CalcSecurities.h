#pragma once
// Securities transaction income: the per-person amounts (TSecuSubRec) that
// the return record file and the barcode return carry, the household result
// (TSecuCalcRec) with its tax, and the rule that turns the three holding
// periods into the taxable amount.
//
// Amounts are held as texts in whole units (decimals only when the amount
// has them, "-" for losses); an empty text reads as 0.
#include "helpers/Currency.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TdmZVRMain;
class TMemoryParsing;

struct TSecuSubRec {
    std::string STK_HOLD_INCM_A;       // kind 1, category 1: held at least three years
    std::string STK_HOLD_INCM_B;       // kind 1, category 2: held at least one year
    std::string STK_HOLD_INCM_C;       // kind 1, category 3: held less than one year
    std::string SCTS_TRADE_INCM;       // the taxable amount of the three
    std::string TRST_SCTS_TRADE_INCM;  // kind 1, category 4: through a trust
    std::string FLG_COST_INCM;         // kind 1 total, at least 0
    std::string FLG_NON_ACT_COST_INCM; // kind 2 total, at least 0
};

struct TSecuCalcRec {
    std::string GG_TOL; // FLG_NON_ACT_COST_INCM of all persons
    std::string GF_TOL; // FLG_COST_INCM of all persons
    std::string A_1;    // both
    std::string A_3;    // the tax: 15 % of A_1, cut to whole units
};

// The text form of an amount, and an amount read back from it.
std::string SecuAmountText(Currency amount);
Currency SecuTextAmount(std::string_view text);

// The taxable amount of the holding periods of the record's first three fields.
Currency LongHoldingTaxable(const TSecuSubRec& record);
// Over the records whose key fields, trimmed, equal the key values: the
// second value field when both are above 0, else the first. Raises
// "GetSUM: 錯誤的關鍵值欄位數" when the key arrays differ in length.
Currency SumTaxableAmounts(TMemoryParsing& set, const std::vector<std::string>& keyFields,
                           const std::vector<std::string>& keyValues, std::string_view amountField,
                           std::string_view preferredField);

// The IDN of the items of mpSecuIncm as read, each once, in the order of
// their first item; with ignoreCase IDs that differ only in the case of
// ASCII letters are one. The set is put back on its record.
std::vector<std::string> SecuritiesPersonIDs(TdmZVRMain& dm, bool ignoreCase);
// None when mpSecuIncm is empty.
std::unique_ptr<TSecuSubRec> BuildSecuSubRec(TdmZVRMain& dm, std::string_view id);
std::unique_ptr<TSecuCalcRec> CalcSecuIncome(TdmZVRMain& dm);
// The trimmed NM of the person in mpAllDepnts; empty when not found.
std::string GetPersonName(TdmZVRMain& dm, std::string_view id);
