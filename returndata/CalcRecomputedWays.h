#pragma once
// The tax recomputed in all five ways without part of the income, with the
// same choice of the cheapest way: without mainland-source income (for the
// mainland credit) and without the sale of the self-used house (for the
// house-repurchase credit). Both reuse the lines of the full computation
// that do not change.
#include "helpers/Currency.h"

class TdmZVRMain;
struct TCalcRows;

// Writes TotalNoML and every _NoML line of mpTestCalc; sets HighRateFlagsNoML.
void CalcWithoutMainland(TdmZVRMain& dm, const TCalcRows& rows);
// The chosen way's tax of the year without the sale income; writes nothing,
// sets HighRateFlagsRebuy.
Currency CalcTaxWithoutRebuySale(TdmZVRMain& dm, const TCalcRows& rows, Currency saleIncome);
