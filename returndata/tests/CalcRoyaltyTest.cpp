/*
 * Checks how royalty income is worked out from revenue: each person has an allowance of 180000,
 * used up from the lowest cost rate to the highest, and the rate then reduces what is left. The
 * order of the items therefore decides the incomes. Royalty builds the persons list before the
 * royalty step, which writes INCM_AMT and DocCost to the items and an explanation to
 * RoyaltyCalcText.
 */
#include "returndata/CalcRoyalty.h"
#include "returndata/CalcPersons.h"
#include "returndata/tests/CalcFixture.h"

#include <string>

namespace {

constexpr const char* kPayer = "A100000001";

class CalcRoyaltyTest : public CalcFixture {
protected:
    CalcRoyaltyTest() { home.Payer(kPayer, "60"); }
    void Royalty() {
        BuildAllPersons(dm);
        CalcRoyaltyIncome(dm);
    }
    // INCM_AMT and DocCost of the income item with that revenue.
    std::string Item(int64_t revenue) {
        // Finds the item by its revenue, because the step sorts the set; the revenues looked up
        // within one test must differ.
        EXPECT_TRUE(dm.mpIncom.Locate({"RVNU_AMT"}, {std::to_string(revenue)}, true)) << revenue;
        return dm.mpIncom.GetFieldAsString("INCM_AMT") + "@" + dm.mpIncom.GetFieldAsString("DocCost");
    }
};

TEST_F(CalcRoyaltyTest, LowestCostRateUsesTheAllowanceFirst) {
    // The 75 % item is added first on purpose. In the order of entry it would take the whole
    // allowance and the result would be 5000 and 70000.
    home.Income(kPayer, "8/3", 0, {{"RVNU_AMT", "200000"}})
        .Income(kPayer, "8/1", 0, {{"RVNU_AMT", "100000"}});
    Royalty();
    // 30 %: (100000 - 180000 → 0), 80000 left; 75 %: 200000 - 80000 = 120000, less 75 % = 30000.
    EXPECT_EQ(Item(100000), "0@30");
    EXPECT_EQ(Item(200000), "30000@75");
    const std::string expected =
        "PA100000001的稿費依法可扣除總額為180000元，並以費用率最低者優先計算\r\r"
        "1.標準費用率:\r【100,000(收入總額) - 180,000(可扣除餘額)】 - 【100,000(收入總額) - "
        "180,000(可扣除餘額)】 * 30% = 0(所得總額)\r尚有可扣除餘額80,000.\r\r"
        "2.自行出版:\r【200,000(收入總額) - 80,000(可扣除餘額)】 - 【200,000(收入總額) - "
        "80,000(可扣除餘額)】 * 75% = 30,000(所得總額)\r已無可扣除餘額.\r\r";
    EXPECT_EQ(dm.RoyaltyCalcText, expected);
    // The order by cost rate does not last; the set ends in this sort.
    EXPECT_EQ(dm.mpIncom.GetSortFields(), "RANK;IDN;INCM_CODE0;INCM_CODE1;BAN;INCM_AMT");
}

TEST_F(CalcRoyaltyTest, OwnCostsAboveTheRevenueLeaveNoIncome) {
    // Costs of 30000 on 20000 are 150 %, which is held at 100.
    home.Income(kPayer, "8/2", 0, {{"RVNU_AMT", "20000"}, {"COST", "30000"}});
    home.Income(kPayer, "8/1", 0, {{"RVNU_AMT", "500000"}});
    Royalty();
    // The own-cost item (rate 100) comes last and still takes nothing of the allowance.
    EXPECT_EQ(Item(500000), "224000@30"); // (500000 - 180000) × 70 %
    EXPECT_EQ(Item(20000), "0@100");
}

TEST_F(CalcRoyaltyTest, OwnCostRateIsRoundedToAWholePercent) {
    // 100000 × 100 / 300000 = 33.33 → 33; 1 / 200 = 0.5 % → 1; 2 / 3 = 66.67 % → 67.
    home.Income(kPayer, "8/2", 0, {{"RVNU_AMT", "300000"}, {"COST", "100000"}});
    home.Income(kPayer, "8/2", 0, {{"RVNU_AMT", "200"}, {"COST", "1"}});
    home.Income(kPayer, "8/2", 0, {{"RVNU_AMT", "3"}, {"COST", "2"}});
    Royalty();
    // The allowance covers the whole revenue of 200, so only the rate tells anything here.
    EXPECT_EQ(Item(200), "0@1");
    EXPECT_EQ(Item(3), "0@67");
    // Rates 1, 33, 67 in that order: 300000 - (180000 - 200) = 120200, less 33 % = 80534;
    // the last item 3 - 2.01 = 0.99, cut.
    EXPECT_EQ(Item(300000), "80534@33");
}

TEST_F(CalcRoyaltyTest, ItemWithoutRevenueDoesNotDivideByZero) {
    home.Income(kPayer, "8/2", 0, {{"RVNU_AMT", "0"}, {"COST", "5000"}});
    home.Income(kPayer, "8/2", 0, {{"RVNU_AMT", "1"}, {"COST", "0"}});
    // Neither 5000 / 0 nor 5000 / -1000 is a usable rate; both count as 100 with no income.
    home.Income(kPayer, "8/2", 0, {{"RVNU_AMT", "-1000"}, {"COST", "5000"}});
    ASSERT_NO_THROW(Royalty());
    EXPECT_EQ(Item(0), "0@100");
    EXPECT_EQ(Item(1), "0@0");
    dm.mpIncom.Last();
    EXPECT_EQ(dm.mpIncom.GetFieldAsString("INCM_AMT") + "@" + dm.mpIncom.GetFieldAsString("DocCost"),
              "0@100");
}

// The given amounts 2 and 1 put the 100000 item first although it is added second. The other way
// round the 49000 would fall on that item: 100000 - 30000 = 70000, × 70 %.
TEST_F(CalcRoyaltyTest, EqualRatesTakeTheOrderTheSortLeaves) {
    // Both at 30 %; before the royalty step the items stand in INCM_AMT order.
    home.Income(kPayer, "8/1", 2, {{"RVNU_AMT", "150000"}})
        .Income(kPayer, "8/1", 1, {{"RVNU_AMT", "100000"}});
    Royalty();
    EXPECT_EQ(Item(100000), "0@30");
    EXPECT_EQ(Item(150000), "49000@30"); // (150000 - 80000) × 70 %
}

TEST_F(CalcRoyaltyTest, EachPersonHasAnAllowanceOtherFormatsTakeNoPart) {
    home.Spouse("B200000002", "60").Income("B200000002", "8/1", 0, {{"RVNU_AMT", "200000"}});
    home.Income(kPayer, "8/1", 0, {{"RVNU_AMT", "200000"}})
        .Income(kPayer, "8/9", 777, {{"RVNU_AMT", "50000"}});
    home.Dependant("0", "C300000003", "80").Income("C300000003", "1/1", 100000);
    Royalty();
    dm.mpIncom.Locate({"IDN", "INCM_CODE1"}, {"B200000002", "1"}, true);
    EXPECT_EQ(dm.mpIncom.GetFieldAsString("INCM_AMT"), "14000"); // 20000 × 70 %
    dm.mpIncom.Locate({"IDN", "INCM_CODE1"}, {kPayer, "1"}, true);
    EXPECT_EQ(dm.mpIncom.GetFieldAsString("INCM_AMT"), "14000");
    // Format 8/9 keeps its amount and gets no rate.
    EXPECT_EQ(Item(50000), "777@0");
    // A person without royalties gets no paragraph in the text.
    EXPECT_EQ(dm.RoyaltyCalcText.find("DC300000003"), std::string::npos);
    EXPECT_NE(dm.RoyaltyCalcText.find("SB200000002的稿費"), std::string::npos);
}

} // namespace
