// The program entry over a table of starts, on the real data module and
// registry layer with scripted notices and dialogs.
#include "exchange/widgets/ZVRSelectDepnts.h"
#include "helpers/ApplicationTitle.h"
#include "mainwindow/tests/EntryFixture.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "tools/taxserver/LocalTaxServer.h"
#include "tools/taxserver/TestCertificates.h"
#include "updater/update/InstallJournal.h"

#include "exchange/ServerAddresses.h"
#include "exchange/ZVRIO.h"
#include "exchange/ZVRIODataModule_87.h"
#include "helpers/widgets/QtUserInterface.h"
#include "helpers/widgets/WaitForm.h"
#include "recordmodel/widgets/GradBtn.h"
#include "mainwindow/ZVRMain.h"
#include "platform/ComObj.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <gmock/gmock.h>

#include <fstream>

namespace {

// Runs the whole program entry with its services replaced by doubles and follows how far each
// start gets. The order checked is the single-copy lock, the folder test, the security notice, the
// modules and settings, the version question, the season notice, the start-up dialog, the main
// window's loop and the exit steps. Fixture variables such as attentionResult, versionReply and
// today steer a run, and answers are scripted beforehand in the order of the questions. Afterwards
// the messages, the log and the counters show which steps were reached. VisibleTexts reads the
// labels of a real box for the tests that use the Qt interface.
std::vector<QString> VisibleTexts(QWidget& box) {
    std::vector<QString> texts;
    for (QLabel* label : box.findChildren<QLabel*>())
        if (label->isVisible())
            texts.push_back(label->text());
    return texts;
}

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// An mrYes scripted for this question lets the check run and an mrNo skips it; the second question
// needs an answer only when the reply names a newer release.
const std::string VersionQuestion = "是否要連上網路，檢查是否有新版程式";
const std::string NewerQuestion = "目前的程式版本並非最新版，是否要下載新版程式";

class ProgramStart : public EntryFixture {};

TEST_F(ProgramStart, ASecondCopyShowsTheBoxAndEndsBeforeTheStartLine) {
    // The lock is taken within the test's own process, and Run() must still find it held.
    auto firstCopy = TSingleInstance::TryAcquire(ProgramFileName());
    ASSERT_TRUE(firstCopy);
    EXPECT_NE(Run(), 0);
    ASSERT_EQ(ui->messages.size(), 1u);
    const MessageRequest& box = ui->messages[0];
    EXPECT_EQ(box.style, MessageStyle::SystemBox);
    EXPECT_EQ(box.kind, MessageKindError);
    EXPECT_EQ(box.title, "系統啟動異常");
    EXPECT_EQ(box.text, "程式已在執行中‧‧‧\r\n本系統於同一時間，僅能執行一支程式，以維護系統安全。");
    EXPECT_EQ(LogCount("系統啟動."), 0);
    EXPECT_EQ(attentionShown, 0);

    firstCopy.reset();
    ui->messages.clear();
    // Cancelling at the notice ends this run early, yet past the point where the start line is
    // logged.
    attentionResult = mrCancel;
    Run();
    EXPECT_EQ(LogCount("系統啟動."), 1) << "the lock goes with the copy that held it";
}

TEST_F(ProgramStart, AFolderThatFailsTheWriteTestRefusesToStart) {
    // Each failure code has to give the same refusal; a replaced probe returns them without
    // needing a folder that really is write-protected.
    for (int result : {-1, -2, -3, -4}) {
        SCOPED_TRACE(result);
        ui->messages.clear();
        std::string probed;
        TZvrWinServices services = Doubles();
        services.ProbeFolder = [&](const std::string& folder) {
            probed = folder;
            return result;
        };
        EXPECT_NE(RunProgramEntry(services), 0);
        EXPECT_EQ(probed, ExeDir);
        EXPECT_THAT(Messages(), ElementsAre("權限不足，請用較高權限登入系統"));
        EXPECT_EQ(attentionShown, 0);
    }
    // Counted over all four runs: a refused start does not reach the exit steps that log the end
    // line.
    EXPECT_EQ(LogCount("系統結束."), 0);
}

TEST_F(ProgramStart, TheRealWriteTestPassesInAWritableFolderAndTheNoticeFollows) {
    attentionResult = mrCancel;
    Run();
    EXPECT_EQ(attentionShown, 1);
    EXPECT_THAT(Messages(), IsEmpty());
}

// What a run killed in a settings rewrite left beside the program goes at
// the next start, once that start is the only copy; the components that ship
// there are registered for the user then, on the first start of that folder.
TEST_F(ProgramStart, TheStartCleansStaleTemporariesAndRegistersTheShippedComponents) {
    const std::filesystem::path folder = ExeDir;
    // "~ZVRab12Cd" has six characters after the prefix and counts as a temporary, "~ZVRshort" has
    // five and does not, and the ini file must survive as well.
    for (const char* name : {"~ZVRab12Cd", "~ZVRshort", "SetPlug.ini"})
        std::ofstream(folder / name) << "[SetPlug]";
    std::filesystem::copy_file(ZVR_NHIICC_MODULE, folder / "libNHIICC.so");
    const std::string module = (folder / "libNHIICC.so").string();

    auto firstCopy = TSingleInstance::TryAcquire(ProgramFileName());
    // This run meets the held lock, so it may neither delete nor register anything.
    Run();
    EXPECT_TRUE(std::filesystem::exists(folder / "~ZVRab12Cd")) << "another copy may be writing it";
    EXPECT_FALSE(ModuleRegistered(module));
    firstCopy.reset();

    // Leaving at the notice is enough for this test, since cleaning and registering are done
    // before it.
    attentionResult = mrCancel;
    Run();
    EXPECT_FALSE(std::filesystem::exists(folder / "~ZVRab12Cd"));
    EXPECT_TRUE(std::filesystem::exists(folder / "~ZVRshort")) << "not a name of ours";
    EXPECT_TRUE(std::filesystem::exists(folder / "SetPlug.ini"));
    EXPECT_TRUE(ModuleRegistered(module));
    EXPECT_EQ(LogCount("註冊：libNHIICC.so"), 1);
    // Success and failure lines are added up, so zero means that no registration was even tried.
    EXPECT_EQ(LogCount("註冊：libMivsec.so") + LogCount("註冊失敗：libMivsec.so"), 0) << "a library, no component";
    Run();
    EXPECT_EQ(LogCount("註冊：libNHIICC.so"), 1) << "registered once";
}

// An update killed half-way through its install is put back at the next
// start of the program, before the program uses its files.
TEST_F(ProgramStart, TheStartPutsBackAnUpdateKilledWhileItInstalled) {
    const std::filesystem::path folder = ExeDir;
    std::ofstream(folder / "codes.dat") << "the new codes";
    std::ofstream(folder / "codes.dat.~oldabc123") << "the old codes";
    // The journal below does not name this half-written file, but it has to be removed all the
    // same.
    std::ofstream(folder / "codes.dat.~new12ab34") << "half";
    std::ofstream(folder / "added.dat") << "new";
    // Each journal line holds, between tabs, the file put in place and the name its old copy was
    // kept under. The second line has an empty last field because added.dat had no predecessor, so
    // putting it back means deleting it.
    std::ofstream(folder / kInstallJournalName) << "place\tcodes.dat\tcodes.dat.~oldabc123\n"
                                                   "place\tadded.dat\t\n";
    // The files are put back before the notice, so the run can be cancelled there.
    attentionResult = mrCancel;
    Run();
    EXPECT_EQ(ReadFile((folder / "codes.dat").string()), "the old codes");
    for (const char* gone : {"added.dat", "codes.dat.~oldabc123", "codes.dat.~new12ab34", kInstallJournalName})
        EXPECT_FALSE(std::filesystem::exists(folder / gone)) << gone;
    EXPECT_EQ(LogCount("上次更新在安裝中中斷，已還原為更新前的檔案"), 1);
}

TEST_F(ProgramStart, LeavingAtTheSecurityNoticeEndsWithoutAMessage) {
    for (int result : {int(mrCancel), 0}) { // "離開本系統", or closed another way
        SCOPED_TRACE(result);
        attentionResult = result;
        // Leaving by choice returns 0, unlike the refusals for a second copy or a folder that
        // cannot be written.
        EXPECT_EQ(Run(), 0);
        EXPECT_THAT(Messages(), IsEmpty());
        EXPECT_EQ(startUpShown, 0);
        EXPECT_EQ(dmZVRMain, nullptr);
    }
    EXPECT_EQ(LogCount("系統結束."), 0);
    EXPECT_EQ(Setting("TLSMsg"), "") << "no settings are touched before the modules exist";
}

TEST_F(ProgramStart, TheNoticeChoiceSetsTheAccessibleMode) {
    // True comes first, so the second pass also proves that the mode goes back from "yes" to "no".
    for (bool accessible : {true, false}) {
        SCOPED_TRACE(accessible);
        chooseAccessible = accessible;
        Answer({mrNo});
        bool addressEditable = false;
        // The flag is copied while the dialog is up, because the end of the run resets it and a
        // check after Run() would see false.
        duringStartUp = [&] { addressEditable = HouseholdAddrEditable; };
        Run();
        EXPECT_EQ(AccessibleMode, accessible ? "yes" : "no");
        EXPECT_TRUE(addressEditable) << "set after the notice";
        EXPECT_FALSE(HouseholdAddrEditable) << "the login state is emptied at the end";
    }
}

TEST_F(ProgramStart, ACancelledStartUpDialogEndsWithoutTheMainWindow) {
    Answer({mrNo});
    startUpResult = false;
    QWidget* window = nullptr;
    TZvrWinServices services = Doubles();
    services.CreateMainWindow = [&](TdmZVRMain& dm, const TZvrWinServices& given) {
        EXPECT_EQ(ApplicationTitle, "Nomira") << "the program's title comes first";
        auto made = CreateMainWindowFrame(dm, given);
        // The pointer only observes: ownership goes to the caller on return, and the window is
        // gone once the run has ended.
        window = made.get();
        return made;
    };
    services.ShowStartUp = [&] {
        // This replacement counts its own calls; the check after the run relies on it.
        ++startUpShown;
        EXPECT_NE(window, nullptr) << "the main window is made among the modules";
        EXPECT_EQ(dmZVRMain->ZVRIO, dmZVRIO) << "the return-file module serves the data module";
        EXPECT_NE(dmZVRIO_87, nullptr);
        EXPECT_EQ(dmZVRIO->ZVRIO87, dmZVRIO_87) << "older-format files are read into the return";
        EXPECT_EQ(dmZVRIO->SelectDepnts, &SelectDepntsDialog()) << "an import asks which persons to take over";
        EXPECT_TRUE(dmZVRIO->FamilyReferenceLists) << "a family download keeps the person's reference lists";
        EXPECT_FALSE(window->isVisible());
        return false;
    };
    EXPECT_EQ(RunProgramEntry(services), 0);
    EXPECT_EQ(startUpShown, 1);
    EXPECT_EQ(loopsRun, 0);
    // Cancelling skips the message loop but not the exit steps, so both log lines are there.
    EXPECT_THAT(LogTexts(), ElementsAre("系統啟動.", "系統結束."));
    EXPECT_EQ(dmZVRMain, nullptr) << "the modules are freed at the end";
    EXPECT_EQ(dmZVRIO, nullptr);
    EXPECT_EQ(dmZVRIO_87, nullptr);
}

TEST_F(ProgramStart, AConfirmedStartUpDialogRunsTheMaximisedMainWindow) {
    // No version check; at the close: not filed, go on; "不儲存直接離開".
    Answer({mrNo, mrNo, mrNo});
    startUpResult = true;
    // Leaves behind what a login would: a mode, and the taxpayer's name in CP950, which later
    // appears in the caption as readable text.
    duringStartUp = [] {
        EXPECT_NE(frmZVRMain, nullptr) << "the frame is made among the modules";
        SetLoginMode(LoginModeHousehold);
        LoginTaxpayerName = Utf8ToCp950("王小明");
    };
    std::string caption;
    TZvrWinServices services = Doubles();
    services.RunMessageLoop = [&](QWidget& window) {
        ++loopsRun;
        // State and caption are copied inside the loop, since the window no longer exists when
        // RunProgramEntry returns.
        maximisedInLoop = window.isVisible() && window.isMaximized();
        caption = window.windowTitle().toStdString();
        SaveScreenshot(window, "ZvrWin", "main-window");
        // Closing from here ends the replaced loop. The two questions at the close use up the
        // second and third mrNo, and close() is true only if the window accepts them as leave to
        // go.
        EXPECT_TRUE(window.close());
    };
    EXPECT_EQ(RunProgramEntry(services), 0);
    EXPECT_EQ(loopsRun, 1);
    EXPECT_TRUE(maximisedInLoop);
    // The caption joins the new program title and the name set during the start-up dialog with " -
    // ".
    EXPECT_EQ(caption, "105年度Nomira - 王小明");
    EXPECT_EQ(ApplicationTitle, "105年度Nomira") << "the frame retitles the program";
    EXPECT_THAT(Messages(), Contains("本案尚未完成網路申報，是否要上傳後再離開"));
    EXPECT_THAT(LogTexts(), ElementsAre("系統啟動.", "系統結束."));
    EXPECT_EQ(ReturnFileType, 'I');
    EXPECT_EQ(frmZVRMain, nullptr);
    EXPECT_EQ(LoginMode, 0) << "the login state is emptied at the end";
    EXPECT_TRUE(LoginTaxpayerName.empty());
}

TEST_F(ProgramStart, TheSettingsAreFilledInOnlyWhereTheyAreMissing) {
    // The pairs in stored are present before the run; the notice, version and date are what is
    // expected after it.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> stored;
        bool tlsNotice;
        std::string version, date;
    };
    // A version that is missing, blank or not a number resets the date too, even a good one: "14a"
    // with 1060601 ends as 1430 and 1060518. A bad date leaves a good version alone: 1500 with
    // "106/6/1" keeps 1500 and gets 1060518.
    const std::vector<Case> cases = {
        {"first run", {}, true, "1430", "1060518"},
        {"version set, date missing", {{"TLSMsg", "True"}, {"Version", "1500"}}, false, "1500", "1060518"},
        {"date kept", {{"TLSMsg", "True"}, {"Version", "1500"}, {"Date", "1060601"}}, false, "1500", "1060601"},
        {"version not a number", {{"TLSMsg", "True"}, {"Version", "14a"}, {"Date", "1060601"}}, false, "1430",
         "1060518"},
        {"date not a number", {{"TLSMsg", "True"}, {"Version", "1500"}, {"Date", "106/6/1"}}, false, "1500",
         "1060518"},
        {"blanks only", {{"TLSMsg", "  "}, {"Version", " "}, {"Date", "1060601"}}, true, "1430", "1060518"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRegistry registry;
        // Each run writes its settings, so without this deletion a case would start with the
        // values of the one before.
        registry.DeleteKey("\\" + SettingsKeyPath());
        for (const auto& [name, value] : c.stored)
            StoreSetting(name, value);
        tlsShown = 0;
        Answer({mrNo});
        Run();
        EXPECT_EQ(tlsShown, c.tlsNotice ? 1 : 0);
        EXPECT_EQ(Setting("TLSMsg"), "True");
        EXPECT_EQ(Setting("Version"), c.version);
        EXPECT_EQ(Setting("Date"), c.date);
        EXPECT_EQ(ReleaseDate, c.date);
    }
    // A value that is no number is noted when it is written again.
    EXPECT_THAT(LogTexts(), Contains("設定值 Version 不是數字，已重新寫入: 14a"));

    // The settings written by the last case are kept on purpose: this run finds TLSMsg already
    // set.
    tlsShown = 0;
    Answer({mrNo});
    Run();
    EXPECT_EQ(tlsShown, 0) << "the second run shows no connection-settings notice";
}

TEST_F(ProgramStart, ADamagedSettingsFileIsReportedAndTheStartGoesOn) {
    std::filesystem::path hive = RegistryHivePath(HKEY_CURRENT_USER);
    // An output stream does not create folders, so without this line the damaged file might
    // silently not be written.
    std::filesystem::create_directories(hive.parent_path());
    std::ofstream(hive, std::ios::binary) << "not a hive";
    Answer({mrNo});
    Run();
    EXPECT_THAT(Messages(), Contains(GetMessageText("Error_IO_CanNotWriteRegistry")));
    EXPECT_EQ(startUpShown, 1);
}

TEST_F(ProgramStart, TheVersionReplyDecidesWhatIsOffered) {
    struct Case {
        std::string reply;
        std::vector<std::string> messages; // after the first question
    };
    // Versions are compared first and dates only when they are equal: against 1430 of 1060518,
    // "1431,1050101" is newer despite its earlier date, and "1430,1060517" is not. Blanks around
    // the reply and a missing comma are tolerated. A reply with no digits at all passes without a
    // message, while "14.30" is reported as an error.
    const std::vector<Case> cases = {
        {"1430,1060518", {"此版已為最新版程式！"}},
        {" 14301060518 ", {"此版已為最新版程式！"}},
        {"1430,1060517", {"此版已為最新版程式！"}},
        {"1430,1060601", {NewerQuestion}},             // same version, later date
        {"1431,1050101", {NewerQuestion}},             // greater version, earlier date
        {"0001430,1060519", {NewerQuestion}},          // leading zeros are no digits
        {"99999999999999999999,1", {NewerQuestion}},   // longer than any number type
        {"", {}},
        {",,", {}},
        {"14.30", {GetMessageText("Error_Startup_VersionReply")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        StoreInstalledRelease();
        ui->messages.clear();
        versionReply = c.reply;
        startUpShown = 0;
        // The mrNo declines an offered update; where nothing is offered it stays unused.
        Answer({mrYes, mrNo});
        Run();
        std::vector<std::string> expected = {VersionQuestion};
        expected.insert(expected.end(), c.messages.begin(), c.messages.end());
        EXPECT_EQ(Messages(), expected);
        EXPECT_EQ(startUpShown, 1) << "declining, or nothing to offer, goes on to the start-up dialog";
    }
    // Checked after all cases: without consent, no reply may start the updater or leave its script
    // behind.
    EXPECT_THAT(started, IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(ExeDir + "run.sh"));
}

TEST_F(ProgramStart, TheVersionCheckAsksTheTaxServerOfTheSettings) {
    // A run takes the server address from the settings into this global, so it is saved here and
    // put back at the end for other tests.
    const TServerAddresses savedAddresses = ServerAddresses;
    // Empty proxy variables keep a proxy configured on the test machine from catching requests
    // meant for the local server.
    ScopedEnvironment noProxy{"https_proxy", ""};
    ScopedEnvironment noProxyUpper{"HTTPS_PROXY", ""};
    TTestCertificates certificates = MakeTestCertificates(program / "pki");
    TLocalTaxServer server(certificates.server);
    StoreInstalledRelease();
    StoreSetting("TaxServerURL", server.BaseURL());
    StoreSetting("TaxServerCAFile", certificates.caFile.string());
    TZvrWinServices services = Doubles();
    // With no double in place, the entry carries out its own check over the network.
    services.CheckVersion = nullptr;

    // The reply is queued first, because the check happens inside RunProgramEntry and the test has
    // no chance to act meanwhile.
    server.Queue(VersionPath, TScriptedReply::Text("1430,1060601"));
    Answer({mrYes, mrNo});
    RunProgramEntry(services);
    EXPECT_EQ(Messages(), (std::vector<std::string>{VersionQuestion, NewerQuestion}));

    ui->messages.clear();
    server.Queue(VersionPath, TScriptedReply::Text("1430,1060518"));
    Answer({mrYes});
    RunProgramEntry(services);
    EXPECT_EQ(Messages(), (std::vector<std::string>{VersionQuestion, "此版已為最新版程式！"}));
    // One request for each of the two runs; a repeated query within a run would raise the count.
    EXPECT_EQ(server.Requests().size(), 2u);
    ServerAddresses = savedAddresses;
}

TEST_F(ProgramStart, TheWaitBoxShowsAroundTheCheckUnlessAccessible) {
    for (bool accessible : {false, true}) {
        SCOPED_TRACE(accessible);
        StoreInstalledRelease();
        chooseAccessible = accessible;
        ui->waitTexts.clear();
        Answer({mrYes});
        Run();
        // The counter is not reset between the passes: it is 1 after the first and 2 after the
        // second, so the check runs in the accessible mode as well, just without the box.
        EXPECT_EQ(versionChecks, accessible ? 2 : 1);
        EXPECT_EQ(waitShownDuringCheck, !accessible);
        EXPECT_EQ(ui->waitTexts, accessible ? std::vector<std::string>{}
                                            : std::vector<std::string>{"檢查版本資料中..."});
        // Every opened wait box must have been closed again, or the depth would stay above zero.
        EXPECT_EQ(ui->waitDepth, 0);
    }
    Answer({mrNo});
    versionChecks = 0;
    Run();
    EXPECT_EQ(versionChecks, 0) << "No asks nothing of the server";
}

// A failed check shows its error with the wait box gone, so nothing covers
// the text or its code, and the box offered no "中斷" that could do nothing.
TEST_F(ProgramStart, AFailedVersionCheckShowsItsErrorWithNoWaitBoxInFront) {
    const TServerAddresses savedAddresses = ServerAddresses;
    ScopedEnvironment noProxy{"https_proxy", ""};
    ScopedEnvironment noProxyUpper{"HTTPS_PROXY", ""};
    TTestCertificates certificates = MakeTestCertificates(program / "pki");
    auto qt = std::make_unique<QtUserInterface>();
    // The reference stays usable after the move, since the installed interface is the same object
    // and lives until the previous one is put back.
    QtUserInterface& screen = *qt;
    auto previous = InstallUserInterface(std::move(qt));
    struct Case {
        const char* state;
        const TCertificateFiles* certificate; // none: no server listens
        const char* shown;
    };
    const Case cases[] = {{"expired-certificate", &certificates.expired, "無法驗證報稅主機之憑證"},
                          {"unreachable", nullptr, "(錯誤代碼：7)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        std::unique_ptr<TLocalTaxServer> server;
        std::string address = "https://127.0.0.1:9";
        if (c.certificate) {
            server = std::make_unique<TLocalTaxServer>(*c.certificate);
            // The reply names a newer release, so a check that accepted the expired certificate
            // would lead to the update offer and not to the expected error.
            server->Queue(VersionPath, TScriptedReply::Text("1430,1060601"));
            address = server->BaseURL();
        }
        StoreInstalledRelease();
        StoreSetting("TaxServerURL", address);
        StoreSetting("TaxServerCAFile", certificates.caFile.string());
        TZvrWinServices services = Doubles();
        services.CheckVersion = nullptr;
        // Starts as true so that the check below fails if the callback never gets to read the
        // button.
        bool abortOffered = true;
        std::unique_ptr<DialogAnswerer> errorBox;
        DialogAnswerer question("Yes", [&](QWidget&) {
            // The second answerer is made only once the question is open, so that it waits for the
            // error box and does not take the question for it. It is held outside the callback
            // because it has to outlive it.
            errorBox = std::make_unique<DialogAnswerer>("OK", [&](QWidget& box) {
                TfrmWait* wait = screen.WaitForm();
                ASSERT_TRUE(wait);
                EXPECT_FALSE(wait->isVisible()) << "the wait box covers the error";
                // isVisibleTo tells whether the button would show if its box did; isVisible would
                // be false for any child of a hidden box and prove nothing.
                abortOffered = wait->btnCancel->isVisibleTo(wait);
                std::string texts;
                for (const QString& text : VisibleTexts(box))
                    texts += text.toStdString();
                EXPECT_THAT(texts, HasSubstr(c.shown));
                SaveScreenshot(box, "startup", std::string("version-check-") + c.state);
            });
        });
        RunProgramEntry(services);
        ASSERT_TRUE(errorBox);
        EXPECT_TRUE(errorBox->Answered());
        EXPECT_FALSE(abortOffered) << "no abort is wired to the version check";
        EXPECT_EQ(startUpShown, 1) << "the start goes on";
        // Reset for the next state, which again expects exactly one start-up dialog.
        startUpShown = 0;
    }
    InstallUserInterface(std::move(previous));
    ServerAddresses = savedAddresses;
}

TEST_F(ProgramStart, AcceptingTheUpdateHandsOverToTheUpdaterAndEnds) {
    StoreInstalledRelease();
    versionReply = "1430,1060601";
    Answer({mrYes, mrYes});
    EXPECT_EQ(Run(), 0);
    // The script is compared as a whole, so any change to its text needs the golden file changed
    // too.
    EXPECT_EQ(ReadFile(ExeDir + "run.sh"), ReadFile(ZVR_TEST_DATA "/run.sh.golden"));
    // A recorded start joins the program, its argument and the folder it runs in with "|".
    EXPECT_THAT(started, ElementsAre("/bin/sh|run.sh|" + ExeDir));
    EXPECT_EQ(startUpShown, 0);
    // Handing over leaves the program at once: neither the start-up dialog nor the logged end
    // follows.
    EXPECT_EQ(LogCount("系統結束."), 0);
}

TEST_F(ProgramStart, AFailedStartOfTheUpdaterGoesOnToTheStartUpDialog) {
    StoreInstalledRelease();
    versionReply = "1430,1060601";
    startSucceeds = false;
    Answer({mrYes, mrYes});
    Run();
    // The start is tried once and not repeated; the run then goes on as if the update had been
    // declined, down to the logged end.
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(startUpShown, 1);
    EXPECT_EQ(Messages(), (std::vector<std::string>{VersionQuestion, NewerQuestion}));
    EXPECT_EQ(LogCount("系統結束."), 1);
}

TEST_F(ProgramStart, AHandOffScriptThatCannotBeWrittenIsReported) {
    StoreInstalledRelease();
    versionReply = "1430,1060601";
    std::filesystem::create_directory(ExeDir + "run.sh"); // a folder stands in its place
    Answer({mrYes, mrYes});
    Run();
    EXPECT_THAT(started, IsEmpty());
    ASSERT_FALSE(ui->messages.empty());
    EXPECT_THAT(ui->messages.back().text, HasSubstr("系統錯誤："));
    // The failed write is shown to the user, but the exit steps still run and log last.
    EXPECT_EQ(LogTexts().back(), "系統結束.");
}

TEST_F(ProgramStart, TheEndOfTheSeasonIsNoticedFromTheSecondOfJune) {
    StoreInstalledRelease();
    for (auto [day, noticedOnDay] : {std::pair{1, false}, {2, true}}) {
        SCOPED_TRACE(day);
        // Before C++20 a lambda may not capture a structured binding, so the hook below gets a
        // plain copy.
        const bool noticed = noticedOnDay;
        // One minute before midnight shows that the date decides: 1 June at 23:59 is still in
        // time, 2 June is not.
        today = EncodeDate(2017, 6, day) + EncodeTime(23, 59, 0);
        ui->messages.clear();
        startUpShown = 0;
        // Two messages are the version question and the notice, one is the question alone;
        // counting them inside the dialog hook proves the order.
        duringStartUp = [&] { EXPECT_EQ(ui->messages.size(), noticed ? 2u : 1u) << "the notice comes first"; };
        Answer({mrNo});
        Run();
        EXPECT_EQ(startUpShown, 1);
        if (noticed) {
            ASSERT_EQ(ui->messages.size(), 2u);
            EXPECT_EQ(ui->messages[1].kind, MessageKindWarning);
            EXPECT_EQ(ui->messages[1].text, FormatMessageText("Error_OverTime", {std::string("106年6月1日")}));
            EXPECT_THAT(ui->messages[1].text, HasSubstr("106年6月1日"));
        } else {
            EXPECT_EQ(Messages(), std::vector<std::string>{VersionQuestion});
        }
    }
}

// A user interface that cannot show the end-of-season notice.
class FailingNoticeInterface : public ScriptedUserInterface {
public:
    int ShowMessage(const MessageRequest& request) override {
        // The base class runs first, so the request is recorded and answered before the throw and
        // the failed notice still counts among the messages.
        const int answer = ScriptedUserInterface::ShowMessage(request);
        if (request.text.find("106年6月1日") != std::string::npos)
            throw Exception("無法顯示訊息");
        return answer;
    }
};

TEST_F(ProgramStart, AFailedSeasonNoticeShowsThePlainBoxAndTheDialogFollows) {
    std::unique_ptr<UserInterface> owned = std::make_unique<FailingNoticeInterface>();
    auto* failing = static_cast<FailingNoticeInterface*>(owned.get());
    auto previous = InstallUserInterface(std::move(owned));
    StoreInstalledRelease();
    today = EncodeDate(2017, 6, 2);
    // The answers are given to this object directly, as it is the installed interface during the
    // run.
    failing->messageAnswers = {mrNo};
    Run();
    // Takes the object back into owned, so that failing still points to a living interface in the
    // checks below.
    owned = InstallUserInterface(std::move(previous));
    // The version question, the notice that failed and the plain box that replaces it.
    ASSERT_EQ(failing->messages.size(), 3u);
    EXPECT_EQ(failing->messages[2].style, MessageStyle::SystemBox);
    EXPECT_EQ(failing->messages[2].text, "err");
    EXPECT_EQ(startUpShown, 1);
}

TEST_F(ProgramStart, AFailureAfterTheModulesExistIsLoggedShownAndEndsWithTheExitSteps) {
    duringStartUp = [] { throw Exception("無法開啟登入畫面"); };
    Answer({mrNo});
    Run();
    EXPECT_EQ(Messages().back(), "系統錯誤：無法開啟登入畫面");
    // The same failure is worded differently for the user and the log, and the end line after it
    // shows that the exit steps were not skipped.
    EXPECT_THAT(LogTexts(), ElementsAre("系統啟動.", "System Error: 無法開啟登入畫面", "系統結束."));
    EXPECT_EQ(loopsRun, 0);
}

TEST_F(ProgramStart, TheBoxesOfTheStartAreTheProgramsOwn) {
    auto previous = InstallUserInterface(std::make_unique<QtUserInterface>());
    {
        // The lock lives only in this block; released at its end, it lets the start in the next
        // block get through.
        auto firstCopy = TSingleInstance::TryAcquire(ProgramFileName());
        DialogAnswerer answer("OK", [](QWidget& box) { SaveScreenshot(box, "startup", "second-copy"); });
        Run();
        EXPECT_EQ(answer.Shown().title, "系統啟動異常");
    }
    {
        StoreInstalledRelease();
        duringStartUp = [] { throw Exception("無法開啟登入畫面"); };
        std::unique_ptr<DialogAnswerer> errorBox;
        // Answers the version question with No; only then is the answerer for the error box
        // created, so that it meets the right box.
        DialogAnswerer question("No", [&](QWidget&) {
            errorBox = std::make_unique<DialogAnswerer>("OK", [](QWidget& box) {
                EXPECT_THAT(VisibleTexts(box), Contains("系統錯誤：無法開啟登入畫面"));
                SaveScreenshot(box, "startup", "error-box");
            });
        });
        Run();
        EXPECT_TRUE(question.Answered());
        ASSERT_TRUE(errorBox);
        EXPECT_TRUE(errorBox->Answered());
    }
    InstallUserInterface(std::move(previous));
}

// A user interface whose event processing fails from a given call on: the
// exit steps then fail, which only the outer handler catches.
class FailingEventsInterface : public ScriptedUserInterface {
public:
    // A negative value means no failure. A value of n lets n calls pass and makes the next one
    // throw.
    int callsBeforeFailure = -1;
    void ProcessPendingEvents() override {
        ScriptedUserInterface::ProcessPendingEvents();
        // Starting from 1, the first call passes and leaves 0, the second throws and leaves -1,
        // and later calls work again, so the handler can show its boxes undisturbed.
        if (callsBeforeFailure >= 0 && callsBeforeFailure-- == 0)
            throw Exception("事件處理失敗");
    }
};

TEST_F(ProgramStart, TheOuterHandlerOffersTheDetailsAndLogsTheFailure) {
    for (int answer : {int(mrYes), int(mrNo)}) {
        SCOPED_TRACE(answer);
        std::unique_ptr<UserInterface> owned = std::make_unique<FailingEventsInterface>();
        auto* failing = static_cast<FailingEventsInterface*>(owned.get());
        auto previous = InstallUserInterface(std::move(owned));
        StoreInstalledRelease();
        // The first answer declines the version check, the second goes to the box of the outer
        // handler.
        failing->messageAnswers = {mrNo, answer};
        // After the dialog: once in RunStartUpDialog, then the exit steps fail.
        duringStartUp = [failing] { failing->callsBeforeFailure = 1; };
        EXPECT_NE(Run(), 0);
        owned = InstallUserInterface(std::move(previous)); // kept until the checks are done

        ASSERT_GE(failing->messages.size(), 2u);
        const MessageRequest& box = failing->messages[1];
        EXPECT_EQ(box.kind, MessageKindError);
        EXPECT_EQ(box.text, "系統錯誤：您登入系統的權限不足，請用較高權限之帳號登入後重新執行程式，"
                            "若仍有其它問題，請聯絡客服人員！");
        EXPECT_EQ(box.buttons, ButtonSet({mbYes, mbNo}));
        EXPECT_EQ(box.captions, (std::vector<std::string>{"詳細訊息", "關閉"}));
        // Yes brings the text of the failure as a third message; No ends with the general one.
        if (answer == mrYes) {
            ASSERT_EQ(failing->messages.size(), 3u);
            EXPECT_EQ(failing->messages[2].text, "系統錯誤：事件處理失敗");
        } else {
            EXPECT_EQ(failing->messages.size(), 2u);
        }
        // The failure is logged whichever button was chosen, and nothing follows it, because the
        // exit steps were broken off.
        EXPECT_EQ(LogTexts().back(), "System Error: 事件處理失敗");
    }
}

TEST_F(ProgramStart, TheLoopEndsWhenTheMainWindowClosesButNotWhileItIsHiddenUnderADialog) {
    QMainWindow window;
    window.show();
    bool hiddenUnderDialog = false;
    // A timer of zero fires once RunUntilClosed handles events, so the whole sequence takes place
    // inside the loop under test.
    QTimer::singleShot(0, &window, [&] {
        // The return to the login: hidden while the start-up dialog runs, then shown again.
        window.hide();
        QDialog login;
        QTimer::singleShot(20, &login, [&] { login.accept(); });
        // When this dialog closes, no other window is visible, the situation in which Qt by
        // default reports the last window closed and would end an ordinary event loop.
        login.exec();
        // Gives anything posted by the dialog's closing its chance to act while the main window is
        // still hidden.
        QCoreApplication::processEvents();
        window.show();
        hiddenUnderDialog = true;
        // The real close comes later and on its own; without it RunUntilClosed would not return.
        QTimer::singleShot(20, &window, [&] { window.close(); });
    });
    RunUntilClosed(window);
    // True only if the loop outlasted the hidden phase; had it ended at the dialog, the window
    // would not have been shown again first.
    EXPECT_TRUE(hiddenUnderDialog);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
