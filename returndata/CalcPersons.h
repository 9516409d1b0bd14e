#pragma once
// The household before anything is summed: each dependant's exemption and
// the marks RESD and NOML from title and age, the list of all persons
// (mpAllDepnts: the dependants, the taxpayer "A" and the spouse "B"), and the
// removal of income, deduction and investment records that belong to nobody
// or whose income code is in neither income code table.
class TdmZVRMain;

// NormalizeDependants, BuildAllPersons, then the three removals.
void PrepareCalculation(TdmZVRMain& dm);

// EXEMP, RESD and NOML of every dependant.
void NormalizeDependants(TdmZVRMain& dm);
// Rebuilds mpAllDepnts; sets PayerExemption and, with a spouse, SpouseExemption.
void BuildAllPersons(TdmZVRMain& dm);
void DropOrphanIncome(TdmZVRMain& dm);
void DropOrphanDeductions(TdmZVRMain& dm);
void DropOrphanInvestments(TdmZVRMain& dm);

// 85000, or 127500 for a person older than 70.
inline constexpr int kExemption = 85000;
inline constexpr int kElderExemption = 127500;
