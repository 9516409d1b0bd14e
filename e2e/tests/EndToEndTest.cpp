// The built program run as a user runs it: its own process from a copy of
// build/bin, on a virtual X display with the xcb platform plugin, with its
// own home and settings, the local tax server as the tax server, and freed
// memory made hostile. The driver module plays each flow in it
// (e2e/E2EDriver.h) and pictures every window under
// build/screenshots/e2e/<flow>/program/; each flow checks the exit code and what
// reached the disk.
#include "e2e/tests/FlowFixture.h"
#include "helpers/Base64.h"
#include "tools/taxserver/TryOutSamples.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class EndToEnd : public FlowFixture {
protected:
    explicit EndToEnd(const char* screen = "1280x1024x24") : display_(screen) {}
    std::string Host() const override { return "program"; }

    // Runs the flow in the built program and gives what it left.
    FlowRun Run(const std::string& flow) override { return RunProgram("ZvrWin", flow); }
    FlowRun RunTool(const std::string& program, const std::string& flow) override { return RunProgram(program, flow); }

    // run.sh removes itself once the updater it started has ended; the
    // updater's exit code does not reach the test, its standard error does.
    FlowRun AwaitHandedOffUpdater(const std::string& flow) override {
        const fs::path script = bin_ / "run.sh";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60 * FlowTimeFactor);
        while (fs::exists(script) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        FlowRun run;
        run.exitCode = fs::exists(script) ? -1 : 0;
        run.errorOutput = TryReadFileBytes(ErrorFile("update-offer").string()).value_or("");
        run.crashed = ReportsACrash(run.errorOutput);
        run.result = TryReadFileBytes(ResultFile(flow).string()).value_or("");
        return run;
    }

    // The standard error of the program's run, which the programs it starts share.
    fs::path ErrorFile(const std::string& flow) const { return folder_.path() / (flow + ".stderr"); }

    FlowRun RunProgram(const std::string& name, const std::string& flow) {
        EXPECT_FALSE(display_.Name().empty()) << "Xvfb did not start";
        ClearPictures(flow);
        QProcessEnvironment env;
        auto set = [&env](const std::string& name, const std::string& value) {
            env.insert(QString::fromStdString(name), QString::fromStdString(value));
        };
        for (const auto& [name, value] : DrivenProgramEnvironment(display_.Name(), ZVR_E2E_DRIVER))
            set(name, value);
        for (const auto& [name, value] : HostileMemoryEnvironment())
            set(name, value);
        for (const auto& [name, value] : FlowEnvironment(flow))
            set(name, value);

        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(QString::fromStdString(home_.string()));
        // Files, not pipes: a program started by this one writes on after it ended.
        program.setStandardOutputFile(QProcess::nullDevice());
        program.setStandardErrorFile(QString::fromStdString(ErrorFile(flow).string()));
        program.start(QString::fromStdString((bin_ / name).string()), {});
        FlowRun run;
        if (!program.waitForStarted(10000)) {
            ADD_FAILURE() << "the program did not start";
            return run;
        }
        if (!program.waitForFinished(60000 * FlowTimeFactor)) {
            ADD_FAILURE() << "the flow did not end within a minute";
            program.kill();
            program.waitForFinished();
        }
        run.crashed = program.exitStatus() == QProcess::CrashExit;
        run.exitCode = program.exitCode();
        const std::string errorOutput = TryReadFileBytes(ErrorFile(flow).string()).value_or("");
        run.errorOutput = errorOutput.substr(errorOutput.size() - std::min<size_t>(errorOutput.size(), 6000));
        run.result = TryReadFileBytes(ResultFile(flow).string()).value_or("");
        return run;
    }

    // The return the tax server keeps for the download, Base64 as its reply
    // carries it: the basic record of the taxpayer and the closing record,
    // made by the return-file module over the program's code tables.
    std::string ServerReturn(const std::string& idn, const std::string& name) {
        ScopedEnvironment configuration("XDG_CONFIG_HOME", config_.string());
        const std::string savedExeDir = ExeDir;
        ExeDir = bin_.string() + "/";
        const std::string records = SampleReturnRecords({idn, name, "065"});
        ExeDir = savedExeDir;
        return Base64Encode(records);
    }

    VirtualDisplay display_;
};

// The start notices and every page of the main window on the screens of
// laptops, a window manager framing each window and a panel at the foot of
// the screen: each step waits until every window's frame lies inside the
// free part of the screen; a window that never does fails the flow.
class EndToEndOnALaptop : public EndToEnd, public ::testing::WithParamInterface<const char*> {
protected:
    EndToEndOnALaptop() : EndToEnd(GetParam()) {}
    std::string Host() const override { return std::string("program-") + std::string(GetParam()).substr(0, 8); }
    WindowManager windowManager_{display_.Name(), folder_ / "wm", 40};
};

TEST_P(EndToEndOnALaptop, EveryWindowOfTheStartAndOfThePagesFitsTheScreen) {
    ASSERT_TRUE(windowManager_.Ready()) << "openbox did not start";
    server_.Queue(HouseholdPath, TScriptedReply::Text("result_id=0>"));
    extraEnvironment_ = {{"ZVR_E2E_SCREEN_FIT", "framed"}};
    const FlowRun run = Run("screen-fit");
    ExpectCompleted(run);
    for (const char* reached : {"security notice", "TLS notice", "terms of use", "page 計算及上傳"})
        EXPECT_THAT(run.result, HasSubstr(reached));
}

INSTANTIATE_TEST_SUITE_P(Screens, EndToEndOnALaptop, ::testing::Values("1366x768x24", "1024x768x24"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, std::string(info.param).find('x', 5));
                         });

// Flow 1 in the built program.
TEST_F(EndToEnd, FirstStart) { PlayFirstStart(); }

// (a) household login, a new return, every page once, saved on leaving;
// (b) the next start opens that file with button 6 and shows its taxpayer.
TEST_F(EndToEnd, ANewReturnIsEnteredPageByPageSavedAndOpenedAgain) {
    server_.Queue(HouseholdPath, TScriptedReply::Text("result_id=0>"));
    const FlowRun entered = Run("new-return");
    ExpectCompleted(entered);
    EXPECT_THAT(entered.result, HasSubstr("page 計算及上傳")) << "the last page was reached";
    ASSERT_TRUE(fs::exists(ReturnFile())) << Listing(returns_);
    EXPECT_GT(fs::file_size(ReturnFile()), 0u);
    EXPECT_EQ(server_.Requests().size(), 1u) << "the household check";
    EXPECT_THAT(ActionLog(), HasSubstr("系統結束."));

    const FlowRun opened = Run("open-file");
    ExpectCompleted(opened);
    EXPECT_THAT(opened.result, HasSubstr(PayerIDN));
}

// (a) in the accessible version: every step and field announces itself in a
// box, once per entry.
TEST_F(EndToEnd, TheAccessibleVersionEntersANewReturnPageByPage) {
    server_.Queue(HouseholdPath, TScriptedReply::Text("result_id=0>"));
    const FlowRun run = Run("new-return-accessible");
    ExpectCompleted(run);
    EXPECT_THAT(run.result, HasSubstr("page 計算及上傳"));
    EXPECT_TRUE(fs::exists(ReturnFile())) << Listing(returns_);
    EXPECT_THAT(ActionLog(), HasSubstr("使用無障礙版登入"));
    // The announcements read once (a second box would have stopped the flow).
    EXPECT_THAT(run.result, HasSubstr("message 請輸入國民身分證統一編號 -> OK"));
    EXPECT_THAT(run.result, HasSubstr("message 捐贈實際發生金額 -> OK"));
    // Each box was read through the accessibility interface (a box that did
    // not read, or did not give the focus back, is a failed check above).
    EXPECT_THAT(run.result, HasSubstr("box reads: "));
    EXPECT_THAT(run.result, HasSubstr("focus back on edPassword"));
}

// (c) the query-code login and download: the main window shows the
// downloaded taxpayer.
TEST_F(EndToEnd, AQueryCodeDownloadShowsTheDownloadedTaxpayer) {
    const std::string idn = "A123456789", name = "王大明";
    extraEnvironment_ = {{"ZVR_E2E_IDN", idn},
                         {"ZVR_E2E_NAME", name},
                         {"ZVR_E2E_BIRTH", "0650101"},
                         {"ZVR_E2E_QUERY_CODE", "AB123CD456"}};
    server_.Queue(HouseholdPath, TScriptedReply::Text("result_id=0>"));
    server_.Queue(DownloadPath, TScriptedReply::Text("result_id=0>result_data=" + ServerReturn(idn, name) +
                                                     ">date_time=20170501093000>idn=6789>"));
    const FlowRun run = Run("query-code");
    ExpectCompleted(run);
    EXPECT_THAT(run.result, HasSubstr("shows " + name + " " + idn));
    const std::vector<TRecordedRequest> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Field("inqCode"), "AB123CD456");
    EXPECT_EQ(requests[1].Field("inqBirth"), "0650101");
    EXPECT_EQ(requests[1].Field("houhldPfn"), Household);
    EXPECT_THAT(ActionLog(), HasSubstr("系統結束."));
}

// The try-out server takes the place of the tax server in the settings and
// answers the query-code download with its sample taxpayer.
TEST_F(EndToEnd, TheTryOutServerAnswersAQueryCodeDownload) {
    const TSampleTaxpayer sample;
    QProcess tryOut;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config_.string()));
    tryOut.setProcessEnvironment(env);
    tryOut.start(QStringLiteral(ZVR_TRYOUT_SERVER),
                 {QString::fromStdString((folder_ / "tryout").string()), QString::fromStdString((bin_ / "ZvrWin").string())});
    ASSERT_TRUE(tryOut.waitForStarted(10000));
    QByteArray address;
    while (!address.contains('\n') && tryOut.waitForReadyRead(30000 * FlowTimeFactor))
        address += tryOut.readAllStandardOutput();
    ASSERT_TRUE(address.startsWith("https://127.0.0.1:")) << address.toStdString()
                                                         << tryOut.readAllStandardError().toStdString();

    extraEnvironment_ = {{"ZVR_E2E_IDN", sample.idn},
                         {"ZVR_E2E_NAME", sample.name},
                         {"ZVR_E2E_BIRTH", "0650101"},
                         {"ZVR_E2E_QUERY_CODE", "AB123CD456"}};
    const FlowRun run = Run("query-code");
    ExpectCompleted(run);
    EXPECT_THAT(run.result, HasSubstr("shows " + sample.name + " " + sample.idn));
    EXPECT_TRUE(server_.Requests().empty()); // the fixture's server was never asked

    tryOut.terminate();
    ASSERT_TRUE(tryOut.waitForFinished(10000));
    EXPECT_EQ(tryOut.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tryOut.exitCode(), 0);
}

// Flow 2 by health card.
TEST_F(EndToEnd, DownloadByHealthCard) { PlayDownloadByHealthCard(); }

// Flow 5.
TEST_F(EndToEnd, DamagedInput) { PlayDamagedInput(); }

// Flow 6: the update and ProxyWiz, each program as built.
TEST_F(EndToEnd, Update) { PlayUpdate(); }

// Flow 2 by citizen card and by financial certificate.
TEST_F(EndToEnd, DownloadByCitizenCard) { PlayDownloadByCitizenCard(); }
TEST_F(EndToEnd, DownloadByFinancialCertOfTheETaxModule) {
    PlayDownloadByFinancialCert(TFlowCards::TCertModule::ETax);
}
TEST_F(EndToEnd, DownloadByFinancialCertOfTheCAModule) {
    PlayDownloadByFinancialCert(TFlowCards::TCertModule::CertificateAuthority);
}

// Flow 5, the card pulled out as the PIN is asked and as the download signs.
TEST_F(EndToEnd, CardRemovedWhileSigning) { PlayCardRemovedWhileSigning(); }

// Flow 4.
TEST_F(EndToEnd, BarcodeFiling) { PlayBarcodeFiling(); }

// Flow 3: internet filing, one way of paying or refunding a test.
TEST_F(EndToEnd, FilingPaidByChipCard) { PlayInternetFiling("chip-card"); }
TEST_F(EndToEnd, FilingPaidByCreditCard) { PlayInternetFiling("credit-card"); }
TEST_F(EndToEnd, FilingWithARefundAccount) { PlayInternetFiling("refund"); }

} // namespace
