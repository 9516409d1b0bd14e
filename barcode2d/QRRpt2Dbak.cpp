#include "barcode2d/QRRpt2Dbak.h"

#include "barcode2d/BarcodeReportFrame.h"

#include <tuple>

TQRRpt2Dbak::TQRRpt2Dbak() {
    Name = "QRRpt2Dbak";
    AddCountedPageHeader(*this, "105年度綜合所得稅電子結算〔二維條碼〕申報書");
    TQRBand& band = AddBand(TQRBandType::Title, "QRBand3", 70);
    std::tie(QRImage1, QRImage2) = AddSymbolPictures(band, 2);
}
