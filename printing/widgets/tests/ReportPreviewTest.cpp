/*
 * Lays out a sample list as prepared pages and runs the preview window over them: paging by button
 * and key, fitting the page to the window, printing, and opening from saved bytes. The tests count
 * on the sample filling exactly three pages. The printer factory and the previewer are hooks that
 * outlive a test, so each test that sets one clears it again.
 */
#include "recordmodel/widgets/testsupport/AccessibleTree.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include "helpers/ScriptedUserInterface.h"
#include "printing/QuickRep.h"
#include "printing/ReportOutput.h"
#include "printing/widgets/PrintingDialogs.h"
#include "printing/widgets/ReportPreview.h"
#include "recordmodel/fonts/ProgramFont.h"

#include <gmock/gmock.h>

#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>

#include <cstdio>
#include <filesystem>

namespace {

// Three pages of a receipt-like list.
TQRPreparedPages ReceiptPages() {
    TQuickRep report;
    TQRBand& header = report.AddBand(TQRBandType::PageHeader, "QRBand2", 24);
    header
        .AddLabel("QRLabel1", {0, 0, 190, 8}, ProgramFont(QStringLiteral("細明體"), 14),
                  "105年度綜合所得稅電子結算〔網路〕申報")
        .Alignment = Qt::AlignHCenter;
    header.AddLabel("QRLabel2", {0, 9, 190, 8}, ProgramFont(QStringLiteral("細明體"), 14), "收執聯")
        .Alignment = Qt::AlignHCenter;
    auto& pageNo = header.Add<TQRSysData>("QRSysData1", QRectF(150, 18, 40, 5),
                                          ProgramFont(QStringLiteral("細明體"), 9), TQRSysData::PageNumber);
    pageNo.Text = "第 ";
    header.Add<TQRShape>("line", QRectF(0, 23, 190, 1), TQRShape::HorLine);
    TQRBand& row = report.AddBand(TQRBandType::SubDetail, "qrbIncm", 9);
    // The references are kept because the handlers below rewrite both captions for each row while
    // Prepare runs.
    auto& name = row.AddLabel("qrlName", {0, 1, 60, 7}, ProgramFont(QStringLiteral("細明體"), 11));
    auto& amount = row.AddLabel("qrlAmt", {120, 1, 70, 7}, ProgramFont(QStringLiteral("細明體"), 11));
    amount.Alignment = Qt::AlignRight;
    row.Add<TQRShape>("frame", QRectF(0, 0, 190, 9));
    int n = 0;
    // Rows are asked for until 70 are done; at a height of 9 they take 630, under a page header of
    // 24, and so spread over three pages.
    row.NeedData = [&] { return n < 70; };
    row.BeforePrint = [&](TQRBand&, bool&) {
        // Counted up before the captions are built, so the first row reads 1 and 1000, the last 70
        // and 70000.
        ++n;
        name.Caption = "薪資所得 " + std::to_string(n);
        amount.Caption = std::to_string(n * 1000) + " 元";
    };
    report.Prepare();
    return report.QRPrinter();
}

} // namespace

TEST(ReportPreview, PagesThroughAtTheWidthOfTheWindow) {
    const TQRPreparedPages pages = ReceiptPages();
    // Asserted, since the page texts below make no sense with another count.
    ASSERT_EQ(pages.PageCount(), 3);
    TfrmReportPreview preview(pages, "收執聯");
    preview.resize(900, 700);
    ShowActive(preview);
    EXPECT_EQ(preview.windowTitle(), "收執聯");
    EXPECT_EQ(preview.labPage->text(), "第 1 頁／共 3 頁");
    EXPECT_FALSE(preview.btnPrior->isEnabled());
    const int width = preview.imgPage->width();
    // The page picture is 24 pixels narrower than the viewport, give or take 2.
    EXPECT_NEAR(width, preview.sbPage->viewport()->width() - 24, 2);
    SaveScreenshot(preview, "ReportPreview", "page1");
    EXPECT_THAT(AccessibilityFaults(WalkAccessibleTree(preview)), ::testing::IsEmpty());

    Click(preview, "btnNext");
    EXPECT_EQ(preview.labPage->text(), "第 2 頁／共 3 頁");
    PressKey(preview, "sbPage", Qt::Key_End);
    EXPECT_EQ(preview.labPage->text(), "第 3 頁／共 3 頁");
    EXPECT_FALSE(preview.btnNext->isEnabled());
    SaveScreenshot(preview, "ReportPreview", "page3");
    preview.resize(1200, 800);
    // The new size reaches the page picture only once pending events have run.
    QApplication::processEvents();
    EXPECT_GT(preview.imgPage->width(), width);

    // Its print button prints every page; a printer writing a PDF file
    // stands for the printer.
    const std::string printed = (std::filesystem::temp_directory_path() / "zvr-preview-print.pdf").string();
    SetReportPrinterFactory([&] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(printed));
        return printer;
    });
    Click(preview, "btnPrint");
    // The factory refers to the local path, so it must be gone before the test ends.
    SetReportPrinterFactory({});
    std::string info;
    // pdfinfo counts the pages from outside the program; its error output is joined in, so a
    // failed run explains itself in the message below.
    if (FILE* pipe = ::popen(("pdfinfo '" + printed + "' 2>&1").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            info += buffer;
        ::pclose(pipe);
    }
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    std::filesystem::remove(printed);
}

TEST(ReportPreview, PreviewReportFileOpensItMaximised) {
    InstallPrintingDialogs();
    const std::string saved = SavePages(ReceiptPages());
    // Set up before the preview opens, as the checks run inside it and btnClose then ends it.
    DialogAnswerer answer("btnClose", [](QWidget& dialog) {
        EXPECT_TRUE(dialog.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(Named<QLabel>(dialog, "labPage")->text(), "第 1 頁／共 3 頁");
    });
    PreviewReportBytes(saved, "收執聯", {});
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(answer.Shown().title, "收執聯");
    SetReportPreviewer({});
}
