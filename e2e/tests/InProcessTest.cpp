// The flows in the test's own process: the program's entry with its own
// services, only the clock and the link opener standing in, offscreen, and
// on a virtual X display when ZVR_E2E_XVFB is set (its own CTest entry). The
// flow drives the windows as in the built program; the system's message
// boxes and file choosers, which the user-interface seam shows, take the
// flow's answers.
#include "e2e/E2ECardReader.h"
#include "e2e/E2EDriver.h"
#include "e2e/tests/FlowFixture.h"
#include "helpers/DateTime.h"
#include "helpers/widgets/QtUserInterface.h"
#include "mainwindow/ZvrWin.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "updater/proxywiz/widgets/ProxyWizEntry.h"
#include "updater/update/widgets/uUpdateMain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Before the test environment makes the QApplication: the locale of a user
// in Taiwan, as the built program's runs have it, and the display of the xcb
// run, or an offscreen screen as large as the Xvfb one, so that the pictures
// hold the whole main window.
struct DisplayForXcb {
    std::unique_ptr<VirtualDisplay> display;
    DisplayForXcb() {
        ::setenv("LANG", "zh_TW.UTF-8", 1);
        if (!std::getenv("ZVR_E2E_XVFB")) {
            ::setenv("QT_QPA_PLATFORM", "offscreen:configfile=" ZVR_E2E_OFFSCREEN_SCREEN, 1);
            return;
        }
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

    std::string Host() const override { return displayForXcb.display ? "in-process-xcb" : "in-process-offscreen"; }

    std::vector<std::vector<std::string>> detachedStarts; // program, arguments..., folder

    // Plays the flow through the program's entry and gives what it left.
    FlowRun Run(const std::string& flow) override {
        return Play(flow, [this] { return PrepareProgramRun(bin_.string()); }, [this] {
            TZvrWinServices services;
            // A flow that names its day runs on it.
            const char* named = std::getenv("ZVR_E2E_TODAY");
            services.Now = [day = TextToDateTime(named ? named : "").value_or(today)] { return day; };
            services.OpenUrl = [this](const std::string& url) { opened.push_back(url); };
            // The hand-off to the updater is played by AwaitHandedOffUpdater.
            services.StartDetached = [this](const std::string& program, const std::vector<std::string>& arguments,
                                            const std::string& folder) {
                detachedStarts.push_back({program});
                detachedStarts.back().insert(detachedStarts.back().end(), arguments.begin(), arguments.end());
                detachedStarts.back().push_back(folder);
                return true;
            };
            return RunProgramEntry(services);
        });
    }

    // The updater through its window, as its program shows it; ProxyWiz through its entry.
    FlowRun RunTool(const std::string& program, const std::string& flow) override {
        return Play(flow, [this] { ExeDir = bin_.string() + "/"; return true; }, [&program] {
            if (program == "ProxyWiz")
                return RunProxyWizEntry();
            TfrmUpdateMain window({ExeDir, "", ExeDir + program});
            window.show();
            RunUntilClosed(window);
            return 0;
        });
    }

    // The program asked to start run.sh in its folder; the script's updater
    // is then played here.
    FlowRun AwaitHandedOffUpdater(const std::string& flow) override {
        EXPECT_EQ(detachedStarts, (std::vector<std::vector<std::string>>{{"/bin/sh", "run.sh", bin_.string() + "/"}}));
        return RunTool("update", flow);
    }

    // Runs the program in the flow's environment with the flow's user
    // interface, the driver playing the flow once `prepare` has run.
    FlowRun Play(const std::string& flow, const std::function<bool()>& prepare, const std::function<int()>& program) {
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
        std::string cardReaderProblem;
        EXPECT_TRUE(ConnectFlowCardReader(cardReaderProblem)) << cardReaderProblem;
        if (prepare()) {
            TE2EDriver& driver = StartDriver(flow, Host(), ResultFile(flow).string(), std::chrono::seconds(15 * FlowTimeFactor));
            driver.failureHook = [result = ResultFile(flow)](const std::string& why) {
                std::fprintf(stderr, "%s\nthe flow failed: %s\n", TryReadFileBytes(result.string()).value_or("").c_str(),
                             why.c_str());
                std::fflush(stderr);
            };
            run.exitCode = program();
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

// Flow 6: the update and ProxyWiz.
TEST_F(InProcess, Update) { PlayUpdate(); }

// Flow 2 by citizen card and by financial certificate.
TEST_F(InProcess, DownloadByCitizenCard) { PlayDownloadByCitizenCard(); }
TEST_F(InProcess, DownloadByFinancialCertOfTheETaxModule) {
    PlayDownloadByFinancialCert(TFlowCards::TCertModule::ETax);
}
TEST_F(InProcess, DownloadByFinancialCertOfTheCAModule) {
    PlayDownloadByFinancialCert(TFlowCards::TCertModule::CertificateAuthority);
}

// Flow 5, the card pulled out as the PIN is asked and as the download signs.
TEST_F(InProcess, CardRemovedWhileSigning) { PlayCardRemovedWhileSigning(); }

// Flow 4.
TEST_F(InProcess, BarcodeFiling) { PlayBarcodeFiling(); }

// Flow 3: internet filing, one way of paying or refunding a test.
TEST_F(InProcess, FilingPaidByChipCard) { PlayInternetFiling("chip-card"); }
TEST_F(InProcess, FilingPaidByCreditCard) { PlayInternetFiling("credit-card"); }
TEST_F(InProcess, FilingWithARefundAccount) { PlayInternetFiling("refund"); }

} // namespace
