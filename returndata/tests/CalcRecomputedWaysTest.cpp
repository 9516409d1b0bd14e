#include "returndata/CalcRecomputedWays.h"
#include "returndata/CalcDriver.h"
#include "returndata/CalcWays.h"
#include "returndata/tests/CalcFixture.h"

#include <string>

namespace {

constexpr const char* kPayer = "A100000001";
constexpr const char* kSpouse = "B200000002";

class CalcRecomputedWaysTest : public CalcFixture {
protected:
    void Ways() {
        rows_ = PrepareIncomeAndDeductions(dm);
        CalcTaxWays(dm, rows_);
    }
    int64_t Line(const char* field) { return Units(dm.mpTestCalc, field); }

    TCalcRows rows_;
};

TEST_F(CalcRecomputedWaysTest, WithoutSpouseOnlyWayAAndZeroLines) {
    // Property losses 250000 against property income 100000 here and 200000 in the mainland:
    // without mainland income the loss deduction is 100000.
    home.Payer(kPayer, "60", {{"PAYER_PROC_AMT", "250000"}});
    home.Income(kPayer, "1/1", 500000).Income(kPayer, "9/1", 100000).Income(kPayer, "E/7", 200000);
    Ways();
    SetSingleRecord(dm.mpTestCalc, {{"b18_NoML", "5"}, {"d7_NoML", "6"}, {"e16_NoML", "7"}});
    CalcWithoutMainland(dm, rows_);
    // 600000 - 85000 - (90000 + 128000) - 100000 = 197000, at 5 %.
    EXPECT_EQ(Line("a1_NoML"), 197000);
    EXPECT_EQ(Line("a4_NoML"), 9850);
    EXPECT_EQ(Line("TotalNoML"), 9850);
    for (const char* field : {"b1_NoML", "b18_NoML", "c5_NoML", "d7_NoML", "d16_NoML", "e1_NoML", "e16_NoML"})
        EXPECT_EQ(Line(field), 0) << field;
    EXPECT_EQ(state().HighRateFlagsNoML, (TWayFlags{false, false, false, false, false}));
}

TEST_F(CalcRecomputedWaysTest, SpouseWithoutNonMainlandSalaryCannotTakeWayB) {
    home.Payer(kPayer, "60").Spouse(kSpouse, "60").Dependant("C", "C300000003", "103");
    home.Income(kPayer, "1/1", 1000000).Income(kSpouse, "1/7", 300000);
    Ways();
    // Way A left the preschool deduction out in the run before.
    state().HighRateFlagsNoML[WayA] = true;
    CalcWithoutMainland(dm, rows_);
    // Deductions without mainland income 180000 + 128000 + 25000 = 333000 (A: 308000).
    // A: 1000000 - 255000 - 308000 = 437000, tax 21850. B: 0 + tax(412000) = 20600, the
    // lowest, but the spouse has no salary here. C 58040 + 0, D 0 + tax(497000) = 24850,
    // E 58040 + 0.
    EXPECT_EQ(Line("a1_NoML"), 437000);
    EXPECT_EQ(Line("b18_NoML"), 20600);
    EXPECT_EQ(Line("c18_NoML"), 58040);
    EXPECT_EQ(Line("d12_NoML"), 497000);
    EXPECT_EQ(Line("d16_NoML"), 24850);
    EXPECT_EQ(Line("e16_NoML"), 58040);
    EXPECT_EQ(Line("TotalNoML"), 21850);
    EXPECT_EQ(Line("b1_NoML"), 0);
    EXPECT_EQ(Line("d1_NoML"), 0);
    EXPECT_EQ(Line("e1_NoML"), 1000000);
}

TEST_F(CalcRecomputedWaysTest, WithoutTheSaleTheSalaryTaxesStay) {
    // The sale is all the property income; B and C keep b8 and c8 of the full computation.
    home.Payer(kPayer, "60").Spouse(kSpouse, "60");
    home.Income(kPayer, "1/1", 800000).Income(kSpouse, "1/1", 700000);
    home.Income(kSpouse, "9/1", 500000, {{"RebuyChk", "1"}});
    Ways();
    const Currency tax = CalcTaxWithoutRebuySale(dm, rows_, 500000_cur);
    // Income 1500000, exemptions 170000, deductions 180000 + 256000 = 436000.
    // A: 1500000 - 170000 - 436000 = 894000: 70880.
    // B: b8 = tax(700000 - 85000 - 128000 = 487000) = 24350; rest 894000 - 487000 = 407000: 20350.
    // C: c8 = tax(587000) = 34040; rest 307000: 15350.
    // D: 1200000 - 500000 = 700000, less 85000 and 128000: 24350; rest
    //    1500000 - 700000 - 85000 - (436000 - 128000) = 407000: 20350.
    // E: 587000: 34040; rest 1500000 - 800000 - 85000 - 308000 = 307000: 15350.
    // B and D tie at 44700: B.
    EXPECT_EQ(Line("b8"), 24350);
    EXPECT_EQ(Line("c8"), 34040);
    EXPECT_EQ(tax, Currency::FromUnits(24350 + 20350));
    EXPECT_EQ(state().HighRateFlagsRebuy, (TWayFlags{false, false, false, false, false}));
}

} // namespace
