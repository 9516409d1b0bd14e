#pragma once
// The print page "列印收執聯" of the main window: which saved copies of the
// filed return it offers, the captions of paper and PDF output, the choices
// kept in "SetPath.ini", opening one copy for an output, the batch print of
// the checked documents, and the composite reports the statement copies are
// prepared from. Every document comes from its saved copy, so what is printed
// is what was filed; a copy is deciphered in memory only.
#include "printing/QuickRep.h"
#include "printing/ReportOutput.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TdmZVRMain;
class TQRRpt2DBlank;
class TQRRptList;
class TQRRptListTitle;

// The document titles the outputs are named by.
inline constexpr const char* ReceiptTitle = "收執聯";
inline constexpr const char* MailCoverTitle = "附件寄送信函封面";
inline constexpr const char* StatementTitle = "應檢送各項文件單據申報表";
inline constexpr const char* PaymentSlipTitle = "繳款書";
inline constexpr const char* SaperTaxTitle = "分別開單計稅申請書";

// The copies of the return in PrnDataDir that the page's enabling looks at.
struct TPrintPageCopies {
    bool receipt = false; // "-RptA"
    bool mail = false;    // "-RptB"
    bool list = false;    // "-RptC"
    bool payment = false; // "-RptE"
};
TPrintPageCopies FindPrintPageCopies(TdmZVRMain& dm);

// What the page enables on being shown. The mail cover is offered only
// together with the statement; the separate-assessment button follows
// FLG_YN_SEPARATE alone.
struct TPrintPageEnabling {
    bool cboxPrintBack = false, bbPrintBack = false;
    bool cboxPrintList = false, bbPrintList = false;
    bool cboxPrintMail = false, bbPrintMail = false;
    bool bbPrintPay = false;
    bool bbPrintFLG_YN_Doc = false;
    bool checkPrintList = false; // cboxPrintList becomes checked
};
TPrintPageEnabling PrintPageEnabling(const TPrintPageCopies& copies, std::string_view flgYnSeparate);

// The captions that follow paper or PDF output.
struct TPrintPageCaptions {
    std::string btnPrint, bbPrintBack, bbPrintMail, bbPrintList, bbPrintPay;
};
TPrintPageCaptions PrintPageCaptions(bool pdf);

// The items of the page's two radio groups.
inline constexpr int SidesSingle = 0, SidesDouble = 1; // RadioGroup2
inline constexpr int OutputPDF = 0, OutputPaper = 1;   // rgPDFPrint

// The choices the page shows after reading "SetPath.ini" (created empty
// when missing) into PrintTypeStored, DuplexPrint and MakePDF: the item of
// RadioGroup2, or nullopt to leave it (a print type other than exactly
// "Single" or "Double"), and the item of rgPDFPrint.
struct TPrintPageChoices {
    std::optional<int> sides;
    int output = OutputPaper;
};
TPrintPageChoices ReadPrintPageChoices();

// RadioGroup2Click: item 1 stores "Double" and sets DuplexPrint; item 0,
// and any other, stores "Single" (item 0 clears DuplexPrint, others leave it).
void StorePrintSides(int item);
// chkPDFClick: item 0 stores "PDF" and sets MakePDF; any other stores an
// empty value and clears it.
void StorePrintOutput(int item);

// The output settings of the page's documents: MakePDF, DuplexPrint, and
// the taxpayer's name and ID number of the return.
TReportOutputSettings PrintPageOutputSettings(TdmZVRMain& dm);

// How opening a copy ended.
enum class TCopyOpen {
    Missing, // no copy of the kind: nothing shown
    Failed,  // the copy does not open under the return's key or lacks its trailer: shown
    Done,    // the output ran
};
// The output of an opened copy: its saved pages and the title.
using TCopyOutput = std::function<void(std::string_view savedPages, const std::string& title)>;
// Opens the return's copy of the kind and runs the output on its pages
// (none: the copy is only checked).
TCopyOpen OpenReportCopy(TdmZVRMain& dm, std::string_view kind, const TCopyOutput& output,
                         const std::string& title);

// The output routines of the page.
TCopyOutput PreviewOutput(TdmZVRMain& dm);
TCopyOutput PrintOutput(TdmZVRMain& dm);

// bbPrintBackClick, bbPrintMailClick, bbPrintPayClick, bbPrintFLG_YN_DocClick:
// the copy of the kind previewed, or written as PDF with MakePDF.
TCopyOpen PreviewReportCopy(TdmZVRMain& dm, std::string_view kind);
// bbPrintListClick: the statement, "-RptCPDF" (with its blank page) with PDF
// output or double-sided printing, else "-RptC"; printed directly when asked
// (the batch print) or with MakePDF, else previewed.
TCopyOpen bbPrintListClick(TdmZVRMain& dm, bool printDirectly);

// The check boxes of the batch print.
struct TPrintChecks {
    bool back = false; // cboxPrintBack
    bool mail = false; // cboxPrintMail
    bool list = false; // cboxPrintList
};
// btnPrintClick: prints the checked documents in the order receipt, mail
// cover, statement; a missing copy is skipped, a copy that does not open
// ends the run.
void btnPrintClick(TdmZVRMain& dm, const TPrintChecks& checks);

// The reports the filing page prepares into the statement copies; it
// creates the title page and the statement before it prepares them.
extern std::unique_ptr<TQRRptListTitle> QRRptListTitle;
extern std::unique_ptr<TQRRptList> QRRptList;
extern std::unique_ptr<TQRRpt2DBlank> QRRpt2DBlank;
// The title page, then the statement ("-RptC").
TQRCompositeReport& QRCReportList();
// The title page, the blank page (created on first use), then the statement
// ("-RptCPDF").
TQRCompositeReport& QRCReportListPDF();
