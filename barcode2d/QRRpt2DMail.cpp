#include "barcode2d/QRRpt2DMail.h"

#include "barcode2d/BarcodeReportFrame.h"

TQRRpt2DMail::TQRRpt2DMail() {
    Name = "QRRpt2DMail";
    AddCountedPageHeader(*this, "二維條碼申報書郵寄信函封面");
    AddBand(TQRBandType::Title, "QRBand1", 20);
}
