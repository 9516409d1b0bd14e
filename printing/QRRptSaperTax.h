#pragma once
// The separate-assessment application ("分別開單計稅申請書"): the letter in
// which spouses who live apart ask the tax office for separate tax bills.
// SaperTaxMode chooses what the file number and the addressee print: "Y"
// (2D filing) the office codes, "N" (internet filing) the file number of
// the upload; otherwise the blanks of the form stay to fill in by hand.
#include "printing/QuickRep.h"

class TdmZVRMain;

class TQRRptSaperTax : public TQuickRep {
public:
    explicit TQRRptSaperTax(TdmZVRMain& dm);

private:
    void DetailBand1BeforePrint(TQRBand& sender, bool& printBand);

    TdmZVRMain& dm_;
    TQRImage* ImgNM1 = nullptr;
    TQRImage* ImgNM2 = nullptr;
    TQRLabel* QrLbYear = nullptr;
    TQRLabel* qrlPFN = nullptr;
    TQRLabel* qrlPFN2 = nullptr;
    TQRLabel* QRLabel13 = nullptr;
    TQRLabel* QrLbTEL = nullptr;
    TQRLabel* QrLbAddr = nullptr;
};
