#pragma once
// The output of the barcode return set: which reports each of the five
// print jobs collects, and the steps (PDF files, prints, previews) that a
// request of the barcode filing dialog makes, as rules over the dialog's
// state.
#include <functional>
#include <string>
#include <vector>

class TdmZVRMain;
class TQRPreparedPages;
struct TBarcodeReturnSet;

// What a button of the dialog asked for; all false between runs.
struct TPrintRequest {
    bool cover = false;
    bool returnPages = false;
    bool paymentSlip = false;
    bool mailingCover = false;
    bool tickedItems = false;
    bool application = false;
};

enum class T2DReport { Rpt2D, Rpt2DBlank, Rpt2Dbak, Rpt2DList, RptPay1D2, Rpt2DMail, RptSaperTax };

struct T2DOutputState {
    bool duplex = false; // DuplexPrint
    bool pdf = false;    // MakePDF
    TPrintRequest request;
    bool tickBack = false, tickPay = false, tickMail = false;
    // The return pays by a payment slip: STUS "1" with BANK_TP "1" or "2".
    bool slipOffered = false;
};

// The return in the module pays by a payment slip.
bool PaymentSlipOffered(TdmZVRMain& dm);

// The reports of job QRCR1 to QRCR5 (1 to 5), in order.
std::vector<T2DReport> JobReports(int job, const T2DOutputState& state);

// One output step. A PDF item counts its pages as `count` says, then is
// offered under its file name suffix.
struct T2DOutputStep {
    enum TKind { SavePDF, Print, Preview };
    enum TCount {
        KeepCount,   // ReportPageTotal as the run counted it
        CoverCount,  // ReportPageTotal := ReportPageNo + 1
        ReturnCount, // ReportPageNo := 0, count QRCR1, + 1 when double-sided
    };
    T2DOutputStep(TKind kind, int job, TCount count = KeepCount, std::string suffix = {})
        : kind(kind), job(job), count(count), suffix(std::move(suffix)) {}

    TKind kind;
    int job;
    TCount count;
    std::string suffix; // SavePDF: "_申報書.pdf", ...

    bool operator==(const T2DOutputStep&) const = default;
};

// The steps of the request, in the order they run.
std::vector<T2DOutputStep> OutputSteps(const T2DOutputState& state);

// "105年度-" + owner + suffix.
std::string BarcodePDFName(const std::string& ownerName, const std::string& suffix);

// Gives the five jobs of the set their report lists for the state.
void SetJobReports(TBarcodeReturnSet& set, const T2DOutputState& state);

// Where the steps go: SaveReportAsPDF and PrintPages unless set (tests
// wrap them to see the pages).
struct T2DOutputSinks {
    std::function<bool(const TQRPreparedPages& pages, const std::string& path, const std::string& password)>
        SavePDF;
    std::function<bool(const TQRPreparedPages& pages, const std::string& caption, bool duplex)> Print;
};

// Runs the steps of the state over the counted set: a PDF item is counted
// and prepared, offered in the save dialog "儲存申報資料PDF檔" (a cancel
// skips it), given the PDF password (SettlePDFPassword) and written; a
// print prepares its job and prints it (QRCR1 double-sided when
// DuplexPrint is set); a preview prepares its job and shows it.
void OutputBarcodeSet(TBarcodeReturnSet& set, const T2DOutputState& state, const std::string& taxpayerIDN,
                      const std::string& ownerName, const T2DOutputSinks& sinks = {});
