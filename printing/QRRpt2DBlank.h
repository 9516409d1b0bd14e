#pragma once
// The blank padding page: the back of a sheet left empty so that the next
// document of a double-sided set starts on a front side. It prints only
// "（本頁空白）" and counts no page.
#include "printing/QuickRep.h"

class TQRRpt2DBlank : public TQuickRep {
public:
    TQRRpt2DBlank();
};
