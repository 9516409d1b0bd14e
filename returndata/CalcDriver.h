#pragma once
// The one entry of the tax computation: every derived record set is
// recomputed from the return's input sets, in a fixed order, with a second
// pass when the first shows a rate of 20 % in a way or a basic income above
// the basic-tax deduction with a preschool deduction.
#include "returndata/CalcSums.h"

class TdmZVRMain;

// One computation. Called while a computation runs (from an event handler
// of the one moment it lets pending events run), it asks for one more
// computation after the current one instead of starting inside it.
void CalculateAll(TdmZVRMain& dm);

// What every caller that recomputes uses: clears SecondPassRan, computes,
// and computes once more when the computation then made its second pass
// (the second computation reads what the first wrote back).
void RecalculateFully(TdmZVRMain& dm);

// The steps before the calculation ways, as CalculateAll runs them: the
// household, royalty and insurance items, mp54, the gross income, the
// deductions and each person's property income. Returns the rows the ways
// sum over.
TCalcRows PrepareIncomeAndDeductions(TdmZVRMain& dm);
// The flags that the first pass sets for the second: a rate of 20 % in a
// way, a preschool deduction with a basic income above the deduction.
void SetSecondPassFlags(TdmZVRMain& dm);

// Step 7 of the computation: appends to mp54 one row (FLG, IDN, BAN, INCOM,
// WH) for every income item 3/1 (FLG "C") and 3/6 (FLG "0"), in their order.
void Fill54(TdmZVRMain& dm, const TRecordRows& incom);

// True while a computation runs.
bool CalculationRunning(TdmZVRMain& dm);
