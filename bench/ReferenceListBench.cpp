// The household's deduction reference list of a large download: ten
// persons with insurance, donations, medical costs and tuition, prepared
// twice as its writer does (a counting pass, then the kept pass).
#include "bench/BenchProgramFolder.h"
#include "helpers/Cp950.h"
#include "helpers/ScriptedUserInterface.h"
#include "printing/QRRptDownload2.h"
#include "returndata/ZVRDataModule.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Creates the one GUI application on first use; its argument variables are static because Qt
// refers to them throughout the application's life.
QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "reference-list-bench";
    static char* argv[] = {name, nullptr};
    // Falls back to drawing without a display, but only if no platform was chosen; this must
    // happen before the application is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

// Adds and posts one complete record; fields not named in the list are not set here.
void Append(TMemoryParsing& set, std::initializer_list<std::pair<const char*, std::string>> fields) {
    set.Append();
    for (const auto& [field, value] : fields)
        set.SetFieldAsString(field, value);
    set.Post();
}

// Gives each of ten persons six insurance, six donation and six medical records and one tuition
// record: 60 records in each of the first three sets and 10 in the last.
void FillDownload(TdmZVRMain& dm) {
    for (int person = 0; person < 10; ++person) {
        // The sum keeps eight digits, so the IDs run from A123456780 to A123456789, ten characters
        // each.
        const std::string idn = "A1" + std::to_string(23456780 + person);
        Append(dm.mpAllDepnts, {{"IDN", idn}, {"NM", Utf8ToCp950("王小明")}});
        for (int i = 0; i < 6; ++i) {
            // Amounts go from 1000 to 6000, which makes 21000 per person in each of the three
            // sets.
            const std::string amount = std::to_string(1000 * (i + 1));
            Append(dm.mpInsure, {{"Holder_IDN", idn}, {"IDN", idn}, {"AMT", amount}, {"INSURE_TP", "1"},
                                 {"INSURE_NM", Utf8ToCp950("衛生福利部中央健康保險署")}});
            Append(dm.mpDonate, {{"DONATE_IDN", idn}, {"IDN", "NPO"}, {"NAME", Utf8ToCp950("某基金會")},
                                 {"AMT", amount}, {"DONATE_TP", "3"}});
            Append(dm.mpMedici, {{"IDN", idn}, {"AMT", amount}, {"HSPT_NM", Utf8ToCp950("某醫院")}});
        }
        Append(dm.mpEdu, {{"IDN", idn}, {"AMT", "25000"}, {"SHL_NM", Utf8ToCp950("某大學")}});
    }
}

void BM_DeductionListLargeDownload(benchmark::State& state) {
    App();
    TBenchProgramFolder folder("zvr-reference-list-bench");
    ScopedScriptedUserInterface ui;
    auto dm = std::make_unique<TdmZVRMain>();
    dmZVRMain = dm.get();
    FillDownload(*dm);
    int pages = 0;
    for (auto _ : state) {
        // The list is made anew in each iteration, so its construction is timed along with both
        // passes.
        TQRRptDownload2 list(*dm);
        ReportPageNo = 0;
        list.Prepare();
        // The count has to be saved before the next line sets it back to zero for the kept pass.
        ReportPageTotal = ReportPageNo;
        ReportPageNo = 0;
        list.Prepare();
        pages = list.QRPrinter().PageCount();
    }
    state.counters["pages"] = pages;
    // Cleared while the module still exists, since it is destroyed when the function returns.
    dmZVRMain = nullptr;
}
BENCHMARK(BM_DeductionListLargeDownload)->Unit(benchmark::kMillisecond);

} // namespace
