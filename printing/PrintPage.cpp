/*
 * Drives the print page: it finds the saved report copies, derives what the page enables and
 * shows, and sends a copy to preview or print. The click routines all end in the four-argument
 * OpenReportCopy, which opens the file and hands its pages to a TCopyOutput made by PreviewOutput
 * or PrintOutput. MakePDF and DuplexPrint are shared with the print settings: the Store functions
 * and ReadPrintPageChoices change them, and the outputs and the choice of statement copy read
 * them. The composite reports at the end only refer to the report objects held in the global
 * pointers.
 */
#include "printing/PrintPage.h"

#include "helpers/Cp950.h"
#include "printing/PrintSettings.h"
#include "printing/QRRpt2DBlank.h"
#include "printing/QRRptList.h"
#include "printing/QRRptListTitle.h"
#include "printing/ReportCopies.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <filesystem>

std::unique_ptr<TQRRptListTitle> QRRptListTitle;
std::unique_ptr<TQRRptList> QRRptList;
std::unique_ptr<TQRRpt2DBlank> QRRpt2DBlank;

namespace {

bool CopyExists(TdmZVRMain& dm, const char* kind) {
    // The error_code overload does not throw on a file system error; such a copy simply counts as
    // absent.
    std::error_code error;
    return std::filesystem::is_regular_file(ReportCopyFileName(dm, kind), error);
}

// The title a single preview names its document by.
std::string TitleOfKind(std::string_view kind) {
    if (kind == RptKindReceipt)
        return ReceiptTitle;
    if (kind == RptKindMail)
        return MailCoverTitle;
    if (kind == RptKindPayment)
        return PaymentSlipTitle;
    if (kind == RptKindSaperTax)
        return SaperTaxTitle;
    return StatementTitle;
}

} // namespace

TPrintPageCopies FindPrintPageCopies(TdmZVRMain& dm) {
    TPrintPageCopies copies;
    copies.receipt = CopyExists(dm, RptKindReceipt);
    copies.mail = CopyExists(dm, RptKindMail);
    copies.list = CopyExists(dm, RptKindList);
    copies.payment = CopyExists(dm, RptKindPayment);
    return copies;
}

TPrintPageEnabling PrintPageEnabling(const TPrintPageCopies& copies, std::string_view flgYnSeparate) {
    TPrintPageEnabling on;
    on.cboxPrintBack = on.bbPrintBack = copies.receipt;
    on.cboxPrintList = on.bbPrintList = on.checkPrintList = copies.list;
    on.bbPrintPay = copies.payment;
    on.bbPrintFLG_YN_Doc = flgYnSeparate == "Y";
    // Reads bbPrintList, so it has to come after the line that sets it.
    on.cboxPrintMail = on.bbPrintMail = copies.mail && on.bbPrintList;
    return on;
}

TPrintPageCaptions PrintPageCaptions(bool pdf) {
    const std::string way = pdf ? " - 另存為PDF" : " - 預覽列印";
    return {pdf ? "執行轉存PDF" : "執行書面列印", ReceiptTitle + way, MailCoverTitle + way,
            StatementTitle + way, PaymentSlipTitle + way};
}

TPrintPageChoices ReadPrintPageChoices() {
    const TPrintSettingsChoice choice = ApplyPrintSettings();
    TPrintPageChoices shown;
    // An unrecognised print type leaves `sides` empty, so the page's radio group is not moved to a
    // side the file did not name.
    if (choice.stored && choice.duplex)
        shown.sides = *choice.duplex ? SidesDouble : SidesSingle;
    shown.output = choice.pdf ? OutputPDF : OutputPaper;
    return shown;
}

void StorePrintSides(int item) {
    WritePrintType(item == SidesDouble);
    if (item == SidesSingle || item == SidesDouble)
        DuplexPrint = item == SidesDouble;
}

void StorePrintOutput(int item) {
    WriteGenPDF(item == OutputPDF);
    MakePDF = item == OutputPDF;
}

TReportOutputSettings PrintPageOutputSettings(TdmZVRMain& dm) {
    return {MakePDF, DuplexPrint, Cp950ToUtf8(TrimmedField(dm.mpBasic, "TAX_PAYER")),
            Cp950ToUtf8(TrimmedField(dm.mpBasic, "IDN"))};
}

TCopyOpen OpenReportCopy(TdmZVRMain& dm, std::string_view kind, const TCopyOutput& output,
                         const std::string& title) {
    const std::string file = ReportCopyFileName(dm, kind);
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return TCopyOpen::Missing;
    // This is the two-argument overload, which deciphers the file; an empty result covers every
    // way the opening can fail.
    const std::optional<std::string> pages = OpenReportCopy(file, ReportCopyPassword(dm, kind));
    if (!pages)
        return TCopyOpen::Failed;
    // Calling an empty std::function would throw, so a caller that only wants the check gets Done
    // without any output.
    if (output)
        output(*pages, title);
    return TCopyOpen::Done;
}

TCopyOutput PreviewOutput(TdmZVRMain& dm) {
    // The settings are read when the output runs, not when it is made, so a change of MakePDF in
    // between counts. The module is held by reference and must outlive the returned function.
    return [&dm](std::string_view pages, const std::string& title) {
        PreviewReportBytes(pages, title, PrintPageOutputSettings(dm));
    };
}

TCopyOutput PrintOutput(TdmZVRMain& dm) {
    return [&dm](std::string_view pages, const std::string& title) {
        PrintReportBytes(pages, title, PrintPageOutputSettings(dm));
    };
}

TCopyOpen PreviewReportCopy(TdmZVRMain& dm, std::string_view kind) {
    return OpenReportCopy(dm, kind, PreviewOutput(dm), TitleOfKind(kind));
}

TCopyOpen bbPrintListClick(TdmZVRMain& dm, bool printDirectly) {
    const char* kind = MakePDF || DuplexPrint ? RptKindListPDF : RptKindList;
    return OpenReportCopy(dm, kind, printDirectly || MakePDF ? PrintOutput(dm) : PreviewOutput(dm),
                          StatementTitle);
}

void btnPrintClick(TdmZVRMain& dm, const TPrintChecks& checks) {
    // Only Failed stops the batch. Missing falls through to the next document, and an unchecked
    // one is not opened at all.
    if (checks.back && OpenReportCopy(dm, RptKindReceipt, PrintOutput(dm), ReceiptTitle) == TCopyOpen::Failed)
        return;
    if (checks.mail && OpenReportCopy(dm, RptKindMail, PrintOutput(dm), MailCoverTitle) == TCopyOpen::Failed)
        return;
    if (checks.list)
        bbPrintListClick(dm, true);
}

TQRCompositeReport& QRCReportList() {
    static TQRCompositeReport list = [] {
        TQRCompositeReport report;
        // The list is filled from the global pointers on each call of the handler, so reports
        // created after this static object are still picked up. The raw pointers do not own the
        // reports, which must stay alive while the list is used.
        report.OnAddReports = [](TQRCompositeReport& sender) {
            sender.Reports = {QRRptListTitle.get(), QRRptList.get()};
        };
        return report;
    }();
    return list;
}

TQRCompositeReport& QRCReportListPDF() {
    static TQRCompositeReport list = [] {
        TQRCompositeReport report;
        report.OnAddReports = [](TQRCompositeReport& sender) {
            if (!QRRpt2DBlank)
                QRRpt2DBlank = std::make_unique<TQRRpt2DBlank>();
            sender.Reports = {QRRptListTitle.get(), QRRpt2DBlank.get(), QRRptList.get()};
        };
        return report;
    }();
    return list;
}
