#pragma once
// The regular income tax on the calculation sheet (the one record of
// mpTestCalc) in five ways: A all income together; B the spouse's salary,
// C the taxpayer's salary, D all income of the spouse, E all income of the
// taxpayer taxed separately. Ways B to E need a spouse (SPOUS_IDN). Beside
// most lines stands its twin without mainland-source income (_NoML). The
// choice of the way and its write-back follow (CalcChoice).
class TdmZVRMain;
struct TCalcRows;

// Computes every line of the ways, then chooses the way and writes it back.
void CalcTaxWays(TdmZVRMain& dm, const TCalcRows& rows);
