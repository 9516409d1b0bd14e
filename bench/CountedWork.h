#pragma once
// The instructions of a benchmark's timed work, counted when the program runs
// under callgrind started with --instr-atstart=no (scripts/bench.sh does):
// the benchmark then runs a fixed number of iterations, and only the work of
// the last one, between Begin and End, is instrumented. Without valgrind the
// calls cost a comparison and the benchmark times as usual.
#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZVR_COUNTING_INSTRUCTIONS 1
#endif

class TCountedWork {
public:
    // The iterations run before the counted one: one warms the caches of the
    // process; none where every iteration starts a fresh process.
    explicit TCountedWork(int warmUps = 1) : warmUps_(warmUps) {}

    void Begin() {
        if (iteration_++ == warmUps_ && UnderValgrind()) {
            counting_ = true;
#ifdef ZVR_COUNTING_INSTRUCTIONS
            CALLGRIND_START_INSTRUMENTATION;
#endif
        }
    }
    void End() {
        if (!counting_)
            return;
        counting_ = false;
#ifdef ZVR_COUNTING_INSTRUCTIONS
        CALLGRIND_STOP_INSTRUMENTATION;
#endif
    }

    static bool UnderValgrind() {
#ifdef ZVR_COUNTING_INSTRUCTIONS
        return RUNNING_ON_VALGRIND != 0;
#else
        return false;
#endif
    }

private:
    int warmUps_;
    int iteration_ = 0;
    bool counting_ = false;
};

// Registration options: under valgrind the benchmark runs its warm-up and
// its counted iteration and nothing more.
inline void CountAfterWarmUp(benchmark::internal::Benchmark* b) {
    if (TCountedWork::UnderValgrind())
        b->Iterations(2);
}
inline void CountFirstRun(benchmark::internal::Benchmark* b) {
    if (TCountedWork::UnderValgrind())
        b->Iterations(1);
}
