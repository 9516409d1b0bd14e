#pragma once
// The return pages of the barcode return set: the page header and the
// two symbol pictures, which the generation fills before output. The
// sections of the full form come with its own unit's layout.
#include "printing/QuickRep.h"

class TQRRpt2Dbak : public TQuickRep {
public:
    TQRRpt2Dbak();

    TQRImage* QRImage1 = nullptr;
    TQRImage* QRImage2 = nullptr;
};
