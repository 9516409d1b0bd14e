#pragma once
// The progressive rate table of the income tax, the exemption of insurance
// benefits in the basic income, and the investment credit of the year.
#include "helpers/Currency.h"

class TdmZVRMain;

// The rate in percent and the progressive difference for a net income;
// upper bounds inclusive, a negative income in the first row.
int GetTaxRate(Currency netIncome);
Currency GetProgressiveDiff(Currency netIncome);
// trunc(x × rate(x) / 100 − diff(x)), the tax of a net income.
Currency TaxOf(Currency netIncome);

// INCM_AMT of the insurance-benefit items (1/2) of mpBasicImcom: the first
// 33300000 of the household's benefits, in record order, do not count.
void ApplyInsuranceExemption(TdmZVRMain& dm);

// The investment credit of the year against TOTAL of mpTestCalc; writes
// ZSY_CTX of the records it treats.
Currency CalcInvestCredit(TdmZVRMain& dm);
