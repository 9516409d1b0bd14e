#pragma once
// The house-repurchase tax credit: the household's marked sale income, the
// tax of the year with and without it, their difference as this year's
// credit in mpRehouseSum and this year's repurchase record, and the removal
// of repurchase records whose income item no longer exists.
#include "helpers/Currency.h"

#include <string_view>

class TdmZVRMain;
struct TCalcRows;

void CalcRebuyCredit(TdmZVRMain& dm, const TCalcRows& rows);
// The marked sale income of one person.
Currency CalcRebuyCreditFor(const TCalcRows& rows, std::string_view id);
// The marked sale income of the household.
Currency RebuySaleIncome(const TCalcRows& rows);
