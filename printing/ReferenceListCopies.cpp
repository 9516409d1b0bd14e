/*
 * Prepares the reference lists, stores each as a report copy with a file name and password derived
 * from its kind, and reopens a stored copy for preview. The lists are rows of one table, chosen by
 * index. Writing goes through WriteCopy, which turns a standard exception from counting or saving
 * into a log line and an error message, so the following lists still get their turn. Page counts,
 * the PDF choice and the login mode are globals, so the order in which they are set matters.
 */
#include "printing/ReferenceListCopies.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/ZVRWait.h"
#include "printing/PrintSettings.h"
#include "printing/QRRptDldTitle.h"
#include "printing/QRRptDownload.h"
#include "printing/QRRptDownload2.h"
#include "printing/ReportCopies.h"
#include "printing/ReportOutput.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <filesystem>
#include <memory>

namespace {

struct TListRow {
    const char* kind;        // of the copy's name
    const char* caption;     // of the document
    const char* done;        // log lines
    const char* failed;
};

// Indexed by rlNotes, rlIncome and rlDeduction, so the order here must follow those values.
constexpr TListRow ListRows[] = {
    {RptKindNotes, "所得及扣除額資料參考清單注意事項", "所得及扣除額資料參考清單注意事項產生完成",
     "所得及扣除額資料參考清單注意事項產生失敗"},
    {RptKindIncome, "所得資料清單", "所得資料清單產生完成", "所得資料清單產生失敗"},
    {RptKindDeduction, "扣除額資料清單", "扣除額資料清單產生完成", "扣除額資料清單產生失敗"},
};

// The row goes straight into the table and must be 0, 1 or 2.
const TListRow& Row(int row) { return ListRows[static_cast<size_t>(row)]; }

// Prepares once to count the pages, so that the kept pass prints "共 N 頁".
void CountPages(TQRReportBase& report) {
    // The report's page handler only adds, so the count starts from zero here. A list of five
    // pages leaves 5 as the total, and the second reset lets the kept pass number its pages from 1
    // again.
    ReportPageNo = 0;
    report.Prepare();
    ReportPageTotal = ReportPageNo;
    ReportPageNo = 0;
}

// One copy to write: where, under which key and owner, the log lines.
struct TCopyJob {
    TReportCopy copy;
    const char* done;
    const char* failed;
};

// Writes one copy; logs the outcome and shows the error of a failure.
bool WriteCopy(TQRReportBase& report, bool counted, const TCopyJob& job) {
    // Stays false when counting or saving throws, so an exception and a refused save end in the
    // same log line and message.
    bool saved = false;
    try {
        // The extra pass is only for lists that print a page total; the notes are written without
        // it.
        if (counted)
            CountPages(report);
        saved = SaveReportCopy(report, job.copy);
    } catch (const std::exception& e) {
        AppendActionLog(e.what());
    }
    AppendActionLog(saved ? job.done : job.failed);
    if (!saved)
        ShowMsgError("Error_Print_CanNotCreateBakReport");
    return saved;
}

// The file name and the password come from the same kind; OpenReferenceListCopy derives the same
// pair again to read the copy.
bool WriteList(TdmZVRMain& dm, int row, TQRReportBase& report, bool counted, const std::string& owner) {
    return WriteCopy(report, counted,
                     {{ReportCopyFileName(dm, Row(row).kind), ReportCopyPassword(dm, Row(row).kind), owner},
                      Row(row).done,
                      Row(row).failed});
}

// Sets MakePDF for a while.
class TPDFChoice {
public:
    // The destructor puts the former value back on an early return or an exception too. Copying is
    // barred because a copy would restore the global a second time, at another moment.
    explicit TPDFChoice(bool pdf) : saved_(MakePDF) { MakePDF = pdf; }
    ~TPDFChoice() { MakePDF = saved_; }
    TPDFChoice(const TPDFChoice&) = delete;
    TPDFChoice& operator=(const TPDFChoice&) = delete;

private:
    bool saved_;
};

std::string OpenFailedText(const std::string& caption, const std::string& file) {
    return "開啟" + caption + "下載清單" + file + "失敗！請重新下載資料，產生" + caption;
}

} // namespace

// Drops the first character of the kind, which therefore must not be empty.
std::string ReferenceListKind(int row) { return std::string(Row(row).kind).substr(1); }

std::string ReferenceListCaption(int row) { return Row(row).caption; }

// The name's source depends on how the user logged in; modes other than citizen card and financial
// certificate use LoginTaxpayerName.
std::string LoginOwnerName() {
    switch (LoginMode) {
    case LoginModeCitizenCard:
        return Cp950ToUtf8(TaxpayerName);
    case LoginModeFinancialCert:
        return Cp950ToUtf8(CertLoginName);
    default:
        return Cp950ToUtf8(LoginTaxpayerName);
    }
}

void WriteReferenceListCopies(TdmZVRMain& dm) {
    TWaitScope wait("準備報表資料中...");
    const std::string owner = LoginOwnerName();
    {
        // Each report lives in its own block and is destroyed before the next is built. The notes
        // carry the masked identity as owner, the two lists the login name.
        TQRRptDldTitle notes;
        WriteList(dm, rlNotes, notes, false, MaskedIdentity(dm));
    }
    {
        TQRRptDownload income(dm);
        WriteList(dm, rlIncome, income, true, owner);
    }
    {
        TQRRptDownload2 deductions(dm);
        WriteList(dm, rlDeduction, deductions, true, owner);
    }
    // Runs after the three attempts whatever their outcome, since the results of WriteList are not
    // looked at.
    DeleteDownloadPlaceholders(dm);
}

// The person's IDN goes into the file names, while the passwords depend on the kind alone. The
// masked identity is the owner of each copy here, also of the income and deduction lists.
void WriteFamilyReferenceListCopies(TdmZVRMain& dm, const std::string& personIDN, bool show, bool withDeductions) {
    const std::string owner = MaskedIdentity(dm);
    auto write = [&](int row, TQRReportBase& report, bool counted, const char* done, const char* failed) {
        const TCopyJob job{{ReportCopyFileName(dm, Row(row).kind, personIDN), ReportCopyPassword(dm, Row(row).kind),
                            owner},
                           done,
                           failed};
        // Only a copy that was just written is previewed, and only on request.
        if (!WriteCopy(report, counted, job) || !show)
            return;
        // A failed preview is logged without a message; the copy stays written and the next list
        // goes on.
        try {
            if (std::optional<std::string> pages = OpenReportCopy(job.copy.fileName, job.copy.password)) {
                // Holds MakePDF off during the preview, matching the false in the settings passed
                // along.
                TPDFChoice choice(false);
                PreviewReportBytes(*pages, "", {false, DuplexPrint, LoginOwnerName(),
                                                Cp950ToUtf8(TrimmedField(dm.mpBasic, "IDN"))});
            }
        } catch (const std::exception& e) {
            AppendActionLog(e.what());
        }
    };
    {
        TQRRptDldTitle notes;
        write(rlNotes, notes, false, "所得資料清單封面產生完成", "所得資料清單封面產生失敗");
    }
    {
        TQRRptDepDownload income(dm);
        write(rlIncome, income, true, "所得資料清單產生完成", "所得資料清單產生失敗");
    }
    if (withDeductions) {
        TQRRptDepDownload2 deductions(dm);
        write(rlDeduction, deductions, true, "所得資料清單產生完成", "所得資料清單產生失敗");
    }
}

bool OpenReferenceListCopy(TdmZVRMain& dm, int row, bool pdf) {
    // Has to come before the settings below, which read MakePDF; the former value returns when the
    // function ends.
    TPDFChoice choice(pdf);
    const std::string caption = Row(row).caption;
    const std::string file = ReportCopyFileName(dm, Row(row).kind);
    std::optional<std::string> stored;
    try {
        // A copy that is not there gives false without a message, whereas a failure to read,
        // unseal or preview it is logged and shown to the user.
        stored = TryReadFileBytes(file);
        if (!stored)
            return false;
        const std::string pages = UnsealReportCopy(*stored, ReportCopyPassword(dm, Row(row).kind));
        const TReportOutputSettings settings{MakePDF, DuplexPrint, LoginOwnerName(),
                                             Cp950ToUtf8(TrimmedField(dm.mpBasic, "IDN"))};
        PreviewReportBytes(pages, caption, settings);
        return true;
    } catch (const std::exception& e) {
        AppendActionLog(e.what());
        // Shows the bare file name, without its folder.
        ShowMsgInfo(OpenFailedText(caption, std::filesystem::path(file).filename().string()));
        return false;
    }
}
