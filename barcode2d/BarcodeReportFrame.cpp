/*
 * Builds the page furniture that the barcode reports share and the notice line of a corrected
 * return. The page header counts pages as they start and forms its counter text only at print
 * time, from two global numbers. The total therefore has to be set from a counting pass before the
 * real output.
 */
#include "barcode2d/BarcodeReportFrame.h"

#include "printing/FormLayout.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

void AddCountedPageHeader(TQuickRep& report, const std::string& title) {
    report.ReportTitle = title;
    report.OnStartPage = [] { ++ReportPageNo; };
    TQRBand& header = report.AddBand(TQRBandType::PageHeader, "PageHeaderBand1", 20);
    QFont titleFont = ProgramFont(QStringLiteral("細明體"), 14);
    titleFont.setBold(true);
    AddText(header, "QRLabel1", {0, 0, BarcodePageWidth, 8}, titleFont, title, Qt::AlignHCenter);
    TQRLabel& counter = AddText(header, "qrlPageNo", {110, 11, 80, 6},
                                ProgramFont(QStringLiteral("新細明體"), 9), {}, Qt::AlignRight);
    counter.OnPrint = [](TQRLabel&, std::string& value) {
        // Both globals are read when the label prints, not when the header is built.
        value = "第" + std::to_string(ReportPageNo) + "頁／共" + std::to_string(ReportPageTotal) + "頁";
    };
    AddHorLine(header, 0, 18, BarcodePageWidth);
}

std::pair<TQRImage*, TQRImage*> AddSymbolPictures(TQRBand& band, double top) {
    const QRectF designed(0, top, 325 * ScreenPixel, 236 * ScreenPixel);
    TQRImage& left = band.Add<TQRImage>("QRImage1", designed);
    // Shifting by the page width less the picture's own width puts its right edge at 190.
    TQRImage& right = band.Add<TQRImage>("QRImage2", designed.translated(BarcodePageWidth - designed.width(), 0));
    return {&left, &right};
}

std::string CorrectionNotice(TdmZVRMain& dm) {
    TKeepRecNo keep(dm.mpBasic);
    if (dm.mpBasic.GetRecordCount() > 0)
        dm.mpBasic.First();
    const std::string date = TrimmedField(dm.mpBasic, "CORRECTION");
    if (date.empty() || date == "0000")
        return {};
    // "0512" becomes "05/12". The size test keeps substr from starting past the end of a
    // one-character text.
    return "更正申報：前次申報日期為" + date.substr(0, 2) + "/" + (date.size() > 2 ? date.substr(2, 2) : "");
}
