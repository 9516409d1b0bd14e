/*
 * Gathers the totals of the last computation from the module's record sets and hands them to the
 * two-argument checks. The one-argument checks dereference dmZVRMain, so it must be set before
 * they run.
 */
#include "returndata/UploadTotals.h"

#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <string>

namespace {

constexpr int DeductionItemCount = 13;

// Moves the set to its first record, so the position a caller had in it is lost.
Currency FirstRecordAmount(TMemoryParsing& set, const char* field) {
    set.First();
    return FieldAmount(set, field);
}

} // namespace

TComputedTotals ComputedTotals(TdmZVRMain& dm) {
    TComputedTotals totals;
    totals.income = FirstRecordAmount(dm.mpTestCalc, "chkIncm");
    totals.withheldTax = FirstRecordAmount(dm.mpTestCalc, "chkWH");
    for (int i = 1; i <= DeductionItemCount; ++i)
        totals.deductions += FirstRecordAmount(dm.mpDeductCalcDetail, ("r" + std::to_string(i)).c_str());
    totals.investCredit = FirstRecordAmount(dm.mpCalcAll, "c2");
    return totals;
}

bool CheckUploadData(std::string_view uploadText) {
    return CheckUploadData(uploadText, ComputedTotals(*dmZVRMain));
}

bool Check2DData(std::string_view barcodeText) {
    return Check2DData(barcodeText, ComputedTotals(*dmZVRMain));
}
