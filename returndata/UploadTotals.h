#pragma once
// The cross-checks of the records that leave the program against the last
// computation held by the main data module.
#include "helpers/UploadChecks.h"

#include <string_view>

class TdmZVRMain;

// chkIncm and chkWH of mpTestCalc, r1 + ... + r13 of mpDeductCalcDetail and
// c2 of mpCalcAll (each set on its first record).
TComputedTotals ComputedTotals(TdmZVRMain& dm);

// The checks of UploadChecks.h against the totals of dmZVRMain.
bool CheckUploadData(std::string_view uploadText);
bool Check2DData(std::string_view barcodeText);
