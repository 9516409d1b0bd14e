/*
 * Runs the program from start to exit. ZvrWinMain makes the application and its user interface,
 * PrepareProgramRun readies folders, messages and pictures, and RunProgramEntry takes the
 * single-copy lock, settles an interrupted update and shows the security notice. RunModules then
 * builds the long-lived modules, offers the version check and opens the main window, which
 * RunUntilClosed holds in an event loop of its own. Dialogs, clock and process start go through
 * TZvrWinServices, where WithProgramServices fills what the caller left empty. TProgramForms owns
 * the modules and frees them when RunProgramEntry returns.
 */
#include "mainwindow/ZvrWin.h"

#include "exchange/ServerAddresses.h"
#include "exchange/ZVRIO.h"
#include "exchange/ZVRIODataModule_87.h"
#include "exchange/widgets/ZVRSelectDepnts.h"
#include "helpers/ApplicationTitle.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/PendingEventsHold.h"
#include "helpers/ZVREnvironment.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/ZVRWait.h"
#include "helpers/widgets/ProgramPictures.h"
#include "helpers/widgets/QtTranslations.h"
#include "helpers/widgets/QtUserInterface.h"
#include "identity/FrontEndSigner.h"
#include "identity/widgets/CardDialogs.h"
#include "identity/widgets/ZVRCreditMsg.h"
#include "identity/widgets/ZVRHouhld.h"
#include "identity/widgets/ZVRImgMsg.h"
#include "exchange/ServerAddresses.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/ZVRAttention.h"
#include "mainwindow/pages/deductions/ZVRDeductPersonLists.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/ZVRNotBig5Msg.h"
#include "mainwindow/ZVRTLSMsg.h"
#include "mainwindow/ZvrWinRules.h"
#include "mainwindow/ZvrWinStartUp.h"
#include "platform/ComObj.h"
#include "platform/SingleInstance.h"
#include "printing/PrintSettings.h"
#include "printing/ReferenceListCopies.h"
#include "printing/ReportCopies.h"
#include "printing/widgets/PrintingDialogs.h"
#include "recordmodel/widgets/AccessibleCaptions.h"
#include "recordmodel/widgets/ScreenFit.h"
#include "returndata/RegistrySettings.h"
#include "returndata/ZVRDataModule.h"
#include "updater/update/InstallJournal.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <filesystem>

namespace {

constexpr const char* ProgramTitle = "Nomira";
constexpr const char* SystemErrorLog = "System Error: ";
constexpr const char* SystemErrorText = "系統錯誤：";

// The data modules and forms that live until the program ends, freed in
// the reverse order of their making.
struct TProgramForms {
    std::vector<std::unique_ptr<QWidget>> notices; // shown before the modules exist
    std::unique_ptr<TdmZVRMain> dm;
    std::unique_ptr<TdmZVRIO_87> io87;
    std::unique_ptr<QWidget> frmZVRMain;
    std::unique_ptr<TdmZVRIO> io;
    std::unique_ptr<TfrmCreditMsg> creditMsg;
    std::unique_ptr<TfrmNotBig5Msg> notBig5Msg;
    std::unique_ptr<TfrmTLSMsg> tlsMsg;

    // Written out by hand because the order matters: the dialogs go first, then the modules they
    // may use, and the main data module after everything built on it.
    ~TProgramForms() {
        tlsMsg.reset();
        notBig5Msg.reset();
        frmCreditMsg = nullptr;
        creditMsg.reset();
        FreeImgMsgForm();
        // The data module outlives io, so its pointer is cleared before io is freed, and the
        // frame's destruction cannot reach a dead object through it.
        if (dm)
            dm->ZVRIO = nullptr;
        io.reset();
        frmZVRMain.reset(); // the frame clears its global
        // The global is cleared only while it names this run's module; one set by other code is
        // left alone.
        if (dmZVRIO_87 == io87.get())
            dmZVRIO_87 = nullptr;
        io87.reset();
        if (dmZVRMain == dm.get())
            dmZVRMain = nullptr;
        dm.reset();
        notices.clear();
    }
};

// The pointer must hold an exception, because rethrowing a null one is undefined. The callers pass
// std::current_exception() from inside a catch block.
std::string ExceptionText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "未知的錯誤";
    }
}

// Fills only the empty entries, so a caller can replace single steps. OpenUrl and Now must be
// settled before ShowAttention and ShowStartUp, whose closures copy them. The closures that refer
// to forms require it to outlive the services.
TZvrWinServices WithProgramServices(TZvrWinServices services, TProgramForms& forms) {
    if (!services.AcquireSingleInstance)
        services.AcquireSingleInstance = [] { return TSingleInstance::TryAcquire(ProgramFileName()); };
    if (!services.ProbeFolder)
        services.ProbeFolder = [](const std::string& folder) { return CheckDirAccess(folder); };
    if (!services.OpenUrl)
        services.OpenUrl = OpenWebPage;
    if (!services.ShowAttention)
        services.ShowAttention = [&forms, openUrl = services.OpenUrl] {
            TAttentionHooks hooks;
            hooks.OpenUrl = openUrl;
            hooks.ShowNotBig5Msg = [&forms, openUrl] {
                auto notice = std::make_unique<TfrmNotBig5Msg>(openUrl);
                frmNotBig5Msg = notice.get();
                notice->exec();
                // The notice is kept after it closes, so frmNotBig5Msg still names a living object
                // until CreateProgramModules points it at the long-lived one.
                forms.notices.push_back(std::move(notice));
            };
            TfrmAttention attention(hooks);
            return attention.exec();
        };
    if (!services.ShowTLSMsg)
        services.ShowTLSMsg = [&forms] {
            forms.tlsMsg = std::make_unique<TfrmTLSMsg>();
            forms.tlsMsg->exec();
        };
    if (!services.CheckVersion)
        services.CheckVersion = [] { return dmZVRMain->ZVRIO->CheckVersion(); };
    if (!services.Now)
        services.Now = [] { return Now(); };
    if (!services.ShowStartUp)
        services.ShowStartUp = [openUrl = services.OpenUrl, now = services.Now] {
            return ShowProgramStartUp(openUrl, now);
        };
    if (!services.CreateMainWindow)
        services.CreateMainWindow = CreateMainWindowFrame;
    if (!services.RunMessageLoop)
        services.RunMessageLoop = RunUntilClosed;
    if (!services.StartDetached)
        services.StartDetached = [](const std::string& program, const std::vector<std::string>& arguments,
                                    const std::string& folder) {
            QStringList list;
            for (const std::string& argument : arguments)
                list << QString::fromStdString(argument);
            return QProcess::startDetached(QString::fromStdString(program), list, QString::fromStdString(folder));
        };
    return services;
}

// Step 2: one copy at a time.
bool AnotherCopyRuns(const TZvrWinServices& services, std::unique_ptr<TSingleInstance>& lock) {
    // An empty lock is taken to mean that another copy runs. A lock that was won goes to the
    // caller, who has to keep it for the whole run.
    lock = services.AcquireSingleInstance();
    if (lock)
        return false;
    MessageRequest box;
    box.style = MessageStyle::SystemBox;
    box.kind = MessageKindError;
    box.title = "系統啟動異常";
    box.text = "程式已在執行中‧‧‧\r\n本系統於同一時間，僅能執行一支程式，以維護系統安全。";
    UI().ShowMessage(box);
    return true;
}

// Once this copy is the only one: what a run ended in the middle of a
// settings rewrite left beside the program goes, and the component modules
// that ship there are registered where they are not yet.
void PrepareProgramFolder() {
    RemoveStaleTemporaries(ExeDir, kAtomicTempPrefix);
    const TModuleRegistration modules = RegisterProgramModules(ExeDir);
    for (const std::string& name : modules.registered)
        AppendActionLog("註冊：" + name);
    // A module that cannot be registered is only logged; the start goes on.
    for (const std::string& name : modules.failed)
        AppendActionLog("註冊失敗：" + name);
}

// Step 5: the security notice; false when the user leaves.
bool AcceptSecurityNotice(const TZvrWinServices& services) {
    // The main data module does not exist yet, so the settings are read through a
    // TRegistrySettings made on the spot. The addresses come before the notice because its links
    // may open web pages.
    LoadServerAddresses([](const std::string& name) { return TRegistrySettings().ReadSetting(name); });
    if (services.ShowAttention() != mrOk)
        return false;
    // Read after the notice has closed, since RunProgramEntry cleared AccessibleVersion and the
    // choice can be made only in between.
    AccessibleMode = AccessibleVersion ? "yes" : "no";
    HouseholdAddrEditable = true;
    return true;
}

// Step 6: the long-lived modules and forms, in the system's order, each of
// the later ones at its place: TdmZVRMain, TdmZVRIO_104, TdmZVRIO_87,
// TfrmZVRMain, TfrmZVRIncmCostItems, TfrmZVRIncmCostForTrans,
// TfrmDrugCostIncome, TfmInputPIN, TfrmZVRSelectDepnts, TfrmSelectProp,
// TfrmPropRVNUInput, TfrmCreditMsg, TdmZVRIO, TfrmZVRCurrentValue,
// TfrmNotBig5Msg.
void CreateProgramModules(const TZvrWinServices& services, TProgramForms& forms) {
    // Each global is set right after its object is made, so the constructors that follow can
    // already use it. io is built from dm and io87 and therefore comes after both.
    forms.dm = std::make_unique<TdmZVRMain>();
    dmZVRMain = forms.dm.get();
    forms.io87 = std::make_unique<TdmZVRIO_87>();
    dmZVRIO_87 = forms.io87.get();
    // The frame's hooks keep a reference to services, so the same object must stay alive while the
    // window can call them.
    forms.frmZVRMain = services.CreateMainWindow(*forms.dm, services);
    forms.creditMsg = std::make_unique<TfrmCreditMsg>();
    frmCreditMsg = forms.creditMsg.get();
    forms.io = std::make_unique<TdmZVRIO>(*forms.dm, *forms.io87);
    dmZVRIO = forms.io.get();
    forms.dm->ZVRIO = forms.io.get();
    forms.io->SelectDepnts = &SelectDepntsDialog();
    forms.io87->SelectDepnts = &SelectDepntsDialog();
    forms.io->FamilyReferenceLists = [dm = forms.dm.get()](const std::string& idn, bool show, bool withDeductions) {
        WriteFamilyReferenceListCopies(*dm, idn, show, withDeductions);
    };
    forms.notBig5Msg = std::make_unique<TfrmNotBig5Msg>(services.OpenUrl);
    frmNotBig5Msg = forms.notBig5Msg.get();
    UI().ProcessPendingEvents();
}

// The accessors refer to dm and must not be used after it is gone.
TSettingsAccess SettingsOf(TdmZVRMain& dm) {
    return {[&dm](const std::string& name) { return dm.ReadSetting(name); },
            [&dm](const std::string& name, const std::string& value) { dm.WriteSetting(name, value); },
            [](const std::string& text) { AppendActionLog(text); }};
}

// The tax server's reply, inside the wait box unless accessible.
std::string AskServerVersion(const TZvrWinServices& services) {
    // The destructor takes the box away even when CheckVersion throws. The choice is stored in
    // shown, so showing and hiding match whatever happens to AccessibleVersion meanwhile.
    struct WaitBox {
        bool shown = !AccessibleVersion;
        WaitBox() {
            if (shown)
                ShowWait("檢查版本資料中...");
        }
        ~WaitBox() {
            if (shown)
                HideWait();
        }
    } wait;
    return services.CheckVersion();
}

// Step 10: true when the updater was started and the program must end.
bool OfferVersionCheck(const TZvrWinServices& services, const TInstalledRelease& release) {
    // Refusals, a missing or unreadable answer and a current version give false, and the start
    // continues with the installed program.
    if (!ShowMsgYesNo("是否要連上網路，檢查是否有新版程式"))
        return false;
    switch (JudgeVersionReply(AskServerVersion(services), release.version, release.releaseDate)) {
    case TVersionReply::NoAnswer:
        return false;
    case TVersionReply::Unreadable:
        AppendActionLog("版本資料無法辨識");
        ShowMsgError("Error_Startup_VersionReply");
        return false;
    case TVersionReply::Current:
        ShowMsgInfo("此版已為最新版程式！");
        return false;
    case TVersionReply::Newer:
        break;
    }
    if (!ShowMsgYesNo("目前的程式版本並非最新版，是否要下載新版程式"))
        return false;
    // The script has to be on disk before the shell is started. Its name is relative and is found
    // because ExeDir is the working folder. If the process cannot be started the result is false,
    // and the program carries on as it is.
    WriteRunBat();
    return services.StartDetached("/bin/sh", {RunScriptName}, ExeDir);
}

void ShowMainWindow(const TZvrWinServices& services, QWidget& window) {
    HideWait();
    // The securities page holds back its code warnings while the tag is 1.
    if (QWidget* codeBox = window.findChild<QWidget*>(QStringLiteral("cjdb_SECU_CODE0")))
        codeBox->setProperty("Tag", 1);
    // Pending events run between the steps, never inside them.
    {
        TPendingEventsHold showing;
        window.show();
    }
    UI().ProcessPendingEvents();
    {
        TPendingEventsHold maximising;
        // The flag is added to the present state, so other state bits of the window survive.
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    }
    UI().ProcessPendingEvents();
    services.RunMessageLoop(window);
}

// Steps 6 to 13 once the notice is accepted; the outer and inner handlers.
int RunModules(const TZvrWinServices& services, TProgramForms& forms) {
    bool exitStepsDone = false;
    // Called from the normal path and from the outer handler. The flag is set before the work, so
    // a step that throws does not make the outer handler run them all again.
    auto exitSteps = [&] {
        if (exitStepsDone)
            return;
        exitStepsDone = true;
        // The global is still null when making the first module failed.
        if (dmZVRMain)
            dmZVRMain->gcaMain.SetActive(false);
        UI().ProcessPendingEvents();
        AppendActionLog("系統結束.");
        FinalizeFrontEnds();
        ClearLoginState();
    };
    try {
        ApplicationTitle = ProgramTitle;
        ReturnFileType = 'I';
        try {
            CreateProgramModules(services, forms);
            TdmZVRMain& dm = *forms.dm;
            // The order counts here: the digits of the program's own version feed
            // FillInVersionSettings, and the release it returns sets ReleaseDate and is what the
            // server's reply is judged against.
            const std::string programDigits = VersionDigits(GetVersionText(dm.verMain));
            TSettingsAccess settings = SettingsOf(dm);
            if (FillInTLSMsg(settings))
                services.ShowTLSMsg();
            TInstalledRelease release = FillInVersionSettings(settings, programDigits);
            ReleaseDate = release.releaseDate;
            // True means the updater is running, so neither the start-up dialog nor the main
            // window is opened.
            if (OfferVersionCheck(services, release))
                return 0;
            if (RunStartUpDialog(services))
                ShowMainWindow(services, *forms.frmZVRMain);
        } catch (...) {
            // Failures while the modules are made or the window runs end here: they are logged and
            // shown, then the exit steps run and the result is still 0.
            const std::string text = ExceptionText(std::current_exception());
            AppendActionLog(SystemErrorLog + text);
            ShowMsgError(SystemErrorText + text);
        }
        exitSteps();
        return 0;
    } catch (...) {
        // Reached when the inner handler or the exit steps throw. The user is told about missing
        // rights first and sees the actual text only on asking for details; the log gets it in
        // both cases.
        const std::string text = ExceptionText(std::current_exception());
        exitSteps();
        const int answer = ShowMsgErrorButtons(
            "系統錯誤：您登入系統的權限不足，請用較高權限之帳號登入後重新執行程式，若仍有其它問題，請聯絡客服人員！", {},
            ButtonSet({mbYes, mbNo}), {"詳細訊息", "關閉"});
        if (answer == mrYes)
            ShowMsgError(SystemErrorText + text);
        AppendActionLog(SystemErrorLog + text);
        return 1;
    }
}

// An update killed while it installed is put back or completed before the
// program uses its files.
void FinishUnfinishedUpdate() {
    const TRecovery recovery = RecoverUnfinishedInstall(ExeDir);
    // Only these two outcomes changed files, and only they are logged.
    if (recovery == TRecovery::RolledBack || recovery == TRecovery::RolledForward)
        AppendActionLog(RecoveryLogText(recovery));
}

} // namespace

// Used at the start and again by the main window through its RunStartUp hook. The warning after
// the filing season does not block anything; the dialog's own result alone decides.
bool RunStartUpDialog(const TZvrWinServices& services) {
    try {
        if (IsAfterFilingSeason(services.Now()))
            ShowMsgWarning("Error_OverTime", {FilingSeasonLastDayText()});
    } catch (...) {
        // A failure in the date check or its warning is shown as a bare box and swallowed, so the
        // dialog still opens.
        MessageRequest box;
        box.style = MessageStyle::SystemBox;
        box.text = "err";
        UI().ShowMessage(box);
    }
    const bool confirmed = services.ShowStartUp();
    UI().ProcessPendingEvents();
    return confirmed;
}

// Mode 0600 lets only the owner read and write the script. It needs no execute right, because
// OfferVersionCheck passes it to /bin/sh as an argument.
void WriteRunBat() { WriteFileAtomically(ExeDir + RunScriptName, RunScriptText(), 0600); }

// The hooks keep dm and services by reference, so both must be valid whenever the window calls
// one.
std::unique_ptr<QWidget> CreateMainWindowFrame(TdmZVRMain& dm, const TZvrWinServices& services) {
    TZVRMainServices frame;
    frame.RunStartUp = [&services] { return RunStartUpDialog(services); };
    // frmZVRMain is read when the hook is called; at this point the window has not been made.
    frame.ShowHouseholdCheck = [](bool entryOnly) { return ShowHouseholdCheck(entryOnly, frmZVRMain); };
    frame.DeleteReportFiles = [&dm] {
        const std::vector<std::string> kept = DeleteReportCopies(dm);
        if (frmZVRMain) {
            // The page is hidden even when some copies could not be deleted; those are then listed
            // in the error message.
            frmZVRMain->pgcMain->SetTabVisible(pgPage10, false);
            frmZVRMain->UpdatePageButtons();
        }
        if (kept.empty())
            ShowMsgInfo("檔案刪除成功");
        else
            ShowMsgError(ReportCopiesKeptText(kept));
    };
    frame.ApplyPrintSettings = [] { ApplyPrintSettings(); };
    // Web pages through the program's link opener; the help file by the desktop's handler.
    frame.OpenUrl = [&services](const std::string& target) {
        // An absolute path such as "/help/a.pdf" counts as a local file; a web address is never an
        // absolute path and goes to the opener.
        if (std::filesystem::path(target).is_absolute())
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(target)));
        else
            services.OpenUrl(target);
    };
    frame.Now = services.Now;
    frame.Today = [&services] {
        const DateParts today = DecodeDate(services.Now());
        return TMonthDay{today.month, today.day};
    };
    auto window = std::make_unique<TfrmZVRMain>(dm, std::move(frame));
    frmZVRMain = window.get();
    InstallDeductionDialogs(*window);
    return window;
}

// Returns once the window is closed. Quitting on the last closed window is switched off meanwhile,
// because exit steps and perhaps message boxes still follow, and the former setting is put back at
// the end.
void RunUntilClosed(QWidget& window) {
    QEventLoop loop;
    const bool quitOnLast = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    struct ClosedWatch : QObject {
        QEventLoop& loop;
        QPointer<QWidget> window;
        ClosedWatch(QEventLoop& l, QWidget& w) : loop(l), window(&w) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == window && event->type() == QEvent::Hide)
                QTimer::singleShot(0, this, [this] {
                    if (!window || (!window->isVisible() && !QApplication::activeModalWidget()))
                        loop.quit();
                });
            // The event is only watched and still reaches the window.
            return false;
        }
    } watch(loop, window);
    window.installEventFilter(&watch);
    QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
    // The window may already have been closed while ShowMainWindow handled pending events. No
    // further hide event would come then, and the loop would never end.
    if (window.isVisible())
        loop.exec();
    window.removeEventFilter(&watch);
    QApplication::setQuitOnLastWindowClosed(quitOnLast);
}

// Returns 1 when another copy runs, the folder cannot be used or a step fails, and 0 when the user
// declines the notice; otherwise the result comes from RunModules.
int RunProgramEntry(TZvrWinServices given) {
    // Declared before services, so the closures referring to forms are destroyed first. The lock,
    // declared later still, is held until RunModules has returned.
    TProgramForms forms;
    TZvrWinServices services = WithProgramServices(std::move(given), forms);
    AccessibleVersion = false;
    std::unique_ptr<TSingleInstance> lock;
    try {
        if (AnotherCopyRuns(services, lock))
            return 1;
        AppendActionLog("系統啟動.");
        // Runs after the lock is won, so that no second copy of the program is using the files
        // being restored.
        FinishUnfinishedUpdate();
        if (services.ProbeFolder(ExeDir) < 0) {
            ShowMsgInfo("權限不足，請用較高權限登入系統");
            return 1;
        }
        PrepareProgramFolder();
        if (!AcceptSecurityNotice(services))
            return 0;
    } catch (...) {
        const std::string text = ExceptionText(std::current_exception());
        AppendActionLog(SystemErrorLog + text);
        ShowMsgError(SystemErrorText + text);
        return 1;
    }
    return RunModules(services, forms);
}

bool PrepareProgramRun(const std::string& programDir) {
    InstallAccessibleCaptions();
    InstallScreenFit();
    LoadQtTranslations();
    InstallPrintingDialogs();
    InstallCardDialogs();
    InstallFrontEndSigner();
    try {
        // The folders come first, as the message list is looked up in ProgramDir() and its path
        // must be settled by then.
        InitProgramFolders(programDir);
        TrimActionLog();
        const std::string messageList = ProgramDir() + "MsgList.Txt";
        LoadMessageList(messageList);
        // A missing list does not stop the start. The warning is written out in full because a
        // message key could not be looked up without the list.
        if (!std::filesystem::exists(messageList))
            ShowMsgWarning("找不到訊息資料檔 " + messageList + "，系統訊息將以代碼顯示，請重新安裝本系統。");
        LoadProgramPictures();
    } catch (...) {
        const std::string text = ExceptionText(std::current_exception());
        AppendActionLog(SystemErrorLog + text);
        ShowMsgError(SystemErrorText + text);
        return false;
    }
    return true;
}

// The application must exist before any widget or picture is made. The guard is declared after it
// and so puts the previous user interface back while the application still lives.
int ZvrWinMain(int argc, char** argv) {
    QApplication application(argc, argv);
    struct UserInterfaceGuard {
        std::unique_ptr<UserInterface> previous = InstallUserInterface(std::make_unique<QtUserInterface>());
        ~UserInterfaceGuard() { InstallUserInterface(std::move(previous)); }
    } userInterface;
    if (!PrepareProgramRun())
        return 1;
    return RunProgramEntry();
}
