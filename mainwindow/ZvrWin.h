#pragma once
// The program entry of ZvrWin. It lets one copy run at a time, tests that
// the program folder is writable, shows the security notice, creates the
// long-lived data modules and forms, fills in the missing settings, offers
// the version check with the hand-off to the updater, shows the start-up
// dialog and, once that is confirmed, runs the maximised main window until
// it closes. It holds the outermost exception handlers and writes the start
// and end lines of the action log.
//
// What the entry reaches outside itself goes through TZvrWinServices, so
// that tests can run it with scripted doubles; empty members take the
// program's own.
#include "helpers/DateTime.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TdmZVRMain;
class TSingleInstance;

struct TZvrWinServices {
    // The single-copy lock; none when another copy holds it.
    std::function<std::unique_ptr<TSingleInstance>()> AcquireSingleInstance;
    // The write test of a folder, as CheckDirAccess answers.
    std::function<int(const std::string& folder)> ProbeFolder;
    // The security notice, shown modally; its modal result.
    std::function<int()> ShowAttention;
    // The connection-settings notice, shown modally.
    std::function<void()> ShowTLSMsg;
    // The tax server's version reply; empty when the check failed and the
    // user was told why.
    std::function<std::string()> CheckVersion;
    // The start-up dialog, shown modally; true when it closed with OK.
    std::function<bool()> ShowStartUp;
    // The main window, made among the long-lived forms; it reaches the
    // start-up dialog again through the entry's services.
    std::function<std::unique_ptr<QWidget>(TdmZVRMain&, const TZvrWinServices&)> CreateMainWindow;
    // Runs the application until the main window closes.
    std::function<void(QWidget& mainWindow)> RunMessageLoop;
    // The clock.
    std::function<TDateTime()> Now;
    // Starts a program detached in a folder; true when it started.
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& folder)>
        StartDetached;
    // Opens a web page of the notices.
    std::function<void(const std::string& url)> OpenUrl;
};

// The entry's steps, from the single-copy test to the exit steps; the
// shared start-up (folders, message list, QApplication, user interface,
// pictures) has run. Returns the process's exit code.
int RunProgramEntry(TZvrWinServices services = {});

// The end-of-season notice, then the start-up dialog; true when the dialog
// closed with OK.
bool RunStartUpDialog(const TZvrWinServices& services);

// Writes the hand-off script to the updater beside the program; raises
// Exception when it cannot be written.
void WriteRunBat();

// The main window TfrmZVRMain (frmZVRMain) with the program's services: the
// start-up dialog for the return to the login, the household dialog, the
// deletion of the report copies and the print settings.
std::unique_ptr<QWidget> CreateMainWindowFrame(TdmZVRMain& dm, const TZvrWinServices& services);

// Runs the application's events until the window is closed; hiding it while
// a modal dialog runs (the return to the login) does not end the run.
void RunUntilClosed(QWidget& window);

// The shared start-up, once the QApplication and the user interface exist:
// the program's dialogs and captions, its folders (beside the executable
// unless `programDir` names them), the message list and the pictures. False
// after telling the user why it cannot go on.
bool PrepareProgramRun(const std::string& programDir = {});

// The whole program: the shared start-up, then the entry.
int ZvrWinMain(int argc, char** argv);
