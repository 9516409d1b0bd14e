#include "printing/ReportExport.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/DateTime.h"
#include "helpers/FileIO.h"
#include "helpers/InputPassword.h"
#include "helpers/LogUtil.h"
#include "helpers/TaxYear.h"
#include "helpers/UserInterface.h"
#include "helpers/ZLibTool.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "printing/PrintPage.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ReturnDataFile.h"
#include "returndata/ReturnFileOps.h"
#include "returndata/ZVRDataModule.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

const char* const CurrentScreenDataText =
    "請注意：當您日後匯入此檔案時，所帶入的申報資料為目前建檔畫面的資料狀態。"
    "申報上傳的資料內容，以收執聯之內容為主。";

bool FileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The export's work: the data file and the export password never outlive it.
class TExportRun {
public:
    explicit TExportRun(std::string dataFile) : dataFile_(std::move(dataFile)) {}
    ~TExportRun() {
        std::error_code error;
        std::filesystem::remove(dataFile_, error);
        std::filesystem::remove(dataFile_ + ".bak", error);
        ExportPassword.clear();
    }
    TExportRun(const TExportRun&) = delete;
    TExportRun& operator=(const TExportRun&) = delete;

private:
    std::string dataFile_;
};

// The upload's data copy enciphered anew under ExportPassword into the
// exported data file; raises when the copy is damaged or does not open
// under the household key.
void ReencipherUploadCopy(TdmZVRMain& dm, const std::string& upload, const std::string& exported) {
    const std::string stored = ReadFileBytes(upload);
    const std::string stream = UnsealBody(SealedBody(stored), ReportCopyPassword(dm, RptKindReceipt));
    dm.mpBasic.First();
    const std::string trailer = ReturnFileTrailer(TaxYear, Now(), dm.mpBasic.GetFieldAsString("TAX_PAYER"));
    WriteFileAtomically(exported, SealReturnFile(stream, ExportPassword, trailer));
}

// Makes the exported data file; true when it is there to be packed.
bool MakeExportedDataFile(TdmZVRMain& dm, const std::string& exported) {
    const std::string upload = UploadDataCopyName(dm);
    if (FileExists(upload)) {
        try {
            ReencipherUploadCopy(dm, upload, exported);
        } catch (const std::exception& e) {
            AppendActionLog("申報資料檔無法匯出: " + std::string(e.what()));
            ShowMsgInfo(CurrentScreenDataText);
            SaveReturnFile(dm, exported);
        }
        return FileExists(exported);
    }
    if (SaveReturnFile(dm, exported))
        return true;
    ShowMsgInfo("無法複製申報資料檔");
    return false;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

// The bundle's path chosen in the save dialog; nullopt when cancelled.
std::optional<std::string> AskBundleName(TdmZVRMain& dm) {
    FileRequest request;
    request.kind = FileDialogKind::Save;
    request.title = "儲存申報資料檔";
    request.folder = HomeFolder();
    request.fileName = ExportBundleStem(dm) + ".Prn";
    request.filter = "Prn (*.Prn)";
    std::optional<std::string> chosen = UI().PromptFile(request);
    if (!chosen || chosen->empty())
        return std::nullopt;
    if (std::filesystem::path(*chosen).extension().empty())
        *chosen += ".Prn";
    return chosen;
}

} // namespace

std::string ExportBundleStem(TdmZVRMain& dm) {
    return std::to_string(TaxYear) + "-" + MaskedIdentity(dm) + "-的匯出資料";
}

std::string UploadDataCopyName(TdmZVRMain& dm) {
    return PrnDataDir + ExportBundleStem(dm) + "tmp." + DataFileExt;
}

std::string ExportedDataFileName(TdmZVRMain& dm) {
    return PrnDataDir + ExportBundleStem(dm) + "." + DataFileExt;
}

void ExportRpt(TdmZVRMain& dm) {
    if (LoginMode == LoginModeCitizenCard || LoginMode == LoginModeFinancialCert ||
        LoginMode == LoginModeHealthCard)
        ShowMsgInfo("Hint_import/export_rpt1");
    ShowMsgInfo("Hint_import/export_rpt");
    const std::string payer = Cp950ToUtf8(TrimmedField(dm.mpBasic, "TAX_PAYER"));
    const std::string exported = ExportedDataFileName(dm);
    TExportRun run(exported);

    std::vector<std::string> files;
    for (const char* kind : ExportedKinds)
        if (const std::string copy = ReportCopyFileName(dm, kind); FileExists(copy))
            files.push_back(copy);
    const size_t copies = files.size();
    if (copies == 0) {
        ShowMsgInfo("無報表檔匯出");
        return;
    }
    ExportPassword = SettleFilePassword(TrimmedField(dm.mpBasic, "IDN"), SaveFilePasswordLadder).value_or("");
    if (MakeExportedDataFile(dm, exported))
        files.push_back(exported);

    const std::optional<std::string> target = AskBundleName(dm);
    if (!target)
        return;
    try {
        WriteFileAtomically(*target, PackedFiles(files) + OwnerTrailer(payer));
    } catch (const std::exception& e) {
        AppendActionLog("匯出資料檔產生失敗: " + std::string(e.what()));
        ShowMsgError("匯出資料檔無法產生：" + std::string(e.what()));
        return;
    }
    ShowMsgInfo("匯出收執聯等檔案完成，共將申報檔及" + std::to_string(copies) +
                "個報表檔放入匯出資料檔中。匯入時請使用本次設定之密碼開啟。");
}

void btnExportClick(TdmZVRMain& dm) {
    if (OpenReportCopy(dm, RptKindReceipt, {}, ReceiptTitle) == TCopyOpen::Failed)
        return;
    ExportRpt(dm);
}
