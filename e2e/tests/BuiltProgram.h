#pragma once
// The built program as the end-to-end flows and the start-up benchmark run
// it: on a virtual X display of its own with the xcb platform plugin, the
// driver module loaded by LD_PRELOAD (after the sanitizer runtime in that
// tree), and a home, settings, data and runtime folder of its own.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using TEnvironment = std::vector<std::pair<std::string, std::string>>;

// A virtual X display of its own (Xvfb, no TCP), stopped by its process id.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int numberPipe[2];
        if (::pipe(numberPipe) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(numberPipe[0]);
            const std::string fd = std::to_string(numberPipe[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(numberPipe[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        char c;
        while (pid_ > 0 && ::read(numberPipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(numberPipe[0]);
        if (!number.empty())
            name_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The program's own home, settings, data and runtime folders under `root`.
struct TProgramFolders {
    explicit TProgramFolders(const std::filesystem::path& root)
        : home(root / "home"), config(root / "config"), data(root / "data"), runtime(root / "runtime") {}
    void Make() const {
        for (const std::filesystem::path& dir : {home, config, data, runtime})
            std::filesystem::create_directories(dir);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    }
    TEnvironment Environment() const {
        return {{"HOME", home.string()},
                {"XDG_CONFIG_HOME", config.string()},
                {"XDG_DATA_HOME", data.string()},
                {"XDG_RUNTIME_DIR", runtime.string()}};
    }
    std::filesystem::path home, config, data, runtime;
};

// The environment of the built program on `display` with the driver module
// `driver`: nothing of the caller's own but the search path and the time zone.
inline TEnvironment DrivenProgramEnvironment(const std::string& display, const std::string& driver) {
    TEnvironment env;
    for (const char* kept : {"PATH", "TZ"})
        if (const char* value = std::getenv(kept))
            env.emplace_back(kept, value);
    env.insert(env.end(), {{"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}, {"LANG", "zh_TW.UTF-8"}});
#ifdef ZVR_ASAN_RUNTIME
    // The sanitizer runtime comes first; the one leak of system code is
    // suppressed by the file of the tree.
    env.insert(env.end(), {{"LD_PRELOAD", std::string(ZVR_ASAN_RUNTIME) + ":" + driver},
                           {"ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1"},
                           {"LSAN_OPTIONS", std::string("suppressions=") + ZVR_LSAN_SUPPRESSIONS},
                           {"UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1"}});
#else
    env.emplace_back("LD_PRELOAD", driver);
#endif
    return env;
}

// Freed memory made hostile: no cached blocks, and every block filled as it
// is given and taken back.
inline TEnvironment HostileMemoryEnvironment() {
    return {{"GLIBC_TUNABLES", "glibc.malloc.tcache_count=0"}, {"MALLOC_PERTURB_", "165"}};
}
