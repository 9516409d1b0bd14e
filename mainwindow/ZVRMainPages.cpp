#include "mainwindow/ZVRMainPages.h"

#include "mainwindow/ZVRDeductPage.h"
#include "mainwindow/ZVRDeductTotalPage.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/ZVRMainBasicPage.h"
#include "mainwindow/ZVRMainIncomeDialogs.h"
#include "mainwindow/ZVRMainIncomePage.h"
#include "mainwindow/ZVRMainListings.h"

void InstallMainPages(TfrmZVRMain& form) {
    // One line a page unit, in page order.
    InstallBasicPage(form);
    InstallIncomePage(form);
    InstallIncomeDialogs(form);
    InstallDeductPage(form, form.DataModule());
    InstallDeductTotalPage(form, form.DataModule());
    InstallListingButtons(form);
}
