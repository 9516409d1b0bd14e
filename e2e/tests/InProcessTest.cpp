// The flows in the test's own process: the program's entry with its own
// services, only the clock and the link opener standing in, offscreen, and
// on a virtual X display when ZVR_E2E_XVFB is set (its own CTest entry). The
// flow drives the windows as in the built program; the system's message
// boxes and file choosers, which the user-interface seam shows, take the
// flow's answers.
#include "e2e/E2EDriver.h"
#include "e2e/tests/FlowFixture.h"
#include "helpers/DateTime.h"
#include "helpers/widgets/QtUserInterface.h"
#include "mainwindow/ZvrWin.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// Before the test environment makes the QApplication: the locale of a user
// in Taiwan, as the built program's runs have it, and the display of the xcb run.
struct DisplayForXcb {
    std::unique_ptr<VirtualDisplay> display;
    DisplayForXcb() {
        ::setenv("LANG", "zh_TW.UTF-8", 1);
        if (!std::getenv("ZVR_E2E_XVFB"))
            return;
        display = std::make_unique<VirtualDisplay>();
        ::setenv("DISPLAY", display->Name().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
} displayForXcb;

// The program's user interface, but its message boxes and file choosers answered by the flow.
class TFlowUserInterface : public QtUserInterface {
public:
    int ShowMessage(const MessageRequest& request) override { return Driver().AnswerMessage(request); }
    std::optional<std::string> PromptFile(const FileRequest& request) override { return Driver().AnswerFile(request); }
};

class InProcess : public FlowFixture {
protected:
    // The program's day: after the filing season, as in the built program's runs.
    TDateTime today = EncodeDate(2017, 6, 15) + EncodeTime(10, 0, 0);
    std::vector<std::string> opened; // the web pages the program opened

    // Plays the flow through the program's entry and gives what it left.
    FlowRun Run(const std::string& flow) override {
        if (displayForXcb.display) {
            EXPECT_FALSE(displayForXcb.display->Name().empty()) << "Xvfb did not start";
        }
        ClearPictures(flow);
        std::vector<std::unique_ptr<ScopedEnvironment>> environment;
        for (const auto& [name, value] : FlowEnvironment(flow))
            environment.push_back(std::make_unique<ScopedEnvironment>(name, value));
        const std::string savedExeDir = ExeDir;
        std::unique_ptr<UserInterface> previous = InstallUserInterface(std::make_unique<TFlowUserInterface>());

        FlowRun run;
        if (PrepareProgramRun(bin_.string())) {
            TE2EDriver& driver = StartDriver(flow, ResultFile(flow).string(), std::chrono::seconds(15 * FlowTimeFactor));
            driver.failureHook = [result = ResultFile(flow)](const std::string& why) {
                std::fprintf(stderr, "%s\nthe flow failed: %s\n", TryReadFileBytes(result.string()).value_or("").c_str(),
                             why.c_str());
                std::fflush(stderr);
            };
            TZvrWinServices services;
            services.Now = [this] { return today; };
            services.OpenUrl = [this](const std::string& url) { opened.push_back(url); };
            run.exitCode = RunProgramEntry(services);
            StopDriver();
        }
        InstallUserInterface(std::move(previous));
        ExeDir = savedExeDir;
        run.result = TryReadFileBytes(ResultFile(flow).string()).value_or("");
        return run;
    }
};

// Flow 1 in process.
TEST_F(InProcess, FirstStart) { PlayFirstStart(); }

// Flow 2 by health card.
TEST_F(InProcess, DownloadByHealthCard) { PlayDownloadByHealthCard(); }

// Flow 5.
TEST_F(InProcess, DamagedInput) { PlayDamagedInput(); }

// Flow 3: internet filing, one way of paying or refunding a test.
TEST_F(InProcess, FilingPaidByChipCard) { PlayInternetFiling("chip-card"); }
TEST_F(InProcess, FilingPaidByCreditCard) { PlayInternetFiling("credit-card"); }
TEST_F(InProcess, FilingWithARefundAccount) { PlayInternetFiling("refund"); }

} // namespace
