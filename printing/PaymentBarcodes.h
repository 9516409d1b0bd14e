#pragma once
// The three Code 39 barcodes of the payment slip and the pictures of Code
// 39 barcodes on the printed forms. Both filing roads make the texts here,
// so that the slip and its barcodes always agree.
#include <string>

class TdmZVRMain;
class TQRImage;
struct TBarcodePicture;

struct TPaymentBarcodes {
    // MakePaymentNo of the filing year, "15G" and the taxpayer's ID.
    std::string PaymentNo;
    // The last day a convenience store collects (two days after the
    // printed period) and the collection code: "0606036AE".
    std::string Code1;
    // The office part ("A05" for Taipei, else HSN and the village's ORG;
    // then "00" for Taipei and Kaohsiung, else TOWN), PaymentNo and the
    // period part ("0500" for Taipei and Kaohsiung, else "0501").
    std::string Code2;
    // "15G1", the check character over the three codes and the amount the
    // slip prints, ten digits padded with "0".
    std::string Code3;
};

// The codes of the return in the module; the amount is PaymentAmount.
TPaymentBarcodes MakePaymentBarcodes(TdmZVRMain& dm);

// The bars of a painted barcode drawn as a vector picture over the whole
// item, with a quiet zone of ten narrow bars on each side. A blank picture
// (a value the painter could not encode) leaves the item empty.
void LoadBarcodePicture(TQRImage& image, const TBarcodePicture& picture);
