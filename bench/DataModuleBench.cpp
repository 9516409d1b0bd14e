// Creation of the main data module with its code tables loaded, in a program
// folder holding the built code tables and the stand-in signing library:
// the first creation in a fresh process, the one a user meets at start-up,
// and a repeated one.
#include "bench/BenchProgramFolder.h"
#include "bench/CountedWork.h"
#include "returndata/ZVRDataModule.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The seconds the first creation of the module takes in a child process
// forked from this one before any module was made here; negative when the
// child failed.
double FirstCreationSeconds() {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        TCountedWork counted(0);
        counted.Begin();
        const auto start = std::chrono::steady_clock::now();
        double seconds = -1;
        {
            TdmZVRMain module;
            counted.End();
            if (module.mpCodeIncom1.GetRecordCount() > 0)
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        const bool written = ::write(pipeEnds[1], &seconds, sizeof seconds) == sizeof seconds;
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    double seconds = -1;
    if (child < 0 || ::read(pipeEnds[0], &seconds, sizeof seconds) != sizeof seconds)
        seconds = -1;
    ::close(pipeEnds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return seconds;
}

// Registered first, so that no module was made in this process before: the
// child meets every first initialisation (the crypto library's among them)
// as the program does.
void BM_CreateDataModuleFirstTime(benchmark::State& state) {
    TBenchProgramFolder folder("zvr-bench-first");
    for (auto _ : state) {
        const double seconds = FirstCreationSeconds();
        if (seconds < 0) {
            state.SkipWithError("the module was not created in the child");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_CreateDataModuleFirstTime)->Apply(CountFirstRun)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CreateDataModule(benchmark::State& state) {
    TBenchProgramFolder folder("zvr-bench");
    int64_t codeRecords = 0;
    TCountedWork counted;
    for (auto _ : state) {
        counted.Begin();
        TdmZVRMain module;
        counted.End();
        codeRecords = module.mpCodeIncom1.GetRecordCount();
        benchmark::DoNotOptimize(codeRecords);
    }
    state.counters["Incom1 records"] = static_cast<double>(codeRecords);
}
BENCHMARK(BM_CreateDataModule)->Apply(CountAfterWarmUp)->Unit(benchmark::kMillisecond);

} // namespace
