#pragma once
// The choice of the calculation way with the lowest tax, the tax of the
// return, and the chosen way's deductions written back into the deduction
// totals, the basic record and the lines t3 and t4.
#include "helpers/Currency.h"

#include <array>

class TdmZVRMain;
class TRecordEdit;
struct TWayAmounts;

// The taxes of ways A to E.
using TWayTaxes = std::array<Currency, 5>;

// The way of the lowest tax, ties to the earlier letter; E only when its tax
// is strictly the lowest. When B (D) wins but its person has no income in
// that way, A is taken. Without a spouse A.
int ChooseCalcWay(const TWayTaxes& taxes, bool hasSpouse, bool spouseSalary, bool spouseIncome);

// Ends the ways: CALC_TP and TOTAL, then the write-back. `sheet` is the
// edit of mpTestCalc that holds the lines; it is posted here.
void ChooseWayAndWriteBack(TdmZVRMain& dm, const TWayAmounts& amounts, TRecordEdit& sheet);
