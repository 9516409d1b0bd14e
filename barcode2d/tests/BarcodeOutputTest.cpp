// The output rules of the barcode filing dialog: what the return job holds
// and which PDF files, prints and previews a request makes.
#include "barcode2d/BarcodeOutput.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using R = T2DReport;
using S = T2DOutputStep;

// By default no item is ticked and the slip is offered, so a case names just what it departs from.
// The flags go by position: State(false, false, Ticked(), false, true, true, false) ticks the slip
// and the mail cover but doesn't offer the slip.
T2DOutputState State(bool duplex, bool pdf, TPrintRequest request, bool back = false, bool pay = false,
                     bool mail = false, bool slip = true) {
    T2DOutputState state;
    state.duplex = duplex;
    state.pdf = pdf;
    state.request = request;
    state.tickBack = back;
    state.tickPay = pay;
    state.tickMail = mail;
    state.slipOffered = slip;
    return state;
}

// Asks for the ticked items; which ones are ticked is set apart from this, in State's flags. Ticks
// without this request add nothing, as the "single preview with ticks" case shows.
TPrintRequest Ticked() { return {.tickedItems = true}; }

TEST(BarcodeOutputRules, TheReturnJobFollowsSidesOutputAndTicks) {
    struct Case {
        const char* name;
        T2DOutputState state;
        std::vector<R> reports;
    };
    // Printing on two sides puts a blank between Rpt2D and Rpt2Dbak, while a two-sided PDF leaves
    // Rpt2D out, as job 3 holds it alone. On one side, ticked slip and mail reports join the
    // return job, the slip just when it is offered. On two sides they stay out, since they get
    // jobs of their own.
    const Case cases[] = {
        {"single print", State(false, false, {.returnPages = true}), {R::Rpt2D, R::Rpt2Dbak, R::Rpt2DList}},
        {"double print", State(true, false, {.returnPages = true}),
         {R::Rpt2D, R::Rpt2DBlank, R::Rpt2Dbak, R::Rpt2DList}},
        {"single PDF", State(false, true, {.returnPages = true}), {R::Rpt2D, R::Rpt2Dbak, R::Rpt2DList}},
        {"double PDF", State(true, true, {.returnPages = true}), {R::Rpt2Dbak, R::Rpt2DList}},
        {"single ticked, slip only", State(false, false, Ticked(), false, true, false),
         {R::Rpt2D, R::Rpt2Dbak, R::Rpt2DList, R::RptPay1D2}},
        {"single ticked, all", State(false, false, Ticked(), true, true, true),
         {R::Rpt2D, R::Rpt2Dbak, R::Rpt2DList, R::RptPay1D2, R::Rpt2DMail}},
        {"single ticked, slip not offered", State(false, false, Ticked(), false, true, true, false),
         {R::Rpt2D, R::Rpt2Dbak, R::Rpt2DList, R::Rpt2DMail}},
        {"double ticked: each item its own job", State(true, false, Ticked(), true, true, true),
         {R::Rpt2D, R::Rpt2DBlank, R::Rpt2Dbak, R::Rpt2DList}},
        {"single preview with ticks", State(false, false, {.returnPages = true}, true, true, true),
         {R::Rpt2D, R::Rpt2Dbak, R::Rpt2DList}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JobReports(1, c.state), c.reports) << c.name;
    // Jobs 2 to 5 hold one report each. Job 2 is empty when the slip isn't offered; the others are
    // tried with both duplex and PDF set, to show that the blank and left-out pages belong to job
    // 1 alone.
    EXPECT_EQ(JobReports(2, State(false, false, {})), std::vector{R::RptPay1D2});
    EXPECT_TRUE(JobReports(2, State(false, false, {}, false, false, false, false)).empty());
    EXPECT_EQ(JobReports(3, State(true, true, {})), std::vector{R::Rpt2D});
    EXPECT_EQ(JobReports(4, State(true, true, {})), std::vector{R::Rpt2DMail});
    EXPECT_EQ(JobReports(5, State(true, true, {})), std::vector{R::RptSaperTax});
}

TEST(BarcodeOutputRules, ARequestMakesItsFilesPrintsAndPreviews) {
    struct Case {
        const char* name;
        T2DOutputState state;
        std::vector<S> steps;
    };
    // A step names its action and job number, and for a PDF also its count rule and name ending.
    // With PDF off, a request for a single item gives a preview and ticked items give prints.
    // Two-sided, the back, slip and mail ticks become jobs 1, 2 and 4; one-sided, the single job 1
    // already contains the ticked slip.
    const Case cases[] = {
        {"PDF cover", State(true, true, {.cover = true}), {{S::SavePDF, 3, S::CoverCount, "_申報書封面.pdf"}}},
        {"PDF return", State(false, true, {.returnPages = true}),
         {{S::SavePDF, 1, S::ReturnCount, "_申報書.pdf"}}},
        {"PDF slip", State(false, true, {.paymentSlip = true}), {{S::SavePDF, 2, S::KeepCount, "_繳款書.pdf"}}},
        {"PDF mail", State(true, true, {.mailingCover = true}),
         {{S::SavePDF, 4, S::KeepCount, "_寄送信函封面.pdf"}}},
        {"PDF application", State(false, true, {.application = true}),
         {{S::SavePDF, 5, S::KeepCount, "_分別開單計稅申請書.pdf"}}},
        {"double preview return", State(true, false, {.returnPages = true}), {{S::Preview, 1}}},
        {"double ticked", State(true, false, Ticked(), true, true, true),
         {{S::Print, 1}, {S::Print, 2}, {S::Print, 4}}},
        {"double ticked, slip only", State(true, false, Ticked(), false, true, false), {{S::Print, 2}}},
        {"single previews", State(false, false, {.paymentSlip = true}), {{S::Preview, 2}}},
        {"single application", State(false, false, {.application = true}), {{S::Preview, 5}}},
        {"single ticked: one job", State(false, false, Ticked(), false, true, false), {{S::Print, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputSteps(c.state), c.steps) << c.name;
}

// The name is the year prefix, the owner and the ending joined as they are. The ending brings its
// own underscore and ".pdf", and is the same one the PDF return step above carries.
TEST(BarcodeOutputRules, PDFNamesCarryTheOwner) {
    EXPECT_EQ(BarcodePDFName("王大明", "_申報書.pdf"), "105年度-王大明_申報書.pdf");
}

} // namespace
