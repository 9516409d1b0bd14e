#pragma once
// The statement of supporting documents of the barcode return set: the
// page header and the memo QRMemo1 with the print date, the notice and the
// printed record text that the generation puts there. The lists of the
// full statement come with its own unit's layout.
#include "printing/QuickRep.h"

class TQRRpt2DList : public TQuickRep {
public:
    TQRRpt2DList();

    TQRMemo* QRMemo1 = nullptr;
};
