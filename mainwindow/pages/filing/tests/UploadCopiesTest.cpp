// What an accepted upload leaves behind: the settings per payment method,
// the saved copies of the filing's documents (which ones, their page totals,
// the payment slip's barcodes), that one failed copy leaves the others, and
// the copy of the return data file under the household key.
#include "mainwindow/pages/filing/ZVRMainUploadCopies.h"
#include "mainwindow/pages/filing/ZVRMainUploadRules.h"

#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/PaymentNumber.h"
#include "helpers/ZVRFolders.h"
#include "printing/PaymentBarcodes.h"
#include "printing/PrintPage.h"
#include "printing/PrintSettings.h"
#include "printing/QRRptListTitle.h"
#include "printing/QRRptPay1D2.h"
#include "printing/ReportCopies.h"
#include "printing/ReportExport.h"
#include "printing/ReportOutput.h"
#include "printing/tests/PrintedFormsFixture.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/ReturnDataFile.h"
#include "returndata/tests/SimpleZVRIO.h"

#include <filesystem>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const std::string kUnit = "upload-copies";

// Fixture for uploads: it points the global print and temp folders at folders of the test's own,
// sets up a household login, and records each preview instead of showing it. Tests call the upload
// functions on the module and then look at what is left: files, log, messages and settings.
class UploadCopiesTest : public PrintedFormsTest {
protected:
    void SetUp() override {
        // The base fixture goes first, because the lines below already use its module and ui. The
        // two folder globals are saved before they are replaced, so that TearDown can put them
        // back.
        PrintedFormsTest::SetUp();
        savedPrnDataDir_ = PrnDataDir;
        savedTempDir_ = TempDir;
        PrnDataDir = reports.path().string() + "/";
        TempDir = temp.path().string() + "/";
        io = std::make_unique<TSimpleZVRIO>(*module);
        // The module gets a plain pointer; the fixture keeps ownership through io.
        module->ZVRIO = io.get();
        // The BIRTH value set here comes back as the 060 in the data file's name and in the
        // household passwords the tests build.
        SetSingle(module->mpBasic, {{"BIRTH", "060"}});
        LoginMode = LoginModeHousehold;
        DataFileExt = "NTW";
        LoginTaxpayerName = Utf8ToCp950("王大明");
        FilePassword = "Aa123456789";
        MakePDF = true; // the taxpayer's choice of PDF output, which the slip's preview must not change
        // Each call notes the page count and the value MakePDF has at that moment, which a test
        // could not learn after the upload has returned.
        SetReportPreviewer([this](const TQRPreparedPages& pages, const std::string&) {
            previewedPages.push_back(static_cast<int>(pages.pages.size()));
            previewedWithPDF.push_back(MakePDF);
        });
        // Messages raised during set-up are dropped, so Errors() and the exact message lists cover
        // only the upload.
        ui->messages.clear();
    }
    void TearDown() override {
        // The previewer holds this fixture's address, so it must be gone before the fixture is.
        // The globals below outlive the test too and would otherwise carry over into the next one.
        SetReportPreviewer({});
        MakePDF = false;
        FilePassword.clear();
        ExportPassword.clear();
        LoginTaxpayerName.clear();
        DocListMode.clear();
        PrnDataDir = savedPrnDataDir_;
        TempDir = savedTempDir_;
        PrintedFormsTest::TearDown();
    }

    std::string CopyPath(const std::string& kind) { return ReportCopyFileName(*module, kind); }
    bool Exists(const std::string& kind) { return std::filesystem::exists(CopyPath(kind)); }
    // The copies of the taxpayer there are now, in the order of the kinds asked.
    std::vector<std::string> Present(const std::vector<std::string>& kinds) {
        std::vector<std::string> present;
        for (const std::string& kind : kinds)
            if (Exists(kind))
                present.push_back(kind);
        return present;
    }
    // An older copy of the kind.
    void OldCopy(const std::string& kind) {
        // Sealed under the password a real copy of this kind has, so OpenCopy can read it. The
        // marker text, such as 舊的-RptD, later tells a copy left alone from one written anew.
        WriteFileAtomically(CopyPath(kind), SealReportCopy(SavedOnePage("舊的" + kind),
                                                           ReportCopyPassword(*module, kind), "王大明"));
    }
    // Returns the saved bytes of a small report with one title band and one label, whose text is
    // the caller's.
    static std::string SavedOnePage(const std::string& text) {
        TQuickRep report;
        report.AddBand(TQRBandType::Title, "QRBand1", 30)
            .AddLabel("QRLabel1", {10, 10, 150, 10}, ProgramFont(QStringLiteral("細明體"), 14), text);
        return report.PreparedReportBytes();
    }
    // The pages of a copy, opened under the key the print page uses.
    TQRPreparedPages OpenCopy(const std::string& kind) {
        // A copy that is absent or does not open fails the test but does not stop it, and empty
        // pages come back. Callers therefore assert the page count before they index a page.
        const std::optional<std::string> pages =
            OpenReportCopy(CopyPath(kind), ReportCopyPassword(*module, kind));
        EXPECT_TRUE(pages) << kind;
        if (!pages || !LoadReportBytes(*pages, false))
            return {};
        // LoadReportBytes leaves its result in the shared blank report, so the pages are returned
        // by value and a second OpenCopy does not change the first result.
        return QRBlank().Pages;
    }
    static std::vector<std::string> AllTexts(const TQRPreparedPages& pages) {
        std::vector<std::string> texts;
        for (const TQRPage& page : pages.pages)
            for (std::string& text : page.Texts())
                texts.push_back(std::move(text));
        return texts;
    }
    // Rows of the documents list, enough for a statement of two pages.
    void DocumentRows(int count) {
        // The rows differ only in the number in Item1, 捐贈1, 捐贈2 and so on. A test that never calls
        // this works with an empty documents list.
        for (int i = 0; i < count; ++i)
            AppendRecord(module->mpReport, {{"BandID", "3"},
                                            {"IDN", "A123456789"},
                                            {"Item0", "王大明"},
                                            {"Item1", "捐贈" + std::to_string(i + 1)},
                                            {"Item2", "1,000"},
                                            {"Item3", "1,000"},
                                            {"DocList", "捐贈收據"}});
    }
    // A log that cannot be read gives an empty text, so a search in it finds nothing instead of
    // throwing.
    std::string Log() const { return TryReadFileBytes(ActionLogPath()).value_or(""); }
    int Errors() {
        int errors = 0;
        for (const MessageRequest& m : ui->messages)
            errors += m.kind == MessageKindError;
        return errors;
    }

    TemporaryFolder reports, temp;
    std::unique_ptr<TSimpleZVRIO> io;
    std::vector<int> previewedPages;
    std::vector<bool> previewedWithPDF;

private:
    std::string savedPrnDataDir_, savedTempDir_;
};

// One upload result and the settings it must leave. The names in written have to follow the order
// in which the test reads them, since the two lists are compared element by element.
struct SettingsCase {
    const char* label;
    const char* stus;
    const char* instant;
    std::vector<std::string> written; // the names that read "Yes" afterwards
};
// GoogleTest finds this overload by the argument's type and prints the label on a failure instead
// of the raw bytes of the struct.
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.label; }

class UploadSettingsTest : public UploadCopiesTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(UploadSettingsTest, TheFilingAndItsPaymentAreRecordedForTheTaxpayer) {
    const SettingsCase& c = GetParam();
    SetSingle(module->mpUploadData, {{"STUS", c.stus}, {"INSTANT", c.instant}});
    WriteUploadSettings(*module);
    std::vector<std::string> written;
    for (const char* name : {"firstUpload-", "OnlinePayTax-", "CreditCardPayTax-", "AccountOnlinePayTax-"}) {
        const std::string value = module->ReadSetting(std::string(name) + "A123456789");
        if (!value.empty()) {
            EXPECT_EQ(value, "Yes") << name;
            written.push_back(name);
        }
    }
    EXPECT_EQ(written, c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, UploadSettingsTest,
    ::testing::Values(SettingsCase{"ChipCard", "I", "1", {"firstUpload-", "OnlinePayTax-"}},
                      SettingsCase{"AccountDebit", "I", "7", {"firstUpload-", "AccountOnlinePayTax-"}},
                      SettingsCase{"CreditCard", "5", "", {"firstUpload-", "CreditCardPayTax-"}},
                      SettingsCase{"Mandate", "2", "", {"firstUpload-"}},
                      SettingsCase{"GeneralPayment", "6", "", {"firstUpload-"}},
                      SettingsCase{"Refund", "4", "", {"firstUpload-"}},
                      SettingsCase{"Neither", "0", "", {"firstUpload-"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UploadCopiesTest, ACashPaymentWritesTheSixCopiesInOrderAndTheStatementCountsItsTitlePage) {
    DocumentRows(40);
    WriteUploadRecords(*module);

    // Present answers in the order asked, so this proves only that the six files exist. Their
    // order of writing is shown by the log search below.
    EXPECT_EQ(Present({"-RptE", "-RptC", "-RptCPDF", "-RptB", "-RptF", "-RptA"}),
              (std::vector<std::string>{"-RptE", "-RptC", "-RptCPDF", "-RptB", "-RptF", "-RptA"}));
    EXPECT_EQ(Errors(), 0);
    const std::string log = Log();
    size_t at = 0;
    for (const char* line : {"產生繳款書", "繳款書產生完成", "產生應檢送各項證明文件單據申報表檔案",
                             "應檢送各項證明文件單據申報表檔案產生完成", "應檢送各項證明文件單據申報表檔案PDF用產生完成",
                             "產生附件回函檔案", "附件回函檔案產生完成", "產生應分別開單計稅申請書",
                             "分別開單計稅申請書檔案產生完成", "產生收執聯檔案", "收執聯檔案產生完成"}) {
        // Each search starts at the previous hit, so the lines must appear in this sequence,
        // though other lines may lie between them. The assertion stops at the first missing line,
        // because npos would make the later searches fail as well.
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found;
    }

    // The print copy: the title page and the statement, numbered through the total.
    const TQRPreparedPages list = OpenCopy("-RptC");
    // The title page is taken off the count. If the statement fills two pages, the total reads 共3頁
    // and its pages carry 第2頁 and 第3頁. The PDF copy then has four pages but still says 共3頁,
    // because its blank page is not counted.
    const int statementPages = list.PageCount() - 1;
    ASSERT_GE(statementPages, 2);
    const std::string total = "共" + std::to_string(statementPages + 1) + "頁";
    const std::vector<std::string> printTexts = AllTexts(list);

    // The statement's pages go on from the title page's number.
    for (int page = 2; page <= statementPages + 1; ++page)
        EXPECT_THAT(printTexts, Contains("第" + std::to_string(page) + "頁／" + total));
    // The PDF copy has the blank page behind the title and the same total.
    const TQRPreparedPages pdf = OpenCopy("-RptCPDF");
    EXPECT_EQ(pdf.PageCount(), list.PageCount() + 1);
    const std::vector<std::string> pdfTexts = AllTexts(pdf);
    EXPECT_THAT(pdfTexts, Contains("（本頁空白）"));
    for (int page = 2; page <= statementPages + 1; ++page)
        EXPECT_THAT(pdfTexts, Contains("第" + std::to_string(page) + "頁／" + total));
    // Both are globals that outlive the call, so their values are checked after it has returned.
    EXPECT_TRUE(DocListMode.empty());
    EXPECT_EQ(SaperTaxMode, "N");

    // The slip was shown on the screen, and the PDF choice is kept.
    EXPECT_EQ(previewedPages, std::vector<int>{1});
    // The previewer saw MakePDF off, and the next line finds it on again: the choice is switched
    // off only while the slip is shown.
    EXPECT_EQ(previewedWithPDF, std::vector<bool>{false});
    EXPECT_TRUE(MakePDF);
    // ElementsAre is exact: these two hints in this order and no other message.
    EXPECT_THAT(Messages(), ElementsAre(GetMessageText("Hint_Cash_BeforePrint"),
                                        GetMessageText("Hint_Upload_Print1D")));
    // The title page carries the file number and the ID as Code 39.
    ASSERT_TRUE(QRRptListTitle);
    const QImage title = RenderPage(list.pages[0], 300);
    // The pictures' band lies below QRBand2, so its height is passed as the offset from the top of
    // the page. The resolution given to DecodeCode39 has to be the one the page was rendered at,
    // here 300.
    const double officePartTop = QRRptListTitle->FindBand("QRBand2")->Height;
    EXPECT_EQ(DecodeCode39(title, OnPage(*QRRptListTitle, *QRRptListTitle->QRImage3, officePartTop, 1.5), 300),
              "105102A03010012345");
    EXPECT_EQ(DecodeCode39(title, OnPage(*QRRptListTitle, *QRRptListTitle->QRImage4, officePartTop, 1.5), 300),
              "A123456789");
    SaveScreenshot(RenderPage(list.pages[0], 100), kUnit, "statement-title");
}

TEST_F(UploadCopiesTest, TheSlipCopyOpensUnderTheHouseholdKeyAndItsThreeBarcodesRead) {
    SetSingle(module->mpUploadData, {{"BANK_TP", "2"}});
    // Called directly, without the rest of the upload, so only the slip is under test.
    ASSERT_TRUE(SavePaymentSlipCopy(*module));
    const TQRPreparedPages slip = OpenCopy("-RptE");
    ASSERT_EQ(slip.PageCount(), 1);
    const QImage page = RenderPage(slip.pages[0], 300);
    TQRRptPay1D2 layout(*module); // where the pictures lie on the page
    std::vector<std::string> read;
    for (const TQRImage* picture : {layout.qrimgBarcode1, layout.qrimgBarcode2, layout.qrimgBarcode3})
        read.push_back(DecodeCode39(page, OnPage(layout, *picture, 0, 1.5), 300));
    const std::string paymentNo = MakePaymentNo("106", "15G", "A123456789");
    const std::string second = "A0500" + paymentNo + "0500";
    const std::string amount = "0000012345";
    // The check character is computed over all three codes, with the third still lacking it:
    // 15G10000012345. It is then put between 15G1 and the ten-digit amount, which is 12345 padded
    // with zeros.
    const std::string third =
        "15G1" + std::string(1, CalcPayBarcodeCheck({"0606036AE", second, "15G1" + amount})) + amount;
    EXPECT_THAT(read, ElementsAre("0606036AE", second, third));
    EXPECT_EQ(TaxOfficeCode, "A03");
    // Under another household's key the copy does not open.
    EXPECT_FALSE(OpenReportCopy(CopyPath("-RptE"), HouseholdCopyPassword("A123456789", "060", "B", "01", "01")));
    SaveScreenshot(RenderPage(slip.pages[0], 100), kUnit, "payment-slip");
}

TEST_F(UploadCopiesTest, AtmAndAnEmptyDocumentsListLeaveNoSlipAndNoStatementButTheReferenceListsStay) {
    SetSingle(module->mpUploadData, {{"BANK_TP", "3"}});
    // Old copies of nine kinds are planted first, so the test can tell three outcomes apart:
    // removed, written anew and left alone. Without them, a stale slip from an earlier upload
    // would go unnoticed.
    for (const char* kind : {"-RptE", "-RptC", "-RptCPDF", "-RptB", "-RptA", "-RptF", "-RptD", "-Rpt2D", "-Rpt2T"})
        OldCopy(kind);
    WriteUploadRecords(*module);

    EXPECT_EQ(Present({"-RptE", "-RptC", "-RptCPDF"}), std::vector<std::string>{});
    EXPECT_EQ(Present({"-RptB", "-RptF", "-RptA", "-RptD", "-Rpt2D", "-Rpt2T"}),
              (std::vector<std::string>{"-RptB", "-RptF", "-RptA", "-RptD", "-Rpt2D", "-Rpt2T"}));
    // The reference lists are the downloads' own, untouched.
    EXPECT_THAT(AllTexts(OpenCopy("-RptD")), Contains("舊的-RptD"));
    // The file's presence cannot show whether it was replaced; the missing marker text does.
    EXPECT_THAT(AllTexts(OpenCopy("-RptB")), ::testing::Not(Contains("舊的-RptB")));
    EXPECT_TRUE(previewedPages.empty());
    // Having no slip and no statement is a normal outcome here, not a failure to report.
    EXPECT_EQ(Errors(), 0);
}

TEST_F(UploadCopiesTest, AFailedCopyIsShownAndTheOthersAreStillWritten) {
    DocumentRows(1);
    // The mail cover cannot take the place of what lies under its name.
    std::filesystem::create_directories(CopyPath("-RptB") + "/kept");
    WriteUploadRecords(*module);

    // The mail cover is written before -RptF and -RptA, so finding those two shows that the run
    // went on past the failure.
    EXPECT_EQ(Present({"-RptE", "-RptC", "-RptCPDF", "-RptF", "-RptA"}),
              (std::vector<std::string>{"-RptE", "-RptC", "-RptCPDF", "-RptF", "-RptA"}));
    // Exists() would be true for the directory as well, so the kind is left out of the list above
    // and checked as a regular file here.
    EXPECT_FALSE(std::filesystem::is_regular_file(CopyPath("-RptB")));
    EXPECT_EQ(Errors(), 1);
    EXPECT_THAT(Messages(), Contains(GetMessageText("Error_Print_CanNotCreateReport")));
    EXPECT_NE(Log().find("附件回函檔案產生失敗"), std::string::npos);
    // The data file is saved beside the copies all the same.
    EXPECT_TRUE(std::filesystem::exists(UploadDataCopyName(*module)));
}

TEST_F(UploadCopiesTest, TheReturnIsSavedAgainUnderTheHouseholdPassword) {
    ASSERT_TRUE(SaveUploadDataCopy(*module));
    // The household password goes into the file only: no export password stays set, and the
    // taxpayer's own FilePassword is unchanged.
    EXPECT_TRUE(ExportPassword.empty());
    EXPECT_EQ(FilePassword, "Aa123456789");
    const std::string file = UploadDataCopyName(*module);
    // The ID's middle digits 456 are masked as XXX, 060 is the BIRTH value, and the extension is
    // the DataFileExt from SetUp.
    EXPECT_EQ(std::filesystem::path(file).filename().string(), "105-A123XXX789-060-的匯出資料tmp.NTW");
    const std::string household = HouseholdCopyPassword("A123456789", "060", "A", "01", "01");
    const std::string bytes = TryReadFileBytes(file).value_or("");
    EXPECT_NO_THROW(UnsealBody(SealedBody(bytes), household));
    // The line above has already opened the same bytes, so this exception means that the password
    // was refused, not that the file is damaged.
    EXPECT_THROW(UnsealBody(SealedBody(bytes), "Aa123456789"), EReturnFilePassword);
}

} // namespace
