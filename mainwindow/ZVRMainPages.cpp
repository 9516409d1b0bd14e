#include "mainwindow/ZVRMainPages.h"

#include "mainwindow/ZVRDeductPage.h"
#include "mainwindow/ZVRDeductTotalPage.h"
#include "mainwindow/ZVRMain.h"

void InstallMainPages(TfrmZVRMain& form) {
    // One line a page unit, in page order.
    InstallDeductPage(form, form.DataModule());
    InstallDeductTotalPage(form, form.DataModule());
}
