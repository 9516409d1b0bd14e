// The computation blocks of the receipt and the trial sheet: which band
// prints for a way and basic-tax case, and what the printed block says.
#include "printing/ComputationBlocks.h"

#include "printing/QuickRep.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <set>

using ::testing::Contains;
using ::testing::Not;

namespace {

// The band names follow no single rule, so the pairs are spelled out: way A without the basic tax
// is subdA on the receipt but subdA2 on the trial sheet, while way D without it is subdD2 on both.
// A renamed band must be changed here for each kind of sheet by itself.
TEST(CalcBlockBand, PairsBandsWithWayAndCase) {
    struct Case {
        TCalcSheetKind kind;
        const char* way;
        // True for the case with the basic tax, as BasicTaxCase decides it from the basic income.
        bool big;
        const char* band;
    };
    // The barcode return agrees with the receipt for way A without the basic tax, but its ways D
    // and E without that tax have bands of their own, QRSubDetail29 and QRSubDetail30. A way that
    // is empty, unknown or longer than one letter, such as "AB", gives an empty band name instead
    // of an error.
    const Case cases[] = {
        {TCalcSheetKind::Receipt, "A", false, "subdA"},
        {TCalcSheetKind::Receipt, "A", true, "subdA2"},
        {TCalcSheetKind::Receipt, "C", true, "subdC2"},
        {TCalcSheetKind::Receipt, "D", false, "subdD2"},
        {TCalcSheetKind::Receipt, "D", true, "subdD"},
        {TCalcSheetKind::Receipt, "E", false, "subdE2"},
        {TCalcSheetKind::TrialSheet, "A", false, "subdA2"},
        {TCalcSheetKind::TrialSheet, "A", true, "subdA"},
        {TCalcSheetKind::TrialSheet, "B", true, "subdB"},
        {TCalcSheetKind::TrialSheet, "D", false, "subdD2"},
        {TCalcSheetKind::TrialSheet, "E", true, "subdE"},
        {TCalcSheetKind::BarcodeReturn, "A", false, "subdA"},
        {TCalcSheetKind::BarcodeReturn, "C", true, "subdC2"},
        {TCalcSheetKind::BarcodeReturn, "D", false, "QRSubDetail29"},
        {TCalcSheetKind::BarcodeReturn, "D", true, "subdD"},
        {TCalcSheetKind::BarcodeReturn, "E", false, "QRSubDetail30"},
        {TCalcSheetKind::BarcodeReturn, "E", true, "subdE"},
        {TCalcSheetKind::BarcodeReturn, "G", false, ""},
        {TCalcSheetKind::Receipt, "", false, ""},
        {TCalcSheetKind::TrialSheet, "F", true, ""},
        {TCalcSheetKind::Receipt, "AB", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcBlockBand(c.kind, c.way, c.big), c.band) << c.way << " " << c.big;
    // The exemption itself still counts as without the basic tax: 6,700,000 is false and one unit
    // more, 6,700,001, is true.
    EXPECT_FALSE(BasicTaxCase(Currency::FromUnits(6700000)));
    EXPECT_TRUE(BasicTaxCase(Currency::FromUnits(6700001)));
}

// Keeps the keys of the terms marked as values, in printing order, and leaves out the fixed words
// and signs between them. Lines count from 0, and at() throws for a line the block lacks, so a
// block that is too short fails the test.
std::vector<std::string> ValueKeys(const TCalcBlock& block, size_t line) {
    std::vector<std::string> keys;
    for (const TFormulaTerm& term : block.lines.at(line))
        if (term.value)
            keys.push_back(term.text);
    return keys;
}

// Way and case together pick out one block of a kind. The reference points into the caller's
// vector, so that vector must outlive it; passing the result of CalcBlocks directly would leave it
// dangling.
const TCalcBlock& BlockOf(const std::vector<TCalcBlock>& blocks, const std::string& way, bool big) {
    auto it = std::find_if(blocks.begin(), blocks.end(),
                           [&](const TCalcBlock& b) { return b.way == way && b.big == big; });
    EXPECT_NE(it, blocks.end());
    return *it;
}

TEST(CalcBlocks, TenBandsInSheetOrderWithTheirClosingLines) {
    // The receipt and the trial sheet share both the names and the order of their bands; they
    // differ in the way and case each band stands for and in the closing lines checked below.
    for (TCalcSheetKind kind : {TCalcSheetKind::Receipt, TCalcSheetKind::TrialSheet}) {
        const auto blocks = CalcBlocks(kind);
        std::vector<std::string> bands;
        for (const TCalcBlock& block : blocks)
            bands.push_back(block.band);
        EXPECT_EQ(bands, (std::vector<std::string>{"subdA", "subdB", "subdC", "subdA2", "subdB2", "subdC2",
                                                   "subdD", "subdE", "subdD2", "subdE2"}));
    }
    const auto receipt = CalcBlocks(TCalcSheetKind::Receipt);
    const auto sheet = CalcBlocks(TCalcSheetKind::TrialSheet);
    const auto barcode = CalcBlocks(TCalcSheetKind::BarcodeReturn);
    std::vector<std::string> barcodeBands;
    for (const TCalcBlock& block : barcode)
        barcodeBands.push_back(block.band);
    // Eight names are those of the other two kinds; the last two, for ways D and E without the
    // basic tax, take the places of subdD2 and subdE2.
    EXPECT_EQ(barcodeBands, (std::vector<std::string>{"subdA", "subdB", "subdC", "subdA2", "subdB2", "subdC2",
                                                      "subdD", "subdE", "QRSubDetail29", "QRSubDetail30"}));
    // Way E of the barcode return without the basic tax starts its third line from e11.
    EXPECT_EQ(ValueKeys(BlockOf(barcode, "E", false), 2).front(), "mpTestCalc.e11");
    // The start from e11 belongs to one block alone: way E with the basic tax, way D, and way E of
    // the receipt all start their third line from t1.
    EXPECT_EQ(ValueKeys(BlockOf(barcode, "E", true), 2).front(), "mpTestCalc.t1");
    EXPECT_EQ(ValueKeys(BlockOf(barcode, "D", false), 2).front(), "mpTestCalc.t1");
    EXPECT_EQ(ValueKeys(BlockOf(receipt, "E", false), 2).front(), "mpTestCalc.t1");
    EXPECT_EQ(ValueKeys(BlockOf(barcode, "D", false), 4).front(), "mpCalcAll.c1");
    // The receipt closes way D with the tax of mpCalcAll, the sheet with d16.
    EXPECT_EQ(ValueKeys(BlockOf(receipt, "D", false), 4).front(), "mpCalcAll.c1");
    EXPECT_EQ(ValueKeys(BlockOf(sheet, "D", false), 4).front(), "mpTestCalc.d16");
    EXPECT_EQ(ValueKeys(BlockOf(sheet, "E", true), 6).front(), "mpTestCalc.e16");
    // Way A without the basic tax closes on its second line, where the six amounts c1 to c6 stand
    // as separate terms before the result.
    EXPECT_EQ(ValueKeys(BlockOf(sheet, "A", false), 1),
              (std::vector<std::string>{"mpCalcAll.c1", "mpCalcAll.c2", "mpCalcAll.c3", "mpCalcAll.c4",
                                        "mpCalcAll.c5", "mpCalcAll.c6", CalcResultKey}));
    // With the basic tax: its two lines, and withholding and creditable tax as one amount.
    const TCalcBlock& big = BlockOf(sheet, "A", true);
    ASSERT_EQ(big.lines.size(), 4u);
    EXPECT_EQ(ValueKeys(big, 3),
              (std::vector<std::string>{"mpCalcAll.c1", "mpCalcAll.c2", "mpBasicImcomTot.BASE_OVERSEA_DIF",
                                        "mpCalcAll.c3", "mpCalcAll.c4+c5", "mpCalcAll.c6", CalcResultKey}));
    // The securities term: only the receipt's B and E blocks with the basic tax.
    auto hasSecurities = [](const TCalcBlock& block) {
        // Looks through each term of each line and stops at the first c11; where in the block it
        // stands does not matter.
        for (const auto& line : block.lines)
            for (const TFormulaTerm& term : line)
                if (term.text == "mpCalcAll.c11")
                    return true;
        return false;
    };
    // Band names repeat between the kinds, so a letter goes in front: R for the receipt, S for the
    // trial sheet, B for the barcode return. The address of the vector tells which kind a block
    // came from.
    std::set<std::string> withSecurities;
    for (const auto* blocks : {&receipt, &sheet, &barcode})
        for (const TCalcBlock& block : *blocks)
            if (hasSecurities(block))
                withSecurities.insert((blocks == &receipt ? "R" : blocks == &sheet ? "S" : "B") + block.band);
    // The trial sheet has the term in no block, and the barcode return has it in subdE but not in
    // its way B.
    EXPECT_EQ(withSecurities, (std::set<std::string>{"RsubdB2", "RsubdE", "BsubdE"}));
}

// Prints the trial sheet's blocks from a small computation of way A. The bands are added once, in
// SetUp, and read the module when the report is prepared, so a test may change records or the
// caption and call Texts again.
class CalcBlockPrintTest : public ModuleFixture {
protected:
    void SetUp() override {
        // The module must exist first: the records, the caption and the bands below all refer to
        // it.
        CreateModule();
        SetSingle(module->mpTestCalc, {{"CALC_TP", "A"},
                                       {"t1", "900000"},
                                       {"t2", "88000"},
                                       {"t3", "90000"},
                                       {"a2", "12"},
                                       {"a3", "36400"},
                                       {"a4", "48320"}});
        // The figures agree with each other: c4 of 51,320 is 3,000 more than c1 of 48,320, and
        // that is the amount in PayBack.
        SetSingle(module->mpCalcAll, {{"c1", "48320"}, {"c4", "51320"}, {"Pay", "0"}, {"PayBack", "3000"}});
        // Exactly the exemption, so the tests start in the case without the basic tax.
        SetSingle(module->mpBasicImcomTot, {{"BASE_INCOM", "6700000"}});
        SetResultCaption("應退還稅額");
        AddCalcBlockBands(report, *module, TCalcSheetKind::TrialSheet);
    }

    // The label the computation gives Hint_7.
    void SetResultCaption(const std::string& caption) {
        // The caption lives in the display label of the field's definition, not in a record, so
        // filling mpHint would not change what prints.
        module->mpHint.FieldByName(BalanceHintField).Def().SetDisplayLabel(caption);
    }

    // Prepares the report anew on each call and returns the texts of its first page. When no band
    // prints there may be no page at all, and the list is then empty.
    std::vector<std::string> Texts() {
        report.Prepare();
        return report.QRPrinter().PageCount() ? report.QRPrinter().pages[0].Texts()
                                              : std::vector<std::string>();
    }

    TQuickRep report;
};

// Exactly one heading must print in both cases; two would mean that the blocks with and without
// the basic tax printed together.
TEST_F(CalcBlockPrintTest, WayAWithoutBasicTaxUpToTheExemptionAndWithItAbove) {
    auto texts = Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "★稅額計算方式(單身或夫妻所得採合併計稅)："), 1);
    EXPECT_THAT(texts, Contains("12"));
    EXPECT_THAT(texts, Contains("%"));
    EXPECT_THAT(texts, Contains("48,320"));
    EXPECT_THAT(texts, Not(Contains("基本所得額")));
    EXPECT_THAT(texts, Contains("應退還稅額"));
    EXPECT_THAT(texts, Contains("3,000"));

    // One unit above the exemption moves the same report to the other block, without adding the
    // bands again.
    SetSingle(module->mpBasicImcomTot, {{"BASE_INCOM", "6700001"}, {"BASE_OVERSEA_DIF", "4500"}});
    texts = Texts();
    EXPECT_THAT(texts, Contains("基本所得額"));
    EXPECT_THAT(texts, Contains("6,700,001"));
    EXPECT_THAT(texts, Contains("4,500"));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "★稅額計算方式(單身或夫妻所得採合併計稅)："), 1);
}

// With Pay and PayBack both zero the closing line still prints, with the caption and a plain 0.
// When tax is due the amount comes from Pay, 1200 as 1,200.
TEST_F(CalcBlockPrintTest, NeitherPayNorRefundAndNoWay) {
    SetSingle(module->mpCalcAll, {{"Pay", "0"}, {"PayBack", "0"}});
    SetResultCaption("不補不退");
    auto texts = Texts();
    EXPECT_THAT(texts, Contains("不補不退"));
    EXPECT_THAT(texts, Contains("0"));

    SetSingle(module->mpCalcAll, {{"Pay", "1200"}, {"PayBack", "0"}});
    SetResultCaption("應自行繳納稅額");
    EXPECT_THAT(Texts(), Contains("1,200"));

    SetSingle(module->mpTestCalc, {{"CALC_TP", ""}});
    texts = Texts();
    // An empty CALC_TP selects no block. The search is for the words the headings of the ways
    // begin with, so a heading of another way would be found too; an empty list passes.
    for (const std::string& text : texts)
        EXPECT_EQ(text.find("★稅額計算方式"), std::string::npos) << text;
}

TEST_F(CalcBlockPrintTest, WayDOfTheSheetClosesWithTheSpousesSeparateTax) {
    // d16 and c1 get different amounts so that the print shows which one closes the block: 77,777
    // must appear and 66,666 must not.
    SetSingle(module->mpTestCalc, {{"CALC_TP", "D"}, {"d16", "77777"}});
    SetSingle(module->mpCalcAll, {{"c1", "66666"}});
    const auto texts = Texts();
    EXPECT_THAT(texts, Contains("★稅額計算方式(配偶各類所得採分開計稅)："));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "77,777"), 2); // the total of way D and the closing line
    EXPECT_THAT(texts, Not(Contains("66,666")));
}

} // namespace
