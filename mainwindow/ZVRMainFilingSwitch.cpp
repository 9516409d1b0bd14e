/*
 * Turns a running barcode session into household internet filing by changing the filing data,
 * login mode, visible controls and file settings in one pass. The filing record is emptied before
 * its panel is reset, and the tabs are swapped before the first page is shown.
 */
#include "mainwindow/ZVRMainFilingSwitch.h"

#include "helpers/ZVRLoginState.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/ZVRMainRules.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "returndata/ZVRDataModule.h"

namespace {

// A name the form does not know is skipped, so a control that was not built does not stop the
// switch.
void ShowNamed(TfrmZVRMain& form, const char* name, bool shown) {
    if (QWidget* control = form.NamedControl(name))
        control->setVisible(shown);
}

} // namespace

void SwitchToInternetFiling(TfrmZVRMain& form) {
    ShowNamed(form, "btnDownLoad", true);
    ShowNamed(form, "Label38", true);
    form.DataModule().mpUploadData.ClearRecords();
    form.mpnlUploadData->ClearData();
    form.mpnlUploadData->ResetData();
    SetLoginMode(LoginModeHousehold);
    form.BtnCheckNo->setVisible(true);
    form.pgcMain->SetTabVisible(pgPage9, true);
    form.pgcMain->SetTabVisible(pgPage11, true);
    form.pgcMain->SetTabVisible(pgPage12, false);
    ShowNamed(form, "momoMsg1", true);
    ShowNamed(form, "momoMsg2", true);
    for (const char* name : {"cbUpdate", "edtUpdateDate", "plUpdateDate", "labUpdateDate"})
        ShowNamed(form, name, false);
    DataFileExt = "NTW";
    // The result is dereferenced unchecked, so FilesOfMode must keep an entry for the household
    // login.
    const TModeFiles files = *FilesOfMode(LoginModeHousehold);
    form.DefaultExt = files.ext;
    form.sdSaveFilter = files.saveFilter;
    form.odOpenFilter = files.openFilter;
    form.ShowPageSilently(pgPage0);
    form.UpdatePageButtons();
    HouseholdChecked = false;
    HouseholdNo.clear();
}
