// The proxy settings program "ProxyWiz": one dialog, then "SetProxy.ini"
// beside the program.
#include "helpers/LogUtil.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRFolders.h"
#include "helpers/widgets/QtUserInterface.h"
#include "updater/proxywiz/widgets/PSMain.h"

#include <QApplication>

#include <iostream>
#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("網際網路稅務系統 代理伺服器設定"));
    InstallUserInterface(std::make_unique<QtUserInterface>());
    ExeDir = ProgramDir();
    TrimActionLog();
    AppendActionLog("系統啟動.");
    int status = 0;
    {
        TfrmPSMain dialog;
        try {
            EditProxySettings(ExeDir, [&dialog](const TProxyFields& opening) { return dialog.Ask(opening); });
        } catch (const std::exception& e) {
            std::cerr << e.what() << '\n';
            status = 1;
        }
    }
    AppendActionLog("系統結束.");
    return status;
}
