/*
 * Gathers the property-loss and income figures of the household and of one spouse at a time, and
 * derives from them the deductions that the tax ways subtract.
 */
#include "returndata/CalcWayAmounts.h"

#include "helpers/ZVRLib.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcState.h"
#include "returndata/ZVRDataModule.h"

Currency NotBelowZero(Currency x) { return MaxCurr(Currency(), x); }

Currency SumOverPersons(TdmZVRMain& dm, const char* field) {
    TMemoryParsing& all = dm.mpAllDepnts;
    all.First();
    Currency sum;
    for (int i = 0; i < all.GetRecordCount(); ++i) {
        all.MoveTo(i);
        sum += FieldAmount(all, field);
    }
    return sum;
}

Currency PersonPropAmount(TdmZVRMain& dm, bool spouse) {
    return StrToAmount(FieldText(dm.mpBasic, spouse ? "SPOUS_PROC_AMT" : "PAYER_PROC_AMT"));
}

Currency PersonPropIncome(TdmZVRMain& dm, bool spouse) {
    return StrToAmount(FieldText(dm.mpBasic, spouse ? "SPOUS_PROC_INCM" : "PAYER_PROC_INCM"));
}

// Takes one person's share out of the household loss and income, floors each at 0 and lets the
// smaller count: loss 100 less 30 and income 80 less 60 give min(70, 20) = 20.
Currency OtherPropDeduction(TdmZVRMain& dm, const TWayAmounts& amounts, bool spouse) {
    return MinCurr(NotBelowZero(amounts.propLoss - PersonPropAmount(dm, spouse)),
                   NotBelowZero(amounts.propIncome - PersonPropIncome(dm, spouse)));
}

Currency WithdrawnChildDed(const TCalcState& state, int way, Currency childDed) {
    return state.HighRateWay[way] && !state.ChildDedBarred ? childDed : Currency();
}
