// Saved report pages, as the preview, print and PDF routines load them from
// a report file or an opened copy: any bytes load or raise
// EReportPagesError; what loads saves and loads back to the same pages, and
// every page draws.
#include "fuzz/FuzzSupport.h"
#include "printing/QRPages.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_ReportPages";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    std::string bytes(input.Rest());
    TQRPreparedPages pages;
    try {
        pages = LoadPages(bytes);
    } catch (const EReportPagesError&) {
        return 0;
    }
    const std::string saved = SavePages(pages);
    FUZZ_CHECK(LoadPages(saved).Trace() == pages.Trace());
    // Bytes after the pages (a copy's trailer) change nothing.
    FUZZ_CHECK(LoadPages(saved + " Owner:").Trace() == pages.Trace());
    for (const TQRPage& page : pages.pages)
        RenderPage(page, 2);
    return 0;
}
