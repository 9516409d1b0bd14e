#include "mainwindow/ZVRMainPages.h"

#include "mainwindow/ZVRMain.h"

void InstallMainPages(TfrmZVRMain& form) {
    // One line a page unit, in page order.
    (void)form;
}
