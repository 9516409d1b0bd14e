// The flows of the update, in three programs of the program folder:
//   update-offer     (ZvrWin) the version check finds a newer release, whose
//                    download is accepted: run.sh is written and the program
//                    ends; the updater run.sh starts plays ZVR_E2E_NEXT_FLOW
//                    into ZVR_E2E_NEXT_RESULT
//   update-run       (update) the run installs the list's newer files and
//                    records the release; the user ends it
//   update-current   (update) the run finds the installed release the newest
//   proxywiz         (ProxyWiz) the local network's proxy ZVR_E2E_PROXY_HOST,
//                    port ZVR_E2E_PROXY_PORT, saved with OK
//   version-current  (ZvrWin) the version check finds the installed release
//                    the newest; the start-up dialog is left
#include "e2e/E2ESteps.h"

#include "helpers/ZVRFolders.h"

#include <QLabel>
#include <QTableWidget>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// The updater that run.sh starts inherits the program's environment: named
// before the answer, its driver plays the next flow into a result file of its own.
void NameTheUpdaterFlow() {
    for (const auto& [variable, from] : {std::pair{"ZVR_E2E_FLOW", "ZVR_E2E_NEXT_FLOW"},
                                         std::pair{"ZVR_E2E_RESULT", "ZVR_E2E_NEXT_RESULT"}})
        ::setenv(variable, std::getenv(from) ? std::getenv(from) : "", 1);
}

TSteps UpdateOffered() {
    TSteps steps;
    ToVersionQuestion(steps, false);
    Expect(steps, QStringLiteral("是否要連上網路，檢查是否有新版程式"), QStringLiteral("Yes"));
    Answer(steps, QStringLiteral("目前的程式版本並非最新版，是否要下載新版程式"), QStringLiteral("Yes"));
    steps.back().act = [](QWidget& box) {
        CheckMessageBox(box);
        NameTheUpdaterFlow();
        ClickOn(box, QStringLiteral("Yes"));
    };
    return steps;
}

// The hand-off script beside the program, its lines joined by "|"; "none" without one.
std::string RunScript() {
    std::ifstream in(ExeDir + "run.sh");
    if (!in)
        return "none";
    std::string text(std::istreambuf_iterator<char>(in), {});
    for (char& c : text)
        if (c == '\n')
            c = '|';
    return text;
}

QString LastLogLine(QWidget& window) {
    auto* log = window.findChild<QTableWidget*>(QStringLiteral("vleLog"));
    QTableWidgetItem* last = log && log->rowCount() > 0 ? log->item(log->rowCount() - 1, 1) : nullptr;
    return last ? last->text() : QString();
}

// The updater's run ended with `last`: the log and the versions noted, the
// window ended with "結束".
TSteps UpdaterEnds(const QString& last) {
    TSteps steps;
    Add(steps, "updater: the run ends with " + last.toStdString(),
        [last]() -> QWidget* {
            QWidget* window = WindowNamed(QStringLiteral("frmUpdateMain"))();
            return window && LastLogLine(*window) == last && window->cursor().shape() != Qt::WaitCursor ? window
                                                                                                        : nullptr;
        },
        [](QWidget& window) {
            Driver().Note("run.sh: " + RunScript());
            auto* log = window.findChild<QTableWidget*>(QStringLiteral("vleLog"));
            for (int row = 0; row < log->rowCount(); ++row)
                Driver().Note("log: " + log->item(row, 1)->text().toStdString());
            for (const char* version : {"lblNowVersion", "lblNewVersion"})
                if (auto* label = qobject_cast<QLabel*>(Control(window, QString::fromLatin1(version))))
                    Driver().Note(std::string(version) + ": " + label->text().toStdString());
            ClickOn(window, QStringLiteral("btnEnd"));
        });
    return steps;
}

TSteps ProxyWizSettings() {
    TSteps steps;
    Add(steps, "proxy settings: the local network's proxy", ModalNamed(QStringLiteral("frmPSMain")),
        [](QWidget& dialog) {
            ClickOn(dialog, QStringLiteral("rbtnEtherNet"));
            TypeOver(dialog, QStringLiteral("edProxyIP"), Env("ZVR_E2E_PROXY_HOST"));
            TypeOver(dialog, QStringLiteral("edProxyPort"), Env("ZVR_E2E_PROXY_PORT"));
            Driver().Picture(dialog, "proxy typed");
            ClickOn(dialog, QStringLiteral("btnOk"));
        });
    return steps;
}

TSteps VersionCurrent() {
    TSteps steps;
    ToVersionQuestion(steps, false);
    Expect(steps, QStringLiteral("是否要連上網路，檢查是否有新版程式"), QStringLiteral("Yes"));
    for (const char* box : {"此版已為最新版程式！", "申報期間已於106年6月1日截止", "系統開放課稅資料查詢期間"})
        Expect(steps, QString::fromUtf8(box));
    Add(steps, "start-up: leave at the first screen", StartUpAt("GradBtn2"), [](QWidget& form) {
        for (const char* leave : {"btnExit", "btnCancel", "gdbtCancel2"})
            if (QWidget* button = form.findChild<QWidget*>(QString::fromLatin1(leave)); button && button->isVisible())
                return ClickOn(form, QString::fromLatin1(leave));
        Driver().Fail("no way to leave the start-up dialog");
    });
    return steps;
}

} // namespace

TSteps UpdateFlow(const std::string& name) {
    if (name == "update-offer")
        return UpdateOffered();
    if (name == "update-run")
        return UpdaterEnds(QStringLiteral("已經完成更新流程！"));
    if (name == "update-current")
        return UpdaterEnds(QStringLiteral("目前版本與最新版本相同！"));
    if (name == "proxywiz")
        return ProxyWizSettings();
    if (name == "version-current")
        return VersionCurrent();
    return {};
}
