#include "printing/ReportOutput.h"

#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/InputPassword.h"
#include "helpers/LogUtil.h"
#include "helpers/TaxYear.h"
#include "helpers/UserInterface.h"
#include "helpers/ZLibTool.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "printing/ReportPDF.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <deque>
#include <filesystem>
#include <future>

namespace {

TReportPreviewer& Previewer() {
    static TReportPreviewer previewer;
    return previewer;
}

std::unique_ptr<QPrinter> SystemPrinter() {
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    return printer;
}

TReportPrinterFactory& PrinterFactory() {
    static TReportPrinterFactory factory = SystemPrinter;
    return factory;
}

QPageLayout::Orientation OrientationOf(const TQRPage& page) {
    return page.size.width() > page.size.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The page size as the writer takes it: portrait measures and an orientation.
void SetPage(QPagedPaintDevice& device, const TQRPage& page) {
    QSizeF portrait(std::min(page.size.width(), page.size.height()),
                    std::max(page.size.width(), page.size.height()));
    device.setPageLayout(
        QPageLayout(QPageSize(portrait, QPageSize::Millimeter), OrientationOf(page), QMarginsF(0, 0, 0, 0)));
}

// The deflate level of the page images, measured on receipt and trial-sheet
// pages at 300 dpi: level 1 takes a third of level 6's time for a fifth more
// bytes (about 25 against 73 ms and 406 against 334 KiB a page); the levels
// between gain little size for much more time.
constexpr int PageImageLevel = 1;

// A grey page image as the deflated rows of an 8-bit DeviceGray image.
std::string GreyImageStream(const QImage& grey) {
    // Rows without padding between them are deflated where they lie.
    if (grey.bytesPerLine() == grey.width())
        return ZLibCompress(std::string_view(reinterpret_cast<const char*>(grey.constBits()),
                                             size_t(grey.width()) * size_t(grey.height())),
                            PageImageLevel);
    std::string rows;
    rows.reserve(size_t(grey.width()) * size_t(grey.height()));
    for (int y = 0; y < grey.height(); ++y)
        rows.append(reinterpret_cast<const char*>(grey.constScanLine(y)), size_t(grey.width()));
    return ZLibCompress(rows, PageImageLevel);
}

TGreyPageImage RenderGreyPage(const TQRPage& page, int dpi) {
    const QImage image = RenderPage(page, dpi, QImage::Format_Grayscale8);
    return {image.width(), image.height(), GreyImageStream(image)};
}

// Pages rendered ahead of the writer, on threads of their own.
constexpr size_t PagesAhead = 3;

// What the writer draws for a page: one white pixel stretched over the
// page's place, a new image each page so that every page gets an image of
// its own. FinishImagePDF puts the page's grey rows and size in its stead,
// so the writer has next to nothing to encode.
QImage Placeholder() {
    QImage pixel(1, 1, QImage::Format_Grayscale8);
    pixel.fill(Qt::white);
    return pixel;
}

// The pages drawn onto QPdfWriter, in memory, as placeholders of their
// place; the grey images that replace them go into `greyPages`.
QByteArray ImagePDF(const TQRPreparedPages& pages, int dpi, std::vector<TGreyPageImage>& greyPages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(dpi);
    writer.setCreator(QStringLiteral("ZvrWin"));
    SetPage(writer, pages.pages.front());
    QPainter painter;
    if (!painter.begin(&writer))
        throw Exception("PDF writer could not start");
    std::deque<std::future<TGreyPageImage>> ahead;
    size_t launched = 0;
    for (size_t i = 0; i < pages.pages.size(); ++i) {
        while (ahead.size() < PagesAhead && launched < pages.pages.size())
            ahead.push_back(
                std::async(std::launch::async, RenderGreyPage, std::cref(pages.pages[launched++]), dpi));
        TGreyPageImage grey = ahead.front().get();
        ahead.pop_front();
        if (i > 0) {
            SetPage(writer, pages.pages[i]);
            writer.newPage();
        }
        painter.drawImage(QRect(0, 0, grey.width, grey.height), Placeholder());
        greyPages.push_back(std::move(grey));
    }
    if (!painter.end())
        throw Exception("PDF writer failed");
    return bytes;
}

bool LoadPagesInto(const std::function<std::string()>& read, bool duplexPrint) {
    TQRBlank& blank = QRBlank();
    blank.Duplex = duplexPrint;
    try {
        blank.Pages = LoadPages(read());
        return true;
    } catch (const std::exception& e) {
        AppendActionLog("報表檔載入失敗: " + std::string(e.what()));
        blank.Pages.Clear();
        ShowMsgError("Error_Print_FileNotFound");
        return false;
    }
}

std::string FolderOf(const std::string& path) {
    if (path.empty())
        return {};
    return std::filesystem::path(path).parent_path().string();
}

std::optional<std::string> AskPDFName(const TReportOutputSettings& settings, const std::string& caption) {
    return AskPDFFileName("儲存申報資料PDF檔", ProposedPDFName(settings.OwnerName, caption));
}

void WriteLoadedAsPDF(const std::string& caption, const TReportOutputSettings& settings, bool withWaitBox) {
    std::optional<std::string> path = AskPDFName(settings, caption);
    if (!path)
        return;
    std::optional<std::string> password = SettlePDFPassword(settings.TaxpayerIDN);
    if (!password || password->empty())
        return;
    if (withWaitBox)
        UI().ShowWait("產製PDF中，請稍候...");
    struct HideWait {
        bool active;
        ~HideWait() {
            if (active)
                UI().HideWait();
        }
    } hide{withWaitBox};
    SaveReportAsPDF(QRBlank().Pages, *path, *password);
}

void Output(bool loaded, const std::string& caption, const TReportOutputSettings& settings, bool preview) {
    if (!loaded)
        return;
    TQRBlank& blank = QRBlank();
    // The pages go with the output, whatever happens; the next load brings new ones.
    struct ReleasePages {
        TQRBlank& blank;
        ~ReleasePages() { blank.Pages.Clear(); }
    } release{blank};
    if (settings.MakePDF)
        WriteLoadedAsPDF(caption, settings, preview);
    else if (preview && Previewer())
        Previewer()(blank.Pages, caption);
    else
        PrintPages(blank.Pages, caption, blank.Duplex);
}

bool LoadFile(const std::string& fileName, bool duplexPrint) {
    std::error_code error;
    if (!std::filesystem::exists(fileName, error))
        return false;
    return LoadPagesInto([&fileName] { return ReadFileBytes(fileName); }, duplexPrint);
}

} // namespace

TQRBlank& QRBlank() {
    static TQRBlank blank;
    return blank;
}

void SetReportPreviewer(TReportPreviewer previewer) { Previewer() = std::move(previewer); }

void SetReportPrinterFactory(TReportPrinterFactory factory) {
    PrinterFactory() = factory ? std::move(factory) : TReportPrinterFactory(SystemPrinter);
}

bool LoadReportFile(const std::string& fileName, bool duplexPrint) { return LoadFile(fileName, duplexPrint); }

bool LoadReportBytes(std::string_view savedPages, bool duplexPrint) {
    return LoadPagesInto([savedPages] { return std::string(savedPages); }, duplexPrint);
}

void PreviewReportFile(const std::string& fileName, const std::string& caption,
                       const TReportOutputSettings& settings) {
    Output(LoadFile(fileName, settings.DuplexPrint), caption, settings, true);
}

void PrintReportFile(const std::string& fileName, const std::string& caption,
                     const TReportOutputSettings& settings) {
    Output(LoadFile(fileName, settings.DuplexPrint), caption, settings, false);
}

void PreviewReportBytes(std::string_view savedPages, const std::string& caption,
                        const TReportOutputSettings& settings) {
    Output(LoadReportBytes(savedPages, settings.DuplexPrint), caption, settings, true);
}

void PrintReportBytes(std::string_view savedPages, const std::string& caption,
                      const TReportOutputSettings& settings) {
    Output(LoadReportBytes(savedPages, settings.DuplexPrint), caption, settings, false);
}

std::optional<std::string> AskPDFFileName(const std::string& title, const std::string& fileName) {
    FileRequest request;
    request.kind = FileDialogKind::Save;
    request.title = title;
    request.folder = FolderOf(CurrentDataFile);
    request.fileName = fileName;
    request.filter = "PDF (*.pdf)";
    std::optional<std::string> chosen = UI().PromptFile(request);
    if (!chosen || chosen->empty())
        return std::nullopt;
    if (std::filesystem::path(*chosen).extension().empty())
        *chosen += ".pdf";
    return chosen;
}

std::string ProposedPDFName(const std::string& ownerName, const std::string& caption) {
    return std::to_string(TaxYear) + "年度-" + ownerName + "-" + caption + ".pdf";
}

std::optional<std::string> SettlePDFPassword(std::string_view taxpayerIDN) {
    return SettleFilePassword(taxpayerIDN, PDFPasswordLadder);
}

bool SaveReportAsPDF(const TQRPreparedPages& pages, const std::string& fileName, const std::string& password,
                     int dpi) {
    try {
        if (pages.pages.empty())
            throw Exception("no pages");
        std::vector<TGreyPageImage> greyPages;
        QByteArray plain = ImagePDF(pages, dpi, greyPages);
        WriteFileAtomically(
            fileName,
            FinishImagePDF(std::string_view(plain.constData(), size_t(plain.size())), greyPages, password),
            0600, ".~pdf");
        return true;
    } catch (const std::exception& e) {
        AppendActionLog("PDF檔 " + fileName + " 產生失敗: " + e.what());
        ShowMsgError("Error_Print_CanNotCreateReport");
        return false;
    }
}

void PreviewPages(const TQRPreparedPages& pages, const std::string& caption) {
    if (Previewer())
        Previewer()(pages, caption);
}

bool PrintPages(const TQRPreparedPages& pages, const std::string& caption, bool duplex) {
    if (pages.pages.empty())
        return false;
    std::unique_ptr<QPrinter> printer = PrinterFactory()();
    if (!printer) {
        ShowMsgError("Error_Print_NoPrinter");
        return false;
    }
    printer->setDocName(QString::fromStdString(caption));
    printer->setFullPage(true);
    printer->setDuplex(duplex ? QPrinter::DuplexLongSide : QPrinter::DuplexNone);
    SetPage(*printer, pages.pages.front());
    QPainter painter;
    if (!painter.begin(printer.get())) {
        AppendActionLog("列印失敗: " + caption);
        ShowMsgError("Error_Print_CanNotCreateReport");
        return false;
    }
    for (size_t i = 0; i < pages.pages.size(); ++i) {
        if (i > 0) {
            SetPage(*printer, pages.pages[i]);
            printer->newPage();
        }
        PaintPage(pages.pages[i], painter, printer->resolution() / 25.4);
    }
    return painter.end();
}
