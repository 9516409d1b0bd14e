/*
 * Totals amounts for the computation, by key, by person and by source of income. Most routines
 * first read a fixed list of fields into TRecordRows and sum over those rows; the overloads that
 * take the module or a set read the rows and pass them on. The cached readers use the same field
 * lists through TRecordRowsCache. The dependant sums and the per-person cap instead walk their set
 * record by record and so move its current record.
 */
#include "returndata/CalcSums.h"

#include "helpers/ZVRLib.h"
#include "returndata/CalcLookups.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcState.h"
#include "returndata/ZVRDataModule.h"

#include <array>
#include <map>
#include <utility>

namespace {

// The fields of the rows one computation run sums over.
const std::vector<std::string> kIncomeRowFields = {"INCM_CODE0", "INCM_CODE1", "IDN",     "BAN",
                                                   "INCM_AMT",   "WH_TAX",     "RebuyChk"};
// Has to hold the k54Key fields as well as INCOM and WH, because SumLimitedIncome looks all of
// them up in these rows.
const std::vector<std::string> k54RowFields = {"FLG", "IDN", "BAN", "INCOM", "WH"};
// The key of the rows of mp54 that an item 3/19 or 3/20 is matched against.
constexpr std::string_view k54Key[] = {"FLG", "IDN", "BAN"};
const std::vector<std::string> kDeductRowFields = {"DED_TP", "IDN", "AMT", "DEDUCT_AMT", "LAND_REG"};

// The fields read record by record in the walks below.
const TFieldHandle kDepntIdn("IDN");
const TFieldHandle kDeductKind("DED_TP");
const TFieldHandle kDeductIdn("IDN");
const TFieldHandle kDeductAmt("AMT");

// The code pairs of the savings deduction.
constexpr std::pair<const char*, const char*> kSavingCodes[] = {
    {"2", "1"}, {"2", "4"}, {"2", "7"}, {"3", "4"}, {"3", "11"},
};

// PROP_AMT or PROC_INCM over the dependants that are neither taxpayer nor spouse.
Currency SumOfOtherDependants(TdmZVRMain& dm, std::string_view field) {
    // Both IDs are read once before the walk, which moves only mpDepnt. An ID equal to either is
    // left out of the sum.
    const std::string payer = FieldText(dm.mpBasic, "IDN");
    const std::string spouse = FieldText(dm.mpBasic, "SPOUS_IDN");
    Currency sum;
    for (int i = 0; i < dm.mpDepnt.GetRecordCount(); ++i) {
        dm.mpDepnt.MoveTo(i);
        const std::string id = FieldText(dm.mpDepnt, kDepntIdn);
        if (id != payer && id != spouse)
            sum += FieldAmount(dm.mpDepnt, field);
    }
    return sum;
}

// INCM_AMT of the income items by kind and person, apart for the
// mainland-source items and the others; an empty kind or ID stands for all.
// An overflow is kept with the sums it is in and raised when one is asked for.
struct TIncomeBySource {
    using TSums = std::array<TCheckedSum, 2>; // [mainland]
    std::map<std::pair<std::string, std::string>, TSums> byKindAndId;
    // std::less<> allows a lookup by string_view without building a string.
    std::map<std::string, TSums, std::less<>> byKind, byId;
    TSums all{};
};

// One pass adds each item to four sums, so that later questions need only a lookup. A non-mainland
// item of kind "5" and person X goes to the pair, to kind "5", to person X and to all, each time
// at index 0.
TIncomeBySource SumIncomeBySource(const TRecordRows& incom) {
    TIncomeBySource sums;
    if (incom.Count() == 0)
        return sums;
    const int code0 = incom.Column("INCM_CODE0");
    const int code1 = incom.Column("INCM_CODE1");
    const int idn = incom.Column("IDN");
    const int amount = incom.Column("INCM_AMT");
    for (size_t r = 0; r < incom.Count(); ++r) {
        const std::string& kind = incom.Text(r, code0);
        const std::string& id = incom.Text(r, idn);
        // Used as an array index below: false is 0 and true is 1. A format that is no number is
        // passed on as 0.
        const bool mainland = IsMainlandIncome(kind, TextToIntDef0(incom.Text(r, code1)));
        const Currency value = incom.Amount(r, amount);
        sums.byKindAndId[{kind, id}][mainland].Add(value);
        sums.byKind[kind][mainland].Add(value);
        sums.byId[id][mainland].Add(value);
        sums.all[mainland].Add(value);
    }
    return sums;
}

Currency IncomeBySource(const TRecordRows& incom, std::string_view kind, std::string_view id, bool mainland) {
    const TIncomeBySource& sums =
        incom.Derived<TIncomeBySource>("income by source", [&] { return SumIncomeBySource(incom); });
    // Starts at the overall sums, which stand when kind and ID are both empty. The zero sums in
    // none serve keys without items; they are declared outside pick because found may still point
    // to them after it returns.
    const TIncomeBySource::TSums* found = &sums.all;
    const TIncomeBySource::TSums none{};
    const auto pick = [&](const auto& map, const auto& key) {
        auto it = map.find(key);
        found = it == map.end() ? &none : &it->second;
    };
    if (!kind.empty() && !id.empty())
        pick(sums.byKindAndId, std::pair<std::string, std::string>(kind, id));
    else if (!kind.empty())
        pick(sums.byKind, kind);
    else if (!id.empty())
        pick(sums.byId, id);
    // Only the sum asked for is evaluated, so an overflow in another group does not disturb this
    // answer.
    return (*found)[mainland].Value();
}

} // namespace

Currency GetSUM(TMemoryParsing& set, const std::vector<std::string>& keyFields, std::string_view sumField,
                const std::vector<std::string>& keyValues) {
    CheckKeyValueCount(keyFields.size(), keyValues.size());
    std::vector<std::string> fields = keyFields;
    fields.emplace_back(sumField);
    // The views point into the caller's vectors, not into fields, which is moved away in the call
    // below.
    const std::vector<std::string_view> keys(keyFields.begin(), keyFields.end());
    const std::vector<std::string_view> values(keyValues.begin(), keyValues.end());
    return GetSUM(TRecordRows(set, std::move(fields)), keys, sumField, values);
}

Currency SumField(TMemoryParsing& set, std::string_view field) {
    return SumField(TRecordRows(set, {std::string(field)}), field);
}

Currency SumField(const TRecordRows& rows, std::string_view field) {
    if (rows.Count() == 0)
        return Currency();
    const int column = rows.Column(field);
    Currency sum;
    for (size_t r = 0; r < rows.Count(); ++r)
        sum += rows.Amount(r, column);
    return sum;
}

Currency GetDepntsPropAmt(TdmZVRMain& dm) { return SumOfOtherDependants(dm, "PROP_AMT"); }

Currency GetDepntsPropIncome(TdmZVRMain& dm) { return SumOfOtherDependants(dm, "PROC_INCM"); }

TRecordRows ReadIncomeRows(TMemoryParsing& mpIncom) { return TRecordRows(mpIncom, kIncomeRowFields); }

TRecordRows Read54Rows(TMemoryParsing& mp54) { return TRecordRows(mp54, k54RowFields); }

TRecordRows ReadDeductRows(TMemoryParsing& mpDeduct) { return TRecordRows(mpDeduct, kDeductRowFields); }

// The three members have the same type, so an order that differs from TCalcRows would still
// compile and mix up the sets.
TCalcRows ReadCalcRows(TdmZVRMain& dm) {
    return {ReadIncomeRows(dm.mpIncom), Read54Rows(dm.mp54), ReadDeductRows(dm.mpDeduct)};
}

TRecordRows ReadIncomeRows(TRecordRowsCache& cache, TMemoryParsing& mpIncom) {
    return cache.Read(mpIncom, kIncomeRowFields);
}

// Can return null, so a caller needs a way of its own to read the set, as the royalty computation
// has with its record walk.
const TRecordRows* PeekIncomeRows(TRecordRowsCache& cache, TMemoryParsing& mpIncom) {
    return cache.Peek(mpIncom, kIncomeRowFields);
}

TRecordRows Read54Rows(TRecordRowsCache& cache, TMemoryParsing& mp54) {
    return cache.Read(mp54, k54RowFields);
}

TRecordRows ReadDeductRows(TRecordRowsCache& cache, TMemoryParsing& mpDeduct) {
    return cache.Read(mpDeduct, kDeductRowFields);
}

// The values passed to byCodesAndId must follow the order of the key fields named here. The code
// pairs are all different, so no item is counted twice.
Currency GetSavingIncome(const TRecordRows& incom, std::string_view id) {
    const auto byCodesAndId = incom.SumsBy({"INCM_CODE0", "INCM_CODE1", "IDN"}, "INCM_AMT");
    Currency sum;
    for (auto [kind, format] : kSavingCodes)
        sum += byCodesAndId({kind, format, id});
    return sum;
}

// Takes in every record of mpDepnt, without the comparison with taxpayer and spouse that
// SumOfOtherDependants makes.
Currency GetSavingIncomeOfDependants(TdmZVRMain& dm, const TRecordRows& incom) {
    Currency sum;
    for (int i = 0; i < dm.mpDepnt.GetRecordCount(); ++i) {
        dm.mpDepnt.MoveTo(i);
        sum += GetSavingIncome(incom, FieldText(dm.mpDepnt, kDepntIdn));
    }
    return sum;
}

Currency GetSavingIncome(TdmZVRMain& dm, std::string_view id) {
    // Asked for person after person: the rows and their sums are kept.
    TRecordRows incom = ReadIncomeRows(CalcState(dm).Rows, dm.mpIncom);
    // "Depnt" is a marker for all dependants together, not an ID to look up.
    if (id == "Depnt")
        return GetSavingIncomeOfDependants(dm, incom);
    return GetSavingIncome(incom, id);
}

// Each item is on exactly one side, so for the same kind and ID this and GetMainlandIncome add up
// to the full INCM_AMT.
Currency GetIncomeWithoutMainland(const TRecordRows& incom, std::string_view kind, std::string_view id) {
    return IncomeBySource(incom, kind, id, false);
}

Currency GetMainlandIncome(const TRecordRows& incom, std::string_view kind, std::string_view id) {
    return IncomeBySource(incom, kind, id, true);
}

// Reads the rows anew on each call; code that asks repeatedly does better to read them once and
// use the overload above.
Currency GetIncomeWithoutMainland(TdmZVRMain& dm, std::string_view kind, std::string_view id) {
    return GetIncomeWithoutMainland(ReadIncomeRows(dm.mpIncom), kind, id);
}

Currency GetMainlandIncome(TdmZVRMain& dm, std::string_view kind, std::string_view id) {
    return GetMainlandIncome(ReadIncomeRows(dm.mpIncom), kind, id);
}

// Adds to sums without clearing it, so the caller decides whether to start from zero or to
// accumulate over several persons. An empty id takes in everyone. Items other than kind 3 with
// format 19 or 20 are skipped.
void SumLimitedIncome(const TRecordRows& incom, const TRecordRows& mp54, std::string_view id,
                      TLimitedIncome& sums) {
    if (incom.Count() == 0)
        return;
    const int code0 = incom.Column("INCM_CODE0");
    const int code1 = incom.Column("INCM_CODE1");
    const int idn = incom.Column("IDN");
    const int ban = incom.Column("BAN");
    const int amount = incom.Column("INCM_AMT");
    const int withheld = incom.Column("WH_TAX");
    for (size_t r = 0; r < incom.Count(); ++r) {
        if (!id.empty() && incom.Text(r, idn) != id)
            continue;
        if (incom.Trimmed(r, code0) != "3")
            continue;
        const std::string_view format = incom.Trimmed(r, code1);
        const Currency itemAmount = incom.Amount(r, amount);
        if (format == "19") {
            // The values follow the order of k54Key: FLG, IDN, BAN. Format 19 is matched with flag
            // "C", format 20 below with "0".
            const std::string_view key[] = {"C", incom.Text(r, idn), incom.Text(r, ban)};
            sums.I19 += itemAmount;
            sums.W19 += incom.Amount(r, withheld);
            // The item counts at most its own amount: with 700 in mp54, an item of 1000 adds 700
            // and an item of 500 adds 500. Without a match in mp54 there is nothing to count
            // against.
            sums.L19 += MinCurr(GetSUM(mp54, k54Key, "INCOM", key), itemAmount);
            sums.LW19 += MinCurr(GetSUM(mp54, k54Key, "WH", key), incom.Amount(r, withheld));
        } else if (format == "20") {
            const std::string_view key[] = {"0", incom.Text(r, idn), incom.Text(r, ban)};
            sums.I20 += itemAmount;
            sums.L20 += MinCurr(GetSUM(mp54, k54Key, "INCOM", key), itemAmount);
        }
    }
}

void SumLimitedIncome(TdmZVRMain& dm, std::string_view id, TLimitedIncome& sums) {
    SumLimitedIncome(ReadIncomeRows(dm.mpIncom), Read54Rows(dm.mp54), id, sums);
    dm.mp54.First();
}

// Adds up one person's items until the ID changes, then adds that sum, limited to the cap, to the
// total. With a cap of 24000, one person's 10000 and 20000 count 24000 and another's 5000 counts
// in full, 29000 together.
Currency SumPerPersonCapped(TdmZVRMain& dm, std::string_view kind, Currency cap) {
    TMemoryParsing& deduct = dm.mpDeduct;
    const int saved = deduct.GetRecNo();
    // Brings a person's items of one kind next to each other. Unsorted, a person could appear in
    // several groups, and each would get the full cap.
    deduct.SetSortFields("DED_TP;IDN");
    std::string currentId;
    Currency personSum, total;
    for (int i = 0; i < deduct.GetRecordCount(); ++i) {
        deduct.MoveTo(i);
        if (FieldText(deduct, kDeductKind) != kind)
            continue;
        const std::string id = FieldText(deduct, kDeductIdn);
        if (id != currentId) {
            // At the first item this closes an empty group, which adds 0 as long as the cap is not
            // negative.
            total += MinCurr(cap, personSum);
            currentId = id;
            personSum = Currency();
        }
        personSum += FieldAmount(deduct, kDeductAmt);
    }
    // No change of ID follows the last person, so that sum is added here.
    total += MinCurr(cap, personSum);
    deduct.MoveTo(saved);
    deduct.SetSortFields("DED_TP;IDN");
    return total;
}

bool IsEmptyText(std::string_view text) { return text.empty(); }

// Fields and values are paired by position, so both lists need the same order and length.
bool KeyExists(TMemoryParsing& set, const std::vector<std::string>& keyFields,
               const std::vector<std::string>& keyValues) {
    return set.Locate(keyFields, keyValues, false);
}
