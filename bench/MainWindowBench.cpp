// A page change of the main window on a large household: leaving the basic
// page (its checks, the write-back and the recomputation) and entering the
// income page (the page checks of the gate, the re-read panels), and back.
#include "bench/BenchProgramFolder.h"
#include "bench/CountedWork.h"
#include "helpers/Cp950.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/pages/income/ZVRMainIncomePage.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "returndata/ZVRDataModule.h"
#include "returndata/tests/Household.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "main-window-bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// The basic record as the checks on leaving it accept it, with address codes of the tables.
void CompleteBasicRecord(TdmZVRMain& dm) {
    TMemoryParsing& villages = dm.mpCodeAddr2;
    villages.First();
    const TFieldValues codes = {{"HSN", villages.GetFieldAsString("KIND1")},
                                {"TOWN", villages.GetFieldAsString("KIND2")},
                                {"VILL", villages.GetFieldAsString("ID")},
                                {"COMU_HSN", villages.GetFieldAsString("KIND1")},
                                {"COMU_TOWN", villages.GetFieldAsString("KIND2")}};
    SetSingleRecord(dm.mpBasic, codes);
    SetSingleRecord(dm.mpBasic, {{"TAX_PAYER", Utf8ToCp950("王大明")},
                                 {"ADDR", Utf8ToCp950("中山路１號")},
                                 {"COMU_ADDR", Utf8ToCp950("中山路１號")},
                                 {"SPOUS", Utf8ToCp950("王美麗")},
                                 {"TEL_D1", "02"},
                                 {"TEL_D2", "23456789"}});
}

// The large household in a data module of its own program folder, with
// scripted messages; the module goes when the bench does.
struct TLargeHouseholdBench {
    explicit TLargeHouseholdBench(const std::string& name) : folder(name) {
        PrnDataDir = ExeDir + "reports/";
        std::filesystem::create_directories(PrnDataDir);
        LoginMode = LoginModeHousehold;
        dm = std::make_unique<TdmZVRMain>();
        dmZVRMain = dm.get();
        dm->ClearAllRecords();
        THousehold(*dm).LargeHousehold();
        CompleteBasicRecord(*dm);
    }
    ~TLargeHouseholdBench() {
        dm.reset();
        dmZVRMain = nullptr;
    }
    QApplication& app = Application();
    TBenchProgramFolder folder;
    ScopedScriptedUserInterface ui;
    std::unique_ptr<TdmZVRMain> dm;
};

// Page changes of the shown window, basic to income and back, each
// iteration; only the way there is timed unless `timeBack`.
void PageChanges(benchmark::State& state, const std::string& name, bool timeBack) {
    TLargeHouseholdBench bench(name);
    auto& ui = bench.ui;
    auto& dm = bench.dm;
    {
        TfrmZVRMain form(*dm);
        form.show();
        int refused = 0;
        TCountedWork counted;
        for (auto _ : state) {
            counted.Begin();
            if (!form.SelectPage(pgPage2))
                ++refused;
            if (!timeBack) {
                counted.End();
                state.PauseTiming();
            }
            if (!form.SelectPage(pgPage0))
                ++refused;
            ui->messages.clear();
            if (!timeBack)
                state.ResumeTiming();
            counted.End();
        }
        state.counters["income items"] = static_cast<double>(dm->mpIncom.GetRecordCount());
        state.counters["refused"] = refused;
    }
}

void BM_PageChangeLargeHousehold(benchmark::State& state) { PageChanges(state, "zvr-window-bench", true); }
BENCHMARK(BM_PageChangeLargeHousehold)->Apply(CountAfterWarmUp)->Unit(benchmark::kMillisecond);

// One page change as the user meets it: leaving the basic page for the
// income page.
void BM_OnePageChangeLargeHousehold(benchmark::State& state) {
    PageChanges(state, "zvr-one-change-bench", false);
}
BENCHMARK(BM_OnePageChangeLargeHousehold)->Apply(CountAfterWarmUp)->Unit(benchmark::kMillisecond);

// A format change on the income page showing the large household: the
// layout rules, the caption table and the amounts of a revenue typed after it.
void BM_IncomeFormatChangeLargeHousehold(benchmark::State& state) {
    TLargeHouseholdBench bench("zvr-income-bench");
    auto& dm = bench.dm;
    {
        TfrmZVRMain form(*dm);
        form.show();
        QApplication::setActiveWindow(&form);
        form.ShowPageSilently(pgPage2);
        TZVRMainIncomePage& page = *IncomePage(form);
        page.Enter();
        TJDBCodeComboBox* formats = page.cjdbIncom_INCM_CODE1;
        page.cjdbIncom_INCM_CODE0->SetCode("5");
        page.FillIncomFormats();
        formats->NamePart()->setFocus();
        const int rental = formats->CodeIDList().indexOf("2");
        const int deposit = formats->CodeIDList().indexOf("4");
        bool second = false;
        for (auto _ : state) {
            const int index = second ? deposit : rental;
            formats->NamePart()->setCurrentIndex(index);
            emit formats->NamePart()->activated(index);
            page.cedtIncom_RVNU_AMT->SetText("100001");
            second = !second;
        }
        state.counters["income items"] = static_cast<double>(dm->mpIncom.GetRecordCount());
        state.counters["income shown"] = std::stod(page.cedtIncom_INCM_AMT->Text());
    }
}
BENCHMARK(BM_IncomeFormatChangeLargeHousehold)->Unit(benchmark::kMicrosecond);

} // namespace
