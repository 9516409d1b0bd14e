// Whole households through the computation's caller protocol, every figure
// of mpTestCalc, mpCalcAll and mpBasicImcomTot checked against the working
// in tests/data/household_*.txt (and the ways_*.txt of the same households).
#include "returndata/CalcDriver.h"
#include "returndata/tests/CalcFixture.h"
#include "returndata/tests/SheetFixture.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kPayer = "A100000001";
constexpr const char* kSpouse = "B200000002";

class CalcHouseholdsTest : public CalcFixture {
protected:
    // Computes, then checks the three result records whole and every other
    // set the file names.
    void Check(const std::string& fileName, const std::vector<TExpectedLine>& earlierLines = {}) {
        RecalculateFully(dm);
        const auto sections = ReadExpectedLines(fileName);
        std::vector<TExpectedLine> lines = earlierLines;
        for (const auto& [name, sectionLines] : sections)
            lines = Overlaid(lines, sectionLines);
        for (const char* set : {"mpTestCalc", "mpCalcAll", "mpBasicImcomTot"})
            ExpectWholeRecord(dm, set, lines, fileName);
        std::vector<TExpectedLine> others;
        for (const TExpectedLine& line : lines)
            if (line.set != "mpTestCalc" && line.set != "mpCalcAll" && line.set != "mpBasicImcomTot")
                others.push_back(line);
        ExpectLines(dm, others, fileName);
    }
};

TEST_F(CalcHouseholdsTest, SingleTaxpayer) {
    home.Payer(kPayer, "70");
    home.Income(kPayer, "1/1", 800000, {{"BAN", "11111111"}, {"WH_TAX", "40000"}});
    home.Income(kPayer, "2/1", 20000, {{"WH_TAX", "2000"}});
    home.Deduction(kPayer, 3, 30000);
    Check("household_single.txt");
    EXPECT_FALSE(state().SecondPassRan);
    EXPECT_EQ(dm.mpHint.FieldByName("Hint_7").Def().GetDisplayLabel(), "應退還稅額");
}

TEST_F(CalcHouseholdsTest, CoupleWithSalaries) {
    home.Payer(kPayer, "60").Spouse(kSpouse, "62", {{"SPOUS_PROC_AMT", "40000"}});
    home.Dependant("3", "C300000003", "95");
    home.Income(kPayer, "1/1", 1200000, {{"BAN", "11111111"}, {"WH_TAX", "60000"}})
        .Income(kSpouse, "1/1", 900000, {{"BAN", "22222222"}, {"WH_TAX", "30000"}})
        .Income(kPayer, "2/1", 30000)
        .Income(kSpouse, "9/1", 100000);
    home.Deduction(kPayer, 3, 30000)
        .Deduction(kSpouse, 3, 10000)
        .Deduction(kPayer, 4, 0, {{"DEDUCT_AMT", "50000"}});
    Check("household_couple.txt", ReadExpectedLines("ways_couple_salaries.txt").at("first pass"));
    EXPECT_TRUE(state().SecondPassRan);
    EXPECT_EQ(dm.mpHint.FieldByName("Hint_7").Def().GetDisplayLabel(), "應自行繳納稅額");
}

TEST_F(CalcHouseholdsTest, PreschoolChildAtTwentyPercentMakesTheSecondPass) {
    home.Payer(kPayer, "50", {{"PAYER_DISAB", "Y"}}).Spouse(kSpouse, "40");
    home.Dependant("C", "C300000003", "102").Dependant("1", "D400000004", "30");
    home.Income(kPayer, "1/1", 700000, {{"BAN", "11111111"}, {"WH_TAX", "20000"}})
        .Income(kPayer, "1/7", 100000)
        .Income(kSpouse, "9/1", 2600000)
        .Income(kSpouse, "2/1", 200000)
        .Income("D400000004", "2/4", 100000)
        .Income(kPayer, "3/1", 60000, {{"BAN", "55555555"}, {"WH_TAX", "6000"}})
        .Income(kPayer, "3/19", 40000, {{"BAN", "55555555"}, {"WH_TAX", "4000"}});
    const auto ways = ReadExpectedLines("ways_preschool_second_pass.txt");
    Check("household_preschool.txt", Overlaid(ways.at("first pass"), ways.at("second pass")));
    EXPECT_TRUE(state().SecondPassRan);
}

TEST_F(CalcHouseholdsTest, BasicIncomeAboveTheDeductionWithdrawsThePreschoolDeduction) {
    home.Payer(kPayer, "60").Dependant("C", "C300000003", "103");
    home.Income(kPayer, "1/1", 3000000, {{"WH_TAX", "300000"}});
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

// Taxpayer, spouse, four children, two parents and two grandparents; 200 income items.
void BuildLargeHousehold(THousehold& home) {
    home.Payer(kPayer, "60").Spouse(kSpouse, "62");
    const char* dependants[][3] = {{"3", "C300000001", "90"}, {"3", "C300000002", "91"},
                                   {"3", "C300000003", "92"}, {"3", "C300000004", "93"},
                                   {"1", "F100000001", "30"}, {"1", "F100000002", "32"},
                                   {"9", "G900000001", "25"}, {"9", "G900000002", "28"}};
    for (auto& [title, idn, year] : dependants)
        home.Dependant(title, idn, year);
    home.Income(kPayer, "1/1", 2400000, {{"BAN", "11111111"}, {"WH_TAX", "120000"}});
    home.Income(kSpouse, "1/1", 1200000, {{"BAN", "22222222"}, {"WH_TAX", "60000"}});
    for (int i = 0; i < 99; ++i) {
        home.Income(kPayer, "2/1", 1000, {{"BAN", std::to_string(30000000 + i)}});
        home.Income(kSpouse, "5/1", 3000, {{"BAN", std::to_string(40000000 + i)}});
    }
}

TEST_F(CalcHouseholdsTest, LargeHousehold) {
    BuildLargeHousehold(home);
    ASSERT_EQ(dm.mpIncom.GetRecordCount(), 200);
    Check("household_large.txt");
    EXPECT_EQ(dm.mpAllDepnts.GetRecordCount(), 10);
}

} // namespace
