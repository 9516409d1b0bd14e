/*
 * Checks the texts of the tax calculation sheet for the five ways A to E, a single filer and an
 * unknown way. The fixture fills one calculation record; Sheet then selects the way through the
 * global CalcSheetWay, builds a TQRRptCalc and returns the texts of its page. Since that global
 * outlives a test, TearDown clears it.
 */
#include "printing/tests/PrintedFormsFixture.h"

#include "printing/QRRptCalc.h"

namespace {

class CalcSheetTest : public PrintedFormsTest {
protected:
    void SetUp() override {
        PrintedFormsTest::SetUp();
        // CALC_TP is C, so the third way is named best whichever way is printed. The amounts
        // differ from one another, so a text found on the page points to its field.
        SetSingle(module->mpTestCalc, {{"CALC_TP", "C"},
                                       {"t1_page", "1234567"},
                                       {"t2_page", "170000"},
                                       {"t3_page", "90000"},
                                       {"a2", "5"},
                                       {"a3", "0"},
                                       {"a4", "48728"},
                                       {"d1", "300000"},
                                       {"e11", "777777"}});
    }
    void TearDown() override {
        CalcSheetWay.clear();
        PrintedFormsTest::TearDown();
    }
    std::vector<std::string> Sheet(const std::string& way) {
        // Set before the sheet is built, so construction already sees the chosen way.
        CalcSheetWay = way;
        TQRRptCalc sheet(*module);
        return OnePage(sheet);
    }
};

TEST_F(CalcSheetTest, EachWayPrintsItsOwnSectionUnderItsTitle) {
    const std::tuple<const char*, const char*, const char*> ways[] = {
        {"A", "第一式夫妻所得合併計算稅額方式", "★稅額計算方式(單身或夫妻所得採合併計稅)："},
        {"B", "第二式配偶薪資所得採分開計算稅額方式", "★稅額計算方式(配偶薪資所得採分開計稅)："},
        {"C", "第三式本人薪資所得採分開計算稅額方式", "★稅額計算方式(本人薪資所得採分開計稅)："},
        {"D", "第四式配偶各類所得採分開計算稅額方式", "★稅額計算方式(配偶各類所得採分開計稅)："},
        {"E", "第五式本人各類所得採分開計算稅額方式", "★稅額計算方式(本人各類所得採分開計稅)："},
    };
    for (const auto& [way, title, caption] : ways) {
        const std::vector<std::string> texts = Sheet(way);
        EXPECT_TRUE(Shows(texts, title)) << way;
        EXPECT_TRUE(Shows(texts, "系統計算得第三式為最佳計算式")) << way;
        EXPECT_EQ(Count(texts, caption), 1) << way;
        // The bool counts as 1 or 0: the caption of way A appears once on its own sheet and not at
        // all on the others.
        EXPECT_EQ(Count(texts, "★稅額計算方式(單身或夫妻所得採合併計稅)："), std::string(way) == "A") << way;
        EXPECT_TRUE(Shows(texts, "0.00版")) << way;
    }
}

TEST_F(CalcSheetTest, ValuesPrintAsWholeAmountsBetweenTheirOperators) {
    std::vector<std::string> texts = Sheet("A");
    const std::vector<std::string> expected = {"綜合所得總額", "(", "1,234,567", "減", "－", "170,000", "稅率", "5", "%",
                                               "等於", "＝", "48,728"};
    for (const std::string& text : expected)
        EXPECT_TRUE(Shows(texts, text)) << text;
    // Gives the index of the first equal text, or the size of the list when missing; the loop
    // above has already checked that these texts are there.
    auto at = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) - texts.begin(); };
    EXPECT_LT(at("1,234,567"), at("170,000"));
    EXPECT_LT(at("5"), at("%"));
    CalcSheetWay = "D";
    TQRRptCalc sheet(*module);
    texts = OnePage(sheet);
    // Line 3 of way D starts from the whole income, of way E from e11.
    EXPECT_TRUE(Shows(texts, "1,234,567"));
    EXPECT_TRUE(Shows(texts, "300,000"));
    EXPECT_TRUE(ShowsPiece(texts, "扣除額(不含配偶"));
    SaveScreenshot(RenderPage(sheet.QRPrinter().pages[0], 100), "CalcSheet", "way-D");
    EXPECT_TRUE(Shows(Sheet("E"), "777,777"));
}

TEST_F(CalcSheetTest, ASingleFilerAndAnUnknownWay) {
    // An empty SPOUS_IDN makes the filer single: way A takes the single filer's title and no best
    // way is named.
    SetSingle(module->mpBasic, {{"SPOUS_IDN", ""}});
    std::vector<std::string> texts = Sheet("A");
    EXPECT_TRUE(Shows(texts, "單身者計算稅額方式"));
    EXPECT_FALSE(ShowsPiece(texts, "最佳計算式"));

    SetSingle(module->mpBasic, {{"SPOUS_IDN", "B223456789"}});
    // With no best way stored, the sentence is still printed, with nothing between 第 and 式.
    SetSingle(module->mpTestCalc, {{"CALC_TP", ""}});
    // The lower-case letter matches no way: the title falls back to that of the first way, and no
    // calculation section is printed.
    texts = Sheet("a");
    EXPECT_TRUE(Shows(texts, "第一式夫妻所得合併計算稅額方式"));
    EXPECT_TRUE(Shows(texts, "系統計算得第式為最佳計算式"));
    EXPECT_FALSE(ShowsPiece(texts, "★稅額計算方式"));
}

} // namespace
