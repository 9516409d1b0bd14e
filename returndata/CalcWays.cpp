/*
 * Fills the calculation sheet for every way of taxing the household and passes the result on for
 * the choice. CalcTaxWays first gathers the household amounts, settles the base deductions, and
 * then opens one edit that all writers share through TSheet. Each writer puts its lines in the
 * order of the arithmetic, since a line may read those put before it. Way A comes first because
 * the person ways read its t2, and the salary ways precede the person ways because D reads b1 and
 * E reads c1. The income rows come in already read, so no writer has to walk the live income set.
 */
#include "returndata/CalcWays.h"

#include "helpers/ZVRLib.h"
#include "returndata/CalcChoice.h"
#include "returndata/CalcDeductions.h"
#include "returndata/CalcRates.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcState.h"
#include "returndata/CalcSums.h"
#include "returndata/CalcWayAmounts.h"
#include "returndata/ZVRDataModule.h"

#include <unordered_map>

namespace {

Currency Units(int64_t units) { return Currency::FromUnits(units); }

// The calculation sheet in edit: lines are written by name and a line that
// names another reads what the sheet holds. A line written here is read back
// once, when it is written; the others when they are first read.
class TSheet {
public:
    explicit TSheet(TMemoryParsing& set) : set_(set) {}
    Currency operator()(const std::string& name) const {
        // try_emplace adds an entry just for a name not met before, so the field is looked up and
        // converted once per name. A change made to the field other than through Put would not be
        // seen afterwards.
        auto [entry, fresh] = lines_.try_emplace(name);
        if (fresh) {
            entry->second.field = &set_.FieldByName(name);
            entry->second.value = entry->second.field->GetAsCurrency();
        }
        return entry->second.value;
    }
    void Put(const std::string& name, Currency value) {
        auto [entry, fresh] = lines_.try_emplace(name);
        if (fresh)
            entry->second.field = &set_.FieldByName(name);
        // Keeps what PutAmount returns, not the value passed in, so later lines compute with the
        // amount as it was stored.
        entry->second.value = PutAmount(*entry->second.field, value);
    }
    // rate, diff and the tax line of a net income already on the sheet.
    void PutRate(const std::string& name, const std::string& net) {
        // The rate is a whole percentage, which is why TaxLine divides by 100.
        Put(name, Units(GetTaxRate((*this)(net))));
    }
    void PutDiff(const std::string& name, const std::string& net) {
        Put(name, GetProgressiveDiff((*this)(net)));
    }
    // TruncCurr works on the finished difference, not on the product: net 1000, rate 12 and diff
    // 40 give 120 - 40 = 80. The result is not floored at 0 here; way A does that itself.
    Currency TaxLine(const std::string& net, const std::string& rate, const std::string& diff) const {
        return TruncCurr(MulDiv((*this)(net), (*this)(rate), Units(100)) - (*this)(diff));
    }

private:
    struct TLine {
        TParsingField* field = nullptr;
        Currency value; // what the field holds
    };
    TMemoryParsing& set_;
    // Mutable because reading a line through the const operator also fills the cache.
    mutable std::unordered_map<std::string, TLine> lines_;
};

// Builds the name of a sheet line: ('b', 5, "_NoML") gives "b5_NoML".
std::string Line(char letter, int number, const char* suffix = "") {
    return std::string(1, letter) + std::to_string(number) + suffix;
}

Currency Salary(const TRecordRows& incom, const std::string& id) {
    return GetSUM(incom, {"IDN", "INCM_CODE0"}, "INCM_AMT", {id, "1"});
}

Currency PropertyKinds(const TRecordRows& incom, const std::string& id) {
    // Groups all rows in one pass, after which each kind is a lookup. The key values must stand in
    // the order of the field names: kind first, then person.
    const auto byKindAndId = incom.SumsBy({"INCM_CODE0", "IDN"}, "INCM_AMT");
    Currency sum;
    for (const char* kind : kPropertyKinds)
        sum += byKindAndId({kind, id});
    return sum;
}

Currency PropertyKindsNoML(const TRecordRows& incom, const std::string& id) {
    Currency sum;
    for (const char* kind : kPropertyKinds)
        sum += GetIncomeWithoutMainland(incom, kind, id);
    return sum;
}

Currency Excluded(const TCalcRows& rows, const std::string& id) {
    // Starts from fresh sums for each person, because SumLimitedIncome adds to what it is given.
    TLimitedIncome sums;
    SumLimitedIncome(rows.incom, rows.mp54, id, sums);
    return sums.Excluded();
}

// Leaves childDed and baseDeductions unset; PrepareBaseDeductions fills them and has to run before
// a way reads them.
TWayAmounts ReadWayAmounts(TdmZVRMain& dm) {
    TWayAmounts amounts;
    amounts.propIncome = SumOverPersons(dm, "PROC_INCM");
    amounts.propLoss = SumOverPersons(dm, "PROP_AMT");
    // A loss counts up to the property income of the household: loss 500 against income 300
    // deducts 300.
    amounts.propDeduction = MinCurr(amounts.propLoss, amounts.propIncome);
    amounts.exemptions = SumField(dm.mpAllDepnts, "EXEMP");
    amounts.payerId = FieldText(dm.mpBasic, "IDN");
    amounts.spouseId = FieldText(dm.mpBasic, "SPOUS_IDN");
    return amounts;
}

// CHILD_DED is withdrawn when the whole return loses it; TOTAL follows.
void PrepareBaseDeductions(TdmZVRMain& dm, TWayAmounts& amounts) {
    TMemoryParsing& total = dm.mpDeductTotal;
    // Read before the field may be set to 0 below. When the deduction is barred it is missing from
    // TOTAL, and WithdrawnChildDed then returns 0, so it is not taken off twice.
    amounts.childDed = FieldAmount(total, "CHILD_DED");
    if (CalcState(dm).ChildDedBarred) {
        TRecordEdit edit(total);
        PutAmount(total, "CHILD_DED", Currency());
        edit.Post();
    }
    TRecordEdit edit(total);
    // The property-loss deduction is left out of this total; each way adds its own share.
    amounts.baseDeductions = PutAmount(total, "TOTAL",
                                       FieldAmount(total, "COMMON") + FieldAmount(total, "INCOM") +
                                           FieldAmount(total, "SAVING") + FieldAmount(total, "DISAB") +
                                           FieldAmount(total, "EDU") + FieldAmount(total, "CHILD_DED"));
    edit.Post();
}

void WriteWayA(TSheet& s, const TWayAmounts& in, const TCalcState& state) {
    // Two sets of lines are kept: the _page lines leave out the preschool deduction when the way
    // is flagged, t2 to t4 do not. With t1 1000, exemptions 300, base 200, property 50 and a
    // flagged preschool deduction of 100, t3_page is 150 and t4_page 550, while t3 is 250 and t4
    // 450. The tax is worked out from t4_page.
    s.Put("t1_page", s("t1"));
    s.Put("t2_page", in.exemptions);
    s.Put("t3_page", in.baseDeductions + in.propDeduction - WithdrawnChildDed(state, WayA, in.childDed));
    s.Put("t4_page", NotBelowZero(s("t1_page") - s("t2_page") - s("t3_page")));
    s.Put("t2", in.exemptions);
    s.Put("t3", in.baseDeductions + in.propDeduction);
    s.Put("t4", NotBelowZero(s("t1") - s("t2") - s("t3")));
    s.Put("a1", s("t4_page"));
    s.Put("a1_NoML", NotBelowZero(s("t1_NoML") - s("t2_page") - s("t3_page")));
    s.PutRate("a2", "a1");
    s.PutDiff("a3", "a1");
    s.Put("a4", NotBelowZero(s.TaxLine("a1", "a2", "a3")));
    s.Put("a4_NoML", NotBelowZero(TaxOf(s("a1_NoML"))));
}

// Who a way taxes separately.
struct TWayPerson {
    // The two IDs are references into TWayAmounts, so a TWayPerson must not outlive the amounts it
    // was made from.
    int way;
    char letter;
    const std::string& id;
    const std::string& otherId;
    int exemption;
    bool spouse;
};

// Ways B and C: the person's salary taxed separately.
void WriteSalaryWay(TSheet& s, const TCalcRows& rows, const TWayAmounts& in, const TCalcState& state,
                    const TWayPerson& p) {
    const char x = p.letter;
    // Letter 'b' gives "_pageB", so each salary way has its own page lines.
    const std::string page = std::string("_page") + static_cast<char>(x - 'a' + 'A');
    const Currency cap = Units(kSalaryDeductionCap);
    s.Put("t1" + page, s("t1"));
    s.Put("t2" + page, in.exemptions);
    s.Put("t3" + page, in.baseDeductions + in.propDeduction - WithdrawnChildDed(state, p.way, in.childDed));
    s.Put("t4" + page, NotBelowZero(s("t1" + page) - s("t2" + page) - s("t3" + page)));
    s.Put(Line(x, 1), Salary(rows.incom, p.id));
    s.Put(Line(x, 1, "_NoML"), GetIncomeWithoutMainland(rows.incom, "1", p.id));
    s.Put(Line(x, 2), Units(p.exemption));
    s.Put(Line(x, 3), MinCurr(s(Line(x, 1)), cap));
    s.Put(Line(x, 4), NotBelowZero(s(Line(x, 1)) - s(Line(x, 2)) - s(Line(x, 3))));
    // The cap is applied afresh to the mainland-free salary, which may be below it when the full
    // salary is not.
    s.Put(Line(x, 5, "_NoML"),
          NotBelowZero(s(Line(x, 1, "_NoML")) - s(Line(x, 2)) - MinCurr(s(Line(x, 1, "_NoML")), cap)));
    s.Put(Line(x, 5), s(Line(x, 4)));
    s.PutRate(Line(x, 6), Line(x, 5));
    s.PutDiff(Line(x, 7), Line(x, 5));
    s.Put(Line(x, 8), s.TaxLine(Line(x, 5), Line(x, 6), Line(x, 7)));
    s.Put(Line(x, 8, "_NoML"), TaxOf(s(Line(x, 5, "_NoML"))));
    s.Put(Line(x, 9), s("t4" + page));
    s.Put(Line(x, 9, "_NoML"), NotBelowZero(s("t1_NoML") - s("t2" + page) - s("t3" + page)));
    s.Put(Line(x, 10), s(Line(x, 4)));
    // Taking the salary's net off the household net leaves its exemption and deduction used once.
    // With household net 500 and salary 400 less exemption 100 and deduction 150, the salary is
    // taxed on 150 and the rest on 350.
    s.Put(Line(x, 11), NotBelowZero(s(Line(x, 9)) - s(Line(x, 10))));
    s.Put(Line(x, 12, "_NoML"), NotBelowZero(s(Line(x, 9, "_NoML")) - s(Line(x, 5, "_NoML"))));
    s.Put(Line(x, 12), s(Line(x, 11)));
    s.PutRate(Line(x, 13), Line(x, 12));
    s.PutDiff(Line(x, 14), Line(x, 12));
    s.Put(Line(x, 15), s.TaxLine(Line(x, 12), Line(x, 13), Line(x, 14)));
    s.Put(Line(x, 15, "_NoML"), TaxOf(s(Line(x, 12, "_NoML"))));
    s.Put(Line(x, 16), s(Line(x, 8)));
    s.Put(Line(x, 17), s(Line(x, 15)));
    s.Put(Line(x, 18), s(Line(x, 16)) + s(Line(x, 17)));
    s.Put(Line(x, 18, "_NoML"), s(Line(x, 8, "_NoML")) + s(Line(x, 15, "_NoML")));
}

// Ways D and E: all of the person's income taxed separately.
void WritePersonWay(TdmZVRMain& dm, TSheet& s, const TCalcRows& rows, const TWayAmounts& in,
                    const TCalcState& state, const TWayPerson& p) {
    const char x = p.letter;
    // The person's salary was already put on the sheet by the salary way of the same person.
    const char salaryWay = p.spouse ? 'b' : 'c';
    const Currency cap = Units(kSalaryDeductionCap);
    const Currency procAmount = PersonPropAmount(dm, p.spouse);
    const Currency excluded = Excluded(rows, p.id);
    s.Put(Line(x, 1), NotBelowZero(GetSUM(rows.incom, {"IDN"}, "INCM_AMT", {p.id}) - excluded));
    s.Put(Line(x, 1, "_NoML"), NotBelowZero(GetIncomeWithoutMainland(rows.incom, "", p.id) - excluded));
    s.Put(Line(x, 2), Units(p.exemption));
    s.Put(Line(x, 3), MinCurr(s(Line(salaryWay, 1)), cap));
    // The person's own loss is limited by the person's own income of the property kinds.
    s.Put(Line(x, 4), MinCurr(procAmount, PropertyKinds(rows.incom, p.id)));
    s.Put(Line(x, 6),
          Units(FieldText(dm.mpBasic, p.spouse ? "SPOUS_DISAB" : "PAYER_DISAB") == "Y" ? kDisabilityDeduction
                                                                                       : 0));
    const Currency othersSaving =
        GetSavingIncomeOfDependants(dm, rows.incom) + GetSavingIncome(rows.incom, p.otherId);
    // The others use the savings cap first and this person gets what is left: with a cap of 270
    // and others at 200, savings income of 100 deducts 70; with others at 300 it deducts 0.
    const Currency savingRoom = NotBelowZero(Units(kSavingDeductionCap) - othersSaving);
    s.Put(Line(x, 5), MinCurr(GetSavingIncome(rows.incom, p.id), savingRoom));
    s.Put(Line(x, 7), NotBelowZero(s(Line(x, 1)) - s(Line(x, 2)) - s(Line(x, 3)) - s(Line(x, 4)) -
                                   s(Line(x, 5)) - s(Line(x, 6))));
    if (p.spouse)
        s.Put(Line(x, 7, "_NoML"), NotBelowZero(s(Line(x, 1, "_NoML")) - s(Line(x, 2)) -
                                                MinCurr(s(Line(salaryWay, 1, "_NoML")), cap) -
                                                MinCurr(procAmount, PropertyKindsNoML(rows.incom, p.id)) -
                                                s(Line(x, 5)) - s(Line(x, 6))));
    else
        s.Put(Line(x, 7, "_NoML"), NotBelowZero(s(Line(x, 1, "_NoML")) - s(Line(x, 2)) - s(Line(x, 3)) -
                                                s(Line(x, 4)) - s(Line(x, 5)) - s(Line(x, 6))));
    s.PutRate(Line(x, 8), Line(x, 7));
    s.PutDiff(Line(x, 9), Line(x, 7));
    s.Put(Line(x, 10), s.TaxLine(Line(x, 7), Line(x, 8), Line(x, 9)));
    s.Put(Line(x, 10, "_NoML"), TaxOf(s(Line(x, 7, "_NoML"))));
    s.Put(Line(x, 11), s("t1"));
    s.Put(Line(x, 17), NotBelowZero(s("t2") - s(Line(x, 2))));
    const Currency base = in.baseDeductions - WithdrawnChildDed(state, p.way, in.childDed);
    s.Put(Line(x, 18), NotBelowZero(base - s(Line(x, 3)) - s(Line(x, 5)) - s(Line(x, 6)) +
                                    OtherPropDeduction(dm, in, p.spouse)));
    // With household income 1000, the person's income 400, exemptions 150 and deductions 100, the
    // rest is taxed on 350.
    s.Put(Line(x, 12), NotBelowZero(s(Line(x, 11)) - s(Line(x, 1)) - s(Line(x, 17)) - s(Line(x, 18))));
    s.Put(Line(x, 12, "_NoML"),
          NotBelowZero(s("t1_NoML") - s(Line(x, 1, "_NoML")) - s(Line(x, 17)) - s(Line(x, 18))));
    s.PutRate(Line(x, 13), Line(x, 12));
    s.PutDiff(Line(x, 14), Line(x, 12));
    s.Put(Line(x, 15), s.TaxLine(Line(x, 12), Line(x, 13), Line(x, 14)));
    s.Put(Line(x, 15, "_NoML"), TaxOf(s(Line(x, 12, "_NoML"))));
    s.Put(Line(x, 16), s(Line(x, 10)) + s(Line(x, 15)));
    s.Put(Line(x, 16, "_NoML"), s(Line(x, 10, "_NoML")) + s(Line(x, 15, "_NoML")));
}

} // namespace

void CalcTaxWays(TdmZVRMain& dm, const TCalcRows& rows) {
    TCalcState& state = CalcState(dm);
    TWayAmounts amounts = ReadWayAmounts(dm);
    // Posts its own edits on the deduction totals before the sheet's edit is opened.
    PrepareBaseDeductions(dm, amounts);
    TRecordEdit sheetEdit(dm.mpTestCalc);
    TSheet sheet(dm.mpTestCalc);
    WriteWayA(sheet, amounts, state);
    // Without a spouse the lines of ways B to E are not touched here.
    if (!amounts.spouseId.empty()) {
        const TWayPerson spouse{WayB, 'b', amounts.spouseId, amounts.payerId, state.SpouseExemption, true};
        const TWayPerson payer{WayC, 'c', amounts.payerId, amounts.spouseId, state.PayerExemption, false};
        WriteSalaryWay(sheet, rows, amounts, state, spouse);
        WriteSalaryWay(sheet, rows, amounts, state, payer);
        WritePersonWay(dm, sheet, rows, amounts, state,
                       {WayD, 'd', amounts.spouseId, amounts.payerId, state.SpouseExemption, true});
        WritePersonWay(dm, sheet, rows, amounts, state,
                       {WayE, 'e', amounts.payerId, amounts.spouseId, state.PayerExemption, false});
    }
    // The sheet's edit is still open at this point and is handed over with the amounts.
    ChooseWayAndWriteBack(dm, amounts, sheetEdit);
}
