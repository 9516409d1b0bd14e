#pragma once
// The payment number of the payment form and the check character of the
// payment barcodes.
#include <string>
#include <string_view>
#include <vector>

// The ten-character payment number of the data year `yearText` (e.g. "106"),
// the three-character form code `formCode` (e.g. "15G") and the ten-character
// ID number. A character that should be a digit and is not counts 0.
std::string MakePaymentNo(std::string_view yearText, std::string_view formCode, std::string_view idn);

// The check character ("0".."9", "A".."Z") of the barcode texts (CP950).
char CalcPayBarcodeCheck(const std::vector<std::string>& texts);
