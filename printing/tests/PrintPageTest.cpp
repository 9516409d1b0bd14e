// The print page's logic: which copies it offers, its captions and stored
// choices, opening copies for preview, print and PDF, the batch print on a
// recording printer, and the composite statement reports.
#include "printing/PrintPage.h"
#include "helpers/FileIO.h"
#include "helpers/ZVRFolders.h"
#include "platform/IniFile.h"
#include "printing/PrintSettings.h"
#include "printing/QRRpt2DBlank.h"
#include "printing/QRRptList.h"
#include "printing/QRRptListTitle.h"
#include "printing/ReportCopies.h"
#include "printing/tests/PrintCopiesFixture.h"
#include "printing/tests/RunCommand.h"

#include <QPrinter>

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Prints go to PDF files job-1.pdf, job-2.pdf, ... in a folder of their own.
class RecordingPrinter {
public:
    // Each printer the factory hands out is taken as one job, and the count is raised before use,
    // so the first is job-1.pdf. The lambda holds this object's address, so the object must stay
    // in place until its destructor removes the factory.
    RecordingPrinter() {
        SetReportPrinterFactory([this] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(JobFile(++jobs)));
            return printer;
        });
    }
    // Without this reset the factory would go on pointing at a destroyed object. In a loop the old
    // recorder must also be gone before the next one is built, or this call would remove the newer
    // factory.
    ~RecordingPrinter() { SetReportPrinterFactory({}); }

    std::string JobFile(int job) const {
        return (folder.path() / ("job-" + std::to_string(job) + ".pdf")).string();
    }
    // The text of each printed job, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        // Job numbers run from 1 to the last printer handed out, so a run without prints gives an
        // empty vector. The final dash sends pdftotext's result to standard output, which makes
        // the text of all pages of a job one string.
        for (int job = 1; job <= jobs; ++job)
            texts.push_back(RunCommand("pdftotext '" + JobFile(job) + "' -").first);
        return texts;
    }

    TemporaryFolder folder;
    int jobs = 0;
};

class PrintPageTest : public PrintCopiesFixture {};

// PrintPageEnabling gets the found copies and the flag as values, so the table needs no files. Two
// rows carry the less obvious rules: a mail cover without the statement stays off, and the
// separate assessment button goes by the flag "Y" alone, even when there are no copies.
TEST_F(PrintPageTest, EnablingFollowsTheCopiesAndTheSeparateAssessmentFlag) {
    struct Case {
        const char* what;
        TPrintPageCopies copies;
        const char* flag;
        // back, list (and checked), mail, pay, separate assessment
        std::array<bool, 5> on;
    };
    const Case cases[] = {
        {"no copies", {}, "N", {false, false, false, false, false}},
        {"receipt", {.receipt = true}, "", {true, false, false, false, false}},
        {"statement", {.list = true}, "N", {false, true, false, false, false}},
        {"mail cover with the statement",
         {.mail = true, .list = true},
         "N",
         {false, true, true, false, false}},
        {"mail cover alone", {.receipt = true, .mail = true}, "N", {true, false, false, false, false}},
        {"payment slip", {.payment = true}, "N", {false, false, false, true, false}},
        {"separate assessment without its copy", {}, "Y", {false, false, false, false, true}},
        {"all", {true, true, true, true}, "Y", {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        const TPrintPageEnabling on = PrintPageEnabling(c.copies, c.flag);
        EXPECT_EQ(on.cboxPrintBack, c.on[0]) << c.what;
        EXPECT_EQ(on.bbPrintBack, c.on[0]) << c.what;
        EXPECT_EQ(on.cboxPrintList, c.on[1]) << c.what;
        EXPECT_EQ(on.bbPrintList, c.on[1]) << c.what;
        EXPECT_EQ(on.checkPrintList, c.on[1]) << c.what;
        EXPECT_EQ(on.cboxPrintMail, c.on[2]) << c.what;
        EXPECT_EQ(on.bbPrintMail, c.on[2]) << c.what;
        EXPECT_EQ(on.bbPrintPay, c.on[3]) << c.what;
        EXPECT_EQ(on.bbPrintFLG_YN_Doc, c.on[4]) << c.what;
    }
}

// The first search runs on a report folder that is still empty. The two copies are then named by
// ReportCopyFileName from the module's own return, and the foreign file lies beside them, so a
// match on the ending alone could show up as a receipt or statement that was never saved.
TEST_F(PrintPageTest, TheCopiesFoundAreTheReturnsOwn) {
    EXPECT_FALSE(FindPrintPageCopies(*module).receipt);
    WriteCopy(RptKindMail, "Mail cover copy");
    WriteCopy(RptKindPayment, "Payment slip copy");
    // Another household's stem does not count.
    WriteFileAtomically(PrnDataDir + "105-B223XXX780-066-RptA.Prx", "other");
    const TPrintPageCopies copies = FindPrintPageCopies(*module);
    EXPECT_FALSE(copies.receipt);
    EXPECT_TRUE(copies.mail);
    EXPECT_FALSE(copies.list);
    EXPECT_TRUE(copies.payment);
}

TEST_F(PrintPageTest, CaptionsFollowPaperOrPDF) {
    const TPrintPageCaptions paper = PrintPageCaptions(false);
    EXPECT_EQ(paper.btnPrint, "執行書面列印");
    EXPECT_EQ(paper.bbPrintBack, "收執聯 - 預覽列印");
    EXPECT_EQ(paper.bbPrintMail, "附件寄送信函封面 - 預覽列印");
    EXPECT_EQ(paper.bbPrintList, "應檢送各項文件單據申報表 - 預覽列印");
    EXPECT_EQ(paper.bbPrintPay, "繳款書 - 預覽列印");
    const TPrintPageCaptions pdf = PrintPageCaptions(true);
    EXPECT_EQ(pdf.btnPrint, "執行轉存PDF");
    EXPECT_EQ(pdf.bbPrintBack, "收執聯 - 另存為PDF");
    EXPECT_EQ(pdf.bbPrintMail, "附件寄送信函封面 - 另存為PDF");
    EXPECT_EQ(pdf.bbPrintList, "應檢送各項文件單據申報表 - 另存為PDF");
    EXPECT_EQ(pdf.bbPrintPay, "繳款書 - 另存為PDF");
}

// Reading both returns what the page shows and sets the global flags. With "double" the spelling
// matches no choice, so sides stays empty and DuplexPrint keeps its earlier value, yet
// PrintTypeStored becomes true because the text is not blank. In the same way "pdf" falls back to
// paper.
TEST_F(PrintPageTest, TheStoredChoicesAreReadAndWrittenBack) {
    struct Case {
        const char* printType;
        const char* genPDF;
        bool duplexBefore;
        std::optional<int> sides;
        bool duplex, stored, pdf;
    };
    const Case cases[] = {
        {"Single", "PDF", true, SidesSingle, false, true, true},
        {"Double", "", false, SidesDouble, true, true, false},
        {"double", "pdf", true, std::nullopt, true, true, false},
        {"double", "", false, std::nullopt, false, true, false},
        {"", "PDF", true, std::nullopt, true, false, true},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.printType) + "/" + c.genPDF;
        {
            TIniFile ini(PrintSettingsPath());
            ini.WriteString("SetPrint", "PrintType", c.printType);
            ini.WriteString("SetPDF", "GenPDF", c.genPDF);
        }
        DuplexPrint = c.duplexBefore;
        const TPrintPageChoices shown = ReadPrintPageChoices();
        EXPECT_EQ(shown.sides, c.sides) << what;
        EXPECT_EQ(shown.output, c.pdf ? OutputPDF : OutputPaper) << what;
        EXPECT_EQ(DuplexPrint, c.duplex) << what;
        EXPECT_EQ(PrintTypeStored, c.stored) << what;
        EXPECT_EQ(MakePDF, c.pdf) << what;
        // The page stores the shown output again: "pdf" becomes empty.
        StorePrintOutput(shown.output);
        // The "?" default tells a missing key from an empty value: for paper the key must be there
        // with nothing after it.
        EXPECT_EQ(TIniFile(PrintSettingsPath()).ReadString("SetPDF", "GenPDF", "?"), c.pdf ? "PDF" : "")
            << what;
    }
}

TEST_F(PrintPageTest, AMissingSettingsFileIsCreatedEmpty) {
    std::filesystem::remove(PrintSettingsPath());
    const TPrintPageChoices shown = ReadPrintPageChoices();
    EXPECT_TRUE(std::filesystem::exists(PrintSettingsPath()));
    EXPECT_FALSE(shown.sides);
    EXPECT_EQ(shown.output, OutputPaper);
    EXPECT_FALSE(PrintTypeStored);
}

// The stored text and the flag can part ways: item -1 matches neither choice, so "Single" is
// written while DuplexPrint stays true. The two real choices change both together.
TEST_F(PrintPageTest, TheSidesChoiceIsStored) {
    struct Case {
        int item;
        bool duplexBefore;
        const char* stored;
        bool duplex;
    };
    for (const Case& c : {Case{SidesDouble, false, "Double", true}, Case{SidesSingle, true, "Single", false},
                          Case{-1, true, "Single", true}}) {
        DuplexPrint = c.duplexBefore;
        StorePrintSides(c.item);
        EXPECT_EQ(TIniFile(PrintSettingsPath()).ReadString("SetPrint", "PrintType", ""), c.stored) << c.item;
        EXPECT_EQ(DuplexPrint, c.duplex) << c.item;
    }
}

// The payment slip was never saved, and a missing copy is a quiet result: it returns Missing,
// records no preview and shows no message. Hence two previews for three calls.
TEST_F(PrintPageTest, APreviewShowsTheCopyUnderItsTitle) {
    WriteCopy(RptKindReceipt, "Receipt copy");
    WriteCopy(RptKindSaperTax, "Separate assessment copy");
    EXPECT_EQ(PreviewReportCopy(*module, RptKindReceipt), TCopyOpen::Done);
    EXPECT_EQ(PreviewReportCopy(*module, RptKindSaperTax), TCopyOpen::Done);
    EXPECT_EQ(PreviewReportCopy(*module, RptKindPayment), TCopyOpen::Missing);
    ASSERT_EQ(previewed.size(), 2u);
    EXPECT_EQ(previewed[0].first, "收執聯");
    EXPECT_THAT(previewed[0].second, ::testing::Contains("Receipt copy"));
    EXPECT_EQ(previewed[1].first, "分別開單計稅申請書");
    EXPECT_TRUE(ui->messages.empty());
    ExpectNoWorkFiles();
}

// The copies fail at different stages of opening. The receipt is sealed with a foreign key, the
// mail cover is cut to its first 40 bytes after sealing and so cannot be unpacked, and the payment
// slip lacks its trailer. The first and the last give the same message, so the user is not told
// which of the two it was.
TEST_F(PrintPageTest, CopiesThatDoNotOpenAreRefusedOnce) {
    WriteCopy(RptKindReceipt, "Receipt copy", OtherHousehold);
    WriteFileAtomically(ReportCopyFileName(*module, RptKindMail),
                        SealReportCopy(SavedPages("Mail cover copy"), OwnPassword(), "王大明").substr(0, 40));
    // Deciphered whole, but written without its owner trailer.
    TCBCEncrypt cipher;
    cipher.PW = OwnPassword();
    cipher.EncodeStream(SavedPages("Payment slip copy"));
    // Compressed after enciphering, the nesting that opening expects, so this copy gets past
    // unpacking and is stopped only by the trailer check.
    WriteFileAtomically(ReportCopyFileName(*module, RptKindPayment), ZLibCompress(cipher.ResultStream(), 9));

    struct Case {
        const char* kind;
        std::vector<std::string> messages;
    };
    for (const Case& c :
         {Case{RptKindReceipt, {"Error_IO_password"}}, Case{RptKindMail, {"報表檔解壓縮失敗"}},
          Case{RptKindPayment, {"Error_IO_password"}}}) {
        // Messages pile up in the test's user interface, so clearing them lets the comparison of
        // the whole list prove that one refusal gives one message.
        ui->messages.clear();
        EXPECT_EQ(PreviewReportCopy(*module, c.kind), TCopyOpen::Failed) << c.kind;
        EXPECT_EQ(Messages(), c.messages) << c.kind;
    }
    EXPECT_TRUE(previewed.empty());
    ExpectNoWorkFiles();
}

TEST_F(PrintPageTest, TheBatchPrintsReceiptMailCoverAndStatementInOrder) {
    WriteCopy(RptKindReceipt, "Receipt copy");
    WriteCopy(RptKindMail, "Mail cover copy");
    WriteCopy(RptKindList, "Statement copy");
    WriteCopy(RptKindListPDF, "Statement with blank page");
    struct Case {
        bool duplex;
        const char* statement;
    };
    for (const Case& c : {Case{false, "Statement copy"}, Case{true, "Statement with blank page"}}) {
        // A new recorder for each case starts again at job 1 in an empty folder; the previous one
        // is destroyed at the end of the loop body, before this one is built.
        RecordingPrinter printer;
        DuplexPrint = c.duplex;
        btnPrintClick(*module, {true, true, true});
        const std::vector<std::string> texts = printer.Texts();
        ASSERT_EQ(texts.size(), 3u) << c.duplex;
        EXPECT_THAT(texts[0], ::testing::HasSubstr("Receipt copy"));
        EXPECT_THAT(texts[1], ::testing::HasSubstr("Mail cover copy"));
        EXPECT_THAT(texts[2], ::testing::HasSubstr(c.statement));
        EXPECT_TRUE(previewed.empty()) << "the batch prints, it does not preview";
    }
    EXPECT_TRUE(ui->messages.empty());
    ExpectNoWorkFiles();
}

TEST_F(PrintPageTest, TheBatchSkipsMissingCopiesAndStopsAtOneThatDoesNotOpen) {
    {
        WriteCopy(RptKindList, "Statement copy");
        RecordingPrinter printer;
        btnPrintClick(*module, {true, true, true});
        const std::vector<std::string> texts = printer.Texts();
        ASSERT_EQ(texts.size(), 1u) << "receipt and mail cover are missing";
        EXPECT_THAT(texts[0], ::testing::HasSubstr("Statement copy"));
    }
    {
        WriteCopy(RptKindReceipt, "Receipt copy", OtherHousehold);
        WriteCopy(RptKindMail, "Mail cover copy");
        RecordingPrinter printer;
        btnPrintClick(*module, {true, true, true});
        // The statement copy from the block above is still in the folder, and the mail cover is
        // sealed with the right key, so zero jobs shows that the failed receipt ended the batch
        // before either was printed.
        EXPECT_EQ(printer.jobs, 0);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Error_IO_password"});
    }
    ExpectNoWorkFiles();
}

TEST_F(PrintPageTest, APDFOfTheReceiptOpensOnlyWithItsPassword) {
    WriteCopy(RptKindReceipt, "Receipt copy");
    // MakePDF turns the same preview call into a save: the target comes from the queued file
    // answer, nothing is previewed, and FilePassword becomes the password for opening the file.
    MakePDF = true;
    FilePassword = "abc12345";
    const std::string pdf = (output.path() / "receipt.pdf").string();
    ui->fileAnswers.push_back(pdf);
    EXPECT_EQ(PreviewReportCopy(*module, RptKindReceipt), TCopyOpen::Done);
    ASSERT_EQ(ui->fileRequests.size(), 1u);
    EXPECT_EQ(ui->fileRequests[0].fileName, "105年度-王大明-收執聯.pdf");
    EXPECT_TRUE(previewed.empty());
    // With this option qpdf's exit status is the answer, and 0 means that a password is needed.
    // The pdfinfo calls then show that the right password opens the file and a wrong one does not.
    EXPECT_EQ(RunCommand("qpdf --requires-password '" + pdf + "'").second, 0);
    const auto [info, code] = RunCommand("pdfinfo -upw abc12345 '" + pdf + "'");
    EXPECT_EQ(code, 0) << info;
    EXPECT_THAT(info, ::testing::ContainsRegex("Pages: +1\n"));
    EXPECT_NE(RunCommand("pdfinfo -upw wrong123 '" + pdf + "'").second, 0);
    ExpectNoWorkFiles();
}

TEST_F(PrintPageTest, TheStatementTakesItsPDFCopyWithPDFOrDuplexAndPrintsWithPDF) {
    WriteCopy(RptKindList, "Statement copy");
    WriteCopy(RptKindListPDF, "Statement with blank page");
    struct Case {
        bool pdf, duplex;
        const char* shown; // previewed; nullptr: written as PDF
    };
    for (const Case& c : {Case{false, false, "Statement copy"},
                          Case{false, true, "Statement with blank page"}, Case{true, false, nullptr}}) {
        previewed.clear();
        ui->fileRequests.clear();
        MakePDF = c.pdf;
        DuplexPrint = c.duplex;
        FilePassword = "abc12345";
        const std::string pdf = (output.path() / "statement.pdf").string();
        // Queued only when a file will be asked for; an answer left over from a preview case would
        // otherwise be waiting for a later request.
        if (c.pdf)
            ui->fileAnswers.push_back(pdf);
        EXPECT_EQ(bbPrintListClick(*module, false), TCopyOpen::Done);
        if (c.shown) {
            ASSERT_EQ(previewed.size(), 1u);
            EXPECT_EQ(previewed[0].first, "應檢送各項文件單據申報表");
            EXPECT_THAT(previewed[0].second, ::testing::Contains(c.shown));
        } else {
            EXPECT_TRUE(previewed.empty());
            ASSERT_EQ(ui->fileRequests.size(), 1u);
            EXPECT_EQ(ui->fileRequests[0].fileName, "105年度-王大明-應檢送各項文件單據申報表.pdf");
            EXPECT_TRUE(std::filesystem::exists(pdf));
        }
    }
    ExpectNoWorkFiles();
}

TEST_F(PrintPageTest, TheCompositeStatementsPutTitleBlankPageAndStatementInOrder) {
    // The composite reports draw on these two global reports, so they are made before Prepare. The
    // blank page report is left out here because its creation on demand is part of what is tested.
    QRRptListTitle = std::make_unique<TQRRptListTitle>(*module);
    QRRptList = std::make_unique<TQRRptList>(*module);
    // Runs at the end of the test body, also when an ASSERT returns early, so the global reports
    // are gone before the fixture's module that they were built on.
    struct Cleanup {
        ~Cleanup() {
            QRRptListTitle.reset();
            QRRptList.reset();
            QRRpt2DBlank.reset();
        }
    } cleanup;
    QRCReportList().Prepare();
    const TQRPreparedPages plain = QRCReportList().QRPrinter();
    ASSERT_GE(plain.PageCount(), 2);
    EXPECT_FALSE(QRRpt2DBlank) << "the plain list makes no blank page";

    QRCReportListPDF().Prepare();
    const TQRPreparedPages withBlank = QRCReportListPDF().QRPrinter();
    ASSERT_TRUE(QRRpt2DBlank);
    // Exactly one page more, so the statement moves from index 1 to index 2 and its first page
    // prints as page 3, counting the title and the blank page before it.
    ASSERT_EQ(withBlank.PageCount(), plain.PageCount() + 1);
    EXPECT_EQ(withBlank.pages[0].Texts(), plain.pages[0].Texts()) << "the title page first";
    EXPECT_THAT(withBlank.pages[1].Texts(), ::testing::Contains("（本頁空白）"));
    // Then the statement, whose pages the job numbers on.
    EXPECT_THAT(withBlank.pages[2].Texts(), ::testing::Contains("應檢送各項證明文件單據申報表"));
    EXPECT_THAT(withBlank.pages[2].Texts(), ::testing::Contains("第3頁／共0頁"));
    EXPECT_THAT(plain.pages[1].Texts(), ::testing::Contains("應檢送各項證明文件單據申報表"));
    // A second run keeps the one blank page report.
    TQRRpt2DBlank* blank = QRRpt2DBlank.get();
    QRCReportListPDF().Prepare();
    EXPECT_EQ(QRRpt2DBlank.get(), blank);
}

} // namespace
