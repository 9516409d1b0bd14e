// Preparing the trial-computation sheet and the receipt of a large household
// as their builders do: the counting pass and the kept pass.
#include "bench/BenchProgramFolder.h"
#include "printing/QRRptBack.h"
#include "printing/QRRptBack_pre.h"
#include "returndata/CalcDriver.h"
#include "returndata/ZVRDataModule.h"
#include "returndata/tests/Household.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "trial-sheet-bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

template <class TSheet, class... Args> void PrepareLargeHousehold(benchmark::State& state, Args... args) {
    App();
    TBenchProgramFolder folder("zvr-trial-sheet-bench");
    TdmZVRMain dm;
    dmZVRMain = &dm;
    THousehold home(dm);
    home.LargeHousehold();
    RecalculateFully(dm);
    int pages = 0;
    for (auto _ : state) {
        TSheet sheet(dm, args...);
        sheet.OpenOwnSets();
        ReportPageNo = 0;
        sheet.Prepare();
        ReportPageTotal = ReportPageNo;
        sheet.CloseOwnSets();
        sheet.OpenOwnSets();
        sheet.Prepare();
        pages = sheet.QRPrinter().PageCount();
        sheet.CloseOwnSets();
    }
    dmZVRMain = nullptr;
    state.counters["pages"] = pages;
    state.counters["income items"] = dm.mpIncom.GetRecordCount();
}

void BM_PrepareTrialSheetLargeHousehold(benchmark::State& state) { PrepareLargeHousehold<TQRRptBack_pre>(state); }
BENCHMARK(BM_PrepareTrialSheetLargeHousehold)->Unit(benchmark::kMillisecond);

void BM_PrepareReceiptLargeHousehold(benchmark::State& state) {
    PrepareLargeHousehold<TQRRptBack>(state, std::string("https://www.etax.example.tw"));
}
BENCHMARK(BM_PrepareReceiptLargeHousehold)->Unit(benchmark::kMillisecond);

} // namespace
