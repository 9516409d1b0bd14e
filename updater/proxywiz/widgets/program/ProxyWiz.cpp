// The proxy settings program "ProxyWiz": one dialog, then "SetProxy.ini"
// beside the program.
#include "helpers/UserInterface.h"
#include "helpers/ZVRFolders.h"
#include "helpers/widgets/QtUserInterface.h"
#include "recordmodel/widgets/AccessibleCaptions.h"
#include "recordmodel/widgets/ScreenFit.h"
#include "updater/proxywiz/widgets/ProxyWizEntry.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv) {
    // Qt needs the application object before the first widget; it outlives the dialog, which
    // RunProxyWizEntry creates and destroys.
    QApplication app(argc, argv);
    InstallAccessibleCaptions();
    QApplication::setApplicationName(QStringLiteral("網際網路稅務系統 代理伺服器設定"));
    InstallUserInterface(std::make_unique<QtUserInterface>());
    InstallScreenFit();
    // Set before the entry runs, which passes ExeDir on as the folder of "SetProxy.ini".
    ExeDir = ProgramDir();
    return RunProxyWizEntry();
}
