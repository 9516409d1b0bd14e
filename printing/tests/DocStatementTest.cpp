/*
 * Checks what the statement of documents prints from the rows of mpReport and the household's own
 * records. The tests add rows with Row, and Texts then prepares a new TQRRptList and gathers the
 * texts of its pages in order, so presence and sequence can both be checked. The band number of a
 * row decides its section, and the deduction records decide some of the wording. DocListMode,
 * LoginMode and ReportPageTotal are globals read by the statement, so they must be set before it
 * is prepared.
 */
#include "printing/tests/PrintedFormsFixture.h"

#include "printing/QRRptList.h"

namespace {

// Adds to the common household what the statement needs: birth years, one dependant and the choice
// of itemised deductions.
class DocStatementTest : public PrintedFormsTest {
protected:
    void SetUp() override {
        PrintedFormsTest::SetUp();
        // The two birth years lie on either side of the age at which the exemption rises from
        // 85,000 to 127,500, so the taxpayer gets the higher amount and the spouse the lower.
        SetSingle(module->mpBasic, {{"BIRTH", "035"}, {"SPOUS_BIRTH", "036"}});
        AppendRecord(module->mpDepnt,
                     {{"TITLE", "1"}, {"NM", "王老爹"}, {"IDN", "C123456780"}, {"SCHL", "N"}, {"RESD", "Y"},
                      {"EXEMP", "127500"}});
        SetSingle(module->mpDeductTotal, {{"STD_TP", "N"}});
    }
    void TearDown() override {
        // DocListMode is a global and would carry over into the next test.
        DocListMode.clear();
        PrintedFormsTest::TearDown();
    }

    // Appends one row as the statement reads it. The documents come before Item2 and Item3 in the
    // parameters because rows without amounts leave those two out. What Item0 holds depends on the
    // band: a person's name in bands 0, 1 and 3, the kind of payment in band 6.
    void Row(const std::string& band, const std::string& item0, const std::string& item1,
             const std::string& docList, const std::string& item2 = "", const std::string& item3 = "") {
        AppendRecord(module->mpReport, {{"BandID", band},
                                        {"IDN", "A123456789"},
                                        {"Item0", item0},
                                        {"Item1", item1},
                                        {"Item2", item2},
                                        {"Item3", item3},
                                        {"DocList", docList}});
    }

    // A new statement on each call, so records changed between two calls show in the second. The
    // pages are joined in order, which lets a test compare positions across page breaks.
    std::vector<std::string> Texts() {
        TQRRptList statement(*module);
        statement.Prepare();
        std::vector<std::string> texts;
        for (const TQRPage& page : statement.QRPrinter().pages)
            for (std::string& text : page.Texts())
                texts.push_back(std::move(text));
        return texts;
    }
};

TEST_F(DocStatementTest, RowsOutOfOrderAndSecuritiesRowsHoldNoSectionBack) {
    // The row of band 8 stands before those of bands 6 and 1 on purpose: it prints nothing itself,
    // and the sections of the rows after it must still appear.
    Row("0", "王大明", "本人免稅額", "戶口名簿影本", "127,500");
    Row("9", "", "夫妻分居", "分居證明");
    Row("8", "王大明", "證券", "交易明細");
    Row("6", "一般繳稅", "1,000", "繳款書");
    Row("1", "王大明", "執行業務所得", "收入明細", "500,000", "100,000");
    const std::vector<std::string> texts = Texts();
    for (const char* text : {"<夫妻分居>", "分居證明", "<免稅額項目>", "戶口名簿影本", "<所得項目>", "收入明細",
                             "<一般繳稅>", "繳款書", "★納稅義務人暨扶養親屬個人基本資料："})
        EXPECT_TRUE(Shows(texts, text)) << text;
    EXPECT_FALSE(Shows(texts, "<證券交易所得>"));
    EXPECT_FALSE(Shows(texts, "交易明細"));
    // Sections print in their own order whatever the order of the rows.
    auto at = [&](const char* text) { return std::find(texts.begin(), texts.end(), text) - texts.begin(); };
    // A missing text would get the position after the last one; the checks above have already
    // shown that these four are present.
    EXPECT_LT(at("<夫妻分居>"), at("<免稅額項目>"));
    EXPECT_LT(at("<所得項目>"), at("<一般繳稅>"));
}

TEST_F(DocStatementTest, PersonsListTheTaxpayerTheSpouseThenTheDependants) {
    std::vector<std::string> texts = Texts();
    auto at = [&](const char* text) { return std::find(texts.begin(), texts.end(), text) - texts.begin(); };
    EXPECT_LT(at("本人"), at("配偶"));
    EXPECT_LT(at("配偶"), at("直系尊親屬（父母、祖父母）"));
    EXPECT_TRUE(Shows(texts, "127,500")); // born 35: 71
    EXPECT_TRUE(Shows(texts, "85,000"));  // born 36: 70
    EXPECT_TRUE(Shows(texts, "王小明"));
    EXPECT_TRUE(Shows(texts, "否"));
    EXPECT_TRUE(Shows(texts, "是"));

    // Without an ID and a name the spouse's line disappears, while the taxpayer and the dependant
    // stay.
    SetSingle(module->mpBasic, {{"SPOUS_IDN", ""}, {"SPOUS", ""}});
    texts = Texts();
    EXPECT_FALSE(Shows(texts, "配偶"));
    EXPECT_TRUE(Shows(texts, "本人"));
    EXPECT_TRUE(Shows(texts, "C123456780"));
}

TEST_F(DocStatementTest, DeductionRowsFollowTheirRules) {
    // After the prefix dis, each name counts only when a comma closes it: "disA,B," prints A and
    // B, but "disC,D" prints C and drops D.
    Row("3", "disA,B,", "捐贈", "捐贈收據", "1,000", "1,000");
    Row("3", "disC,D", "醫藥及生育費", "醫療收據", "2,000", "2,000");
    Row("3", "王大明", "房屋租金支出", "租賃契約", "120,000", "120,000");
    Row("3", "王大明", "無文件", "", "9", "9");
    // Three records of the same kind and person, which the statement sums up as a count of 3
    // instead of listing each.
    for (int i = 0; i < 3; ++i)
        AppendRecord(module->mpDeduct, {{"DED_TP", "7"}, {"IDN", "A123456789"}, {"AMT", "40000"}});
    const std::vector<std::string> texts = Texts();
    EXPECT_TRUE(Shows(texts, "A"));
    EXPECT_TRUE(Shows(texts, "B"));
    EXPECT_TRUE(Shows(texts, "C"));
    EXPECT_FALSE(Shows(texts, "D"));
    EXPECT_TRUE(Shows(texts, "等，共3筆"));
    EXPECT_FALSE(Shows(texts, "無文件")); // no documents: the row is passed over
    // 1,000 + 2,000 + 120,000 = 123,000; the 9 of the row without documents is not added.
    EXPECT_TRUE(Shows(texts, "123,000")); // the totals of the printed rows
}

// With the standard deduction an itemised row such as the health insurance stays but loses its
// documents, while the special deduction for disability keeps them, and a note tells that the
// standard deduction was the better choice.
TEST_F(DocStatementTest, TheStandardDeductionDropsTheDocumentsOfItemisedRows) {
    SetSingle(module->mpDeductTotal, {{"STD_TP", "Y"}});
    AppendRecord(module->mpDeduct, {{"DED_TP", "3"}, {"IDN", "A123456789"}, {"AMT", "24000"}});
    Row("3", "王大明", "人身保險費-健保費", "保險費收據", "24,000", "0");
    Row("3", "王大明", "身心障礙特別扣除額", "身心障礙手冊影本", "128,000", "128,000");
    const std::vector<std::string> texts = Texts();
    // The long caption may print in several pieces with blanks in them, so the texts are joined
    // and the blanks removed before the search.
    std::string joined;
    for (const std::string& text : texts)
        joined += text;
    std::erase(joined, ' ');
    EXPECT_NE(joined.find("人身保險費-健保費及補充保險費"), std::string::npos);
    EXPECT_FALSE(Shows(texts, "保險費收據"));
    EXPECT_TRUE(Shows(texts, "身心障礙手冊影本"));
    EXPECT_TRUE(ShowsPiece(texts, "＊您輸入的列舉扣除項目，經系統計算後採用標準扣除額較有利"));
}

TEST_F(DocStatementTest, BothSumsZeroPrintZeroTotals) {
    // Empty amounts count as zero, and both totals must print as 0 instead of staying blank.
    Row("3", "王大明", "捐贈", "捐贈收據", "", "");
    const std::vector<std::string> texts = Texts();
    EXPECT_EQ(Count(texts, "0"), 2);
}

TEST_F(DocStatementTest, PageNumbersCountTheTitlePageOfEachCopy) {
    ReportPageTotal = 3;
    Row("0", "王大明", "本人免稅額", "戶口名簿影本", "127,500");
    for (const auto& [mode, number] :
         std::vector<std::pair<std::string, std::string>>{{"Y", "第1頁／共3頁"}, {"N", "第0頁／共3頁"}}) {
        // The same first page counts as 1 in mode Y and as 0 in mode N; the total stays 3 in both.
        DocListMode = mode;
        EXPECT_TRUE(Shows(Texts(), number)) << mode;
    }
    DocListMode = "Y";
    LoginMode = LoginModeHealthCard;
    TQRRptList statement(*module);
    statement.Prepare();
    EXPECT_TRUE(Shows(statement.QRPrinter().pages[0].Texts(), "(使用健保IC卡登入)"));
    SaveScreenshot(RenderPage(statement.QRPrinter().pages[0], 100), "doc-statement", "statement");
}

} // namespace
