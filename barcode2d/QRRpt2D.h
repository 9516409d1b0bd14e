#pragma once
// The attachment page that opens the barcode return set: the page header and the
// two symbol pictures, which the generation fills before output. The
// sections of the full form come with its own unit's layout.
#include "printing/QuickRep.h"

class TQRRpt2D : public TQuickRep {
public:
    TQRRpt2D();

    TQRImage* QRImage1 = nullptr;
    TQRImage* QRImage2 = nullptr;
};
