/*
 * Writes what is kept of an accepted filing: settings per taxpayer, the report copies and a copy
 * of the return data. WriteUploadRecords sets the order and goes on when a copy reports failure.
 * The report steps pass state through globals such as PaymentNo, ReportPageNo, DocListMode and
 * MakePDF, so each sets what it needs before it prepares a report, and small scope objects put
 * some of them back afterwards.
 */
#include "mainwindow/pages/filing/ZVRMainUploadCopies.h"

#include "exchange/ServerAddresses.h"
#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/ZVRWait.h"
#include "mainwindow/pages/filing/ZVRMainUploadRules.h"
#include "printing/FormTexts.h"
#include "printing/PaymentBarcodes.h"
#include "printing/PrintPage.h"
#include "printing/PrintSettings.h"
#include "printing/QRRptBack.h"
#include "printing/QRRptList.h"
#include "printing/QRRptListTitle.h"
#include "printing/QRRptMail.h"
#include "printing/QRRptPay1D2.h"
#include "printing/QRRptSaperTax.h"
#include "printing/ReferenceListCopies.h"
#include "printing/ReportCopies.h"
#include "printing/ReportExport.h"
#include "printing/ReportOutput.h"
#include "returndata/BarcodePainter.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ReturnFileOps.h"
#include "returndata/ZVRDataModule.h"

#include <filesystem>
#include <memory>

namespace {

// The reports of the last filing; the next one frees them.
std::unique_ptr<TQRRptPay1D2> QRRptPay1D2;
std::unique_ptr<TQRRptMail> QRRptMail;
std::unique_ptr<TQRRptSaperTax> QRRptSaperTax;

// The file name and password follow from the kind; the owner name is that of the login and is the
// same for every kind.
TReportCopy CopyOf(TdmZVRMain& dm, const char* kind) {
    return {ReportCopyFileName(dm, kind), ReportCopyPassword(dm, kind), LoginOwnerName()};
}

// The end of one copy's run: its log line, and the error when it failed.
bool Finish(bool saved, const char* done, const char* failed) {
    AppendActionLog(saved ? done : failed);
    if (!saved)
        ShowMsgError("Error_Print_CanNotCreateReport");
    return saved;
}

// Runs one copy's steps; an exception counts as its failure.
template <class Steps> bool Guarded(Steps steps) {
    try {
        return steps();
    } catch (const std::exception& e) {
        AppendActionLog(e.what());
        return false;
    }
}

// The preview of the slip goes to the screen, never into a PDF file.
struct TPreviewWithoutPDF {
    // Initialised before the constructor's body runs, so it holds the old value and not the false
    // set there.
    bool saved = MakePDF;
    TPreviewWithoutPDF() { MakePDF = false; }
    ~TPreviewWithoutPDF() { MakePDF = saved; }
};

// Keeps the statement's page-number mode only while its copies are made.
struct TDocListModeScope {
    ~TDocListModeScope() { DocListMode.clear(); }
};

} // namespace

void WriteUploadSettings(TdmZVRMain& dm) {
    // The names returned for the method get the IDN appended, and CheckEarlierFiling reads
    // settings of this form before a later upload.
    dm.mpBasic.First();
    const std::string idn = TrimmedField(dm.mpBasic, "IDN");
    for (const std::string& name :
         UploadSettingNames(TrimmedField(dm.mpUploadData, "STUS"), TrimmedField(dm.mpUploadData, "INSTANT")))
        dm.WriteSetting(name + idn, "Yes");
}

void DeleteReplacedCopies(TdmZVRMain& dm) {
    for (const std::string& kind : ReplacedCopyKinds()) {
        std::error_code error;
        // A file that is not there is no error. A copy that cannot be deleted is logged and the
        // loop goes on with the next kind.
        std::filesystem::remove(ReportCopyFileName(dm, kind), error);
        if (error)
            AppendActionLog("報表檔 " + ReportCopyFileName(dm, kind) + " 無法刪除: " + error.message());
    }
}

bool DrawCode39Picture(TdmZVRMain& dm, const std::string& text, TQRImage& target) {
    try {
        TBarcodePicture picture;
        dm.PaintBarcode(picture, text);
        // An error text or an empty picture gives false and leaves the target as it was, so a
        // caller may ignore the result.
        if (!picture.ErrorText.empty() || picture.Pixels.empty())
            return false;
        LoadBarcodePicture(target, picture);
        return true;
    } catch (const std::exception& e) {
        AppendActionLog(e.what());
        return false;
    }
}

bool SavePaymentSlipCopy(TdmZVRMain& dm) {
    // Emptied first, so a number from an earlier slip cannot remain if this one fails.
    PaymentNo.clear();
    AppendActionLog("產生繳款書");
    const bool saved = Guarded([&] {
        SetTaxOfficeCodes(dm);
        // Reset first, so the old report is gone before the new one is built; assigning alone
        // would have both alive for a moment.
        QRRptPay1D2.reset();
        QRRptPay1D2 = std::make_unique<TQRRptPay1D2>(dm);
        QRRptPay1D2->LoadPaymentBarcodes(MakePaymentBarcodes(dm));
        // The pages are taken once for the preview; the saved copy is made from the report itself
        // further down.
        const std::string pages = QRRptPay1D2->PreparedReportBytes();
        ShowMsgInfo("Hint_Cash_BeforePrint");
        {
            // The inner block ends before SaveReportCopy, so MakePDF has its former value again
            // when the copy is written.
            TPreviewWithoutPDF screen;
            PreviewReportBytes(pages, "", PrintPageOutputSettings(dm));
        }
        ShowMsgInfo(TrimmedField(dm.mpPayDiff, "FlgChgPayStus") == "Y" ? "Hint_Upload_Print1D_1"
                                                                       : "Hint_Upload_Print1D");
        return SaveReportCopy(*QRRptPay1D2, CopyOf(dm, RptKindPayment));
    });
    return Finish(saved, "繳款書產生完成", "繳款書產生失敗");
}

bool SaveDocListCopies(TdmZVRMain& dm) {
    AppendActionLog("產生應檢送各項證明文件單據申報表檔案");
    TDocListModeScope mode;
    // The counting pass runs with the mode empty; "Y" and "N" are set later, one for each of the
    // two copies.
    DocListMode.clear();
    // Tells an empty list from a failure: both make the method return false, but only a failure is
    // logged and shown as an error.
    bool statement = false;
    const bool saved = Guarded([&] {
        QRRptList.reset();
        QRRptListTitle.reset();
        QRRptList = std::make_unique<TQRRptList>(dm);
        QRRptListTitle = std::make_unique<TQRRptListTitle>(dm);
        dm.mpUploadData.First();
        dm.mpBasic.First();
        // A barcode that cannot be painted leaves its picture empty.
        DrawCode39Picture(dm, TrimmedField(dm.mpUploadData, "PFN"), *QRRptListTitle->QRImage3);
        DrawCode39Picture(dm, TrimmedField(dm.mpBasic, "IDN"), *QRRptListTitle->QRImage4);
        // Counting pass: the statement's pages and the title page.
        dm.mpReport.First();
        ReportPageNo = 0;
        QRRptList->Prepare();
        // If the counting pass ends at page 3, the total becomes 4, the title page being the extra
        // one.
        ReportPageTotal = ReportPageNo + 1;
        QRRptList->QuickRepAfterPrint();
        // The set is put back to its first record after the counting pass and again before the
        // second copy, so each pass starts from the top.
        dm.mpReport.First();
        if (dm.mpReport.GetRecordCount() == 0)
            return true;
        statement = true;
        DocListMode = "Y";
        if (!SaveReportCopy(QRCReportList(), CopyOf(dm, RptKindList)))
            return false;
        AppendActionLog("應檢送各項證明文件單據申報表檔案產生完成");
        dm.mpReport.First();
        DocListMode = "N";
        if (!SaveReportCopy(QRCReportListPDF(), CopyOf(dm, RptKindListPDF)))
            return false;
        AppendActionLog("應檢送各項證明文件單據申報表檔案PDF用產生完成");
        return true;
    });
    if (!saved) {
        AppendActionLog("應檢送各項證明文件單據申報表檔案產生失敗");
        ShowMsgError("Error_Print_CanNotCreateReport");
    }
    return saved && statement;
}

bool SaveMailCoverCopy(TdmZVRMain& dm) {
    AppendActionLog("產生附件回函檔案");
    const bool saved = Guarded([&] {
        QRRptMail.reset();
        QRRptMail = std::make_unique<TQRRptMail>(dm);
        return SaveReportCopy(*QRRptMail, CopyOf(dm, RptKindMail));
    });
    return Finish(saved, "附件回函檔案產生完成", "附件回函檔案產生失敗");
}

bool SaveSaperTaxCopy(TdmZVRMain& dm) {
    AppendActionLog("產生應分別開單計稅申請書");
    const bool saved = Guarded([&] {
        QRRptSaperTax.reset();
        QRRptSaperTax = std::make_unique<TQRRptSaperTax>(dm);
        SaperTaxMode = "N";
        // The counter is shared with the document list, which may have left its own number there,
        // so it starts again from zero.
        ReportPageNo = 0;
        QRRptSaperTax->Prepare();
        ReportPageTotal = ReportPageNo + 1;
        return SaveReportCopy(*QRRptSaperTax, CopyOf(dm, RptKindSaperTax));
    });
    return Finish(saved, "分別開單計稅申請書檔案產生完成", "分別開單計稅申請書檔案產生失敗");
}

bool SaveReceiptCopy(TdmZVRMain& dm) { return MakeReceiptCopy(dm, ServerAddresses.TaxPortal); }

bool SaveUploadDataCopy(TdmZVRMain& dm) {
    // Clears the password on every way out, so it is set only while the return file is being
    // written.
    struct TExportPasswordScope {
        ~TExportPasswordScope() { ExportPassword.clear(); }
    } scope;
    ExportPassword = ReportCopyPassword(dm, RptKindReceipt); // the household password
    return SaveReturnFile(dm, UploadDataCopyName(dm));
}

void WriteUploadRecords(TdmZVRMain& dm) {
    // Written before any copy is made, so the filing is remembered even if the reports fail.
    WriteUploadSettings(dm);
    TWaitScope wait("準備列印報表資料中...");
    // Has to come before the copies below are made; run later, it would delete the new files.
    DeleteReplacedCopies(dm);
    // The slip is made only for the methods that are paid with one. The results of the copies are
    // not used, as the report steps tell of their own failures.
    if (MakesPaymentSlip(TrimmedField(dm.mpUploadData, "STUS"), TrimmedField(dm.mpUploadData, "BANK_TP")))
        SavePaymentSlipCopy(dm);
    SaveDocListCopies(dm);
    SaveMailCoverCopy(dm);
    SaveSaperTaxCopy(dm);
    SaveReceiptCopy(dm);
    SaveUploadDataCopy(dm);
}
