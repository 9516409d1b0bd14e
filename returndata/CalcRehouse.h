#pragma once
// The house-repurchase tax credit: the household's marked sale income, the
// tax of the year with and without it, their difference as this year's
// credit in mpRehouseSum and this year's repurchase record, and the removal
// of repurchase records whose income item no longer exists.
class TdmZVRMain;
struct TCalcRows;

void CalcRebuyCredit(TdmZVRMain& dm, const TCalcRows& rows);
