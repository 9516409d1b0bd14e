#pragma once
// The payment slip of the self-paid balance (form 15G): one page with the
// receipt copy, the proof copy and the collecting institution's copy with
// the three payment barcodes. The callers set PaymentNo (through
// LoadPaymentBarcodes) and TaxOfficeCode before preparing; everything else
// comes from the return in the module when the page is prepared.
#include "printing/QuickRep.h"
#include "returndata/CalcLookups.h"

class TdmZVRMain;
struct TPaymentBarcodes;

class TQRRptPay1D2 : public TQuickRep {
public:
    explicit TQRRptPay1D2(TdmZVRMain& dm);

    // Paints the three barcodes into their pictures with the module's
    // painter, captions them with their texts and sets PaymentNo.
    void LoadPaymentBarcodes(const TPaymentBarcodes& codes);

    TQRBand* v = nullptr;
    TQRImage* qrimgBarcode1 = nullptr;
    TQRImage* qrimgBarcode2 = nullptr;
    TQRImage* qrimgBarcode3 = nullptr;
    TQRLabel* qrlbBarcode1 = nullptr;
    TQRLabel* qrlbBarcode2 = nullptr;
    TQRLabel* qrlbBarcode3 = nullptr;
    TQRImage* ImgNM1 = nullptr;
    TQRImage* ImgNM2 = nullptr;
    TQRImage* ImgNM3 = nullptr;

private:
    struct TCopyNames;
    void BuildCopy(double top, const TCopyNames& names, bool receipt);
    void BuildSlipHeader(double top, const char* taxArea, const char* version, const char* printTime);
    void BuildAmountTable(double top, const char* tax1, const char* tax2, double rowHeight);
    void BuildCollectionCopy(double top);
    void BuildBarcodes(double top);
    void BuildCollectionDetails(double top);

    void QuickRepBeforePrint();
    void vBeforePrint(TQRBand& sender, bool& printBand);
    void qrlTaxArea_1Print(TQRLabel& sender, std::string& value);
    void QRLabel267Print(TQRLabel& sender, std::string& value);
    void qrlIDN_1Print(TQRLabel& sender, std::string& value);
    void qrlADD_1Print(TQRLabel& sender, std::string& value);
    void qrlTEL_1Print(TQRLabel& sender, std::string& value);
    // Every amount of the slip.
    void qrlTax_1_1Print(TQRLabel& sender, std::string& value);
    void QRLabel123Print(TQRLabel& sender, std::string& value);
    void qlbSystemDefineYear2Print(TQRLabel& sender, std::string& value);
    void QRLabel48Print(TQRLabel& sender, std::string& value);
    void qrlPayTitlePrint(TQRLabel& sender, std::string& value);
    void qrlEndDatePrint(TQRLabel& sender, std::string& value);

    // Connects a label to one of the print handlers above.
    TQRLabel& Printed(TQRLabel& label, void (TQRRptPay1D2::*handler)(TQRLabel&, std::string&));

    TdmZVRMain& dm_;
    TUnitArray unit_;
};
