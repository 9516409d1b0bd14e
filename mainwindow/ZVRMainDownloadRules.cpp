/*
 * Derives button states from the login mode and the downloaded data without touching a widget, so
 * the caller applies the returned pair.
 */
#include "mainwindow/ZVRMainDownloadRules.h"

#include "exchange/widgets/DownldDepRules.h"
#include "helpers/ZVRLoginState.h"
#include "returndata/ZVRDataModule.h"

TButtonState DldIncomStateOnShow(int loginMode) { return {loginMode != LoginMode2D, true}; }

TButtonState DldIncomStateOnIDChange(TdmZVRMain& dm, int loginMode) {
    return {loginMode != LoginMode2D, AnyReportListOfKind(dm, "RptD") || AnyPersonDownloaded(dm)};
}

TButtonState DldDeductState(TdmZVRMain& dm, int loginMode) {
    return {loginMode != LoginMode2D, AnyReportListOfKind(dm, "Rpt2D") || AnyPersonDownloaded(dm)};
}

TButtonState DedMsgState(TdmZVRMain& dm) {
    // One record in one of the three tables is enough, and the same result sets both visibility
    // and enabling.
    const bool downloaded =
        dm.mpInsure.GetRecordCount() > 0 || dm.mpDeb.GetRecordCount() > 0 || dm.mpEdu.GetRecordCount() > 0;
    return {downloaded, downloaded};
}
