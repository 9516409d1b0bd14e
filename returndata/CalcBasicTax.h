#pragma once
// The basic (alternative minimum) income and tax: the regular net income
// plus the items the regular tax leaves out (mpBasicImcom), taxed above a
// fixed deduction at a flat rate; the excess over the regular tax, less the
// credit for tax paid abroad, into mpBasicImcomTot, with the explanation
// text BasicTaxText.
class TdmZVRMain;

void CalcBasicTax(TdmZVRMain& dm);

inline constexpr int kBasicDeduction = 6700000;
