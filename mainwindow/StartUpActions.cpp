/*
 * Carries out the start-up dialog's action buttons: it opens, downloads or imports a return into
 * the shared data module and accepts the dialog once the data is ready. The hook from
 * StartUpFirstAction builds a short-lived action object per click, which picks the action by the
 * button's name. For saved files and downloads LoadedFileYear then decides: 105 is taken over
 * directly, older data passes a selection dialog first. The login globals choose the file filter,
 * the download and the name written to the basic record. Dialogs and downloads that a caller may
 * replace are reached through the services, whose empty members are filled when the hook is made.
 */
#include "mainwindow/StartUpActions.h"

#include "exchange/ZVRIO.h"
#include "exchange/widgets/ZVRDownloadMsg.h"
#include "exchange/widgets/ZVRSelectData.h"
#include "exchange/widgets/ZVRSelectDownload.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/IdentityChecks.h"
#include "helpers/LogUtil.h"
#include "helpers/TextEncodings.h"
#include "helpers/UserInterface.h"
#include "helpers/ZLibTool.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/ZVRWait.h"
#include "identity/TAXNHICCLib.h"
#include "identity/widgets/ZVRStartUp.h"
#include "mainwindow/StartUpActionRules.h"
#include "mainwindow/ZVRMainRules.h"
#include "printing/widgets/DLRptSelect.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/RecordText.h"
#include "returndata/CalcPersons.h"
#include "returndata/DownloadMerge.h"
#include "returndata/LastOpenPaths.h"
#include "returndata/ReturnFileOps.h"
#include "returndata/ZVRDataModule.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Sort order of the income records, first field first, as SortAndFirst hands it to mpIncom.
constexpr const char* IncomSortFields = "RANK;IDN;INCM_CODE0;INCM_CODE1;BAN;INCM_AMT";

// Writes fields of the basic record (the first; appended when there is none).
void SetBasicFields(TdmZVRMain& dm, std::initializer_list<std::pair<const char*, std::string>> fields) {
    // Append or Edit must come before the field writes and Post after them, so all fields go into
    // one record in one edit. Fields not listed are left alone, which lets callers write just a
    // certificate kind.
    TMemoryParsing& basic = dm.mpBasic;
    if (basic.GetRecordCount() == 0) {
        basic.Append();
    } else {
        basic.First();
        basic.Edit();
    }
    for (const auto& [field, value] : fields)
        basic.SetFieldAsString(field, value);
    basic.Post();
}

// A private copy of a file, replacing an older one.
void CopyPrivately(const std::string& from, const std::string& to) {
    // Both calls throw on failure, so a caller that gets past them has a complete copy. The
    // permissions replace whatever copy_file carried over from the source.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
}

// Moves a file, replacing one of that name, also across file systems.
void MoveFile(const fs::path& from, const fs::path& to) {
    // The error code keeps a failed rename from throwing, since it is expected when the folders
    // lie on different file systems.
    std::error_code error;
    fs::rename(from, to, error);
    if (!error)
        return;
    // The source is removed after the copy has succeeded; if copy_file throws, the original is
    // still in place.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::remove(from);
}

// Takes files and whole folders alike. A missing path or a failed removal is ignored, so cleanup
// can run whether or not the work got as far as creating the path.
void RemoveQuietly(const fs::path& path) {
    std::error_code error;
    fs::remove_all(path, error);
}

// The folder the open dialogs start in: that of the last file, else the home folder.
std::string StartFolder(const std::string& lastFile) {
    if (TrimBlanks(lastFile).empty())
        return QDir::homePath().toStdString();
    return fs::path(lastFile).parent_path().string();
}

// Returns nullopt when the user picks nothing, which the callers treat as a silent end of the
// action.
std::optional<std::string> ChooseFile(const std::string& filter, const std::string& folder,
                                      const std::string& title = {}) {
    FileRequest request;
    request.kind = FileDialogKind::Open;
    request.title = title;
    request.folder = folder;
    request.filter = QtFileFilter(filter);
    return UI().PromptFile(request);
}

// The dialog disabled with the hourglass for the scope.
class BusyDialog {
public:
    // Pairs with the destructor, which undoes both steps in reverse order even when the guarded
    // call throws. The form must outlive this object, as it is held by reference.
    explicit BusyDialog(TfrmStartUp& form) : form_(form) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        form_.setEnabled(false);
    }
    ~BusyDialog() {
        form_.setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    // A copy would restore the override cursor twice and take away one set by somebody else.
    BusyDialog(const BusyDialog&) = delete;
    BusyDialog& operator=(const BusyDialog&) = delete;

private:
    TfrmStartUp& form_;
};

// Performs one action per object. It holds references to the form, the services and the data
// module, so all three must outlive it; the module is fetched once, in the constructor. What has
// to last between clicks lives in globals or in the form.
class TStartUpActions {
public:
    TStartUpActions(TfrmStartUp& form, const TStartUpActionServices& services)
        : form_(form), s_(services), dm_(services.DataModule()) {}

    void Run(const QString& button) {
        try {
            // Turns an exception that an action lets through into a message, so the dialog stays
            // open for another try. OpenGivenFile does not pass through here, and its exceptions
            // reach the hook's caller.
            RunAction(button);
        } catch (const std::exception& error) {
            ShowMsgError(error.what());
        }
    }

    // An unknown button name falls through all the comparisons and does nothing.
    void RunAction(const QString& button) {
        if (button == QLatin1String("btnLoadLastFile"))
            LoadLastFile();
        else if (button == QLatin1String("btnDownLoad"))
            Download();
        else if (button == QLatin1String("btnSelCodeDownload"))
            StartQueryCode();
        else if (button == QLatin1String("btnLoadRpt"))
            ImportBundle();
        else if (button == QLatin1String("btnLoadIWI"))
            ImportTaxOfficeFile();
        else if (button == QLatin1String("btnLoadFile"))
            LoadChosenFile();
        else if (button == QLatin1String("btnNoAction"))
            NewReturn();
    }

    // The file of the command line; true when the dialog closes with OK.
    bool OpenGivenFile() {
        // Element 0 is the program itself, so a file name needs at least two arguments. The error
        // code makes an unreadable path count as no file instead of throwing.
        const std::vector<std::string> arguments = s_.Arguments ? s_.Arguments() : std::vector<std::string>();
        std::error_code error;
        if (arguments.size() < 2 || !fs::is_regular_file(arguments[1], error))
            return false;
        if (!OpenReturnFile(dm_, arguments[1]))
            return false;
        // For year 105 the short circuit skips the selection dialog. The form is not accepted
        // here: the true result tells the caller to close it.
        if (LoadedFileYear == 105 || s_.SelectData(0)) {
            QApplication::beep();
            return true;
        }
        return false;
    }

private:
    // Sorting comes before First, so that the cursor ends on the first income record of the new
    // order.
    void SortAndFirst() {
        dm_.mpIncom.SetSortFields(IncomSortFields);
        dm_.mpIncom.Sort();
        dm_.mpBasic.First();
        dm_.mpDepnt.First();
        dm_.mpIncom.First();
    }
    // The ending for data that needs no further choice: tables sorted and at their first record,
    // then the dialog accepted.
    void TakeOver() {
        SortAndFirst();
        Close();
    }
    void Close() {
        QApplication::beep();
        form_.accept();
    }
    // After an older year's return was read: the items to keep.
    void SelectOlderItems() {
        // A cancelled selection leaves the dialog open, with the older return already read into
        // the data module.
        if (s_.SelectData(0))
            Close();
    }
    // Shared by the download and the tax office import: the persons are rebuilt first, then the
    // downloaded data is applied.
    void ApplyDownloaded() {
        BuildAllPersons(dm_);
        ApplyDownloadedData(dm_);
    }

    // ---- button 1 ----
    void LoadLastFile() {
        if (TrimBlanks(LastOpenPath).empty()) {
            ShowMsgInfo("查無上一次儲存的申報資料");
            return;
        }
        // Declared outside the block so that the busy state ends before SelectOlderItems can show
        // a dialog; otherwise the hourglass would stay over it.
        bool opened = false;
        {
            BusyDialog busy(form_);
            opened = OpenReturnFile(dm_, LastOpenPath);
        }
        if (!opened)
            return;
        if (LoadedFileYear == 105)
            TakeOver();
        else
            SelectOlderItems();
    }

    // ---- button 6 ----
    void LoadChosenFile() {
        const std::optional<std::string> path =
            ChooseFile(SavedReturnFilter(DataFileExt), StartFolder(LastOpenPath), "讀取申報資料");
        if (!path)
            return;
        // The login's name and its code, before the file's owner takes their place.
        const std::optional<std::string> name =
            TakenOverName(LoginMode, TaxpayerName, CertLoginName, LoginTaxpayerName);
        const std::string nameCode = TaxpayerNameCode;
        if (!OpenReturnFile(dm_, *path))
            return;
        // Recorded once the file has opened, so a file that fails does not replace the last good
        // path. Failing to save the path is merely logged, because the return itself is loaded.
        LastOpenPath = *path;
        try {
            SaveLastOpenPath();
        } catch (const std::exception& error) {
            AppendActionLog("無法記錄最近開啟的檔案: " + std::string(error.what()));
        }
        // Older returns leave here, before the login's name is written.
        if (LoadedFileYear != 105) {
            SelectOlderItems();
            return;
        }
        // Without a name neither field is touched, so name and code stay a matching pair from the
        // same source.
        if (name)
            SetBasicFields(dm_, {{"TAX_PAYER", *name}, {"NMCODE", nameCode}});
        TakeOver();
    }

    // ---- button 2 ----
    void Download() {
        // The failure text is kept instead of shown in the handler, so that the wait box is gone
        // and the controls are enabled again before any message appears. Both the good and the
        // failed path run through those lines.
        form_.pnlMain->setEnabled(false);
        form_.btnDownLoad->setEnabled(false);
        DownloadDateTime.clear();
        std::optional<std::string> failure;
        try {
            if (LoginMode == LoginModeCitizenCard || LoginMode == LoginModeFinancialCert)
                ShowWait("下載資料中...");
            s_.Download(LoginMode);
            AfterDownload();
        } catch (const std::exception& error) {
            failure = error.what();
        }
        HideWait();
        form_.btnDownLoad->setEnabled(true);
        form_.pnlMain->setEnabled(true);
        if (failure) {
            ReportDownloadFailure(*failure);
            return;
        }
        // Year 105 data closes the dialog at once, without the selection, the merge or the account
        // question.
        if (LoadedFileYear == 105) {
            Close();
            return;
        }
        const bool confirmed = s_.SelectDownload(1);
        // Confirmed or not, the persons and the downloaded records are brought up to date.
        ApplyDownloaded();
        // Asked after the merge and before closing, also when the selection was cancelled.
        KeepDownloadedAccount();
        if (confirmed)
            Close();
    }
    void AfterDownload() {
        // Year 87 marks a first download. Card and certificate logins write name, code and kind;
        // the household login has no name of its own to write here, so it sets just the kind.
        if (LoadedFileYear == 87) {
            if (NotesWanted())
                s_.ShowDownloadNotes();
            if (LoginMode == LoginModeCitizenCard)
                SetBasicFields(dm_, {{"TAX_PAYER", TaxpayerName},
                                     {"NMCODE", TaxpayerNameCode},
                                     {"PAYER_DL_CERTTP", DownloadCertKind(LoginMode)}});
            else if (LoginMode == LoginModeFinancialCert)
                SetBasicFields(dm_, {{"TAX_PAYER", CertLoginName},
                                     {"NMCODE", TaxpayerNameCode},
                                     {"PAYER_DL_CERTTP", DownloadCertKind(LoginMode)}});
            else if (LoginMode == LoginModeHousehold)
                SetBasicFields(dm_, {{"PAYER_DL_CERTTP", DownloadCertKind(LoginMode)}});
        }
        // Outside the year test, so a health card's kind is written whatever year was loaded.
        if (LoginMode == LoginModeHealthCard)
            SetBasicFields(dm_, {{"PAYER_DL_CERTTP", "A"}});
        // Includes the year 87 case above; accessible mode goes without these lists.
        if (LoadedFileYear < 105 && AccessibleMode != "yes")
            s_.ShowReferenceLists();
    }
    // The notes are shown if the login's own name is known. A household login needs none, and an
    // unlisted mode gets no notes.
    static bool NotesWanted() {
        switch (LoginMode) {
        case LoginModeCitizenCard: return !TrimBlanks(TaxpayerName).empty();
        case LoginModeFinancialCert: return !TrimBlanks(CertLoginName).empty();
        case LoginModeHealthCard: return !TrimBlanks(LoginTaxpayerName).empty();
        case LoginModeHousehold: return true;
        default: return false;
        }
    }
    // A downloaded refund account is kept only when the user wants it.
    void KeepDownloadedAccount() {
        // An empty table means no account was downloaded, and there is then no record to read or
        // edit.
        TMemoryParsing& account = dm_.mpTmpUpload;
        if (account.GetRecordCount() == 0)
            return;
        account.First();
        // The short circuit asks the question just when an account number is present. Yes keeps
        // the record as it is.
        if (TrimBlanks(account.GetFieldAsString("ACCT_NO")).empty() || ShowMsgYesNo("Hint_DownloadDeduct_Acc"))
            return;
        // After No the record stays, but its five account fields are blanked. Only the first
        // record is handled.
        account.Edit();
        for (const char* field : {"IDN", "BANK_TP", "BANK", "ACCT_NO", "ACCT_TP"})
            account.SetFieldAsString(field, "");
        account.Post();
    }
    void ReportDownloadFailure(const std::string& text) {
        // Tested before the text, because an abort also arrives as an exception and would
        // otherwise be shown as a download error.
        if (s_.DownloadCancelled && s_.DownloadCancelled()) {
            ShowMsgError("Error_IO_Cancel");
            return;
        }
        const std::string trimmed(TrimBlanks(text));
        // Both marks are required: the special box is for a health card failure that carries the
        // code together with a web address. Other texts are shown unchanged.
        if (LoginMode == LoginModeHealthCard && trimmed.find("A8002") != std::string::npos &&
            trimmed.find("https://") != std::string::npos) {
            ShowHealthCardPasswordError(trimmed);
            return;
        }
        ShowMsgError(text);
    }

    // ---- button 3 ----
    void StartQueryCode() {
        // Name and step are reset before AdvanceStep, so the query code pages start afresh and an
        // earlier name does not carry over.
        LoginTaxpayerName.clear();
        form_.Steps.HouseholdStep = 0;
        form_.AdvanceStep();
    }

    // ---- button 4 ----
    void ImportBundle() {
        ShowMsgInfo("Hint_import/export_rpt");
        // Runs before the file dialog, so the folder is emptied even if the user then cancels.
        ClearTempDir();
        const std::optional<std::string> chosen =
            ChooseFile("綜所稅網路申報匯出資料檔|*的匯出資料.Prn", QDir::homePath().toStdString());
        if (!chosen)
            return;
        const fs::path bundle = fs::path(TempDir) / "import.Tmp";
        const fs::path staging = fs::path(TempDir) / "import";
        const fs::path reports(PrnDataDir);
        const fs::path setAside = reports / "tmp";
        // The names come from the chosen file's name, not from the bundle's contents, so a renamed
        // bundle sets other copies aside.
        const std::vector<std::string> copies = BundleCopyNames(BundleKey(*chosen));
        std::vector<std::string> moved;
        bool imported = false;
        try {
            CopyPrivately(*chosen, bundle.string());
            // The copies of this key step aside for the bundle's.
            for (const std::string& name : copies)
                if (fs::exists(reports / name)) {
                    // Created on demand: without older copies of this key no "tmp" folder appears.
                    fs::create_directories(setAside);
                    MoveFile(reports / name, setAside / name);
                    // Listed after the move has succeeded, so a rollback touches just the files
                    // that really are in the "tmp" folder.
                    moved.push_back(name);
                }
            // The whole bundle is read into a private folder first, so a damaged or
            // refused one leaves nothing in the report folder.
            RemoveQuietly(staging);
            // The folder is closed to other users before anything is unpacked into it.
            fs::create_directory(staging);
            fs::permissions(staging, fs::perms::owner_all);
            UnpackFiles(bundle.string(), staging.string());
            imported = OpenBundledReturn(*chosen, staging);
        } catch (const std::exception& error) {
            AppendActionLog("匯入PRN發生錯誤 : " + std::string(error.what()));
            ShowMsgError(error.what());
        }
        // Covers both an exception and a refused bundle. Each file has its own handler, so one
        // that cannot be moved back does not stop the rest. After a success the old copies stay in
        // "tmp".
        if (!imported)
            for (const std::string& name : moved) {
                try {
                    MoveFile(setAside / name, reports / name);
                } catch (const std::exception& error) {
                    AppendActionLog("報表檔無法移回 : " + name + " " + error.what());
                }
            }
        // Cleanup comes after either outcome and before TakeOver, which closes the dialog.
        RemoveQuietly(staging);
        RemoveQuietly(bundle);
        if (imported) {
            ShowMsgInfo("匯入檔案成功");
            TakeOver();
        }
    }
    // The bundle's return data file of this login, opened; the bundle's
    // report copies then go into the report folder.
    bool OpenBundledReturn(const std::string& chosen, const fs::path& staging) {
        // The extension follows the present login, so a bundle exported under a login with another
        // extension has no file of this name and is refused.
        const std::string name = BundleDataFileName(chosen, DataFileExt);
        const fs::path data = staging / name;
        if (!fs::is_regular_file(data)) {
            AppendActionLog("匯入PRN發生錯誤，檔案資料不存在 : " + PrnDataDir + name);
            ShowMsgInfo("匯入收執聯與申報資料錯誤，請確定您的登入方式與匯出收執聯與申報資料時一致");
            return false;
        }
        if (!OpenReturnFile(dm_, data.string()))
            return false;
        // Removed first because the loop moves whatever is left in staging, and the return data
        // must not land among the reports.
        fs::remove(data);
        for (const fs::directory_entry& entry : fs::directory_iterator(staging))
            MoveFile(entry.path(), fs::path(PrnDataDir) / entry.path().filename());
        return true;
    }

    // ---- button 5 ----
    void ImportTaxOfficeFile() {
        ShowMsgInfo("Hint_Startup_import_iwi");
        ClearTempDir();
        const std::optional<std::string> chosen =
            ChooseFile("稽徵機關查詢之資料檔|*.DAT", QDir::homePath().toStdString());
        if (!chosen)
            return;
        // The import works on this copy, since the year bytes are rewritten later. It is removed
        // on success, refusal and exception alike.
        const std::string work = (fs::path(TempDir) / "tmpFile.tmp").string();
        try {
            ImportTaxOfficeCopy(*chosen, work);
        } catch (const std::exception& error) {
            ShowMsgError(error.what());
        }
        RemoveQuietly(work);
    }
    void ImportTaxOfficeCopy(const std::string& chosen, const std::string& work) {
        // A false result has two meanings: a position other than 0 is an error already reported,
        // while 0 means the file was not hexadecimal text.
        if (!HexTextFileToBinary(chosen, work)) {
            if (HexTextErrorPos != 0)
                return; // the converter has said why
            CopyPrivately(chosen, work); // not hexadecimal text: the file as it is
        }
        // The year is tested on the converted copy, before its bytes are changed below; afterwards
        // the test could not succeed on this file.
        if (!dm_.ZVRIO || dm_.ZVRIO->ReadFileYear(work) != 105) {
            ShowMsgInfo("Hint_Startup_ReadOldFile");
            return;
        }
        // Read as data of the interchange format.
        {
            // Opening for both input and output keeps the rest of the file while three bytes from
            // offset 5 are replaced. The flush exposes a write error here, and the block closes
            // the stream before the import reads the file.
            std::fstream file(work, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(5);
            file.write("087", 3);
            if (!file.flush())
                throw EFileError("無法寫入暫存檔", errno);
        }
        // The import remembers the file it read; the work file is not worth remembering.
        const std::string lastOpen = LastOpenPath;
        const bool imported = ImportDataFile(dm_, work);
        // The path is put back before the result is tested, so a failed import does not leave the
        // work file remembered either.
        if (LastOpenPath != lastOpen) {
            LastOpenPath = lastOpen;
            try {
                SaveLastOpenPath();
            } catch (const std::exception&) {
            }
        }
        if (!imported) {
            ShowMsgInfo("Hint_Startup_import_err");
            return;
        }
        dm_.mpBasic.First();
        // Checked on the first basic record, before any selection is offered.
        if (!IsIDNFormat(TrimBlanks(dm_.mpBasic.GetFieldAsString("IDN")))) {
            ShowMsgInfo("大陸或外籍人士無法使用匯入功能");
            return;
        }
        if (LoadedFileYear > 104)
            return;
        SortAndFirst();
        TaxOfficeImportMark = "Y";
        // Mode 0 stands for an import. On cancel the dialog stays open and the merge is skipped,
        // unlike after a download.
        if (!s_.SelectDownload(0))
            return;
        // Accepting the form does not leave this function: the message and the merge still run.
        Close();
        ShowMsgInfo("Hint_Startup_import");
        ApplyDownloaded();
    }

    // ---- button 7 ----
    void NewReturn() {
        // An empty key means there is nothing to ask, so the action goes straight on.
        const std::string question = NewReturnQuestion(LoginMode);
        if (!question.empty() && !ShowMsgYesNo(question))
            return;
        // These two logins already supply the owner, so the old records are cleared and the dialog
        // is done. The others go on to a further step of the dialog and clear nothing here.
        if (LoginMode == LoginModeCitizenCard || LoginMode == LoginModeFinancialCert) {
            dm_.ClearAllRecords();
            Close();
            return;
        }
        form_.AdvanceStep();
    }

    TfrmStartUp& form_;
    const TStartUpActionServices& s_;
    TdmZVRMain& dm_;
};

// Throws both for a missing module and for a mode without a download, so Download shows a message
// instead of treating the call as a success.
void DownloadOfLogin(int loginMode) {
    if (!dmZVRIO)
        throw Exception("下載失敗:申報資料模組尚未建立");
    switch (loginMode) {
    case LoginModeCitizenCard: dmZVRIO->DownloadByCitizenCard(); return;
    case LoginModeFinancialCert: dmZVRIO->DownloadByFinancialCert(); return;
    case LoginModeHealthCard: dmZVRIO->DownloadByHealthCard(); return;
    case LoginModeHousehold: dmZVRIO->DownloadByQueryCode(); return;
    default: throw Exception("下載失敗:此登入方式無法下載資料");
    }
}

} // namespace

// Members the caller has set are kept, so a single service can be replaced. The defaults look up
// their global modules when called, which allows the hooks to be made before those modules exist.
TStartUpActionServices WithDefaultActionServices(TStartUpActionServices services) {
    if (!services.DataModule)
        services.DataModule = []() -> TdmZVRMain& {
            if (!dmZVRMain)
                throw Exception("The main data module is not there");
            return *dmZVRMain;
        };
    if (!services.Download)
        services.Download = DownloadOfLogin;
    // A missing module counts as not cancelled, so the real failure text is shown.
    if (!services.DownloadCancelled)
        services.DownloadCancelled = [] { return dmZVRIO && dmZVRIO->Cancelled; };
    if (!services.SelectData)
        services.SelectData = [](int mode) { return ShowSelectData(mode); };
    if (!services.SelectDownload)
        services.SelectDownload = [](int mode) { return ShowSelectDownload(mode); };
    if (!services.ShowDownloadNotes)
        services.ShowDownloadNotes = [] {
            TfrmDownloadMsg notes;
            notes.exec();
        };
    // Copies DataModule, so it has to follow the block that fills it; copied earlier, an unset
    // function would be called.
    if (!services.ShowReferenceLists)
        services.ShowReferenceLists = [dm = services.DataModule] {
            TfmrDLRptSelect lists(dm());
            lists.exec();
        };
    if (!services.Arguments)
        services.Arguments = [] {
            std::vector<std::string> arguments;
            for (const QString& argument : QCoreApplication::arguments())
                arguments.push_back(argument.toStdString());
            return arguments;
        };
    return services;
}

std::function<void(TfrmStartUp&, const QString& button)> StartUpFirstAction(TStartUpActionServices services) {
    // The closure owns the completed services, and the temporary object refers to them for the
    // length of one call.
    return [services = WithDefaultActionServices(std::move(services))](TfrmStartUp& form, const QString& button) {
        TStartUpActions(form, services).Run(button);
    };
}

std::function<bool(TfrmStartUp&)> StartUpOpenGivenFile(TStartUpActionServices services) {
    // Calls OpenGivenFile without Run, as the caller needs its result.
    return [services = WithDefaultActionServices(std::move(services))](TfrmStartUp& form) {
        return TStartUpActions(form, services).OpenGivenFile();
    };
}
