// The full recompute (CalculateAll with its second pass, as RecalculateFully
// runs it) of a large household and of a small one, after a change of one
// input as a keystroke makes it: the first salary alternates between two
// amounts.
#include "bench/BenchProgramFolder.h"
#include "bench/CountedWork.h"
#include "returndata/CalcDriver.h"
#include "returndata/ZVRDataModule.h"
#include "returndata/tests/Household.h"

#include <benchmark/benchmark.h>

namespace {

template <typename Build> void Recompute(benchmark::State& state, Build build) {
    TBenchProgramFolder folder("zvr-calc-bench");
    TdmZVRMain dm;
    THousehold home(dm);
    build(home);
    RecalculateFully(dm);
    bool raised = false;
    TCountedWork counted;
    for (auto _ : state) {
        state.PauseTiming();
        dm.mpIncom.Locate({"INCM_CODE0", "INCM_CODE1"}, {"1", "1"}, true);
        const Currency salary = dm.mpIncom.FieldByName("INCM_AMT").GetAsCurrency();
        dm.mpIncom.Edit();
        dm.mpIncom.FieldByName("INCM_AMT")
            .SetAsCurrency(raised ? salary - Currency::FromUnits(1000) : salary + Currency::FromUnits(1000));
        dm.mpIncom.Post();
        raised = !raised;
        state.ResumeTiming();
        counted.Begin();
        RecalculateFully(dm);
        counted.End();
        benchmark::DoNotOptimize(dm.mpCalcAll.GetFieldAsString("Pay"));
    }
    state.counters["income items"] = dm.mpIncom.GetRecordCount();
    state.counters["second pass"] = CalcState(dm).SecondPassRan;
}

void BM_RecalculateLargeHousehold(benchmark::State& state) {
    Recompute(state, [](THousehold& home) { home.LargeHousehold(); });
}
BENCHMARK(BM_RecalculateLargeHousehold)->Apply(CountAfterWarmUp)->Unit(benchmark::kMicrosecond);

void BM_RecalculateSingleTaxpayer(benchmark::State& state) {
    Recompute(state, [](THousehold& home) { home.SingleTaxpayer(); });
}
BENCHMARK(BM_RecalculateSingleTaxpayer)->Apply(CountAfterWarmUp)->Unit(benchmark::kMicrosecond);

} // namespace
