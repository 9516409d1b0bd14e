// The start of the built program as a user meets it, in its own process
// started as the end-to-end flows start it (e2e/tests/BuiltProgram.h): a
// first start, from a fresh home, on a virtual X display, the driver
// module answering the notices and questions. Each run is timed from the
// launch to the first window (the security notice) and to the start-up
// dialog; the time windows waited for the driver's answer is the user's,
// not the program's. Ten runs; their median is the figure.
#include "e2e/WindowTimes.h"
#include "e2e/tests/BuiltProgram.h"
#include "helpers/FileIO.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A copy of the program folder and a display for every run of the process.
struct TStartUpPlace {
    TStartUpPlace() : root(fs::temp_directory_path() / ("zvr-start-up-bench-" + std::to_string(::getpid()))) {
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(ZVR_BIN_DIR, root / "bin", fs::copy_options::recursive);
    }
    ~TStartUpPlace() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
    VirtualDisplay display;
};

TStartUpPlace& Place() {
    static TStartUpPlace place;
    return place;
}

long long MonotonicNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs the program once through the start-up flow; false with `error` set
// when it did not end well.
bool RunOnce(const fs::path& run, TStartTimes& times, std::string& error) {
    TStartUpPlace& place = Place();
    const TProgramFolders folders(run);
    folders.Make();
    const fs::path result = run / "flow.result", windows = run / "windows.times";
    fs::remove(windows);
    TEnvironment env = DrivenProgramEnvironment(place.display.Name(), ZVR_E2E_DRIVER);
    const TEnvironment own = folders.Environment();
    env.insert(env.end(), own.begin(), own.end());
    env.insert(env.end(), {{"ZVR_E2E_FLOW", "start-up"},
                           {"ZVR_E2E_HOST", "bench"},
                           {"ZVR_E2E_RESULT", result.string()},
                           {"ZVR_E2E_STEP_SECONDS", "20"},
                           {"ZVR_E2E_WINDOW_TIMES", windows.string()}});
    std::vector<std::string> lines;
    for (const auto& [name, value] : env)
        lines.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& line : lines)
        envp.push_back(line.data());
    envp.push_back(nullptr);
    std::string program = (place.root / "bin" / "ZvrWin").string();
    char* argv[] = {program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folders.home.c_str());
    pid_t pid = -1;
    const long long launch = MonotonicNow();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        error = "the program did not start";
        return false;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string steps = TryReadFileBytes(result.string()).value_or("");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || steps.find("all steps done") == std::string::npos) {
        error = "the start-up flow did not end with 0:\n" + steps;
        return false;
    }
    times = StartTimes(ReadWindowTimes(TryReadFileBytes(windows.string()).value_or("")), launch, "frmStartUp");
    if (!times.reached) {
        error = "the start-up dialog was not seen to show";
        return false;
    }
    return true;
}

// The iteration time is the program's own from the launch to the start-up
// dialog; the counters give its parts in milliseconds. The first start
// (argument 0) registers the program's modules and shows the TLS notice;
// a later one (1) starts in the home a first start left.
void BM_StartUpOfTheBuiltProgram(benchmark::State& state) {
    static int run = 0; // a fresh home each run, over the repetitions too
    const bool later = state.range(0) == 1;
    for (auto _ : state) {
        const fs::path home = Place().root / ("run-" + std::to_string(run++));
        TStartTimes times;
        std::string error;
        if (later) {
            state.PauseTiming();
            const bool first = RunOnce(home, times, error);
            state.ResumeTiming();
            if (!first) {
                state.SkipWithError(error.c_str());
                break;
            }
        }
        if (!RunOnce(home, times, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(static_cast<double>(times.programsOwn) / 1e9);
        state.counters["first window ms"] = static_cast<double>(times.firstWindow) / 1e6;
        state.counters["notice OK to start-up ms"] = static_cast<double>(times.programsOwn - times.firstWindow) / 1e6;
        state.counters["with answers ms"] = static_cast<double>(times.untilWindow) / 1e6;
    }
}
BENCHMARK(BM_StartUpOfTheBuiltProgram)
    ->ArgName("later")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->Unit(benchmark::kMillisecond);

} // namespace
