/*
 * Runs the open and save commands of the main window. Opening asks for a path, reads the file into
 * the data module, resets the login state tied to the old return and refreshes the window through
 * FinishOpen. Saving first pushes the edits of the shown page into the records, then hands a
 * suggested file name to the form's SaveReturn. Errors caught on either path are shown only after
 * the busy state has been cleared.
 */
#include "mainwindow/ZVRMainFileCommands.h"

#include "exchange/widgets/ZVRSelectData.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRLoginState.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/ZVRMain.h"
#include "recordmodel/RecordText.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "returndata/ReturnFileOps.h"
#include "returndata/ZVRDataModule.h"

#include <QLabel>

#include <filesystem>
#include <optional>

namespace {

std::string FolderOf(const std::string& path) {
    return TrimBlanks(path).empty() ? std::string() : std::filesystem::path(path).parent_path().string();
}

// Leaves mpBasic on its first record as a side effect; a set without records gives an empty ID.
std::string PayerIDN(TdmZVRMain& dm) {
    TMemoryParsing& basic = dm.mpBasic;
    if (basic.GetRecordCount() == 0)
        return {};
    basic.First();
    return std::string(TrimBlanks(basic.GetFieldAsString("IDN")));
}

bool IsOnPage(TfrmZVRMain& form, QWidget* control) {
    QWidget* page = form.CurrentPage();
    return page && control && page->isAncestorOf(control);
}

// The window brought up to date after a file was read.
void FinishOpen(TfrmZVRMain& form, const std::string& idnBefore) {
    if (auto* labOrg = form.findChild<QLabel*>(QStringLiteral("labOrg")))
        labOrg->clear();
    form.Recalculate();
    form.mpnlHint->ResetData();
    UI().ProcessPendingEvents();
    form.pgcMainChange();
    // The household number and file password are kept only when the return just read has the same
    // taxpayer ID as the one before it.
    if (PayerIDN(form.DataModule()) != idnBefore) {
        HouseholdNo.clear();
        FilePassword.clear();
    }
    RebuyData.clear();
    form.SetBusy(false);
    form.FillUnicodeEditors();
}

} // namespace

std::string SuggestedSaveName(std::string_view taxpayerName, std::string_view dataFileExt) {
    std::string name(TrimBlanks(taxpayerName));
    // A slash would split the name into folders. The cast keeps UTF-8 bytes of 0x80 and above from
    // comparing as negative and being replaced: "王/明" with "NTW" gives "105年度-王_明.NTW".
    for (char& c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    return "105年度-" + name + "." + std::string(dataFileExt);
}

void acLoadFileExecute(TfrmZVRMain& form) {
    TdmZVRMain& dm = form.DataModule();
    // Must be read before OpenReturnFile replaces the records, because FinishOpen compares it with
    // the ID found afterwards.
    const std::string idnBefore = PayerIDN(dm);
    form.SetBusy(true);
    FileRequest request;
    request.kind = FileDialogKind::Open;
    request.title = "讀取申報資料檔";
    request.folder = FolderOf(CurrentDataFile);
    request.filter = form.odOpenFilter;
    const std::optional<std::string> path = UI().PromptFile(request);
    // A cancelled dialog and a failed read both end here, before any login state is reset or the
    // window is refreshed.
    if (!path || !OpenReturnFile(dm, *path)) {
        form.SetBusy(false);
        return;
    }
    std::optional<std::string> failure;
    try {
        HouseholdChecked = false;
        CreditCardPayAmount = Currency();
        form.ShowLoginCaption();
        if (LoadedFileYear != 105)
            ShowSelectData(0);
        form.ShowPageSilently(pgPage0);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // The window comes back whatever happened above.
    try {
        FinishOpen(form, idnBefore);
    } catch (const std::exception& error) {
        form.SetBusy(false);
        // The earlier error wins, since a failed refresh may only be its consequence.
        if (!failure)
            failure = error.what();
    }
    if (failure)
        ShowMsgError(*failure);
}

void acSaveFileExecute(TfrmZVRMain& form) { SavePendingReturn(form); }

TSaveOutcome SavePendingReturn(TfrmZVRMain& form) {
    TdmZVRMain& dm = form.DataModule();
    form.SetBusy(true);
    // Pending edits go into the return even when they fail their checks.
    form.SetQuietUpdate(true);
    try {
        // IsOnPage also turns away null panels, so only panels inside the page shown are written
        // back.
        for (TJDBMemoryParsingPanel* panel : {form.mpnlBasic, form.mpnlDeductTotal, form.mpnlMainland})
            if (IsOnPage(form, panel))
                panel->UpdateRecord();
    } catch (const std::exception& error) {
        form.SetQuietUpdate(false);
        form.SetBusy(false);
        ShowMsgError(error.what());
        return TSaveOutcome::Failed;
    }
    form.SetQuietUpdate(false);
    std::string name;
    // The record holds the name in CP950 while the suggestion is built in UTF-8. Without a record
    // the name stays empty and the suggestion is "105年度-." plus the extension.
    if (dm.mpBasic.GetRecordCount() > 0) {
        dm.mpBasic.First();
        name = Cp950ToUtf8(dm.mpBasic.GetFieldAsString("TAX_PAYER"));
    }
    return form.SaveReturn(SuggestedSaveName(name, DataFileExt));
}

void btnSaveClick(TfrmZVRMain& form) {
    const bool barcode = LoginMode == LoginMode2D;
    QWidget* filingPage = form.PageWidget(barcode ? pgPage12 : pgPage9);
    // The upload panels are not in SavePendingReturn's list, so their edits are written back here,
    // before the save action runs.
    if (form.CurrentPage() == filingPage)
        if (TJDBMemoryParsingPanel* panel = barcode ? form.mpnlUploadData2 : form.mpnlUploadData)
            panel->UpdateRecord();
    form.acSaveFile->trigger();
}

void InstallFileCommands(TfrmZVRMain& form) {
    form.OnLoadFile = [&form] { acLoadFileExecute(form); };
    form.OnSaveFile = [&form] { acSaveFileExecute(form); };
    // Drops every clicked connection that has the form as receiver, including one made by an
    // earlier call, so one click saves once.
    QObject::disconnect(form.btnSave, &QAbstractButton::clicked, &form, nullptr);
    QObject::connect(form.btnSave, &QAbstractButton::clicked, &form, [&form] { btnSaveClick(form); });
}
