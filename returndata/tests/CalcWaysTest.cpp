/*
 * Checks the five ways A to E of taxing a household and the choice of the lowest. Income and
 * deductions are prepared first, then the ways are computed from the kept rows; a second pass
 * computes them again once flags are set from the first results. Two tests compare many lines with
 * expected values from a file, the others check a few lines against numbers worked out by hand.
 * CalcTaxWays writes its lines to mpTestCalc, which Line reads.
 */
#include "returndata/CalcWays.h"
#include "returndata/CalcBasicTax.h"
#include "returndata/CalcChoice.h"
#include "returndata/CalcDriver.h"
#include "returndata/tests/CalcFixture.h"
#include "returndata/tests/SheetFixture.h"

#include <string>
#include <tuple>

namespace {

constexpr const char* kPayer = "A100000001";
constexpr const char* kSpouse = "B200000002";

class CalcWaysTest : public CalcFixture {
protected:
    // The first pass of the ways, then (with the flags it leads to) the second.
    void FirstPass() {
        rows_ = PrepareIncomeAndDeductions(dm);
        CalcTaxWays(dm, rows_);
    }
    // Needs FirstPass before it, because it uses the rows that one kept. The flags have to be set
    // before the ways are computed again, or the result would be that of the first pass.
    void SecondPass() {
        CalcBasicTax(dm);
        SetSecondPassFlags(dm);
        CalcTaxWays(dm, rows_);
    }
    int64_t Line(const char* field) { return Units(dm.mpTestCalc, field); }

    TCalcRows rows_;
};

TEST_F(CalcWaysTest, CoupleWithBothSalariesEveryLine) {
    home.CoupleWithSalaries();
    const auto expected = ReadExpectedLines("ways_couple_salaries.txt");
    FirstPass();
    ExpectLines(dm, expected.at("first pass"), "ways_couple_salaries.txt");
    // Only way A reaches 20 %, and there is no preschool deduction to withdraw.
    SecondPass();
    // With nothing to withdraw, the second pass has to repeat the first, so the same expected
    // lines are used twice.
    EXPECT_EQ(state().HighRateWay, (TWayFlags{true, false, false, false, false}));
    ExpectLines(dm, expected.at("first pass"), "ways_couple_salaries.txt");
}

TEST_F(CalcWaysTest, PreschoolChildWithdrawnFromWaysAtTwentyPercent) {
    home.PreschoolSecondPass();
    const auto expected = ReadExpectedLines("ways_preschool_second_pass.txt");
    FirstPass();
    ExpectLines(dm, expected.at("first pass"), "ways_preschool_second_pass.txt");
    SecondPass();
    EXPECT_EQ(state().HighRateWay, (TWayFlags{true, true, true, true, true}));
    // This flag is separate from the five flags of the ways and stays unset although all five are
    // set.
    EXPECT_FALSE(state().ChildDedBarred);
    ExpectLines(dm, expected.at("second pass"), "ways_preschool_second_pass.txt");
}

TEST(ChooseCalcWayTest, LowestTaxTiesToTheEarlierLetter) {
    const auto taxes = [](int64_t a, int64_t b, int64_t c, int64_t d, int64_t e) {
        return TWayTaxes{Currency::FromUnits(a), Currency::FromUnits(b), Currency::FromUnits(c),
                         Currency::FromUnits(d), Currency::FromUnits(e)};
    };
    // Each case gives the five taxes, whether there is a spouse, whether the spouse has a salary
    // (needed for B), whether the spouse has income (needed for D), and the expected way. Where B
    // or D drops out, the other four tie at 9, so A is taken.
    const std::tuple<TWayTaxes, bool, bool, bool, int> cases[] = {
        {taxes(5, 5, 5, 5, 5), true, true, true, WayA},
        {taxes(5, 5, 9, 9, 9), true, true, true, WayA},   // A = B
        {taxes(9, 5, 5, 9, 9), true, true, true, WayB},   // B = C
        {taxes(9, 9, 5, 5, 9), true, true, true, WayC},   // C = D
        {taxes(9, 9, 9, 5, 5), true, true, true, WayD},   // D = E
        {taxes(9, 9, 9, 9, 5), true, true, true, WayE},   // E strictly lowest
        {taxes(9, 5, 9, 9, 9), true, false, true, WayA},  // B without spouse salary
        {taxes(9, 9, 9, 5, 9), true, true, false, WayA},  // D without spouse income
        {taxes(9, 9, 5, 9, 9), true, false, false, WayC}, // C needs no test
        {taxes(9, 1, 1, 1, 1), false, true, true, WayA},  // no spouse
        {taxes(0, -1, 9, 9, 9), true, true, true, WayB},
    };
    for (const auto& [t, spouse, salary, income, way] : cases)
        EXPECT_EQ(ChooseCalcWay(t, spouse, salary, income), way)
            << t[0].ToText() << " " << t[1].ToText() << " " << t[2].ToText() << " " << t[3].ToText() << " "
            << t[4].ToText();
}

TEST_F(CalcWaysTest, WithoutSpouseOnlyWayAAndTheOtherLinesKeepTheirValues) {
    home.Payer(kPayer, "60", {{"PAYER_PROC_AMT", "300000"}}).Income(kPayer, "9/1", 200000);
    home.Income(kPayer, "1/1", 600000);
    // Values put in beforehand show that CalcTaxWays leaves the lines of B to E alone without a
    // spouse. CalcWithoutMainland differs: it sets its own lines to zero.
    SetSingleRecord(dm.mpTestCalc, {{"b18", "123"}, {"d16", "456"}, {"e1", "789"}});
    FirstPass();
    EXPECT_EQ(Text(dm.mpTestCalc, "CALC_TP"), "A");
    EXPECT_EQ(Line("TOTAL"), Line("a4"));
    EXPECT_EQ(Line("b18"), 123);
    EXPECT_EQ(Line("d16"), 456);
    // min(300000, 200000); all of it belongs to the taxpayer.
    EXPECT_EQ(Line("e1"), 789);
    // Losses above the property income: the deduction is the income.
    EXPECT_EQ(Units(dm.mpDeductTotal, "PROP"), 200000);
    EXPECT_EQ(Units(dm.mpBasic, "PAYER_DEP_PROP"), 200000);
    EXPECT_EQ(Units(dm.mpBasic, "SPOUS_DEP_PROP"), 0);
    // 800000 - 85000 - (90000 + 128000 + 200000) = 297000, 5 %.
    EXPECT_EQ(Line("t4"), 297000);
    EXPECT_EQ(Line("a4"), 14850);
}

TEST_F(CalcWaysTest, WayDChosenSharesThePropertyLossDeduction) {
    // The spouse's property income 1000000 with a loss of 300000; the
    // taxpayer's loss 200000 and a dependant's income 150000.
    home.Payer(kPayer, "60", {{"PAYER_PROC_AMT", "200000"}})
        .Spouse(kSpouse, "60", {{"SPOUS_PROC_AMT", "300000"}});
    home.Dependant("0", "C300000003", "80");
    home.Income(kSpouse, "9/1", 1000000).Income("C300000003", "9/1", 150000).Income(kPayer, "1/1", 3000000);
    FirstPass();
    // PropIncome 1150000, PropLoss 500000. d4 = min(300000, 1000000);
    // other: min(500000 - 300000, 1150000 - 1000000) = 150000.
    EXPECT_EQ(Line("d4"), 300000);
    // The shares below hold for way D only, so the test stops if another way wins. The household
    // could deduct its whole loss of 500000 from 1150000, but in D the 200000 outside the spouse's
    // share meets only 150000 of income, which leaves 450000.
    ASSERT_EQ(Text(dm.mpTestCalc, "CALC_TP"), "D");
    EXPECT_EQ(Units(dm.mpBasic, "SPOUS_DEP_PROP"), 300000);
    EXPECT_EQ(Units(dm.mpBasic, "PAYER_DEP_PROP"), 150000);
    EXPECT_EQ(Units(dm.mpDeductTotal, "PROP"), 450000);
    // The limit is the property income of the whole household, whichever way is chosen.
    EXPECT_EQ(Units(dm.mpDeductTotal, "PROP_LIM"), 1150000);
    EXPECT_EQ(Line("t3"), Units(dm.mpDeductTotal, "TOTAL"));
    EXPECT_EQ(Line("TOTAL"), Line("d16"));
}

TEST_F(CalcWaysTest, SavingsOfOthersUseUpTheSpousesShare) {
    home.Payer(kPayer, "60").Spouse(kSpouse, "60").Dependant("0", "C300000003", "80");
    home.Income(kPayer, "2/1", 200000).Income("C300000003", "2/1", 70000).Income(kSpouse, "2/1", 50000);
    FirstPass();
    // The spouse has savings income of 50000, but the other two have already used up the limit of
    // 270000.
    EXPECT_EQ(Line("d5"), 0);      // 270000 - 270000
    // In E the taxpayer comes last and gets 150000 of the 200000.
    EXPECT_EQ(Line("e5"), 150000); // 270000 - 70000 - 50000
}

TEST_F(CalcWaysTest, IncomeWithoutMainlandBelowTheDeductionsGivesZeroLines) {
    home.Payer(kPayer, "60").Spouse(kSpouse, "60");
    // Without the mainland salary only 100000 is left, less than the two exemptions of 85000, so
    // the lines would be negative if they were not held at zero.
    home.Income(kPayer, "1/7", 1000000).Income(kSpouse, "1/1", 100000);
    FirstPass();
    for (const char* line : {"a1_NoML", "a4_NoML", "b9_NoML", "b12_NoML", "c9_NoML", "c12_NoML", "d12_NoML",
                             "e12_NoML", "b15_NoML", "e15_NoML"})
        EXPECT_EQ(Line(line), 0) << line;
    // The full income of 1100000 is still taxed, so the zeros above do not come from an empty
    // computation.
    EXPECT_GT(Line("a1"), 0);
}

TEST_F(CalcWaysTest, NetOnABracketBoundTakesTheLowerRate) {
    // 823000 + 52000 - 85000 - (90000 + 128000 + 52000) = 520000; then one unit more.
    home.Payer(kPayer, "60").Income(kPayer, "1/1", 823000).Income(kPayer, "2/1", 52000);
    FirstPass();
    EXPECT_EQ(Line("a1"), 520000);
    EXPECT_EQ(Line("a2"), 5);
    // The amount taken off in the next bracket, 36400, is 7 % of 520000, so the tax does not jump
    // at the bound.
    EXPECT_EQ(Line("a4"), 26000);
    // This format brings no deduction of its own, so the net rises by exactly 1.
    home.Income(kPayer, "5/1", 1);
    FirstPass();
    EXPECT_EQ(Line("a1"), 520001);
    EXPECT_EQ(Line("a2"), 12);
    EXPECT_EQ(Line("a4"), 26000); // 62400.12 - 36400 = 26000.12, cut
}

TEST_F(CalcWaysTest, ARateOfExactlyTwentySetsTheWaysFlag) {
    // Spouse salary 2000000: b4 = 2000000 - 85000 - 128000 = 1787000 at 20 %.
    home.Payer(kPayer, "60").Spouse(kSpouse, "60").Dependant("C", "C300000003", "103");
    home.Income(kSpouse, "1/1", 2000000).Income(kPayer, "1/1", 300000);
    FirstPass();
    EXPECT_EQ(Line("b6"), 20);
    // Kept now, because the second pass overwrites the line.
    const int64_t firstPage = Line("t3_pageB");
    SecondPass();
    EXPECT_TRUE(state().HighRateWay[WayB]);
    // The difference is the preschool deduction, withdrawn at exactly 20 %, not only above it.
    EXPECT_EQ(Line("t3_pageB"), firstPage - 25000);
}

} // namespace
