// Creation of the main data module with its code tables loaded, in a program
// folder holding the built code tables and the stand-in signing library.
#include "bench/BenchProgramFolder.h"
#include "returndata/ZVRDataModule.h"

#include <benchmark/benchmark.h>

namespace {

void BM_CreateDataModule(benchmark::State& state) {
    TBenchProgramFolder folder("zvr-bench");
    int64_t codeRecords = 0;
    for (auto _ : state) {
        TdmZVRMain module;
        codeRecords = module.mpCodeIncom1.GetRecordCount();
        benchmark::DoNotOptimize(codeRecords);
    }
    state.counters["Incom1 records"] = static_cast<double>(codeRecords);
}
BENCHMARK(BM_CreateDataModule)->Unit(benchmark::kMillisecond);

} // namespace
