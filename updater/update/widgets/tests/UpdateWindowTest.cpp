/*
 * Drives the updater's window, and for some tests the built updater program, against the local
 * HTTPS server. A window's run goes on while events are handled, so the tests show the form, pump
 * events until the run has finished and then read its controls, the program folder and the
 * settings. Timers look into a run while it waits; they fire because the installed user interface
 * handles events during these waits. The process tests share the sandbox through inherited
 * environment variables, and find, signal or kill the updater to check restart, recovery and the
 * saved log.
 */
#include "updater/update/widgets/uUpdateMain.h"

#include "helpers/Cp950.h"
#include "mainwindow/ZvrWin.h"
#include "recordmodel/widgets/testsupport/AccessibleTree.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "updater/update/InstallJournal.h"
#include "updater/update/tests/UpdateFixture.h"

#include <QCheckBox>
#include <QAccessible>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <memory>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The scripted interface, letting the window's events run while the run waits.
class PumpingUserInterface : public ScriptedUserInterface {
public:
    // Without the event handling here a timer of a test could not fire while the run waits for the
    // server, and the window would not be repainted or take clicks.
    void ProcessPendingEvents() override {
        ++pendingEventRuns;
        QCoreApplication::processEvents();
    }
};

// Puts the pumping interface in place for one test and gives the former one back afterwards.
class ScopedPumpingUserInterface {
public:
    // The pointer is kept before ownership passes to the installed interface; it is valid as long
    // as that interface stays installed.
    ScopedPumpingUserInterface() : ui_(new PumpingUserInterface) {
        previous_ = InstallUserInterface(std::unique_ptr<UserInterface>(ui_));
    }
    // Taking the former interface back also drops the pumping one, so ui_ must not be used from
    // here on.
    ~ScopedPumpingUserInterface() { InstallUserInterface(std::move(previous_)); }
    PumpingUserInterface* operator->() { return ui_; }

private:
    // Not owned.
    PumpingUserInterface* ui_;
    std::unique_ptr<UserInterface> previous_;
};

// Handles events until the condition holds, and returns false after the given seconds. The
// condition is tested before the clock, so it is tried at least once. The limit is looked at
// between two rounds of events, so a handler that runs long can exceed it.
bool WaitUntil(const std::function<bool()>& done, int seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents();
        // Keeps the loop from using a whole processor while a server or another process works.
        QThread::msleep(5);
    }
    return true;
}

// The release in these lists is 105 of 1060601, so the installed version in the settings decides
// whether a run has something to do.
std::string List(const std::string& items) {
    return "<?xml version=\"1.0\"?>\n<Nomira><Version>105</Version><VersionDate>1060601</VersionDate>" + items +
           "</Nomira>";
}

// The item has the release's version and date and an empty install path, which means the program
// folder itself.
std::string Item(const std::string& base, const std::string& name, const std::string& path, const std::string& action) {
    return "<UpdateList><Name>" + name + "</Name><Version>105</Version><VersionDate>1060601</VersionDate><DownloadPath>" +
           base + path + "</DownloadPath><InstallPath></InstallPath><Action>" + action + "</Action></UpdateList>";
}

// Column 1 holds the message and column 0 the time; each row must have its cell in column 1.
std::vector<std::string> LogTexts(QTableWidget& grid) {
    std::vector<std::string> texts;
    for (int row = 0; row < grid.rowCount(); ++row)
        texts.push_back(grid.item(row, 1)->text().toStdString());
    return texts;
}

class UpdateWindowTest : public ::testing::Test {
protected:
    // The members exist before this body runs, so the settings go into the sandbox's hive. 104 is
    // older than the lists' 105, so a test finds an update unless it changes the version.
    UpdateWindowTest() {
        TUpdateSandbox::UseServer(server);
        TUpdateSandbox::SetSetting("Version", "104");
        TUpdateSandbox::SetSetting("Date", "1050518");
    }
    // The last path is the updater's own file, which the window shows in its title.
    TUpdateOptions Options() const { return {sandbox.ProgramDir(), "", sandbox.ProgramDir() + "update"}; }
    // The window of a run that finds the installed version current, shown
    // until the run is done.
    std::unique_ptr<TfrmUpdateMain> RunFindingNothingNew() {
        // Equal to the list's release. The item in the reply has no scripted download, as the run
        // must end without asking for it.
        TUpdateSandbox::SetSetting("Version", "105");
        TUpdateSandbox::SetSetting("Date", "1060601");
        server.Queue(UpdateListPath,
                     TScriptedReply::Text(List(Item(server.BaseURL(), "a.dat", "/files/a.dat", "D"))));
        auto form = std::make_unique<TfrmUpdateMain>(Options());
        // No call starts the run: it begins and goes on as the window's events are handled.
        ShowActive(*form);
        EXPECT_TRUE(WaitUntil([&] { return form->Run().Finished(); }));
        return form;
    }

    // Declared first, so it is made before the interface and the server and outlives both; the
    // environment it sets holds for the whole test.
    TUpdateSandbox sandbox;
    ScopedPumpingUserInterface ui;
    TLocalTaxServer server{UpdateTestCertificates().server};
};

TEST_F(UpdateWindowTest, ShowsTheRunWhileItDownloadsAndWhenItIsDone) {
    const std::string base = server.BaseURL();
    server.Queue(UpdateListPath, TScriptedReply::Text(List(Item(base, "a.dat", "/files/a.dat", "D"))));
    // Sent slowly, so that the timer below gets to see the download under way.
    server.Queue("/files/a.dat", TScriptedReply::SlowBody(std::string(24 * 1024, 'a')));
    TfrmUpdateMain form(Options());
    QTableWidget* grid = Named<QTableWidget>(form, "vleLog");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "時間");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "訊息");
    EXPECT_GE(grid->columnWidth(0), 114);
    EXPECT_EQ(form.width(), 535);
    bool sawRunning = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &form, [&] {
        // Looks once, when a third of the 24 KB has arrived, so the controls are read in the
        // middle of the transfer.
        if (sawRunning || form.Run().View().progressPosition < 8 * 1024)
            return;
        sawRunning = true;
        EXPECT_TRUE(Named<QPushButton>(form, "btnCancel")->isEnabled());
        EXPECT_TRUE(Named<QGroupBox>(form, "gbDownload")->title().startsWith("下載訊息 "));
        // The bar's range is the size of the file in bytes, not a percentage.
        EXPECT_EQ(Named<QProgressBar>(form, "pbDownloadStatus")->maximum(), 24 * 1024);
        EXPECT_EQ(Named<QLabel>(form, "lblNewVersion")->text(), "105 1060601");
        SaveScreenshot(form, "uUpdateMain", "running");
    });
    poll.start(10);
    ShowActive(form);
    // The handler runs inside this wait; the form must outlive it, and the timer is destroyed
    // before the form.
    ASSERT_TRUE(WaitUntil([&] { return form.Run().Finished(); }));
    // If the timer had missed the download, the checks in its handler would have been skipped
    // without a trace.
    EXPECT_TRUE(sawRunning);
    EXPECT_EQ(form.Run().State(), TUpdateState::Done);
    EXPECT_EQ(form.windowTitle().toStdString(),
              "Update Program V2009080404(" + sandbox.ProgramDir() + "update )");
    const std::vector<std::string> texts = LogTexts(*grid);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "下載線上版本資訊中，請稍候... 謝謝！");
    EXPECT_EQ(texts.back(), "已經完成更新流程！");
    // The length of a date with the time to the second.
    EXPECT_EQ(grid->item(0, 0)->text().size(), 19);
    // The label follows the version recorded by the install; before it, 104 was installed.
    EXPECT_EQ(Named<QLabel>(form, "lblNowVersion")->text(), "105 1060601");
    EXPECT_EQ(Named<QGroupBox>(form, "gbDownload")->title(), "下載訊息");
    EXPECT_FALSE(Named<QPushButton>(form, "btnCancel")->isEnabled());
    EXPECT_EQ(sandbox.FileText("a.dat"), std::string(24 * 1024, 'a'));
    // The cancel button is off by now and so takes no focus, which leaves the log and the end
    // button.
    EXPECT_EQ(FocusChain(form), (std::vector<std::string>{"vleLog", "btnEnd"}));
    SaveScreenshot(form, "uUpdateMain", "done");
}

// A run that downloads nothing leaves the bar empty, not busy.
TEST_F(UpdateWindowTest, TheBarStaysEmptyWhenNothingIsDownloaded) {
    std::unique_ptr<TfrmUpdateMain> shown = RunFindingNothingNew();
    TfrmUpdateMain& form = *shown;
    ASSERT_TRUE(form.Run().Finished());
    EXPECT_EQ(LogTexts(*Named<QTableWidget>(form, "vleLog")).back(), "目前版本與最新版本相同！");
    const QProgressBar* bar = Named<QProgressBar>(form, "pbDownloadStatus");
    // Qt draws a bar whose minimum and maximum are both 0 as busy, so the range must stay open
    // while the value rests at the minimum.
    EXPECT_GT(bar->maximum(), bar->minimum());
    EXPECT_EQ(bar->value(), bar->minimum());
    SaveScreenshot(form, "uUpdateMain", "current");
}

// The maintenance pages never show; their controls do what the pages say
// when they are used.
TEST_F(UpdateWindowTest, TheHiddenMaintenancePagesDoWhatTheirControlsSay) {
    // One form is used for all the controls in turn, so the steps build on each other: the count
    // of list requests, the stored version and the kept list carry over. The comments below give
    // the count where it matters.
    const std::string base = server.BaseURL();
    const std::string dir = sandbox.ProgramDir();
    const std::string current = List(Item(base, "a.dat", "/files/a.dat", "D"));
    TUpdateSandbox::SetSetting("Version", "105");
    TUpdateSandbox::SetSetting("Date", "1060601");
    server.Queue(UpdateListPath, TScriptedReply::Text(current));
    TfrmUpdateMain form(Options());
    ShowActive(form);
    ASSERT_TRUE(WaitUntil([&] { return form.Run().Finished(); }));
    // Compares the beginning of the target, because the list's path is followed by "?ver=" and the
    // version.
    auto listRequests = [&] {
        const std::vector<TRecordedRequest> requests = server.Requests();
        return std::count_if(requests.begin(), requests.end(),
                             [](const TRecordedRequest& r) { return r.target.rfind(UpdateListPath, 0) == 0; });
    };
    auto log = [&] { return LogTexts(*form.vleLog); };

    // Hidden: the pages, and Button5 beyond the group's visible part; the keyboard reaches neither.
    EXPECT_EQ(form.width(), 535);
    EXPECT_FALSE(form.pgcMaintenance->isVisible());
    // The button may count as visible to Qt while its parent clips it, so the region really drawn
    // is checked.
    EXPECT_TRUE(form.Button5->visibleRegion().isEmpty());
    for (const std::string& control : FocusChain(form))
        EXPECT_TRUE(control != "Button5" && control != "btnReload") << control;
    // The reply is shown as it came, not as the parsed list written out again.
    EXPECT_EQ(form.Memo1->toPlainText().toStdString(), current) << "the last list reply";
    for (int page = 0; page < form.pgcMaintenance->count(); ++page) {
        form.pgcMaintenance->setCurrentIndex(page);
        SaveScreenshot(*form.pgcMaintenance, "uUpdateMain", "maintenance-" + std::to_string(page));
    }

    // "ShowXMLResult" shows the reply of "開始更新"; without "自動下載XML" it fetches nothing.
    form.chkShowResult->setChecked(true);
    // The second list reply; the first one was used up by the run at the start.
    server.Queue(UpdateListPath, TScriptedReply::Text(current));
    form.btnReloadClick();
    // Finished may still be true from the run before, so the wait also asks for the second
    // request.
    ASSERT_TRUE(WaitUntil([&] { return form.Run().Finished() && listRequests() == 2; }));
    ASSERT_FALSE(ui->messages.empty());
    EXPECT_EQ(ui->messages.back().text, current);
    // Without the automatic fetch the run is reset and ends at once: the log is empty and the
    // count of list requests stays at 2.
    form.ckbAutoGetXml->setChecked(false);
    form.btnReloadClick();
    ASSERT_TRUE(WaitUntil([&] { return form.Run().Finished(); }));
    EXPECT_EQ(listRequests(), 2);
    EXPECT_TRUE(log().empty());
    form.ckbAutoGetXml->setChecked(true);
    form.chkShowResult->setChecked(false);

    // Button9Click aborts the list request.
    server.Queue(UpdateListPath, TScriptedReply::Stalled());
    // The stalled reply would not end by itself, so the abort has to come from inside the wait.
    QTimer poll; // runs inside the run's wait for the list
    QObject::connect(&poll, &QTimer::timeout, &form, [&] {
        // The third request has reached the server and the run is still waiting for its answer, so
        // the abort meets a request in progress.
        if (listRequests() == 3 && form.Run().State() == TUpdateState::Fetching) {
            // Stopped first, so that events handled during the abort cannot bring a second one.
            poll.stop();
            form.Button9Click();
        }
    });
    poll.start(10);
    form.btnReloadClick();
    ASSERT_TRUE(WaitUntil([&] { return form.Run().Finished(); }));
    // An abort is reported like a failed connection; the log has no line of its own for it.
    EXPECT_EQ(log().back(), "下載 Config 資料失敗，請確認網路連線狀態！");

    // "變更版本" writes the version and starts up again.
    form.Button4->click();
    // 1000 is what the field holds when the form is made; the test has typed nothing yet. Only the
    // version is written, so the date in the label stays 1060601.
    EXPECT_EQ(TUpdateSandbox::Setting("Version"), "1000");
    EXPECT_EQ(form.lblNowVersion->text().toStdString(), "1000 1060601");

    // "不下載XML執行" runs from the kept list without asking the server for one.
    form.txtNow->setText("104");
    // Back to 104, because with 1000 installed the kept list's 105 would not be newer and nothing
    // would be downloaded.
    form.Button4->click();
    // Takes the place of a list fetched earlier; the run reads this file from the program folder.
    sandbox.WriteFile("config.xml", List(Item(base, "a.dat", "/files/a.dat", "D")));
    server.Queue("/files/a.dat", TScriptedReply::Binary("A-new"));
    form.Button3->click();
    ASSERT_TRUE(WaitUntil([&] { return form.Run().Finished(); }));
    EXPECT_EQ(form.Run().State(), TUpdateState::Done);
    // The log begins with the comparison, without the two lines about fetching the list.
    EXPECT_EQ(log().front(), "執行更新中！請稍候... 謝謝！");
    EXPECT_EQ(sandbox.FileText("a.dat"), "A-new");
    // Still 3: two answered requests and the aborted one.
    EXPECT_EQ(listRequests(), 3);
    // Cut off in the middle of an element, so it can't be parsed.
    sandbox.WriteFile("config.xml", "<Nomira><Version>");
    form.Button3->click();
    ASSERT_TRUE(WaitUntil([&] { return form.Run().Finished(); }));
    EXPECT_EQ(log(), std::vector<std::string>{"Config 資料異常！(Format ERROR)"});
    // The text is shown although parsing it failed, so a maintainer can see what is wrong with it.
    EXPECT_EQ(form.Memo1->toPlainText().toStdString(), "<Nomira><Version>");

    // "產生環境變數對照表": one line a shell folder name.
    form.Button11->click();
    // The closing line break would give an empty last entry, which would spoil the count.
    const QStringList lines = form.Memo1->toPlainText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(static_cast<size_t>(lines.size()), UpdateSupport::ShellFolderTable().size());
    EXPECT_TRUE(lines.front().startsWith("CSIDL_DESKTOP:")) << lines.front().toStdString();
    EXPECT_TRUE(lines.contains("CSIDL_COMMON_DOCUMENTS:" + QString::fromStdString(UpdateSupport::GetCommonDocumentsFolder())));

    // "..." chooses the source; "壓縮" and "解壓縮" make its ".ztv" and the inflated copy.
    const std::string source = dir + "source.txt";
    // 5000 equal letters compress well, and the character at the end, three bytes in UTF-8, shows
    // whether bytes beyond ASCII survive the round trip.
    sandbox.WriteFile("source.txt", std::string(5000, 's') + "源");
    // The scripted answer to the file dialog must be there before the click, because the dialog is
    // asked for inside it.
    ui->fileAnswers.push_back(source);
    form.Button2->click();
    EXPECT_EQ(form.edtFileName->text().toStdString(), source);
    form.Button7->click();
    EXPECT_EQ(ui->messages.back().text, "壓縮後檔案：" + source + ".ztv !");
    EXPECT_LT(fs::file_size(source + ".ztv"), 5000u);
    // The inflated copy gets ".unztv" added to the compressed name, so the source is not
    // overwritten and can be compared with it.
    form.Button10->click();
    EXPECT_EQ(ui->messages.back().text, "解壓縮後檔案：" + source + ".ztv.unztv !");
    EXPECT_EQ(sandbox.FileText("source.txt.ztv.unztv"), sandbox.FileText("source.txt"));

    // "變更PROXY": the list getter's proxy use; both getters' proxy when it is on.
    form.chkUseProxy->setChecked(true);
    form.edtProxyIP->setText("10.0.0.8");
    // The fields take effect with this click, not while they are edited.
    form.Button8->click();
    EXPECT_TRUE(form.Run().HTTPGetXML.Settings.UseProxy);
    EXPECT_EQ(form.Run().HTTPGetXML.Settings.ProxyURL, "10.0.0.8");
    // The test types no port, so 888 is what the form supplies. The file getter has received the
    // proxy as well, although the check box was read from the list getter.
    EXPECT_EQ(form.Run().HTTPGetFile.Settings.ProxyPort, "888");
    form.chkUseProxy->setChecked(false);
    form.Button8->click();
    EXPECT_FALSE(form.Run().HTTPGetXML.Settings.UseProxy);

    // Button5 fetches the test endpoint's list into "UUUU.XML".
    server.Queue("/zvr/servletzvrupdate", TScriptedReply::Binary("<Nomira/>"));
    // The request is finished when the click returns, so the file can be read without waiting.
    form.Button5->click();
    EXPECT_EQ(sandbox.FileText("UUUU.XML"), "<Nomira/>");

    // HTTPGet1 shows its answer or its failure in a message box.
    server.Queue("/maintenance", TScriptedReply::Text("hello"));
    // This getter takes neither address nor CA from the test's settings, so both are set by hand;
    // without the CA the server's certificate would not be accepted.
    form.Run().HTTPGet1.Settings.URL = base + "/maintenance";
    form.Run().HTTPGet1.Settings.CAFile = UpdateTestCertificates().caFile.string();
    // Returns after the answer has been handled, so the message is already there.
    form.Run().HTTPGet1.GetString();
    EXPECT_EQ(ui->messages.back().text, "hello");
    form.Run().HTTPGet1.GetString(); // nothing queued any more: the server answers 500
    // The text of a failure comes from the getter and may vary, so it is just required to be
    // another text and not empty.
    EXPECT_NE(ui->messages.back().text, "hello");
    EXPECT_FALSE(ui->messages.back().text.empty());
}

// The keyboard leaves the log by each of the Tab keys, and a screen reader
// meets a named window and a named log.
TEST_F(UpdateWindowTest, EveryTabKeyLeavesTheLogAndTheWindowIsNamed) {
    // The cancel button is off after the run, so the log and the end button are the two stops, and
    // both directions must lead from one to the other.
    std::unique_ptr<TfrmUpdateMain> shown = RunFindingNothingNew();
    TfrmUpdateMain& form = *shown;
    ASSERT_TRUE(form.Run().Finished());
    QTableWidget* grid = Named<QTableWidget>(form, "vleLog");
    ASSERT_TRUE(grid);
    // With a single row, a Tab key that moved inside the grid could go unnoticed.
    ASSERT_GT(grid->rowCount(), 1);
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Tab", Qt::Key_Tab, Qt::NoModifier},
                {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier},
                {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier},
                {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        // The key before has moved the focus away, so each round starts from the log's first cell.
        grid->setFocus(Qt::TabFocusReason);
        grid->setCurrentCell(0, 0);
        ASSERT_TRUE(grid->hasFocus());
        PressShortcutKey(grid, k.key, k.modifiers);
        // "取消下載" is off once the run is done: "結束" is the other stop.
        EXPECT_EQ(QApplication::focusWidget(), Named<QPushButton>(form, "btnEnd"));
        // A Qt table uses Tab to step through its cells unless told otherwise; the current row
        // must not move.
        EXPECT_EQ(grid->currentRow(), 0);
    }

    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), form.windowTitle());
    QAccessibleInterface* log = QAccessible::queryAccessibleInterface(grid);
    ASSERT_TRUE(log);
    // A table has no caption of its own, so the name is that of the group around it.
    EXPECT_EQ(log->text(QAccessible::Name), "下載訊息");
    // The whole window as a screen reader walks it: each control named, no name twice.
    EXPECT_THAT(ShownAccessibilityFaults(form, "uUpdateMain", "accessible"), ::testing::IsEmpty());
}

TEST_F(UpdateWindowTest, CancelStopsTheDownloadAndEndSavesTheLog) {
    const std::string base = server.BaseURL();
    server.Queue(UpdateListPath, TScriptedReply::Text(List(Item(base, "a.dat", "/files/a.dat", "D"))));
    // 64 KB sent slowly leave time to cancel after the first 2 KB.
    server.Queue("/files/a.dat", TScriptedReply::SlowBody(std::string(64 * 1024, 'a')));
    auto form = std::make_unique<TfrmUpdateMain>(Options());
    QTimer poll;
    // Acts through the button, as a user would, while the run waits for more data.
    QObject::connect(&poll, &QTimer::timeout, form.get(), [&] {
        if (form->Run().View().progressPosition > 2048)
            Click(*form, "btnCancel");
    });
    poll.start(10);
    ShowActive(*form);
    ASSERT_TRUE(WaitUntil([&] { return form->Run().Finished(); }));
    // A cancelled run ends as Stopped, not as Done; both count as finished.
    EXPECT_EQ(form->Run().State(), TUpdateState::Stopped);
    QTableWidget* grid = Named<QTableWidget>(*form, "vleLog");
    EXPECT_NE(std::find(LogTexts(*grid).begin(), LogTexts(*grid).end(), "使用者取消下載！"), LogTexts(*grid).end());
    // The part that had arrived was not moved into the program folder.
    EXPECT_EQ(sandbox.FileText("a.dat"), "<missing>");
    SaveScreenshot(*form, "uUpdateMain", "failed");
    Click(*form, "btnEnd");
    EXPECT_FALSE(form->isVisible());
    // The form is gone before the log is read, so the file must have been written by the closing.
    form.reset();
    ASSERT_EQ(std::distance(fs::directory_iterator(sandbox.ProgramDir() + "Log"), fs::directory_iterator()), 1);
    const std::string saved = FileBytes(fs::directory_iterator(sandbox.ProgramDir() + "Log")->path().string());
    // The "=" before the text and the line end after it show that the message is the whole text of
    // its line.
    EXPECT_NE(saved.find(Utf8ToCp950("=使用者取消下載！\r\n")), std::string::npos);
}

// The process whose program is the file, held by a pidfd; -1 when there is
// none. The updater that run.sh starts is no child of the test: a number
// would be taken by another process soon after it ended (numbers wrap within
// minutes on a busy machine), a pidfd never names another process.
int PidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
// Called by number through syscall. With no signal information and no flags it acts as kill does,
// but on the held process; it returns -1 on failure.
int PidfdSignal(int process, int signal) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, process, signal, nullptr, 0));
}

// Looks for a process by its program file, because run.sh and the detached start give the test no
// process number. The caller has to close the descriptor it gets.
int OpenProcessOf(const fs::path& program) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        // Entries without an "exe" link, and processes whose link may not be read, set the error
        // and are passed over instead of throwing.
        std::error_code ec;
        if (fs::read_symlink(entry.path() / "exe", ec) != program || ec)
            continue;
        // Only numbered entries get this far: "self" has such a link too, but it leads to the test
        // program and not to the updater.
        const int process = PidfdOpen(static_cast<pid_t>(std::stol(entry.path().filename().string())));
        // Still the program once held: the number was not taken meanwhile.
        if (process >= 0 && fs::read_symlink(entry.path() / "exe", ec) == program && !ec)
            return process;
        // The number went to another process between the two looks, so the descriptor is given up
        // and the search goes on.
        if (process >= 0)
            ::close(process);
    }
    return -1;
}

// A pidfd becomes readable when its process ends; with a timeout of 0 the poll just asks and does
// not wait.
bool ProcessGone(int process) {
    pollfd ended{process, POLLIN, 0};
    return ::poll(&ended, 1, 0) == 1;
}

// Waits for the run of the updater process to record the version, then ends
// it as the session would (and ends it in any case).
void EndWhenRecorded(const fs::path& program, const std::string& version) {
    // The process is taken hold of before the wait for the version, so that it can be ended even
    // if that wait fails.
    int process = -1;
    EXPECT_TRUE(WaitUntil([&] { return (process = OpenProcessOf(program)) >= 0; }, 20));
    // The updater inherited the sandbox's environment, so what it records can be read here.
    EXPECT_TRUE(WaitUntil([&] { return TUpdateSandbox::Setting("Version") == version; }, 60));
    // Without a process there is nothing to signal or close; the failure has been noted above.
    if (process < 0)
        return;
    // The updater answers SIGTERM by closing its window, which saves the log the callers read
    // afterwards. Its window stays open after the run, so the process must still be there.
    EXPECT_EQ(PidfdSignal(process, SIGTERM), 0);
    if (!WaitUntil([&] { return ProcessGone(process); }, 20)) {
        ADD_FAILURE() << "the updater did not end on SIGTERM";
        // An updater left running would go on working in a sandbox that is about to be deleted.
        PidfdSignal(process, SIGKILL);
    }
    ::close(process);
}

// Joins the log files in the order the folder gives them and turns code page 950 back into UTF-8,
// so callers can search for plain texts.
std::string SavedLog(const std::string& programDir) {
    std::string all;
    for (const auto& entry : fs::directory_iterator(programDir + "Log"))
        all += FileBytes(entry.path().string());
    return Cp950ToUtf8(all);
}

// Two processes take part: the window in the test fetches the new updater and starts it, and that
// program replaces the old one and installs the rest.
TEST_F(UpdateWindowTest, SelfUpdateRestartsIntoTheNewUpdaterWhichInstallsTheRest) {
    const std::string base = server.BaseURL();
    // A real program, as it is started below.
    const std::string newUpdater = FileBytes(ZVR_TEST_UPDATER);
    // No program at all, just bytes that must have been replaced at the end.
    sandbox.WriteFile("update", "the old updater");
    server.Queue(UpdateListPath, TScriptedReply::Text(List(Item(base, "update", "/files/update", "U") +
                                                                    Item(base, "a.dat", "/files/a.dat", "D"))));
    server.Queue("/files/update", TScriptedReply::Binary(newUpdater));
    server.Queue("/files/a.dat", TScriptedReply::Binary("A-new"));
    std::vector<std::string> started;
    {
        TfrmUpdateMain form(Options());
        // Stands in for the form's own way of starting a program, to note the call and give the
        // new process a platform that needs no display.
        form.StartDetached = [&](const std::string& program, const std::vector<std::string>& arguments,
                                 const std::string& folder) {
            started = {program, arguments.at(0), folder};
            // Holds the variables set by the sandbox, so the new updater uses the same registry
            // folders.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("QT_QPA_PLATFORM", "offscreen");
            QProcess process;
            process.setProgram(QString::fromStdString(program));
            process.setArguments({QString::fromStdString(arguments.at(0))});
            process.setWorkingDirectory(QString::fromStdString(folder));
            process.setProcessEnvironment(environment);
            return process.startDetached();
        };
        ShowActive(form);
        ASSERT_TRUE(WaitUntil([&] { return !started.empty(); }));
        // The run has not reached Done: the restart ends this window's part.
        EXPECT_EQ(form.Run().State(), TUpdateState::Restarting);
        EXPECT_FALSE(form.isVisible());
        ASSERT_FALSE(ui->messages.empty());
        EXPECT_EQ(ui->messages.back().text, "將更新\"新版更新程式\"，新版程式即將關閉重新啟動！");
    }
    // The argument "U" tells the new program that it was started by the updater it is to replace.
    EXPECT_EQ(started, (std::vector<std::string>{sandbox.ProgramDir() + "UpdateTmp", "U", sandbox.ProgramDir()}));
    // The process is looked for as UpdateTmp, the file it was started from, although it copies
    // itself over "update".
    EndWhenRecorded(sandbox.ProgramDir() + "UpdateTmp", "105");

    EXPECT_EQ(sandbox.FileText("update"), newUpdater); // replaced by the placed updater
    EXPECT_EQ(sandbox.FileText("UpdateTmp"), newUpdater);
    EXPECT_EQ(sandbox.FileText("a.dat"), "A-new");
    EXPECT_EQ(TUpdateSandbox::Setting("Date"), "1060601");
    TUpdateListFile kept;
    kept.Load(sandbox.ProgramDir() + "config.xml");
    // The mark makes the second run pass over the updater's item; otherwise it would fetch and
    // restart once more.
    EXPECT_EQ(GetNomira(kept.Document()).UpdateList().Item(0).Action(), "X");
    // The list, the updater and a.dat.
    EXPECT_EQ(server.Requests().size(), 3u); // the list once: the second run keeps it
    // The second run's log replaces the first one's of the same hour.
    const std::string log = SavedLog(sandbox.ProgramDir());
    EXPECT_NE(log.find("已經完成更新流程！"), std::string::npos) << log;
}

// The updater killed at points of its install; the next start of the updater
// leaves the folder wholly old or wholly new, with the version to match.
TEST_F(UpdateWindowTest, AnUpdaterKilledWhileItInstallsLeavesTheFolderWholeAtItsNextStart) {
    // Enough files for the install to last until a kill can hit it.
    const int files = 30;
    const std::string base = server.BaseURL();
    const std::string dir = sandbox.ProgramDir();
    // f100 to f129.
    auto name = [](int i) { return "f" + std::to_string(100 + i); };
    // The letter depends on the number, so a file restored under a wrong name would show: file 27
    // is 64 KB of "b", as 27 % 26 is 1, followed by "old" or "new".
    auto bytes = [](int i, const char* release) { return std::string(64 * 1024, 'a' + i % 26) + release; };
    std::string items;
    for (int i = 0; i < files; ++i)
        items += Item(base, name(i), "/files/" + name(i), "D");
    // The real updater, since a kill has to end a process of its own.
    fs::copy_file(ZVR_UPDATER, dir + "update");
    const std::string journal = dir + kInstallJournalName;
    // The install's journal lines so far; -1 when there is no journal.
    auto journalLines = [&]() -> int {
        std::ifstream in(journal);
        if (!in)
            return -1;
        const std::string text(std::istreambuf_iterator<char>(in), {});
        // A line still being written has no line break yet and is not counted.
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    };
    // The updater is a child of the test here, so QProcess can kill it and wait for its end
    // without a pidfd.
    auto start = [&](QProcess& process) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromStdString(dir));
        process.start(QString::fromStdString(dir + "update"), {});
        return process.waitForStarted(20000);
    };
    struct Point {
        const char* label;
        int lines; // kill once the journal has this many lines
    };
    // Placing a file adds one line, so the points are 1, 15 and 30 lines, and 31 with the commit
    // line. Up to 30 the next start has to undo the install; from 31 on it has to complete it.
    const Point points[] = {{"first file", 1}, {"half the files", files / 2}, {"all files", files},
                            {"marked as standing", files + 1}};
    // A kill may come too late, so the kills that hit the install are counted.
    int cutInstalls = 0;
    for (const Point& point : points) {
        SCOPED_TRACE(point.label);
        // Every third file, f100, f103 and so on, is missing beforehand. Undoing the install must
        // therefore delete ten files as well as put twenty back.
        for (int i = 0; i < files; ++i)
            if (i % 3)
                sandbox.WriteFile(name(i), bytes(i, "old"));
            else
                fs::remove(dir + name(i));
        // The version alone is enough: a date left by the point before does not matter, as 104 is
        // older than 105 with either date.
        TUpdateSandbox::SetSetting("Version", "104");
        server.Queue(UpdateListPath, TScriptedReply::Text(List(items)));
        for (int i = 0; i < files; ++i)
            server.Queue("/files/" + name(i), TScriptedReply::Binary(bytes(i, "new")));

        QProcess first;
        ASSERT_TRUE(start(first));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Also ends when the updater exits, when the version is recorded or after 60 seconds, so a
        // missed journal does not hang the test. The short sleep lets it catch the journal between
        // two lines.
        while (journalLines() < point.lines && first.state() == QProcess::Running &&
               TUpdateSandbox::Setting("Version") != "105" && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Ends the process at once, so it gets no chance to tidy up, unlike terminate below.
        if (first.state() == QProcess::Running)
            first.kill();
        ASSERT_TRUE(first.waitForFinished(20000));
        // A journal that is still there means the install was interrupted; a completed one removes
        // it.
        const bool cut = fs::exists(journal);
        cutInstalls += cut;

        // The next start: the list service answers with an error record.
        const size_t requests = server.Requests().size();
        // An error record ends this run before the comparison and the downloads, so changes to the
        // folder can come only from the recovery.
        server.Queue(UpdateListPath, TScriptedReply::Text("<result_id=1><result_data=STOP><date_time=0>"));
        QProcess next;
        ASSERT_TRUE(start(next));
        // The recovery comes before the request for the list, so the folder is settled once the
        // server has seen it.
        EXPECT_TRUE(WaitUntil([&] { return server.Requests().size() > requests; }, 60));
        // Lets the window close and save its log, which is searched below.
        next.terminate();
        ASSERT_TRUE(next.waitForFinished(20000));

        // The recorded version decides which set of files is expected; a mixture fails in either
        // case.
        const bool isNew = TUpdateSandbox::Setting("Version") == "105";
        for (int i = 0; i < files; ++i)
            EXPECT_EQ(sandbox.FileText(name(i)), isNew ? bytes(i, "new") : i % 3 ? bytes(i, "old") : "<missing>")
                << name(i);
        // Backups carry ".~" in their names, as in "a.dat.~oldq1w2e3"; neither way of recovering
        // may leave one behind.
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string file = entry.path().filename().string();
            EXPECT_EQ(file.find(".~"), std::string::npos) << file;
        }
        EXPECT_FALSE(fs::exists(journal));
        EXPECT_TRUE(fs::is_empty(dir + "TMP"));
        // The text is the beginning of the recovery's log line, so it does not tell which way the
        // install was settled. Without a cut there was nothing to recover.
        if (cut) {
            EXPECT_NE(SavedLog(dir).find("上次更新在安裝"), std::string::npos);
        }
    }
    // The install takes dozens of flushed writes; the journal is read far more often.
    EXPECT_GT(cutInstalls, 0) << "no kill fell inside the install";
}

// Covers the way from the main program to the updater: the script it writes, the start in the
// program folder and a full update.
TEST_F(UpdateWindowTest, RunScriptOfTheMainProgramStartsTheUpdaterAndRemovesItself) {
    const std::string base = server.BaseURL();
    server.Queue(UpdateListPath, TScriptedReply::Text(List(Item(base, "a.dat", "/files/a.dat", "D"))));
    server.Queue("/files/a.dat", TScriptedReply::Binary("A-new"));
    fs::copy_file(ZVR_UPDATER, sandbox.ProgramDir() + "update");
    // Writes run.sh into the folder ExeDir names, which the sandbox has set to its own.
    WriteRunBat();
    ASSERT_TRUE(fs::exists(sandbox.ProgramDir() + "run.sh"));
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Passed on by the shell to the updater it starts, together with the sandbox's folders.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    shell.setProcessEnvironment(environment);
    shell.setWorkingDirectory(QString::fromStdString(sandbox.ProgramDir()));
    shell.setProcessChannelMode(QProcess::ForwardedChannels);
    // The name is relative, so the working directory set above has to be the program folder.
    shell.start("/bin/sh", {"run.sh"});
    ASSERT_TRUE(shell.waitForStarted());
    // The updater's window would stay open after the update, so it is ended here before the test
    // waits for the shell.
    EndWhenRecorded(sandbox.ProgramDir() + "update", "105");
    ASSERT_TRUE(shell.waitForFinished(20000));
    EXPECT_EQ(shell.exitCode(), 0);
    // The script deletes itself, so a later start can't run a stale one.
    EXPECT_FALSE(fs::exists(sandbox.ProgramDir() + "run.sh"));
    EXPECT_EQ(sandbox.FileText("a.dat"), "A-new");
    // The version recorded at that moment was 104; the install changed it to 105 afterwards.
    EXPECT_EQ(server.Requests().at(0).target, std::string(UpdateListPath) + "?ver=104");
    EXPECT_NE(SavedLog(sandbox.ProgramDir()).find("已經完成更新流程！"), std::string::npos);
}

} // namespace
