#include "mainwindow/ZVRMainPages.h"

#include "mainwindow/ZVRMain.h"
#include "mainwindow/ZVRMainIncomePage.h"

void InstallMainPages(TfrmZVRMain& form) {
    // One line a page unit, in page order.
    InstallIncomePage(form);
}
