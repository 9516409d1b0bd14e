// The driver module: loaded into the built program with LD_PRELOAD, it
// starts the flow ZVR_E2E_FLOW once the program's QApplication exists. The
// flow writes its steps to ZVR_E2E_RESULT; a failed check of the form-test
// functions becomes a line of that file, and a failed flow ends the program.
// With ZVR_E2E_WINDOW_TIMES it also notes when each window shows and goes
// (e2e/WindowTimes.h).
#include "e2e/E2EDriver.h"
#include "e2e/WindowTimes.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>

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
    StartDriver(Env("ZVR_E2E_FLOW"), Env("ZVR_E2E_RESULT"), std::chrono::seconds(seconds > 0 ? seconds : 20));
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailureListener);
}

// Runs once the QApplication exists; the driver starts with the first
// event loop the program runs.
void StartWithTheApplication() {
    if (const std::string times = Env("ZVR_E2E_WINDOW_TIMES"); !times.empty())
        RecordWindowTimes(times);
    QMetaObject::invokeMethod(QCoreApplication::instance(), &StartFlow, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartWithTheApplication)
