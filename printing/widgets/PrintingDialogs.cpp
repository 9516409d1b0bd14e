/*
 * Hands both dialog functions over as callbacks, so the code that calls them needs no window
 * class.
 */
#include "printing/widgets/PrintingDialogs.h"

#include "helpers/widgets/QtUserInterface.h"
#include "printing/ReportOutput.h"
#include "printing/widgets/ReportPreview.h"
#include "printing/widgets/ZVRchkIDN.h"

void InstallPrintingDialogs() {
    SetReportPreviewer(ShowReportPreview);
    QtUserInterface::SetPasswordPrompt(ExecPasswordDialog);
}
