#include "barcode2d/QRRpt2D.h"

#include "barcode2d/BarcodeReportFrame.h"

#include <tuple>

TQRRpt2D::TQRRpt2D() {
    Name = "QRRpt2D";
    AddCountedPageHeader(*this, "105年度綜合所得稅電子結算〔二維條碼〕申報書(附件明細表)");
    TQRBand& band = AddBand(TQRBandType::Title, "QRBand3", 70);
    std::tie(QRImage1, QRImage2) = AddSymbolPictures(band, 2);
}
