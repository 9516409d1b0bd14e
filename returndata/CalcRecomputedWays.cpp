/*
 * Recomputes the five ways for a reduced income and picks one through ChooseCalcWay. Way A taxes
 * the household together, B and C split off one person's salary, D and E split off one person's
 * whole income; B and D concern the spouse, C and E the taxpayer. Both functions read lines of
 * mpTestCalc from the full computation, so that must have run first. The high-rate flags in
 * CalcState steer the preschool deduction: the stored ones are used during the run and replaced at
 * its end.
 */
#include "returndata/CalcRecomputedWays.h"

#include "helpers/ZVRLib.h"
#include "returndata/CalcChoice.h"
#include "returndata/CalcDeductions.h"
#include "returndata/CalcNoMainland.h"
#include "returndata/CalcRates.h"
#include "returndata/CalcRebuySale.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcState.h"
#include "returndata/CalcSums.h"
#include "returndata/CalcWayAmounts.h"
#include "returndata/ZVRDataModule.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

Currency Units(int64_t units) { return Currency::FromUnits(units); }

// The 20 percent row starts above 1170000, so a net of exactly 1170000 is not high.
bool IsHighRate(Currency net) { return GetTaxRate(net) >= 20; }

// The deduction total of each way: the total for the reduced income, less
// the preschool deduction in the ways whose flag is set.
class TWayDeductions {
public:
    // The flags are held by reference and read at each call. The array in CalcState must therefore
    // stay unchanged until the last way is computed.
    TWayDeductions(TdmZVRMain& dm, Currency total, const TWayFlags& flags)
        : total_(total), preschool_(Units(int64_t{CountPreschoolChildren(dm)} * kPreschoolDeduction)),
          flags_(flags), barred_(CalcState(dm).ChildDedBarred) {}
    Currency operator()(int way) const { return flags_[way] && !barred_ ? total_ - preschool_ : total_; }

private:
    Currency total_;
    Currency preschool_;
    const TWayFlags& flags_;
    bool barred_;
};

// One person's income of the property kinds that is not from the mainland; it limits that person's
// property loss deduction in ways D and E.
Currency PropertyNoML(const TRecordRows& incom, const std::string& id) {
    Currency sum;
    for (const char* kind : kPropertyKinds)
        sum += GetIncomeWithoutMainland(incom, kind, id);
    return sum;
}

// The lines of one recomputation, in the order they are written.
using TLines = std::vector<std::pair<std::string, Currency>>;

// A way that taxes one person's part separately: its two nets and its tax.
struct TSplitWay {
    Currency personNet;
    Currency restNet;
    Currency tax;
};

} // namespace

void CalcWithoutMainland(TdmZVRMain& dm, const TCalcRows& rows) {
    TCalcState& state = CalcState(dm);
    TMemoryParsing& tc = dm.mpTestCalc;
    const auto line = [&](const std::string& name) { return FieldAmount(tc, name); };
    const Currency cap = Units(kSalaryDeductionCap);

    // This line must be in mpTestCalc already; it is read here and written back unchanged with the
    // others.
    const Currency income = line("t1_NoML");
    Currency propertyNoML;
    for (const char* kind : {"E", "9", "F", "G"})
        propertyNoML += GetIncomeWithoutMainland(rows.incom, kind, "");
    const Currency propLoss = SumOverPersons(dm, "PROP_AMT");
    const TWayDeductions ded(dm, DeductionTotalNoML(dm, rows.incom, income), state.HighRateFlagsNoML);
    // A loss counts only up to the property income: a loss of 300 against 200 deducts 200.
    const Currency propDeduction = MinCurr(propLoss, propertyNoML);
    const std::string payerId = FieldText(dm.mpBasic, "IDN");
    const std::string spouseId = FieldText(dm.mpBasic, "SPOUS_IDN");
    const bool hasSpouse = !spouseId.empty();

    const Currency netA = NotBelowZero(income - line("t2") - ded(WayA) - propDeduction);
    TWayTaxes taxes{NotBelowZero(TaxOf(netA)), Currency(), Currency(), Currency(), Currency()};
    TWayFlags flags{};
    flags[WayA] = IsHighRate(netA);
    TLines lines = {{"t1_NoML", income}, {"a1_NoML", netA}, {"a4_NoML", taxes[WayA]}};

    Currency spouseSalary, payerSalary, spouseNoML;
    if (hasSpouse) {
        spouseSalary = GetIncomeWithoutMainland(rows.incom, "1", spouseId);
        payerSalary = GetIncomeWithoutMainland(rows.incom, "1", payerId);
        // Ways B and C.
        for (auto [way, x, salary] :
             {std::tuple{WayB, 'b', spouseSalary}, std::tuple{WayC, 'c', payerSalary}}) {
            // The way's letter is the prefix of its line names, so "b" reads b2 and writes b1_NoML
            // to b18_NoML.
            const std::string p(1, x);
            // A salary up to the cap is used up by the deduction, which leaves a salaryNet of
            // zero.
            const Currency salaryNet = NotBelowZero(salary - line(p + "2") - MinCurr(salary, cap));
            const Currency net = NotBelowZero(income - line("t2") - ded(way) - propDeduction);
            // The household's net already contains the salary part, so that part is taken out
            // before the rest is taxed. Both parts start again in the lowest bracket, which is
            // where a split can save tax.
            const Currency rest = NotBelowZero(net - salaryNet);
            const Currency salaryTax = TaxOf(salaryNet);
            const Currency restTax = TaxOf(rest);
            taxes[way] = salaryTax + restTax;
            // One part at a high rate is enough to set the flag of the way.
            flags[way] = IsHighRate(rest) || IsHighRate(salaryNet);
            lines.insert(lines.end(), {{p + "1_NoML", salary},
                                       {p + "5_NoML", salaryNet},
                                       {p + "8_NoML", salaryTax},
                                       {p + "9_NoML", net},
                                       {p + "12_NoML", rest},
                                       {p + "15_NoML", restTax},
                                       {p + "18_NoML", taxes[way]}});
        }
        // Ways D and E.
        for (auto [way, x, spouse] : {std::tuple{WayD, 'd', true}, std::tuple{WayE, 'e', false}}) {
            const std::string p(1, x);
            const std::string& id = spouse ? spouseId : payerId;
            const Currency salary = spouse ? spouseSalary : payerSalary;
            const Currency own = GetIncomeWithoutMainland(rows.incom, "", id);
            const Currency ownProperty = PropertyNoML(rows.incom, id);
            const Currency procAmount = PersonPropAmount(dm, spouse);
            const Currency saving = line(p + "5");
            const Currency disability = line(p + "6");
            const Currency exemption = line(p + "2");
            // The person's income bears its own exemption, salary deduction, property loss, saving
            // and disability amounts; each of them must then be kept out of the rest below.
            const Currency personNet = NotBelowZero(own - exemption - MinCurr(salary, cap) -
                                                    MinCurr(procAmount, ownProperty) - saving - disability);
            // Loss that the person cannot use does not pass to the others. With losses of 500, of
            // which 300 are the person's, and property income of 400, of which 100 is the
            // person's, the person deducts 100 and the others 200.
            const Currency otherProp =
                MinCurr(NotBelowZero(propLoss - procAmount), NotBelowZero(propertyNoML - ownProperty));
            // The household's total less what the person has used. The property deduction is added
            // because ded does not contain it; way A subtracts it separately as well.
            const Currency restDeductions =
                NotBelowZero(ded(way) - MinCurr(salary, cap) - saving - disability + otherProp);
            const Currency rest =
                NotBelowZero(income - own - NotBelowZero(line("t2") - exemption) - restDeductions);
            const Currency personTax = TaxOf(personNet);
            const Currency restTax = TaxOf(rest);
            taxes[way] = personTax + restTax;
            flags[way] = IsHighRate(rest) || IsHighRate(personNet);
            // Only the spouse's income is kept for the choice of the way below.
            if (spouse)
                spouseNoML = own;
            lines.insert(lines.end(), {{p + "1_NoML", own},
                                       {p + "7_NoML", personNet},
                                       {p + "10_NoML", personTax},
                                       {p + "12_NoML", rest},
                                       {p + "15_NoML", restTax},
                                       {p + "16_NoML", taxes[way]}});
        }
    } else {
        // Without a spouse the lines of the split ways are set to zero, so no amounts of an
        // earlier run with a spouse remain. The names must match those built in the two loops
        // above.
        for (const char* name :
             {"b1_NoML", "b5_NoML",  "b8_NoML",  "b9_NoML",  "b12_NoML", "b15_NoML", "b18_NoML",
              "c1_NoML", "c5_NoML",  "c8_NoML",  "c9_NoML",  "c12_NoML", "c15_NoML", "c18_NoML",
              "d1_NoML", "d7_NoML",  "d10_NoML", "d12_NoML", "d15_NoML", "d16_NoML", "e1_NoML",
              "e7_NoML", "e10_NoML", "e12_NoML", "e15_NoML", "e16_NoML"})
            lines.emplace_back(name, Currency());
    }

    const int way = ChooseCalcWay(taxes, hasSpouse, !spouseSalary.IsZero(), !spouseNoML.IsZero());
    // Editing starts only after all lines have been read and all ways computed, so no way sees a
    // half-written record.
    TRecordEdit edit(tc);
    PutAmount(tc, "TotalNoML", taxes[way]);
    for (const auto& [name, value] : lines)
        PutAmount(tc, name, value);
    edit.Post();
    // Stored last, because ded still reads this array while the ways are computed.
    state.HighRateFlagsNoML = flags;
}

Currency CalcTaxWithoutRebuySale(TdmZVRMain& dm, const TCalcRows& rows, Currency saleIncome) {
    TCalcState& state = CalcState(dm);
    const TMemoryParsing& tc = dm.mpTestCalc;
    const auto line = [&](const std::string& name) { return FieldAmount(tc, name); };

    // saleIncome must cover the same items that CalcRebuyCreditFor counts per person, or the
    // person's part and the rest in ways D and E no longer add up to the income.
    const Currency income = line("t1") - saleIncome;
    const TWayDeductions ded(dm, DeductionTotalFor(dm, income), state.HighRateFlagsRebuy);
    TWayAmounts amounts;
    amounts.propIncome = SumOverPersons(dm, "PROC_INCM");
    amounts.propLoss = SumOverPersons(dm, "PROP_AMT");
    const Currency propDeduction = MinCurr(amounts.propLoss, amounts.propIncome);
    const bool hasSpouse = !FieldText(dm.mpBasic, "SPOUS_IDN").empty();

    const Currency netA = NotBelowZero(income - line("t2") - ded(WayA) - propDeduction);
    TWayTaxes taxes{NotBelowZero(TaxOf(netA)), Currency(), Currency(), Currency(), Currency()};
    TWayFlags flags{};
    flags[WayA] = IsHighRate(netA);
    if (hasSpouse) {
        for (auto [way, p] : {std::pair{WayB, std::string("b")}, std::pair{WayC, std::string("c")}}) {
            const Currency net = NotBelowZero(income - line("t2") - ded(way) - propDeduction);
            // The salary lines of the full computation (b4, b6, b8 and their c counterparts) are
            // reused: the sale codes are all of kind 9 or E, so salary of kind 1 does not change.
            const Currency rest = NotBelowZero(net - line(p + "4"));
            taxes[way] = line(p + "8") + TaxOf(rest);
            flags[way] = IsHighRate(rest) || line(p + "6") >= Units(20);
        }
        for (auto [way, p, spouse] :
             {std::tuple{WayD, std::string("d"), true}, std::tuple{WayE, std::string("e"), false}}) {
            const std::string id = FieldText(dm.mpBasic, spouse ? "SPOUS_IDN" : "IDN");
            // Only the person's own sale items leave this part; those of others reduce the rest
            // through income.
            const Currency own = line(p + "1") - CalcRebuyCreditFor(rows, id);
            const Currency personNet = NotBelowZero(own - line(p + "2") - line(p + "3") - line(p + "4") -
                                                    line(p + "5") - line(p + "6"));
            const Currency restDeductions =
                NotBelowZero(ded(way) - line(p + "3") - line(p + "5") - line(p + "6") +
                             OtherPropDeduction(dm, amounts, spouse));
            const Currency rest =
                NotBelowZero(income - own - NotBelowZero(line("t2") - line(p + "2")) - restDeductions);
            taxes[way] = TaxOf(personNet) + TaxOf(rest);
            flags[way] = IsHighRate(rest) || IsHighRate(personNet);
        }
    }
    // The choice tests b1 and d1 as the full computation left them, with the sale income still in
    // d1.
    const int way = ChooseCalcWay(taxes, hasSpouse, !line("b1").IsZero(), !line("d1").IsZero());
    state.HighRateFlagsRebuy = flags;
    return taxes[way];
}
