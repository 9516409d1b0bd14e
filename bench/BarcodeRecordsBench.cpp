// Building the whole barcode record text, with its printed form, of the
// large household (ten persons, 200 income items) after its computation.
#include "barcode2d/BarcodeRecords.h"
#include "bench/BenchProgramFolder.h"
#include "returndata/CalcDriver.h"
#include "returndata/ZVRDataModule.h"
#include "returndata/tests/Household.h"

#include <benchmark/benchmark.h>

namespace {

void BM_BuildBarcodeTextOfLargeHousehold(benchmark::State& state) {
    TBenchProgramFolder folder("zvr-barcode-bench");
    TdmZVRMain dm;
    THousehold(dm).LargeHousehold();
    RecalculateFully(dm);
    const TBarcodeRecordInputs inputs{BuildPersonCodes(dm), "", [] { return EncodeDate(2017, 5, 1); }};
    size_t bytes = 0;
    for (auto _ : state) {
        const TBarcodeRecordText text = MakeBarcodeRecords(dm, inputs);
        bytes = text.barcode.size();
        benchmark::DoNotOptimize(text.printed.data());
    }
    state.counters["barcode bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BuildBarcodeTextOfLargeHousehold)->Unit(benchmark::kMicrosecond);

} // namespace
