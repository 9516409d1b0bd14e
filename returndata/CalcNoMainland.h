#pragma once
// The household's deduction total for the income without mainland-source
// income: the income-bound limits follow that income, and the salary
// deduction counts only salary that is not mainland-source income.
#include "helpers/Currency.h"

class TdmZVRMain;
class TRecordRows;

Currency DeductionTotalNoML(TdmZVRMain& dm, const TRecordRows& incom, Currency income);
