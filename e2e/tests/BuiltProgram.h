#pragma once
// The built program as the end-to-end flows and the start-up benchmark run
// it: on a virtual X display of its own with the xcb platform plugin, the
// driver module loaded by LD_PRELOAD (after the sanitizer runtime in that
// tree), and a home, settings, data and runtime folder of its own.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using TEnvironment = std::vector<std::pair<std::string, std::string>>;

// A virtual X display of its own (Xvfb, no TCP) of that size and depth,
// stopped by its process id.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const char* screen = "1280x1024x24") {
        int numberPipe[2];
        if (::pipe(numberPipe) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(numberPipe[0]);
            const std::string fd = std::to_string(numberPipe[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen,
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

// A window manager on `display` that frames every window with a title bar
// and borders and keeps the foot of the screen for a panel of `panel`
// pixels (openbox with its margins: the free part of the screen is the rest);
// stopped by its process id. Ready once it names itself on the root window.
class WindowManager {
public:
    WindowManager(const std::string& display, const std::filesystem::path& folder, int panel) {
        std::filesystem::create_directories(folder);
        const std::filesystem::path config = folder / "rc.xml";
        {
            std::ofstream rc(config);
            rc << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                  "  <margins><top>0</top><bottom>" << panel << "</bottom><left>0</left><right>0</right></margins>\n"
                  "  <desktops><number>1</number></desktops>\n"
                  "</openbox_config>\n";
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("DISPLAY", display.c_str(), 1);
            ::setenv("HOME", folder.c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
            ::execlp("openbox", "openbox", "--sm-disable", "--config-file", config.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const std::string ask = "DISPLAY=" + display + " xprop -root _NET_WORKAREA 2>/dev/null";
        for (int tries = 0; pid_ > 0 && tries < 400 && !ready_; ++tries) {
            ready_ = Output(ask).find("CARDINAL") != std::string::npos;
            if (!ready_)
                ::usleep(50 * 1000);
        }
    }
    ~WindowManager() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool Ready() const { return ready_; }

private:
    static std::string Output(const std::string& command) {
        std::string text;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[256];
            while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
                text.append(buffer, got);
            ::pclose(pipe);
        }
        return text;
    }
    pid_t pid_ = -1;
    bool ready_ = false;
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
