#include "mainwindow/ZVRMainPages.h"

#include "mainwindow/ZVRMain.h"
#include "mainwindow/ZVRMainBasicIncomPage.h"
#include "mainwindow/ZVRMainBasicPage.h"
#include "mainwindow/ZVRMainCreditPages.h"
#include "mainwindow/ZVRMainSecuPages.h"

void InstallMainPages(TfrmZVRMain& form) {
    // One line a page unit, in page order.
    InstallBasicPage(form);
    InstallCreditPages(form);
    InstallBasicIncomPage(form);
    InstallSecuPages(form);
}
