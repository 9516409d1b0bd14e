/*
 * Picks the way of calculation the return uses and carries its figures back into the records that
 * later steps read. ChooseWayAndWriteBack takes the five taxes from mpTestCalc, ChooseCalcWay
 * selects a way by comparing them, and PropSharesOf splits the property-loss deduction to suit it.
 * The lines a4, b18, c18, d16 and e16 must therefore be on the sheet before the choice is made.
 */
#include "returndata/CalcChoice.h"

#include "helpers/ZVRLib.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcState.h"
#include "returndata/CalcWayAmounts.h"
#include "returndata/ZVRDataModule.h"

#include <string>

namespace {

// A tie counts as lowest for both ways, so the order in which ChooseCalcWay asks decides between
// them.
bool IsLowest(const TWayTaxes& taxes, int way) {
    for (int other = 0; other < CalcWayCount; ++other)
        if (other != way && !(taxes[way] <= taxes[other]))
            return false;
    return true;
}

// The property-loss deduction of the chosen way and its two shares.
struct TPropShares {
    Currency prop;
    Currency payer;
    Currency spouse;
};

// In D and E one person's own share stands on the sheet and OtherPropDeduction gives the rest; D
// books the own share to the spouse, E to the payer.
TPropShares PropSharesOf(TdmZVRMain& dm, const TWayAmounts& amounts, int way) {
    const TMemoryParsing& sheet = dm.mpTestCalc;
    switch (way) {
    case WayD: {
        const Currency others = OtherPropDeduction(dm, amounts, true);
        const Currency own = FieldAmount(sheet, "d4");
        return {others + own, others, own};
    }
    case WayE: {
        const Currency others = OtherPropDeduction(dm, amounts, false);
        const Currency own = FieldAmount(sheet, "e4");
        return {others + own, own, others};
    }
    default:
        return {amounts.propDeduction, amounts.propDeduction, Currency()};
    }
}

} // namespace

// For taxes of 500, 400, 450, 600 and 600, B is lowest; without a spouse salary the result is A,
// and TOTAL becomes 500.
int ChooseCalcWay(const TWayTaxes& taxes, bool hasSpouse, bool spouseSalary, bool spouseIncome) {
    if (!hasSpouse || IsLowest(taxes, WayA))
        return WayA;
    if (IsLowest(taxes, WayB))
        return spouseSalary ? WayB : WayA;
    if (IsLowest(taxes, WayC))
        return WayC;
    if (IsLowest(taxes, WayD))
        return spouseIncome ? WayD : WayA;
    return WayE;
}

void ChooseWayAndWriteBack(TdmZVRMain& dm, const TWayAmounts& amounts, TRecordEdit& sheet) {
    TMemoryParsing& tc = dm.mpTestCalc;
    const TCalcState& state = CalcState(dm);
    const TWayTaxes taxes = {FieldAmount(tc, "a4"), FieldAmount(tc, "b18"), FieldAmount(tc, "c18"),
                             FieldAmount(tc, "d16"), FieldAmount(tc, "e16")};
    const int way = ChooseCalcWay(taxes, !amounts.spouseId.empty(), !FieldAmount(tc, "b1").IsZero(),
                                  !FieldAmount(tc, "d1").IsZero());
    PutText(tc, "CALC_TP", std::string(1, CalcWayLetter(way)));
    PutAmount(tc, "TOTAL", taxes[way]);
    // The caller's edit ends here, because the write-back opens its own edit of the same record
    // below.
    sheet.Post();

    TMemoryParsing& total = dm.mpDeductTotal;
    TMemoryParsing& basic = dm.mpBasic;
    TRecordEdit totalEdit(total, false);
    TRecordEdit basicEdit(basic, false);
    TRecordEdit sheetEdit(tc, false);
    const TPropShares shares = PropSharesOf(dm, amounts, way);
    PutAmount(total, "PROP_LIM", amounts.propIncome);
    const Currency prop = PutAmount(total, "PROP", shares.prop);
    PutAmount(basic, "PAYER_DEP_PROP", way == WayD || way == WayE ? shares.payer : prop);
    PutAmount(basic, "SPOUS_DEP_PROP", shares.spouse);
    Currency t3 = PutAmount(tc, "t3", amounts.baseDeductions + prop);
    // A way at the high rate loses the preschool deduction. The step is skipped under
    // ChildDedBarred, where PreschoolDeduction already returns 0.
    if (state.HighRateWay[way] && !state.ChildDedBarred) {
        t3 = PutAmount(tc, "t3", t3 - amounts.childDed);
        PutAmount(total, "CHILD_DED", Currency());
    }
    PutAmount(tc, "t4", NotBelowZero(FieldAmount(tc, "t1") - FieldAmount(tc, "t2") - t3));
    basicEdit.Post();
    sheetEdit.Post();
    // Summed last, from the fields as they now stand, so that PROP and a withdrawn CHILD_DED are
    // both reflected.
    PutAmount(total, "TOTAL",
              FieldAmount(total, "COMMON") + FieldAmount(total, "INCOM") + FieldAmount(total, "PROP") +
                  FieldAmount(total, "SAVING") + FieldAmount(total, "DISAB") + FieldAmount(total, "EDU") +
                  FieldAmount(total, "CHILD_DED"));
    totalEdit.Post();
}
