#pragma once
// The barcode record text of the return: the builders of the identity,
// payment, dependant and income records, and the routine that runs all
// fourteen builders in their order and checks what they made.
//
// Each builder reads the record sets of the data module (moving them to
// their first record or walking them, changing no field), returns the
// record's barcode form and appends its printed form to `printed`, the text
// that the printed barcode return lists for keying in by hand. A type
// without source records returns an empty text and prints nothing. A field
// name that a record format lacks raises the record model's EParsingError.
#include "barcode2d/BarcodeCalcRecords.h"
#include "barcode2d/BarcodeRecordText.h"
#include "helpers/DateTime.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TdmZVRMain;

// Identity, addresses and flags; starts the printed text anew. The time of
// building comes from `now`.
std::string MakeZVR01A(TdmZVRMain& dm, std::string& printed, const std::function<TDateTime()>& now = Now);
// Names and addresses.
std::string MakeZVR01B(TdmZVRMain& dm, std::string& printed);
// Payment and refund.
std::string MakeZVR02(TdmZVRMain& dm, std::string& printed, const TPersonCodes& persons);
// The dependants, one row each.
std::string MakeZVR03(TdmZVRMain& dm, std::string& printed, const TPersonCodes& persons);
// The income, one row for each run of items of one person and one code pair.
std::string MakeZVR04(TdmZVRMain& dm, std::string& printed, const TPersonCodes& persons);

// What the generation settles before the builders run.
struct TBarcodeRecordInputs {
    TPersonCodes persons;
    // The documents kind (AttachDocFlag): "1", "2" or empty.
    std::string docListKind;
    std::function<TDateTime()> now = Now;
};

// The barcode text and its printed form, "ZVR00," + the check number of
// the whole barcode text + ";" at the end of the printed form.
struct TBarcodeRecordText {
    std::string barcode;
    std::string printed;
};

// The fourteen records joined in their order, without the check record.
TBarcodeRecordText MakeBarcodeRecords(TdmZVRMain& dm, const TBarcodeRecordInputs& inputs);
// The records checked against the totals of the last computation
// (Check2DData, which shows what disagrees), then the check record; nullopt
// when the check fails.
std::optional<TBarcodeRecordText> MakeBarcodeRecordText(TdmZVRMain& dm, const TBarcodeRecordInputs& inputs);
