/*
 * Runs the proxy settings dialog once between two action log lines and turns an exception into
 * exit code 1.
 */
#include "updater/proxywiz/widgets/ProxyWizEntry.h"

#include "helpers/LogUtil.h"
#include "helpers/ZVRFolders.h"
#include "updater/proxywiz/widgets/PSMain.h"

#include <iostream>

int RunProxyWizEntry() {
    TrimActionLog();
    AppendActionLog("系統啟動.");
    int status = 0;
    {
        // The inner block destroys the dialog before the end line is logged.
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
