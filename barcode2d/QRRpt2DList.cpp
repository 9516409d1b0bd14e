#include "barcode2d/QRRpt2DList.h"

#include "barcode2d/BarcodeReportFrame.h"
#include "recordmodel/fonts/ProgramFont.h"

TQRRpt2DList::TQRRpt2DList() {
    Name = "QRRpt2DList";
    AddCountedPageHeader(*this, "應檢附證明文件明細表");
    TQRBand& band = AddBand(TQRBandType::SubDetail, "QRSubDetail1", 10);
    QRMemo1 = &band.Add<TQRMemo>("QRMemo1", QRectF(0, 0, BarcodePageWidth, 8),
                                 ProgramFont(QStringLiteral("細明體"), 9));
}
