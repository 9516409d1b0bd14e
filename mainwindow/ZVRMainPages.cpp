#include "mainwindow/ZVRMainPages.h"

#include "mainwindow/ZVRMain.h"
#include "mainwindow/ZVRMainBasicPage.h"
#include "mainwindow/ZVRMainCalcPages.h"
#include "mainwindow/ZVRMainListings.h"

void InstallMainPages(TfrmZVRMain& form) {
    // One line a page unit, in page order.
    InstallBasicPage(form);
    InstallListingButtons(form);
    InstallCalcPages(form);
}
