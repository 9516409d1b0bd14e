#pragma once
// The entry of the proxy settings program "ProxyWiz", once its QApplication
// and user interface exist and ExeDir names the program folder: between the
// start and end lines of the action log, the dialog over "SetProxy.ini"
// beside the program. Returns the process's exit code: 1 when the file
// cannot be written (the reason on standard error).
int RunProxyWizEntry();
