// Preparing the return pages of the barcode return set for the large
// household as the barcode dialog does: the counting pass and the kept pass.
#include "barcode2d/QRRpt2Dbak.h"
#include "bench/BenchProgramFolder.h"
#include "helpers/ZVRLoginState.h"
#include "returndata/CalcDriver.h"
#include "returndata/ZVRDataModule.h"
#include "returndata/tests/Household.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

// Builds the application on the first call and returns the same one afterwards. Its arguments are
// static because Qt keeps references to argc and argv for as long as the application lives.
QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "barcode-return-pages-bench";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform plugin while the application is constructed, so the variable has to be
    // set before that; a platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

void BM_PrepareBarcodeReturnPagesLargeHousehold(benchmark::State& state) {
    App();
    TBenchProgramFolder folder("zvr-barcode-return-pages-bench");
    TdmZVRMain dm;
    // The global pointer refers to a local module, so it is cleared again after the loop, before
    // the module is destroyed.
    dmZVRMain = &dm;
    THousehold(dm).LargeHousehold();
    RecalculateFully(dm);
    TaxOfficeCode = "A03";
    int pages = 0;
    for (auto _ : state) {
        TQRRpt2Dbak report(dm);
        // The first pass starts from zero and leaves its page count in ReportPageNo, which has to
        // be stored as the total before the second pass runs.
        ReportPageNo = 0;
        report.Prepare();
        ReportPageTotal = ReportPageNo;
        report.Prepare();
        pages = report.QRPrinter().PageCount();
    }
    dmZVRMain = nullptr;
    state.counters["pages"] = pages;
    state.counters["income items"] = dm.mpIncom.GetRecordCount();
}
BENCHMARK(BM_PrepareBarcodeReturnPagesLargeHousehold)->Unit(benchmark::kMillisecond);

} // namespace
