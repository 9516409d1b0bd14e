#pragma once
// The tax year this build files for and the figures that follow from it.
// Change them here, and only here, for another year.

// Data year of the return, as a ROC year (2016).
inline constexpr int TaxYear = 105;
// The year the return is filed in, as a ROC year (2017).
inline constexpr int FilingYear = TaxYear + 1;
// Days of the data year, by which amounts are prorated over days (2016 is a leap year).
inline constexpr int DaysOfDataYear = 366;
// NT dollars to one renminbi in the data year, in 1/10000 (4.8357).
inline constexpr long long RenminbiRateRaw = 48357;
