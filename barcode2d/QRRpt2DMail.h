#pragma once
// The mailing cover of the barcode return set: its page header; the
// addresses of the full cover come with its own unit's layout.
#include "printing/QuickRep.h"

class TQRRpt2DMail : public TQuickRep {
public:
    TQRRpt2DMail();
};
