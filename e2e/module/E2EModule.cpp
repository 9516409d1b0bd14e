// The driver module: loaded into the built program with LD_PRELOAD, it
// starts the flow ZVR_E2E_FLOW once the program's QApplication exists. The
// flow writes its steps to ZVR_E2E_RESULT; a failed check of the form-test
// functions becomes a line of that file, and a failed flow ends the program.
// A flow that names its day (ZVR_E2E_TODAY, "yyyy-mm-dd hh:mm" local time)
// gives the program's wall clock that day: the C library's clock calls are
// answered shifted from the start, the clock still running; the monotonic
// clocks of timers and waits stay as they are.
// With ZVR_E2E_WINDOW_TIMES it also notes when each window shows and goes
// (e2e/WindowTimes.h).
#include "e2e/E2ECardReader.h"
#include "e2e/E2EDriver.h"
#include "e2e/WindowTimes.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <sys/time.h>

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The failures of the form-test functions become failed checks of the flow.
class FailureListener : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (result.failed())
            Driver().CheckFailed(std::string(result.file_name() ? result.file_name() : "") + ":" +
                             std::to_string(result.line_number()) + ": " + result.summary());
    }
};

void StartFlow() {
    const int seconds = std::atoi(Env("ZVR_E2E_STEP_SECONDS").c_str());
    StartDriver(Env("ZVR_E2E_FLOW"), Env("ZVR_E2E_HOST"), Env("ZVR_E2E_RESULT"), std::chrono::seconds(seconds > 0 ? seconds : 20));
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailureListener);
    if (std::string why; !ConnectFlowCardReader(why))
        Driver().Fail(why);
}

// Runs once the QApplication exists; the driver starts with the first
// event loop the program runs.
void StartWithTheApplication() {
    if (const std::string times = Env("ZVR_E2E_WINDOW_TIMES"); !times.empty())
        RecordWindowTimes(times);
    QMetaObject::invokeMethod(QCoreApplication::instance(), &StartFlow, Qt::QueuedConnection);
}

using ClockGetTime = int (*)(clockid_t, timespec*);

ClockGetTime RealClockGetTime() {
    static const auto real = reinterpret_cast<ClockGetTime>(::dlsym(RTLD_NEXT, "clock_gettime"));
    return real;
}

// The seconds from the real wall clock to the flow's day, settled at the first reading; 0 without a day.
time_t DayShift() {
    static const time_t shift = [] {
        const char* day = std::getenv("ZVR_E2E_TODAY");
        std::tm wanted{};
        if (!day || std::sscanf(day, "%d-%d-%d %d:%d", &wanted.tm_year, &wanted.tm_mon, &wanted.tm_mday,
                                &wanted.tm_hour, &wanted.tm_min) != 5)
            return time_t(0);
        wanted.tm_year -= 1900;
        wanted.tm_mon -= 1;
        wanted.tm_isdst = -1;
        timespec now{};
        RealClockGetTime()(CLOCK_REALTIME, &now);
        return std::mktime(&wanted) - now.tv_sec;
    }();
    return shift;
}

bool IsWallClock(clockid_t clock) { return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE; }

} // namespace

extern "C" {

int clock_gettime(clockid_t clock, timespec* time) noexcept {
    const int result = RealClockGetTime()(clock, time);
    if (result == 0 && IsWallClock(clock))
        time->tv_sec += DayShift();
    return result;
}

int gettimeofday(struct timeval* time, void*) noexcept {
    timespec now{};
    const int result = clock_gettime(CLOCK_REALTIME, &now);
    if (result == 0)
        *time = {now.tv_sec, static_cast<suseconds_t>(now.tv_nsec / 1000)};
    return result;
}

time_t time(time_t* result) noexcept {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (result)
        *result = now.tv_sec;
    return now.tv_sec;
}

} // extern "C"

Q_COREAPP_STARTUP_FUNCTION(StartWithTheApplication)
