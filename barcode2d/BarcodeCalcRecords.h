#pragma once
// The barcode records of credits, securities, the computation and the
// deductions, on the conventions of BarcodeRecords.h.
#include "barcode2d/BarcodeRecordText.h"

#include <string>
#include <string_view>

class TdmZVRMain;

// Investment credits, one row each, the row number last.
std::string MakeZVR06(TdmZVRMain& dm, std::string& printed, const TPersonCodes& persons);
// Securities income, one row each.
std::string MakeZVR09(TdmZVRMain& dm, std::string& printed);
// Securities summary, one row a person in the order of their first item;
// mpSecuIncm goes back to its record.
std::string MakeZVR10(TdmZVRMain& dm, std::string& printed);
// Calculation way and the incomes it chose.
std::string MakeZVR11(TdmZVRMain& dm, std::string& printed);
// Computation results.
std::string MakeZVR12(TdmZVRMain& dm, std::string& printed);
// Deduction totals, savings income and property transactions.
std::string MakeZVR13(TdmZVRMain& dm, std::string& printed);
// Itemised deductions spent.
std::string MakeZVR15(TdmZVRMain& dm, std::string& printed);
// Itemised deductions allowed with the rented and the financed house;
// `docListKind` is the documents kind.
std::string MakeZVR16(TdmZVRMain& dm, std::string& printed, std::string_view docListKind);
// Basic income; empty without basic-income items.
std::string MakeZVR17(TdmZVRMain& dm, std::string& printed);
