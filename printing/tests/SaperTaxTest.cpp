/*
 * Prints the application through TQRRptSaperTax and checks the texts and ruled lines of its page.
 * SaperTaxMode and the records in the module decide what is printed, so each test sets what it
 * needs before it lays out the page. LineCount and the saved-file test then read the pages kept by
 * the report's QRPrinter. One report object can be laid out again after the mode or the records
 * change, which two of the tests use.
 */
#include "printing/tests/PrintedFormsFixture.h"

#include "helpers/FileIO.h"
#include "printing/FormTexts.h"
#include "printing/QRRptSaperTax.h"

#include <filesystem>

using ::testing::Contains;
using ::testing::Not;

namespace {

class SaperTaxTest : public PrintedFormsTest {
protected:
    // Counts the line operations of the first page only. The report must have been laid out
    // before, because pages[0] is read directly.
    static int LineCount(const TQuickRep& report) {
        const auto& ops = report.QRPrinter().pages[0].ops;
        return static_cast<int>(
            std::count_if(ops.begin(), ops.end(), [](const TQROp& op) { return op.kind == TQROp::Line; }));
    }
};

TEST_F(SaperTaxTest, TheTwoDRoadPrintsTheOfficeCodesWithoutBoxes) {
    SaperTaxMode = "Y";
    SetTaxOfficeCodes(*module);
    TQRRptSaperTax application(*module);
    const std::vector<std::string> texts = OnePage(application);
    EXPECT_THAT(texts, Contains("105102A0301"));
    EXPECT_THAT(texts, Contains("財政部臺北國稅局松山分局")); // the office of TaxOfficeCode
    // The test without a road expects these two label names on the page, so their absence here
    // shows that both parts of the file number were filled in.
    EXPECT_THAT(texts, Not(Contains("qrlPFN")));
    EXPECT_THAT(texts, Not(Contains("qrlPFN2")));
    EXPECT_FALSE(ShowsPiece(texts, "Vastel　　　　國稅局"));
    // Counted before the mode changes, as the baseline for the same report laid out again below.
    const int withoutBoxes = LineCount(application);
    SavePage(application, "application-2D");

    // The internet road boxes both parts of the file number: four sides each.
    SaperTaxMode = "N";
    // The same object must be laid out again, or LineCount would still see the page without boxes.
    // Two boxes of four sides make the 8 extra lines.
    application.Prepare();
    EXPECT_EQ(LineCount(application), withoutBoxes + 8);
}

TEST_F(SaperTaxTest, TheInternetRoadPrintsTheUploadsFileNumberAndItsOffice) {
    SaperTaxMode = "N";
    SetSingle(module->mpUploadData, {{"PFN", "105102E31010067890"}});
    TQRRptSaperTax application(*module);
    const std::vector<std::string> texts = OnePage(application);
    // The 18 characters of PFN are split by position: the first 11 give 105102E3101, the next 6
    // give 006789, and the last 0 is in neither text.
    EXPECT_THAT(texts, Contains("105102E3101"));
    EXPECT_THAT(texts, Contains("006789"));
    EXPECT_THAT(texts, Contains("財政部高雄國稅局苓雅稽徵所"));
    EXPECT_THAT(texts, Contains("105"));
    EXPECT_THAT(texts, Contains("02-27696211#123"));
    EXPECT_THAT(texts, Contains("王小明"));
    EXPECT_THAT(texts, Contains("林美麗")); // a spouse without a name code: the plain name
    EXPECT_THAT(texts, Contains("新北市板橋區流芳里12鄰中正路398號"));
    SavePage(application, "application-internet");
}

TEST_F(SaperTaxTest, WithoutARoadTheFormStaysToFillInByHand) {
    TQRRptSaperTax application(*module);
    const std::vector<std::string> texts = OnePage(application);
    EXPECT_THAT(texts, Contains("qrlPFN"));
    EXPECT_THAT(texts, Contains("qrlPFN2"));
    EXPECT_THAT(texts, Contains("Vastel　　　　國稅局　　　　　分局、稽徵所、服務處"));
    EXPECT_THAT(texts, Contains("中　華　民　國　　　年　　　月　　　日"));
    SavePage(application, "application-blank");
}

TEST_F(SaperTaxTest, TheMailingAddressWrapsAtFortyFourColumns) {
    SaperTaxMode = "N";
    SetSingle(module->mpBasic, {{"COMU_HSN", "A"},
                                {"COMU_TOWN", "01"},
                                {"COMU_VILL", "01"},
                                {"COMU_LIN", "12"},
                                {"COMU_ADDR", "八德路三段四十九號之一五樓之三某某大樓"}});
    TQRRptSaperTax application(*module);
    std::vector<std::string> texts = OnePage(application);
    // 43 columns on the first line.
    EXPECT_THAT(texts, Contains("臺北市松山區莊敬里12鄰八德路三段四十九號之一"));
    EXPECT_THAT(texts, Contains("五樓之三某某大樓"));
    SavePage(application, "application-long-address");

    // No neighbourhood, no village: the names the code tables have, then the street.
    SetSingle(module->mpBasic, {{"COMU_LIN", ""}, {"COMU_VILL", ""}, {"COMU_ADDR", "八德路三段49號"}});
    // The expected text still has the city and district, so the three fields set above replace
    // only themselves and COMU_HSN and COMU_TOWN keep their values.
    texts = OnePage(application);
    EXPECT_THAT(texts, Contains("臺北市松山區八德路三段49號"));
}

TEST_F(SaperTaxTest, SaveReportFileSavesTheLetter) {
    TemporaryFolder folder;
    const std::string file = (folder.path() / "SaperTax.QRP").string();
    SaperTaxMode = "N";
    TQRRptSaperTax application(*module);
    ASSERT_TRUE(application.SaveReportFile(file));
    // Nothing lays out the report before SaveReportFile, so the call itself fills these pages. The
    // texts must match in order as well as in content.
    EXPECT_EQ(LoadPages(ReadFileBytes(file)).pages[0].Texts(), application.QRPrinter().pages[0].Texts());
}

} // namespace
