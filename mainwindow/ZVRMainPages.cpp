/*
 * Fills the frame's pages by calling one installer for each page unit or command group. The calls
 * run in sequence on the same form, so a later installer can use or replace what an earlier one
 * set up, while the reverse does not hold.
 */
#include "mainwindow/ZVRMainPages.h"

#include "mainwindow/ZVRAccountEditors.h"
#include "mainwindow/pages/deductions/ZVRDeductPage.h"
#include "mainwindow/pages/deductions/ZVRDeductTotalPage.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/pages/barcode/ZVRMainBarcodeFilingPage.h"
#include "mainwindow/pages/basictax/ZVRMainBasicIncomPage.h"
#include "mainwindow/pages/basic/ZVRMainBasicPage.h"
#include "mainwindow/pages/credits/ZVRMainCreditPages.h"
#include "mainwindow/pages/computation/ZVRMainCalcPages.h"
#include "mainwindow/pages/dependants/ZVRMainDepntPage.h"
#include "mainwindow/ZVRMainDownloads.h"
#include "mainwindow/ZVRMainFileCommands.h"
#include "mainwindow/pages/filing/ZVRMainFilingPage.h"
#include "mainwindow/pages/income/ZVRMainIncomeDialogs.h"
#include "mainwindow/pages/income/ZVRMainIncomePage.h"
#include "mainwindow/ZVRMainListings.h"
#include "mainwindow/pages/print/ZVRMainPrintPage.h"
#include "mainwindow/pages/securities/ZVRMainSecuPages.h"
#include "mainwindow/pages/filing/ZVRMainUpload.h"

void InstallMainPages(TfrmZVRMain& form) {
    // One line a page unit, in page order.
    InstallBasicPage(form);
    InstallDepntPage(form);
    InstallIncomePage(form);
    InstallIncomeDialogs(form);
    // Runs before InstallDeductPage, so it cannot count on anything that call builds.
    InstallDownloadButtons(form);
    InstallDeductPage(form, form.DataModule());
    InstallDeductTotalPage(form, form.DataModule());
    InstallCreditPages(form);
    InstallBasicIncomPage(form);
    InstallSecuPages(form);
    InstallCalcPages(form);
    // Only connects buttons the form already holds; it makes none itself.
    InstallListingButtons(form);
    InstallPrintPage(form);
    InstallAccountEditors(form);
    InstallFilingPage(form);
    InstallUpload(form);
    // Removes the clicked connections of btnSave that have the form as receiver, so one made by an
    // installer above would be lost here.
    InstallFileCommands(form);
    InstallBarcodeFilingPage(form); // over the barcode panel's editors
}
