/*
 * Turns the state of the filing dialog into report lists and output steps, and runs the steps.
 * JobReports and OutputSteps only compute lists; SetJobReports installs callbacks that give the
 * five jobs their reports, so it has to be called for the same state before OutputBarcodeSet
 * prepares them. The page numbers pass between steps through the shared ReportPageNo and
 * ReportPageTotal, which makes the order of the PDF steps matter.
 */
#include "barcode2d/BarcodeOutput.h"

#include "barcode2d/BarcodeReturn.h"
#include "printing/ReportOutput.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

bool PaymentSlipOffered(TdmZVRMain& dm) {
    dm.mpUploadData.First();
    const std::string kind = TrimmedField(dm.mpUploadData, "BANK_TP");
    return TrimmedField(dm.mpUploadData, "STUS") == "1" && (kind == "1" || kind == "2");
}

namespace {

// Job 1 by case: double-sided on paper it is Rpt2D, Rpt2DBlank, Rpt2Dbak, Rpt2DList; double-sided
// as PDF it starts at Rpt2Dbak, and Rpt2D is to be had from job 3; single-sided it is Rpt2D,
// Rpt2Dbak, Rpt2DList, with the ticked items after them on paper.
std::vector<T2DReport> ReturnJobReports(const T2DOutputState& state) {
    std::vector<T2DReport> reports;
    if (!(state.duplex && state.pdf))
        reports.push_back(T2DReport::Rpt2D);
    if (state.duplex && !state.pdf)
        reports.push_back(T2DReport::Rpt2DBlank);
    reports.push_back(T2DReport::Rpt2Dbak);
    reports.push_back(T2DReport::Rpt2DList);
    // Only single-sided paper output takes the slip and the mailing cover into job 1. In
    // double-sided printing OutputSteps sends them as jobs 2 and 4, so adding them here too would
    // print them twice.
    if (!state.duplex && !state.pdf && state.request.tickedItems) {
        if (state.tickPay && state.slipOffered)
            reports.push_back(T2DReport::RptPay1D2);
        if (state.tickMail)
            reports.push_back(T2DReport::Rpt2DMail);
    }
    return reports;
}

// The cover comes before the return for a reason: its total is read from ReportPageNo as the
// earlier counting left it, and the return step sets that number back to 0.
std::vector<T2DOutputStep> PDFSteps(const TPrintRequest& request) {
    std::vector<T2DOutputStep> steps;
    if (request.cover)
        steps.push_back({T2DOutputStep::SavePDF, 3, T2DOutputStep::CoverCount, "_申報書封面.pdf"});
    if (request.returnPages)
        steps.push_back({T2DOutputStep::SavePDF, 1, T2DOutputStep::ReturnCount, "_申報書.pdf"});
    if (request.paymentSlip)
        steps.push_back({T2DOutputStep::SavePDF, 2, T2DOutputStep::KeepCount, "_繳款書.pdf"});
    if (request.mailingCover)
        steps.push_back({T2DOutputStep::SavePDF, 4, T2DOutputStep::KeepCount, "_寄送信函封面.pdf"});
    if (request.application)
        steps.push_back({T2DOutputStep::SavePDF, 5, T2DOutputStep::KeepCount, "_分別開單計稅申請書.pdf"});
    return steps;
}

void AddPreviews(const TPrintRequest& request, std::vector<T2DOutputStep>& steps) {
    // The table fixes the order of the previews. A request for the cover or for the ticked items
    // adds no preview.
    const std::pair<bool, int> previews[] = {
        {request.returnPages, 1}, {request.paymentSlip, 2}, {request.mailingCover, 4}, {request.application, 5}};
    for (const auto& [asked, job] : previews)
        if (asked)
            steps.push_back({T2DOutputStep::Preview, job});
}

TQuickRep& ReportOf(TBarcodeReturnSet& set, T2DReport report) {
    switch (report) {
    case T2DReport::Rpt2D: return set.Rpt2D;
    case T2DReport::Rpt2DBlank: return set.Rpt2DBlank;
    case T2DReport::Rpt2Dbak: return set.Rpt2Dbak;
    case T2DReport::Rpt2DList: return set.Rpt2DList;
    case T2DReport::RptPay1D2: return set.RptPay1D2;
    case T2DReport::Rpt2DMail: return set.Rpt2DMail;
    case T2DReport::RptSaperTax: return set.RptSaperTax;
    }
    // Every enumerator returns above; this line only gives a value outside the enumeration a valid
    // reference.
    return set.Rpt2D;
}

const char* JobCaption(int job) {
    static const char* const captions[] = {"二維申報書", "繳款書", "二維申報書(第1頁)", "郵寄信函封面",
                                           "分別開單計稅申請書"};
    // `job` counts from 1, so it must be 1 to 5; nothing here checks it.
    return captions[job - 1];
}

void CountPages(TBarcodeReturnSet& set, const T2DOutputStep& step, bool duplex) {
    switch (step.count) {
    case T2DOutputStep::KeepCount: break;
    case T2DOutputStep::CoverCount: ReportPageTotal = ReportPageNo + 1; break;
    case T2DOutputStep::ReturnCount:
        // Job 1 is prepared just to count its pages. If ReportPageNo reaches 4, the total is 4, or
        // 5 when double-sided.
        ReportPageNo = 0;
        set.QRCR[0].Prepare();
        ReportPageTotal = ReportPageNo + (duplex ? 1 : 0);
        break;
    }
}

void SavePDFItem(TBarcodeReturnSet& set, const T2DOutputStep& step, const T2DOutputState& state,
                 const std::string& taxpayerIDN, const std::string& ownerName, const T2DOutputSinks& sinks) {
    TQRCompositeReport& job = set.QRCR[step.job - 1];
    // The total has to be settled before the job is prepared for output, so the counting comes
    // first.
    CountPages(set, step, state.duplex);
    job.Prepare();
    // Stops before the user is asked for a file name. Job 2 has no reports, for example, when no
    // slip is offered.
    if (job.QRPrinter().PageCount() == 0)
        return;
    const std::optional<std::string> path =
        AskPDFFileName("儲存申報資料PDF檔", BarcodePDFName(ownerName, step.suffix));
    if (!path)
        return;
    const std::optional<std::string> password = SettlePDFPassword(taxpayerIDN);
    // A missing or an empty password drops this item, so no file is written without one; the later
    // steps still run.
    if (!password || password->empty())
        return;
    if (sinks.SavePDF)
        sinks.SavePDF(job.QRPrinter(), *path, *password);
    else
        SaveReportAsPDF(job.QRPrinter(), *path, *password);
}

} // namespace

void SetJobReports(TBarcodeReturnSet& set, const T2DOutputState& state) {
    // Each callback holds its own copy of the state, so a later change in the dialog has no effect
    // until SetJobReports is called again. The set is held by reference and must outlive the
    // callbacks.
    for (int job = 1; job <= 5; ++job)
        set.QRCR[job - 1].OnAddReports = [&set, state, job](TQRCompositeReport& sender) {
            // Job 1 is prepared twice when it is saved as PDF, once for counting and once for
            // output; without the clearing, its reports would pile up.
            sender.Reports.clear();
            for (T2DReport report : JobReports(job, state))
                sender.Reports.push_back(&ReportOf(set, report));
        };
}

void OutputBarcodeSet(TBarcodeReturnSet& set, const T2DOutputState& state, const std::string& taxpayerIDN,
                      const std::string& ownerName, const T2DOutputSinks& sinks) {
    for (const T2DOutputStep& step : OutputSteps(state)) {
        TQRCompositeReport& job = set.QRCR[step.job - 1];
        switch (step.kind) {
        case T2DOutputStep::SavePDF: SavePDFItem(set, step, state, taxpayerIDN, ownerName, sinks); break;
        case T2DOutputStep::Print:
            job.Prepare();
            // This break leaves the switch, not the loop: a job without pages is passed over and
            // the next step runs.
            if (job.QRPrinter().PageCount() == 0)
                break;
            if (sinks.Print)
                sinks.Print(job.QRPrinter(), JobCaption(step.job), step.job == 1 && state.duplex);
            else
                PrintPages(job.QRPrinter(), JobCaption(step.job), step.job == 1 && state.duplex);
            break;
        case T2DOutputStep::Preview:
            job.Prepare();
            if (job.QRPrinter().PageCount() > 0)
                PreviewPages(job.QRPrinter(), JobCaption(step.job));
            break;
        }
    }
}

std::vector<T2DReport> JobReports(int job, const T2DOutputState& state) {
    switch (job) {
    case 1: return ReturnJobReports(state);
    case 2: return state.slipOffered ? std::vector{T2DReport::RptPay1D2} : std::vector<T2DReport>{};
    case 3: return {T2DReport::Rpt2D};
    case 4: return {T2DReport::Rpt2DMail};
    case 5: return {T2DReport::RptSaperTax};
    default: return {};
    }
}

std::vector<T2DOutputStep> OutputSteps(const T2DOutputState& state) {
    // PDF output is settled first and ignores the tick marks; double-sided then affects only the
    // reports of job 1 and the page count.
    if (state.pdf)
        return PDFSteps(state.request);
    std::vector<T2DOutputStep> steps;
    if (state.duplex) {
        // Double-sided, each ticked item is a print of its own, ahead of the previews: tickBack
        // and tickMail give Print 1 and Print 4.
        if (state.request.tickedItems) {
            if (state.tickBack)
                steps.push_back({T2DOutputStep::Print, 1});
            if (state.tickPay)
                steps.push_back({T2DOutputStep::Print, 2});
            if (state.tickMail)
                steps.push_back({T2DOutputStep::Print, 4});
        }
        AddPreviews(state.request, steps);
        return steps;
    }
    AddPreviews(state.request, steps);
    // Single-sided, one print of job 1 covers all ticked items and follows the previews. tickBack
    // is not looked at on this path.
    if (state.request.tickedItems)
        steps.push_back({T2DOutputStep::Print, 1});
    return steps;
}

std::string BarcodePDFName(const std::string& ownerName, const std::string& suffix) {
    return "105年度-" + ownerName + suffix;
}
