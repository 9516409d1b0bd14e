#pragma once
// The income that the house-repurchase credit takes out: the marked income
// items of the sale of the self-used house, of the household and of one
// person.
#include "helpers/Currency.h"

#include <string_view>

struct TCalcRows;

// The marked sale income of one person.
Currency CalcRebuyCreditFor(const TCalcRows& rows, std::string_view id);
// The marked sale income of the household.
Currency RebuySaleIncome(const TCalcRows& rows);
