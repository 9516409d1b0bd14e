#pragma once
// The mailing cover of the barcode return set: one page that goes on the
// envelope of the printed return: the sender's name and mailing address, a
// correction notice, the stamp box, and the responsible tax office's postal
// code, address and name.
#include "printing/QuickRep.h"
#include "returndata/CalcLookups.h"

class TdmZVRMain;

class TQRRpt2DMail : public TQuickRep {
public:
    explicit TQRRpt2DMail(TdmZVRMain& dm);

    void QuickRepBeforePrint();
    void QRBand1BeforePrint();

private:
    void BuildBand();
    // Postal code, a full-width blank and the mailing address (UTF-8).
    std::string SenderAddress();

    TdmZVRMain& dm_;
    TUnitArray unit_{}; // office name, postal code, address, telephone (CP950)
    TQRImage* ImgName = nullptr;
};
