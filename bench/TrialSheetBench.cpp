// Preparing the trial-computation sheet of a large household as its builder
// does: the counting pass and the kept pass.
#include "bench/BenchProgramFolder.h"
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

void BM_PrepareTrialSheetLargeHousehold(benchmark::State& state) {
    App();
    TBenchProgramFolder folder("zvr-trial-sheet-bench");
    TdmZVRMain dm;
    dmZVRMain = &dm;
    THousehold home(dm);
    home.LargeHousehold();
    RecalculateFully(dm);
    int pages = 0;
    for (auto _ : state) {
        TQRRptBack_pre sheet(dm);
        sheet.OpenOwnSets();
        ReportPageNo = 0;
        sheet.Prepare();
        ReportPageTotal = ReportPageNo;
        sheet.Prepare();
        pages = sheet.QRPrinter().PageCount();
        sheet.CloseOwnSets();
    }
    dmZVRMain = nullptr;
    state.counters["pages"] = pages;
    state.counters["income items"] = dm.mpIncom.GetRecordCount();
}
BENCHMARK(BM_PrepareTrialSheetLargeHousehold)->Unit(benchmark::kMillisecond);

} // namespace
