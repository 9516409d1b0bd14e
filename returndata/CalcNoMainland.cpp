/*
 * Adds up the salary deduction person by person over mpAllDepnts and hands the sum to
 * DeductionTotalWith, so the list of persons must be built before this runs.
 */
#include "returndata/CalcNoMainland.h"

#include "helpers/ZVRLib.h"
#include "returndata/CalcDeductions.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

Currency DeductionTotalNoML(TdmZVRMain& dm, const TRecordRows& incom, Currency income) {
    TMemoryParsing& all = dm.mpAllDepnts;
    Currency salaryDeductions;
    {
        TKeepRecNo saved(all);
        for (int i = 0; i < all.GetRecordCount(); ++i) {
            all.MoveTo(i);
            const Currency salary = GetIncomeWithoutMainland(incom, "1", FieldText(all, "IDN"));
            // The cap holds per person: two salaries below it both count in full.
            salaryDeductions += MinCurr(salary, Currency::FromUnits(kSalaryDeductionCap));
        }
    }
    return DeductionTotalWith(dm, income, salaryDeductions);
}
