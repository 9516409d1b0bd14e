/*
 * Tests the rate table with its progressive difference, the exemption for insurance benefits and
 * the investment credit. The credit tests share one path: Tax stores the tax to be reduced, the
 * Invest records follow, and CalcInvestCredit returns the credit in total while writing each
 * record's share to ZSY_CTX, where Used reads it. The shares depend on the order in which kinds
 * and years are served, not on the order of the records.
 */
#include "returndata/CalcRates.h"
#include "returndata/tests/CalcFixture.h"

namespace {

class CalcRatesTest : public CalcFixture {
protected:
    // Stores the tax as TOTAL of mpTestCalc, from which the credit and its limit of half the tax
    // are taken; it must be set before CalcInvestCredit runs.
    void Tax(int64_t total) { SetSingleRecord(dm.mpTestCalc, {{"TOTAL", std::to_string(total)}}); }
    std::string Used(int record) {
        dm.mpInvest.MoveTo(record);
        return dm.mpInvest.GetFieldAsString("ZSY_CTX");
    }
};

// An upper bound belongs to its own bracket, and the smallest step above it, raw 5200000001 for
// 520000.0001, already falls into the next. The differences keep the tax continuous at the bounds:
// 520000 × (12 % − 5 %) = 36400, and 36400 + 1170000 × (20 % − 12 %) = 130000.
TEST(RateTableTest, EachBracketWithItsBounds) {
    struct {
        Currency net;
        int rate;
        int64_t diff;
    } const cases[] = {
        {-5_cur, 5, 0},
        {0_cur, 5, 0},
        {520000_cur, 5, 0},
        {Currency::FromRaw(5200000001), 12, 36400},
        {520001_cur, 12, 36400},
        {1170000_cur, 12, 36400},
        {1170001_cur, 20, 130000},
        {2350000_cur, 20, 130000},
        {2350001_cur, 30, 365000},
        {4400000_cur, 30, 365000},
        {4400001_cur, 40, 805000},
        {10000000_cur, 40, 805000},
        {10000001_cur, 45, 1305000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetTaxRate(c.net), c.rate) << c.net.ToText();
        EXPECT_EQ(GetProgressiveDiff(c.net), Currency::FromUnits(c.diff)) << c.net.ToText();
    }
    // 1170000 × 12 % − 36400 = 104000; 1170001 × 20 % − 130000 = 104000.2, cut.
    EXPECT_EQ(TaxOf(1170000_cur), 104000_cur);
    EXPECT_EQ(TaxOf(1170001_cur), 104000_cur);
    // The 45 % bracket of a net near the top of the money range does not overflow.
    EXPECT_EQ(TaxOf(900000000000000_cur), 405000000000000_cur - 1305000_cur);
}

TEST_F(CalcRatesTest, InsuranceBenefitsCountAboveTheHouseholdExemption) {
    home.BasicItem("A100000001", "1/2", 0, {{"RVNU_AMT", "20000000"}})
        .BasicItem("B200000002", "1/2", 0, {{"RVNU_AMT", "20000000"}})
        .BasicItem("C300000003", "1/2", 0, {{"RVNU_AMT", "1000000"}})
        .BasicItem("A100000001", "1/1", 777, {{"RVNU_AMT", "50000000"}});
    dm.mpBasicImcom.MoveTo(1);
    // One exemption of 33300000 serves the whole household and is used up record by record. A
    // takes 20000000 of it, B the remaining 13300000 and keeps 6700000, and C finds nothing left
    // and counts in full.
    ApplyInsuranceExemption(dm);
    EXPECT_EQ(dm.mpBasicImcom.GetRecNo(), 1);
    const std::pair<const char*, const char*> expected[] = {
        {"A100000001", "0"}, {"B200000002", "6700000"}, {"C300000003", "1000000"}};
    for (auto [idn, amount] : expected) {
        ASSERT_TRUE(dm.mpBasicImcom.Locate({"INCM_CODE1", "IDN"}, {"2", idn}, true));
        EXPECT_EQ(dm.mpBasicImcom.GetFieldAsString("INCM_AMT"), amount) << idn;
    }
    // Items of another code neither use the exemption nor have their amount worked out anew,
    // however large their revenue.
    ASSERT_TRUE(dm.mpBasicImcom.Locate({"INCM_CODE1"}, {"1"}, true));
    EXPECT_EQ(dm.mpBasicImcom.GetFieldAsString("INCM_AMT"), "777");
}

TEST_F(CalcRatesTest, NewInvestmentsUseHalfTheTax) {
    Tax(100000);
    home.Invest("A100000001", "105", "N", 80000);
    EXPECT_EQ(CalcInvestCredit(dm), 50000_cur);
    EXPECT_EQ(Used(0), "50000");
}

TEST_F(CalcRatesTest, OlderCreditsFillTheRestOfTheTax) {
    Tax(100000);
    home.Invest("A100000001", "103", "", 80000).Invest("A100000001", "101", "", 80000);
    // 101: min(100000, 80000) = 80000; 103: min(50000 - 0 - 0, 100000 - 80000) = 20000.
    EXPECT_EQ(CalcInvestCredit(dm), 100000_cur);
    // Record 0 is the credit of 103. It was added first but is served after that of 101, so it
    // gets only what is left of the tax.
    EXPECT_EQ(Used(0), "20000");
    EXPECT_EQ(Used(1), "80000");
}

TEST_F(CalcRatesTest, CreditWalksInTheirOrder) {
    Tax(300000);
    home.Invest("A", "105", "K", 40000) // third walk: half 150000 - 100000 - 0 - 40000 > 0: min(40000, 300000
                                        // - 100000 - 60000 - 0)
        .Invest("A", "105", "N", 100000) // first walk: min(100000, 150000)
        .Invest("A", "104", "", 30000)  // third walk: 150000 - 100000 - 40000 - 30000 < 0: min(10000, 100000)
        .Invest("A", "101", "", 60000)  // second walk: 300000 - 100000 - 0 > 60000: 60000
        .Invest("A", "100", "", 70000)  // not treated
        .Invest("A", "106", "N", 70000) // not treated
        .Invest("A", "105", "X", 70000); // not treated
    // The untreated records get a value beforehand, so the check at the end can tell a record left
    // alone from one set to 0.
    for (int i = 4; i < 7; ++i) {
        dm.mpInvest.MoveTo(i);
        dm.mpInvest.Edit();
        dm.mpInvest.SetFieldAsString("ZSY_CTX", "123");
        dm.mpInvest.Post();
    }
    EXPECT_EQ(CalcInvestCredit(dm), 100000_cur + 60000_cur + 40000_cur + 10000_cur);
    EXPECT_EQ(Used(0), "40000");
    EXPECT_EQ(Used(1), "100000");
    EXPECT_EQ(Used(2), "10000");
    EXPECT_EQ(Used(3), "60000");
    for (int i = 4; i < 7; ++i)
        EXPECT_EQ(Used(i), "123");
}

TEST_F(CalcRatesTest, NewInvestmentsTogetherStopAtHalf) {
    // Half of 100001 is 50000.5, cut to whole units. The three credits draw on this one limit in
    // turn: 30000, then the remaining 20000, then nothing.
    Tax(100001); // half 50000
    home.Invest("A", "105", "N", 30000).Invest("A", "105", "N", 30000).Invest("A", "105", "N", 30000);
    EXPECT_EQ(CalcInvestCredit(dm), 50000_cur);
    EXPECT_EQ(Used(0), "30000");
    EXPECT_EQ(Used(1), "20000");
    // A treated record for which nothing is left gets a written 0, unlike the untreated ones
    // above, which keep their old value.
    EXPECT_EQ(Used(2), "0");
}

} // namespace
