// Preparing the trial-computation sheet and the receipt of a large household
// as their builders do: the counting pass and the kept pass; and each of
// them prepared and written whole as the protected PDF the user saves.
#include "bench/BenchProgramFolder.h"
#include "bench/CountedWork.h"
#include "printing/QRRptBack.h"
#include "printing/QRRptBack_pre.h"
#include "printing/ReportOutput.h"
#include "returndata/CalcDriver.h"
#include "returndata/ZVRDataModule.h"
#include "returndata/tests/Household.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// The most memory the process has held so far.
double PeakRSSMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "trial-sheet-bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

// The sheet of the large household prepared as its builder does it; with
// `pdfPath`, its pages then saved as a protected PDF.
template <class TSheet, class... Args>
void PrepareLargeHousehold(benchmark::State& state, const std::string& pdfPath, Args... args) {
    App();
    TBenchProgramFolder folder("zvr-trial-sheet-bench");
    TdmZVRMain dm;
    dmZVRMain = &dm;
    THousehold home(dm);
    home.LargeHousehold();
    RecalculateFully(dm);
    int pages = 0;
    TCountedWork counted;
    for (auto _ : state) {
        counted.Begin();
        TSheet sheet(dm, args...);
        sheet.OpenOwnSets();
        ReportPageNo = 0;
        sheet.Prepare();
        ReportPageTotal = ReportPageNo;
        sheet.CloseOwnSets();
        sheet.OpenOwnSets();
        sheet.Prepare();
        pages = sheet.QRPrinter().PageCount();
        if (!pdfPath.empty() && !SaveReportAsPDF(sheet.QRPrinter(), (folder.Path() / pdfPath).string(), "abcd1234"))
            state.SkipWithError("the PDF was not written");
        sheet.CloseOwnSets();
        counted.End();
    }
    dmZVRMain = nullptr;
    state.counters["pages"] = pages;
    state.counters["income items"] = dm.mpIncom.GetRecordCount();
    state.counters["peak RSS MiB"] = PeakRSSMiB();
}

const std::string TaxPortal = "https://www.etax.example.tw";

void BM_PrepareTrialSheetLargeHousehold(benchmark::State& state) {
    PrepareLargeHousehold<TQRRptBack_pre>(state, "");
}
BENCHMARK(BM_PrepareTrialSheetLargeHousehold)->Apply(CountAfterWarmUp)->Unit(benchmark::kMillisecond);

void BM_PrepareReceiptLargeHousehold(benchmark::State& state) {
    PrepareLargeHousehold<TQRRptBack>(state, "", TaxPortal);
}
BENCHMARK(BM_PrepareReceiptLargeHousehold)->Apply(CountAfterWarmUp)->Unit(benchmark::kMillisecond);

void BM_TrialSheetPDFLargeHousehold(benchmark::State& state) {
    PrepareLargeHousehold<TQRRptBack_pre>(state, "sheet.pdf");
}
BENCHMARK(BM_TrialSheetPDFLargeHousehold)->Apply(CountAfterWarmUp)->Unit(benchmark::kMillisecond);

void BM_ReceiptPDFLargeHousehold(benchmark::State& state) {
    PrepareLargeHousehold<TQRRptBack>(state, "receipt.pdf", TaxPortal);
}
BENCHMARK(BM_ReceiptPDFLargeHousehold)->Apply(CountAfterWarmUp)->Unit(benchmark::kMillisecond);

} // namespace
