/*
 * Checks how gains and losses on securities become one record per person and then the tax of the
 * household. LongHoldingTaxable weighs the three holding periods, BuildSecuSubRec gathers the
 * items of one person, and CalcSecuIncome adds the persons up and takes 15 %. The records hold
 * amounts as text, so most results are compared as strings.
 */
#include "returndata/CalcSecurities.h"
#include "returndata/CalcPersons.h"
#include "returndata/tests/CalcFixture.h"

#include <string>

namespace {

// A gain counts a quarter in A, half in B and whole in C. A loss goes first against the gain that
// counts most: with 100, -50 and 30 it uses up the 30 of C, the other 20 lowers A to 80, and a
// quarter of that is 20.
TEST(LongHoldingTaxableTest, HoldingPeriodsToTheTaxableAmount) {
    const struct {
        const char* a;
        const char* b;
        const char* c;
        // A net loss stays whole, -300 + 100 = -200, and fractions are cut, 10 / 4 = 2.
        int64_t taxable;
    } cases[] = {
        {"100", "0", "0", 25},      {"100", "200", "0", 125},
        {"100", "200", "50", 175},  {"-50", "200", "0", 75},
        {"0", "0", "80", 80},       {"10", "0", "0", 2},
        {"-300", "100", "0", -200}, {"100", "-50", "30", 20},
        {"0", "100", "60", 110},    {"", "", "", 0},
        {"-10", "-20", "5", -25},   {"300", "100", "-50", 100},
    };
    for (const auto& c : cases) {
        TSecuSubRec record;
        record.STK_HOLD_INCM_A = c.a;
        record.STK_HOLD_INCM_B = c.b;
        record.STK_HOLD_INCM_C = c.c;
        EXPECT_EQ(LongHoldingTaxable(record), Currency::FromUnits(c.taxable))
            << c.a << " " << c.b << " " << c.c;
    }
}

class CalcSecuritiesTest : public CalcFixture {};

TEST_F(CalcSecuritiesTest, PersonRecordAndHouseholdTax) {
    home.Payer("A100000001", "60").Spouse("B200000002", "60");
    home.SecuItem("A100000001", "1/1", -300)
        .SecuItem("A100000001", "1/2", 100)
        .SecuItem("A100000001", "1/4", 150);
    // A gain counts with INCM_AMT_S unless that is zero, when the whole gain counts; a loss counts
    // whole even with a value there.
    home.SecuItem("A100000001", "2/1", 1000, {{"INCM_AMT_S", "400"}})
        .SecuItem("A100000001", "2/2", 1000, {{"INCM_AMT_S", "0"}})
        .SecuItem("A100000001", "2/3", -500, {{"INCM_AMT_S", "100"}});
    home.SecuItem("B200000002", "1/1", 1000000).SecuItem("B200000002", "1/3", 1);
    std::unique_ptr<TSecuSubRec> payer = BuildSecuSubRec(dm, "A100000001");
    ASSERT_TRUE(payer);
    EXPECT_EQ(payer->STK_HOLD_INCM_A, "-300");
    EXPECT_EQ(payer->SCTS_TRADE_INCM, "-200");
    EXPECT_EQ(payer->TRST_SCTS_TRADE_INCM, "150");
    EXPECT_EQ(payer->FLG_COST_INCM, "0");           // max(0, -200 + 150)
    EXPECT_EQ(payer->FLG_NON_ACT_COST_INCM, "900"); // 400 + 1000 - 500
    dm.mpSecuIncm.MoveTo(3);
    std::unique_ptr<TSecuCalcRec> household = CalcSecuIncome(dm);
    EXPECT_EQ(dm.mpSecuIncm.GetRecNo(), 3);
    // Spouse: A 1000000, C 1: 250000 + 1.
    EXPECT_EQ(household->GF_TOL, "250001");
    EXPECT_EQ(household->GG_TOL, "900");
    EXPECT_EQ(household->A_1, "250901");
    EXPECT_EQ(household->A_3, "37635"); // 37635.15 cut
}

TEST_F(CalcSecuritiesTest, EmptySetGivesNoPersonRecordAndAZeroTax) {
    // Without items a person has no record, while the household still gets one with a tax of 0.
    EXPECT_EQ(BuildSecuSubRec(dm, "A100000001"), nullptr);
    std::unique_ptr<TSecuCalcRec> household = CalcSecuIncome(dm);
    EXPECT_EQ(household->A_3, "0");
    EXPECT_EQ(household->A_1, "");
    EXPECT_EQ(household->GF_TOL, "");
}

TEST_F(CalcSecuritiesTest, TaxIsFifteenPercentCut) {
    home.SecuItem("A100000001", "2/1", 1000001);
    // 1000001 × 15 % = 150000.15, cut.
    EXPECT_EQ(CalcSecuIncome(dm)->A_3, "150000");
}

TEST_F(CalcSecuritiesTest, PersonNameFromThePersonsList) {
    home.Payer("A100000001", "60");
    // Names come from this list, so it has to be built before the lookup.
    BuildAllPersons(dm);
    EXPECT_EQ(GetPersonName(dm, "A100000001"), "PA100000001");
    EXPECT_EQ(GetPersonName(dm, "Z"), "");
}

} // namespace
