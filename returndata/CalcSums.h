#pragma once
// Sums over the record sets of the main data module: the keyed sum, the
// column sum, the income sums by code, person and mainland source, the
// capped per-person sum of one deduction kind, and the sums of the income
// items 3/19 and 3/20 matched against the working set mp54.
//
// The income sums come in two forms: over the live income set, and over its
// rows read once (TRecordRows), which one computation run uses for its many
// sums. Both give the same amounts.
#include "helpers/Currency.h"
#include "returndata/RecordRows.h"

#include <string>
#include <string_view>
#include <vector>

class TdmZVRMain;
class TMemoryParsing;

// The sum of the field over the records whose every key field, trimmed,
// equals the key value at the same place; 0 for an empty set. Raises
// "GetSUM: 錯誤的關鍵值欄位數" when the two arrays differ in length.
Currency GetSUM(TMemoryParsing& set, const std::vector<std::string>& keyFields, std::string_view sumField,
                const std::vector<std::string>& keyValues);
// The sum of the field over all records (a text that is no number counts 0).
Currency SumField(TMemoryParsing& set, std::string_view field);
Currency SumField(const TRecordRows& rows, std::string_view field);

// PROP_AMT and PROC_INCM of the dependants that are neither the taxpayer
// nor the spouse; leave mpDepnt on its last record.
Currency GetDepntsPropAmt(TdmZVRMain& dm);
Currency GetDepntsPropIncome(TdmZVRMain& dm);

// The income rows the sums below read: INCM_CODE0, INCM_CODE1, IDN, BAN,
// INCM_AMT, WH_TAX, RebuyChk.
TRecordRows ReadIncomeRows(TMemoryParsing& mpIncom);
// The rows of mp54: FLG, IDN, BAN, INCOM, WH.
TRecordRows Read54Rows(TMemoryParsing& mp54);

// The rows one computation run sums over: the income items once the royalty
// step has rewritten them, the rows of mp54 once it is filled, and the
// deduction items once the orphans are removed.
struct TCalcRows {
    TRecordRows incom;
    TRecordRows mp54;
    TRecordRows deduct;
};
// All three as the sets hold them now.
TCalcRows ReadCalcRows(TdmZVRMain& dm);
TRecordRows ReadDeductRows(TMemoryParsing& mpDeduct);
// The same rows through a cache that keeps them while the set is unchanged.
TRecordRows ReadIncomeRows(TRecordRowsCache& cache, TMemoryParsing& mpIncom);
TRecordRows Read54Rows(TRecordRowsCache& cache, TMemoryParsing& mp54);
TRecordRows ReadDeductRows(TRecordRowsCache& cache, TMemoryParsing& mpDeduct);
// The income rows of the set as it is now, kept or read without moving the
// set; nullptr when the set is not kept (see TRecordRowsCache::Peek).
const TRecordRows* PeekIncomeRows(TRecordRowsCache& cache, TMemoryParsing& mpIncom);

// Savings-deduction income (2/1, 2/4, 2/7, 3/4, 3/11) of one person.
Currency GetSavingIncome(const TRecordRows& incom, std::string_view id);
// The same summed over the IDN of every dependant, in record order; leaves
// mpDepnt on its last record.
Currency GetSavingIncomeOfDependants(TdmZVRMain& dm, const TRecordRows& incom);
// `id` is a person's ID or "Depnt" for all dependants.
Currency GetSavingIncome(TdmZVRMain& dm, std::string_view id);

// INCM_AMT of the income items that are not (are) mainland-source income,
// of one kind (empty: all kinds) and one person (empty: all persons).
Currency GetIncomeWithoutMainland(const TRecordRows& incom, std::string_view kind, std::string_view id);
Currency GetMainlandIncome(const TRecordRows& incom, std::string_view kind, std::string_view id);
Currency GetIncomeWithoutMainland(TdmZVRMain& dm, std::string_view kind, std::string_view id);
Currency GetMainlandIncome(TdmZVRMain& dm, std::string_view kind, std::string_view id);

// The sums of the items 3/19 and 3/20, each added to what the member holds.
struct TLimitedIncome {
    Currency I19, L19, I20, L20, W19, LW19;
    // I19 + L19 + I20 + L20: what the gross income leaves out.
    Currency Excluded() const { return I19 + L19 + I20 + L20; }
};
// Over the income items of one person (empty: all), matched against mp54.
void SumLimitedIncome(const TRecordRows& incom, const TRecordRows& mp54, std::string_view id,
                      TLimitedIncome& sums);
// The same over the live sets; leaves mp54 on its first record.
void SumLimitedIncome(TdmZVRMain& dm, std::string_view id, TLimitedIncome& sums);

// The sum over persons of min(cap, the person's AMT of that deduction kind).
Currency SumPerPersonCapped(TdmZVRMain& dm, std::string_view kind, Currency cap);

// True when the text is empty (not trimmed).
bool IsEmptyText(std::string_view text);
// A record with those key values exists; the current record does not move.
bool KeyExists(TMemoryParsing& set, const std::vector<std::string>& keyFields,
               const std::vector<std::string>& keyValues);
