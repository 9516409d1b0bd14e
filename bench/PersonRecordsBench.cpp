// The person-wide changes on the large household: the spouse's hundred
// income items given a new ID and back, and all of them removed.
#include "bench/BenchProgramFolder.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRLoginState.h"
#include "mainwindow/ZVRMainPersons.h"
#include "returndata/ZVRDataModule.h"
#include "returndata/tests/Household.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const std::string kSpouse = "B200000002";
const std::string kRenamed = "Z200000009";

// Member order matters: the folder sets the program directory before the constructor body creates
// the module, and in destruction the module goes first, then the scripted interface, then the
// folder.
struct TLargeReturn {
    TBenchProgramFolder folder{"zvr-person-bench"};
    ScopedScriptedUserInterface ui;
    std::unique_ptr<TdmZVRMain> dm;

    TLargeReturn() {
        LoginMode = LoginModeHousehold;
        dm = std::make_unique<TdmZVRMain>();
        dmZVRMain = dm.get();
        Refill();
    }
    // The body runs before the members are destroyed, so the global pointer is cleared while the
    // module still exists.
    ~TLargeReturn() { dmZVRMain = nullptr; }
    // Empties and refills the same module instead of making a new one, so record set pointers
    // taken earlier stay usable.
    void Refill() {
        dm->ClearAllRecords();
        THousehold(*dm).LargeHousehold();
    }
    // Counts income records whose IDN begins with the given ID, so characters after it do not
    // matter. It moves the set's cursor and leaves it on the last record.
    int Owned(const std::string& idn) {
        int count = 0;
        for (int n = 0; n < dm->mpIncom.GetRecordCount(); ++n) {
            dm->mpIncom.MoveTo(n);
            count += dm->mpIncom.GetFieldAsString("IDN").starts_with(idn);
        }
        return count;
    }
};

void BM_RenamePersonLargeHousehold(benchmark::State& state) {
    TLargeReturn ret;
    const std::vector<TMemoryParsing*> sets = PersonRecordSets(*ret.dm);
    for (auto _ : state) {
        // Renaming there and back restores the starting data without an untimed refill; one
        // iteration therefore times two renames.
        RenamePersonRecords(sets, {}, kSpouse, kRenamed);
        RenamePersonRecords(sets, {}, kRenamed, kSpouse);
    }
    state.counters["records of the person"] = ret.Owned(kSpouse);
}
BENCHMARK(BM_RenamePersonLargeHousehold)->Unit(benchmark::kMillisecond);

void BM_DeletePersonLargeHousehold(benchmark::State& state) {
    TLargeReturn ret;
    const std::vector<TMemoryParsing*> sets = PersonRecordSets(*ret.dm);
    int removed = 0;
    for (auto _ : state) {
        // Deleting uses up the spouse's records, so each iteration needs a refill, kept out of the
        // measured time.
        state.PauseTiming();
        ret.Refill();
        const int before = ret.dm->mpIncom.GetRecordCount();
        state.ResumeTiming();
        DeletePersonRecords(sets, {}, kSpouse);
        removed = before - ret.dm->mpIncom.GetRecordCount();
    }
    state.counters["records removed"] = removed;
}
BENCHMARK(BM_DeletePersonLargeHousehold)->Unit(benchmark::kMillisecond);

} // namespace
