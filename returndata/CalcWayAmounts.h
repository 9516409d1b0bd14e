#pragma once
// The working amounts that the calculation ways, their choice and the
// recomputations share: the property totals and deductions of the persons,
// the preschool deduction a way leaves out, and max(0, x).
#include "helpers/Currency.h"

#include <string>

class TdmZVRMain;
struct TCalcState;

// The working amounts of one run of the ways.
struct TWayAmounts {
    Currency propIncome;     // PROC_INCM of all persons
    Currency propLoss;       // PROP_AMT of all persons
    Currency propDeduction;  // min(propLoss, propIncome)
    Currency childDed;       // CHILD_DED as the run found it
    Currency exemptions;     // EXEMP of all persons
    Currency baseDeductions; // TOTAL of mpDeductTotal after the preschool step
    std::string payerId;
    std::string spouseId;
};

// The sum of a field over all persons of mpAllDepnts.
Currency SumOverPersons(TdmZVRMain& dm, const char* field);
// PROC_AMT of the taxpayer or spouse, read as text (0 when not a number).
Currency PersonPropAmount(TdmZVRMain& dm, bool spouse);
Currency PersonPropIncome(TdmZVRMain& dm, bool spouse);
// The property-loss deduction of the rest of the household.
Currency OtherPropDeduction(TdmZVRMain& dm, const TWayAmounts& amounts, bool spouse);
// The preschool deduction that a way leaves out: ChildDed when the way's
// flag is set and the deduction is not withdrawn for the whole return.
Currency WithdrawnChildDed(const TCalcState& state, int way, Currency childDed);
// max(0, x).
Currency NotBelowZero(Currency x);

inline constexpr int kPropertyKindCount = 4;
// The income kinds of property transactions.
inline constexpr const char* kPropertyKinds[kPropertyKindCount] = {"9", "E", "F", "G"};
