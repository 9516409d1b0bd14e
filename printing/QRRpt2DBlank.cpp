/*
 * Builds a one-band report: the band takes the paper height between the margins, and its single
 * label, 85 mm down, is centred across the printable width.
 */
#include "printing/QRRpt2DBlank.h"

#include "printing/FormLayout.h"
#include "recordmodel/fonts/ProgramFont.h"

TQRRpt2DBlank::TQRRpt2DBlank() {
    Name = "QRRpt2DBlank";
    const double height = PaperSize.height() - Margins.top() - Margins.bottom();
    TQRBand& band = AddBand(TQRBandType::SubDetail, "QRSubDetail1", height);
    AddText(band, "QRLabel1", {0, 85, PaperSize.width() - Margins.left() - Margins.right(), 16},
            ProgramFont(QStringLiteral("細明體"), 36), "（本頁空白）", Qt::AlignHCenter);
}
