/*
 * Assembles the hooks that connect the start-up dialog to the login steps, the first actions, the
 * file opening and the web links, then runs the dialog modally. The program's own hooks are set
 * first and WithDefaultHooks completes the set last.
 */
#include "mainwindow/ZvrWinStartUp.h"

#include "exchange/ServerAddresses.h"
#include "helpers/ZVRLoginState.h"
#include "identity/widgets/StartUpLogin.h"
#include "mainwindow/StartUpActions.h"

#include <filesystem>

TStartUpHooks ProgramStartUpHooks(std::function<void(const std::string& url)> openUrl,
                                  std::function<TDateTime()> now) {
    TStartUpHooks given;
    given.OpenLink = std::move(openUrl);
    given.WebSite = TaxWebPage("");
    given.ServiceHost = ServiceHostAddress();
    TStartUpLoginServices login;
    login.Today = std::move(now);
    given.LoginStep = StartUpLogin(std::move(login));
    given.FirstAction = StartUpFirstAction();
    given.OpenGivenFile = StartUpOpenGivenFile();
    // Button 1 loads the last-opened file the login read.
    given.LastFileKnown = [] {
        // The path is read when the hook is called, so a login made meanwhile counts. The error
        // code keeps a failing file test from throwing; it yields false.
        std::error_code error;
        return !LastOpenPath.empty() && std::filesystem::is_regular_file(LastOpenPath, error);
    };
    return WithDefaultHooks(std::move(given));
}

bool ShowProgramStartUp(std::function<void(const std::string& url)> openUrl, std::function<TDateTime()> now) {
    TfrmStartUp dialog(ProgramStartUpHooks(std::move(openUrl), std::move(now)));
    return dialog.exec() == QDialog::Accepted;
}
