/*
 * Works out the house-repurchase credit as the year's tax minus the tax without the marked sale
 * income. The total in mpTestCalc has to be ready beforehand, because it is taken as the first of
 * the two. The results are posted to mpRehouseSum first, and the repurchase record is then filled
 * from there. Unlinked repurchase records go last.
 */
#include "returndata/CalcRehouse.h"

#include "helpers/TaxYear.h"
#include "returndata/CalcLookups.h"
#include "returndata/CalcRebuySale.h"
#include "returndata/CalcRecomputedWays.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcState.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <string>

namespace {

const char* const kAmountFields[] = {"PRE_HOUSE_AMT", "PRE_AMT", "AMT"};

// Copies the three amounts into the last repurchase record of this year's sale.
void CopyIntoThisYearsRecord(TdmZVRMain& dm) {
    TMemoryParsing& rehouse = dm.mpRehouse;
    const std::string year = std::to_string(TaxYear);
    int last = -1;
    for (int i = 0; i < rehouse.GetRecordCount(); ++i) {
        rehouse.MoveTo(i);
        // A prefix test: with year 112, "1120315" matches and "1110315" does not. Later matches
        // overwrite earlier ones, so the last one stays.
        if (FieldText(rehouse, "SALE_YR").rfind(year, 0) == 0)
            last = i;
    }
    rehouse.MoveTo(last);
    rehouse.Edit();
    for (const char* field : kAmountFields)
        PutAmount(rehouse, field, FieldAmount(dm.mpRehouseSum, field));
    rehouse.Post();
}

void DeleteUnlinkedRepurchases(TdmZVRMain& dm) {
    TMemoryParsing& rehouse = dm.mpRehouse;
    int i = 0;
    // A deletion moves the following record into slot i, so i advances only when a record is kept.
    while (i < rehouse.GetRecordCount()) {
        rehouse.MoveTo(i);
        const std::string seqno = FieldText(rehouse, "ImcomSeqno");
        if (seqno != "0" && !KeyExists(dm.mpIncom, {"Seqno"}, {seqno}))
            rehouse.Delete();
        else
            ++i;
    }
}

} // namespace

void CalcRebuyCredit(TdmZVRMain& dm, const TCalcRows& rows) {
    const Currency sale = RebuySaleIncome(rows);
    TMemoryParsing& sum = dm.mpRehouseSum;
    {
        TRecordEdit edit(sum);
        if (sale > Currency()) {
            PutAmount(sum, "PRE_HOUSE_AMT", FieldAmount(dm.mpTestCalc, "TOTAL"));
            PutAmount(sum, "PRE_AMT", CalcTaxWithoutRebuySale(dm, rows, sale));
            const TCalcState& state = CalcState(dm);
            // Tested after the first run through a reference, so flags set by that run count. If
            // one is set, the tax is computed again and replaces PRE_AMT.
            if (state.ChildDedBarred || AnyFlag(state.HighRateFlagsRebuy))
                PutAmount(sum, "PRE_AMT", CalcTaxWithoutRebuySale(dm, rows, sale));
            // Subtracts the stored values, so AMT agrees with the two fields after their rounding:
            // 50000 and 42000 give 8000.
            PutAmount(sum, "AMT", FieldAmount(sum, "PRE_HOUSE_AMT") - FieldAmount(sum, "PRE_AMT"));
        } else {
            for (const char* field : kAmountFields)
                PutAmount(sum, field, Currency());
        }
        edit.Post();
    }
    const int saved = dm.mpRehouse.GetRecNo();
    if (HasRehouseSaleYear(dm, std::to_string(TaxYear)))
        CopyIntoThisYearsRecord(dm);
    DeleteUnlinkedRepurchases(dm);
    dm.mpRehouse.MoveTo(saved);
}
