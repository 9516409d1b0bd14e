// Whole households through the computation's caller protocol, every figure
// of mpTestCalc, mpCalcAll and mpBasicImcomTot checked against the working
// in tests/data/household_*.txt (and the ways_*.txt of the same households).
#include "returndata/CalcDriver.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/tests/CalcFixture.h"
#include "returndata/tests/SheetFixture.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kPayer = "A100000001";

class CalcHouseholdsTest : public CalcFixture {
protected:
    // Computes, then checks the three result records whole and every other
    // set the file names.
    void Check(const std::string& fileName, const std::vector<TExpectedLine>& earlierLines = {}) {
        // The run has to come first, because every check below reads the records it leaves. The
        // sections of the file are then laid one after another over earlierLines, so a figure
        // named again later replaces the earlier one and a figure named once stays expected.
        RecalculateFully(dm);
        const auto sections = ReadExpectedLines(fileName);
        std::vector<TExpectedLine> lines = earlierLines;
        for (const auto& [name, sectionLines] : sections)
            lines = Overlaid(lines, sectionLines);
        for (const char* set : {"mpTestCalc", "mpCalcAll", "mpBasicImcomTot"})
            ExpectWholeRecord(dm, set, lines, fileName);
        // The three result records were compared whole above, so only the lines of the other sets
        // remain. Those sets are checked on the named lines alone, and a field the file doesn't
        // name goes unchecked there.
        std::vector<TExpectedLine> others;
        for (const TExpectedLine& line : lines)
            if (line.set != "mpTestCalc" && line.set != "mpCalcAll" && line.set != "mpBasicImcomTot")
                others.push_back(line);
        ExpectLines(dm, others, fileName);
    }
};

TEST_F(CalcHouseholdsTest, SingleTaxpayer) {
    home.SingleTaxpayer();
    Check("household_single.txt");
    EXPECT_FALSE(state().SecondPassRan);
    // The label of Hint_7 turns with the outcome: here the withheld tax leads to a refund, while
    // the couple in the next test has an amount to pay.
    EXPECT_EQ(dm.mpHint.FieldByName("Hint_7").Def().GetDisplayLabel(), "應退還稅額");
}

TEST_F(CalcHouseholdsTest, CoupleWithSalaries) {
    home.CoupleWithSalaries();
    // The lines of the first pass are the base, and household_couple.txt is laid over them. That
    // file therefore needs to hold only what is new or differs after the second pass.
    Check("household_couple.txt", ReadExpectedLines("ways_couple_salaries.txt").at("first pass"));
    EXPECT_TRUE(state().SecondPassRan);
    EXPECT_EQ(dm.mpHint.FieldByName("Hint_7").Def().GetDisplayLabel(), "應自行繳納稅額");
}

TEST_F(CalcHouseholdsTest, PreschoolChildAtTwentyPercentMakesTheSecondPass) {
    home.PreschoolSecondPass();
    const auto ways = ReadExpectedLines("ways_preschool_second_pass.txt");
    // Three layers in the order of the computation: the first pass, the second pass over it, and
    // the household file on top. Exchanging the first two would expect first-pass figures where
    // the second pass has replaced them.
    Check("household_preschool.txt", Overlaid(ways.at("first pass"), ways.at("second pass")));
    EXPECT_TRUE(state().SecondPassRan);
}

TEST_F(CalcHouseholdsTest, BasicIncomeAboveTheDeductionWithdrawsThePreschoolDeduction) {
    home.Payer(kPayer, "60").Dependant("C", "C300000003", "103");
    home.Income(kPayer, "1/1", 3000000, {{"WH_TAX", "300000"}});
    // The item is stored with amount 0 and only a revenue, so the INCM_AMT read at the end must
    // come from the run: 40000000 less the household exemption of 33300000 gives 6700000.
    home.BasicItem(kPayer, "1/2", 0, {{"RVNU_AMT", "40000000"}});
    Check("household_basic_income.txt");
    EXPECT_TRUE(state().ChildDedBarred);
    EXPECT_TRUE(state().SecondPassRan);
    ASSERT_TRUE(dm.mpBasicImcom.Locate({"INCM_CODE0"}, {"1"}, true));
    EXPECT_EQ(dm.mpBasicImcom.GetFieldAsString("INCM_AMT"), "6700000");
}

TEST_F(CalcHouseholdsTest, MainlandIncomeWithItsCredit) {
    home.Payer(kPayer, "60").Income(kPayer, "1/1", 1000000).Income(kPayer, "2/90", 500000);
    SetSingleRecord(dm.mpMainland, {{"Mainland_E", "30000"}});
    Check("household_mainland.txt");
}

TEST_F(CalcHouseholdsTest, HouseSaleWithRepurchase) {
    home.Payer(kPayer, "60").Income(kPayer, "1/1", 1500000, {{"WH_TAX", "50000"}});
    // The number is taken before the 9/1 item is added, so that it is the one that item receives.
    // Rehouse is given the same number, which ties the repurchase to this sale; reading it after
    // the Income call would point past the sale.
    const int sale = home.NextSeqno();
    home.Income(kPayer, "9/1", 600000, {{"RebuyChk", "1"}});
    home.Rehouse("1050301", sale);
    SetSingleRecord(dm.mpRehouseSum, {{"AMT_lastYR", "10000"}});
    Check("household_rehouse.txt");
    ASSERT_EQ(dm.mpRehouse.GetRecordCount(), 1);
    EXPECT_EQ(Text(dm.mpRehouse, "AMT"), "120000");
}

TEST_F(CalcHouseholdsTest, RoyaltyAndSecuritiesIncome) {
    home.Payer(kPayer, "60").Income(kPayer, "1/1", 600000);
    home.Income(kPayer, "8/1", 0, {{"RVNU_AMT", "100000"}})
        .Income(kPayer, "8/3", 0, {{"RVNU_AMT", "200000"}});
    home.SecuItem(kPayer, "1/1", 400000).SecuItem(kPayer, "1/2", 200000);
    home.SecuItem(kPayer, "2/1", 100000, {{"INCM_AMT_S", "60000"}});
    Check("household_royalty_securities.txt");
}

// The rows a run reads are kept for the next run only while the income set
// is unchanged: an edited amount, an edited withholding and a deleted item
// each change the figures of the next run.
TEST_F(CalcHouseholdsTest, ChangedIncomeAfterARunChangesTheNextRun) {
    home.CoupleWithSalaries();
    // Each call makes a full run before it reads, so two calls in a row test a repeated run on
    // unchanged income, and a call after an edit tests whether the kept rows were given up.
    const auto figures = [&] {
        RecalculateFully(dm);
        return std::vector<Currency>{FieldAmount(dm.mpTestCalc, "chkIncm"),
                                     FieldAmount(dm.mpTestCalc, "chkWH"),
                                     FieldAmount(dm.mpDeductTotal, "SAVING")};
    };
    EXPECT_EQ(figures(), (std::vector<Currency>{2230000_cur, 90000_cur, 30000_cur}));
    EXPECT_EQ(figures(), (std::vector<Currency>{2230000_cur, 90000_cur, 30000_cur}));
    // A failed ASSERT_TRUE leaves only this lambda, not the test. The record isn't edited then,
    // and the next comparison of figures fails as well.
    const auto edit = [&](const char* id, const char* kind, const char* field, Currency value) {
        ASSERT_TRUE(dm.mpIncom.Locate({"IDN", "INCM_CODE0"}, {id, kind}, true));
        dm.mpIncom.Edit();
        dm.mpIncom.FieldByName(field).SetAsCurrency(value);
        dm.mpIncom.Post();
    };
    // The total rises by 100000, from 2230000 to 2330000, as the salary goes from 1200000 to
    // 1300000. Withholding and the savings deduction must stay as they were.
    edit(kPayer, "1", "INCM_AMT", 1300000_cur);
    EXPECT_EQ(figures(), (std::vector<Currency>{2330000_cur, 90000_cur, 30000_cur}));
    edit("B200000002", "1", "WH_TAX", 40000_cur);
    EXPECT_EQ(figures(), (std::vector<Currency>{2330000_cur, 100000_cur, 30000_cur}));
    // The deleted item is the interest of 30000. It leaves the total, 2330000 to 2300000, and
    // takes the savings deduction that rested on it down to 0.
    ASSERT_TRUE(dm.mpIncom.Locate({"IDN", "INCM_CODE0"}, {kPayer, "2"}, true));
    dm.mpIncom.Delete();
    EXPECT_EQ(figures(), (std::vector<Currency>{2300000_cur, 100000_cur, 0_cur}));
}

TEST_F(CalcHouseholdsTest, LargeHousehold) {
    home.LargeHousehold();
    // The size of the household is settled before the run, so that a change in the builder shows
    // here and not as a long list of wrong figures.
    ASSERT_EQ(dm.mpIncom.GetRecordCount(), 200);
    Check("household_large.txt");
    EXPECT_EQ(dm.mpAllDepnts.GetRecordCount(), 10);
}

} // namespace
