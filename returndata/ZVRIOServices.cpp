/*
 * Builds the text that TdmZVRMain::RestoreHouseholdAddress splits at its semicolons and fixed
 * offsets, so the widths padded here must match the slices there.
 */
#include "returndata/ZVRIOServices.h"

#include "helpers/TaxYear.h"
#include "helpers/ZVRLib.h"

std::string MakePfnAddrSetting(const std::string& pfn, const std::string& hsn, const std::string& town,
                               const std::string& vill, const std::string& lin, const std::string& addr) {
    return std::to_string(TaxYear) + ";" + pfn + ";" + PadLeft(hsn, 1, ' ') + PadLeft(town, 2, ' ') +
           PadLeft(vill, 2, ' ') + PadLeft(lin, 3, ' ') + PadLeft(addr, 60, ' ');
}
