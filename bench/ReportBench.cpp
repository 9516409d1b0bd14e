// The report layer: preparing a ten-page list and writing it as a
// password-protected PDF of 300-dpi grey page images.
#include "helpers/ZVRFolders.h"
#include "printing/QuickRep.h"
#include "printing/ReportOutput.h"
#include "recordmodel/fonts/ProgramFont.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Times three stages of report output over a made-up list: laying out its pages, drawing them as
// grey images and saving them as a protected PDF. The report class builds its bands and feeds them
// rows from its own counter, and its counting method prepares the list twice so that the page
// total is known when the second pass prints the page captions. Each benchmark first makes sure
// the one Qt application exists, since fonts need it. The two output benchmarks prepare the list
// once, outside the timed loop. The page number and total are globals, so the order of resets
// between passes matters.
QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "report-bench";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform when the application is constructed, so the variable has to be set
    // before that; a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv, which is why they are static too.
    static QGuiApplication app(argc, argv);
    return app;
}

// About 30 rows a page, with the page total of a counting pass.
class IncomeList : public TQuickRep {
public:
    int rows = 0, row = 0;
    explicit IncomeList(int count) : rows(count) {
        OnStartPage = [] { ++ReportPageNo; };
        const QFont title = ProgramFont(QStringLiteral("細明體"), 14),
                    text = ProgramFont(QStringLiteral("細明體"), 10);
        TQRBand& header = AddBand(TQRBandType::PageHeader, "QRBand2", 22);
        header
            .AddLabel("QRLabel1", {0, 0, 190, 8}, title,
                      "105年度綜合所得稅電子結算〔網路〕申報所得資料參考清單")
            .Alignment = Qt::AlignHCenter;
        auto& page =
            header.Add<TQRSysData>("QRSysData2", QRectF(140, 12, 50, 6), text, TQRSysData::PageNumber);
        page.OnPrint = [](TQRLabel&, std::string& value) {
            // During the counting pass the total is still the value from before, so only the
            // captions of the second pass are right.
            value = "第" + value + "頁／共" + std::to_string(ReportPageTotal) + "頁";
        };
        TQRBand& band = AddBand(TQRBandType::SubDetail, "QRSubDetail1", 8.5);
        auto& losn = band.AddLabel("qrlLOSN", {0, 1, 110, 7}, text);
        losn.WordWrap = true;
        auto& amount = band.AddLabel("qrlAmt", {120, 1, 70, 7}, text);
        amount.Alignment = Qt::AlignRight;
        band.Add<TQRShape>("frame", QRectF(0, 0, 190, 8.5));
        band.NeedData = [this] { return row < rows; };
        band.BeforePrint = [this, &losn, &amount](TQRBand&, bool&) {
            // The row is raised before the captions are made, so they run from 1 to rows, while
            // NeedData compares the count of rows already printed.
            ++row;
            losn.Caption = "臺灣某某股份有限公司 第" + std::to_string(row) + "筆扣繳憑單";
            amount.Caption = std::to_string(row * 12345) + " 元";
        };
    }
    void PrepareCounted() {
        ReportPageNo = 0;
        row = 0;
        Prepare();
        ReportPageTotal = ReportPageNo;
        // Without these resets the second pass would number its pages on from the total, and
        // NeedData would be false from the start.
        ReportPageNo = 0;
        row = 0;
        Prepare();
    }
};

void BM_PrepareTenPages(benchmark::State& state) {
    App();
    // 295 rows at about 30 a page fill nine pages and part of a tenth.
    IncomeList report(295);
    for (auto _ : state) {
        report.PrepareCounted();
        benchmark::DoNotOptimize(report.QRPrinter().PageCount());
    }
    state.counters["pages"] = report.QRPrinter().PageCount();
}
BENCHMARK(BM_PrepareTenPages)->Unit(benchmark::kMillisecond);

void BM_RenderTenPagesGrey(benchmark::State& state) {
    App();
    IncomeList report(295);
    report.PrepareCounted();
    for (auto _ : state)
        for (const TQRPage& page : report.QRPrinter().pages)
            benchmark::DoNotOptimize(RenderPage(page, 300, QImage::Format_Grayscale8).constBits());
}
BENCHMARK(BM_RenderTenPagesGrey)->Unit(benchmark::kMillisecond);

void BM_TenPagePDF(benchmark::State& state) {
    App();
    IncomeList report(295);
    report.PrepareCounted();
    const std::string pdf = (std::filesystem::temp_directory_path() / "report-bench.pdf").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveReportAsPDF(report.QRPrinter(), pdf, "abcd1234"));
    state.counters["pages"] = report.QRPrinter().PageCount();
    state.counters["bytes"] = double(std::filesystem::file_size(pdf));
    std::filesystem::remove(pdf);
}
BENCHMARK(BM_TenPagePDF)->Unit(benchmark::kMillisecond);

} // namespace
