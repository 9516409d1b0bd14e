/*
 * Checks how claimed deductions are cut to their limits, how the standard or itemised form is
 * chosen, and what the total becomes for another gross income. Deduct runs the steps in order on
 * the household built through home; the detail lines then hold claimed amounts (r) beside allowed
 * amounts (s), and the total record holds the chosen sum and the personal deductions.
 * DeductionTotalFor and DeductionTotalNoML work from those stored results, so a test calls Deduct
 * before them. The second of the two also leaves mainland salary out.
 */
#include "returndata/CalcDeductions.h"
#include "returndata/CalcNoMainland.h"
#include "returndata/CalcPersons.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"
#include "returndata/tests/CalcFixture.h"

#include <string>

namespace {

constexpr const char* kPayer = "A100000001";
constexpr const char* kSpouse = "B200000002";

class CalcDeductionsTest : public CalcFixture {
protected:
    // Each test starts with a single taxpayer; adding a spouse raises the standard deduction from
    // 90000 to 180000. The last argument is a birth year, and the ages in these tests are 106 less
    // that year: 89 gives 17, 90 gives 16.
    CalcDeductionsTest() { home.Payer(kPayer, "60"); }

    // The deduction steps against a gross income t1.
    void Deduct(int64_t t1) {
        BuildAllPersons(dm);
        SetSingleRecord(dm.mpTestCalc, {{"t1", std::to_string(t1)}});
        // The rows are read on each call, after the persons and t1 are in place, so a test may
        // change a table and deduct again.
        const TCalcRows rows = ReadCalcRows(dm);
        // Savings are worked out before the detail because the loan interest line is reduced by
        // the savings deduction.
        CalcEducationAndSaving(dm, rows.incom);
        CalcDeductionDetail(dm, rows.deduct);
        CalcDeductionTotal(dm, rows.incom);
    }
    int64_t Detail(const char* field) { return Units(dm.mpDeductCalcDetail, field); }
    int64_t Total(const char* field) { return Units(dm.mpDeductTotal, field); }
};

TEST_F(CalcDeductionsTest, StandardUnlessItemisedIsHigher) {
    // The medical line is allowed by its DEDUCT_AMT field, not by the amount given as the third
    // argument, which is 0 here.
    home.Deduction(kPayer, 4, 0, {{"DEDUCT_AMT", "90000"}});
    Deduct(1000000);
    EXPECT_EQ(Detail("TotalS"), 90000);
    // An itemised sum equal to the standard still gives the standard. The second entry adds 1 to
    // the first, and 90001 tips the choice.
    EXPECT_EQ(Text(dm.mpDeductTotal, "STD_TP"), "Y");
    EXPECT_EQ(Total("COMMON"), 90000);
    home.Deduction(kPayer, 4, 0, {{"DEDUCT_AMT", "1"}});
    Deduct(1000000);
    EXPECT_EQ(Text(dm.mpDeductTotal, "STD_TP"), "N");
    EXPECT_EQ(Total("COMMON"), 90001);
}

TEST_F(CalcDeductionsTest, CoupleHasTheHigherStandard) {
    home.Spouse(kSpouse, "60").Deduction(kPayer, 4, 0, {{"DEDUCT_AMT", "170000"}});
    Deduct(1000000);
    EXPECT_EQ(Text(dm.mpDeductTotal, "STD_TP"), "Y");
    EXPECT_EQ(Total("COMMON"), 180000);
}

TEST_F(CalcDeductionsTest, DonationsToInstitutionsShareTwentyPercentCashFirst) {
    // Kinds 2 (cash) and 16 (in kind) share the limit of 20 % of t1. Kinds 14, 1 and 15 on the
    // next line lie outside it and add their full 24000 in both runs.
    home.Deduction(kPayer, 2, 100000).Deduction(kPayer, 16, 50000);
    home.Deduction(kPayer, 14, 7000).Deduction(kPayer, 1, 8000).Deduction(kPayer, 15, 9000);
    Deduct(500000); // K = min(100000, 150000)
    EXPECT_EQ(Detail("r1"), 174000);
    EXPECT_EQ(Detail("s1_3"), 100000);
    EXPECT_EQ(Detail("s1_5"), 0);
    EXPECT_EQ(Detail("s1"), 7000 + 8000 + 100000 + 9000);
    Deduct(600000); // K = 120000
    EXPECT_EQ(Detail("s1_3"), 100000);
    // Cash takes 100000 of the limit first, so the donations in kind get what is left, 120000 -
    // 100000.
    EXPECT_EQ(Detail("s1_5"), 20000);
    EXPECT_EQ(Detail("s1"), 144000);
}

TEST_F(CalcDeductionsTest, PoliticalDonationsShareTheirLimitInProportion) {
    home.Deduction(kPayer, 8, 150000).Deduction(kPayer, 9, 100000);
    // 20 % of t1 would be 1000000, so the fixed cap of 200000 applies. The first line gets 200000
    // × 150000 / 250000 = 120000.
    Deduct(5000000); // K = 200000 of J = 250000
    EXPECT_EQ(Detail("s7"), 120000);
    EXPECT_EQ(Detail("s8"), 80000);
    EXPECT_EQ(Detail("s10"), 0);
}

TEST_F(CalcDeductionsTest, PoliticalSharesAreRoundedAndTheThirdTakesTheRest) {
    home.Deduction(kPayer, 8, 100001).Deduction(kPayer, 9, 100001).Deduction(kPayer, 11, 100001);
    // t1 × 20 % = 199999.8, cut to 199999 < 200000; each share 199999 / 3 = 66666.33.
    Deduct(999999);
    EXPECT_EQ(Detail("s7"), 66666);
    EXPECT_EQ(Detail("s8"), 66666);
    // The last line gets the remainder, 66667, instead of its own rounded share. That way the
    // three lines add up to the limit exactly.
    EXPECT_EQ(Detail("s10"), 199999 - 2 * 66666);
}

TEST_F(CalcDeductionsTest, PoliticalDonationsWithinTheLimitCountInFull) {
    home.Deduction(kPayer, 8, 1000).Deduction(kPayer, 11, 500);
    // The limit of 20000 exceeds the donations of 1500, so no proportion is formed and no rounding
    // can change the amounts.
    Deduct(100000);
    EXPECT_EQ(Detail("s7"), 1000);
    EXPECT_EQ(Detail("s10"), 500);
}

TEST_F(CalcDeductionsTest, InsuranceMedicalLossesSchoolAndCampaign) {
    home.Dependant("3", "C300000003", "95");
    home.Deduction(kPayer, 3, 30000).Deduction("C300000003", 3, 5000).Deduction(kPayer, 17, 15000);
    home.Deduction(kPayer, 4, 99999, {{"DEDUCT_AMT", "40000"}})
        .Deduction(kPayer, 5, 5, {{"DEDUCT_AMT", "6000"}});
    home.Deduction(kPayer, 13, 400000).Deduction(kPayer, 18, 1000).Deduction(kPayer, 12, 500000000);
    home.Deduction(kPayer, 10, 7777);
    Deduct(600000);
    EXPECT_EQ(Detail("r2"), 35000);
    // The cap of 24000 applies to each person: the taxpayer's 30000 is cut, while the dependant's
    // 5000 stays whole. Capping the sum of 35000 would give 24000.
    EXPECT_EQ(Detail("s2"), 24000 + 5000);
    EXPECT_EQ(Detail("s13"), 15000);
    // For kinds 4 and 5 the claimed total uses the amount, 99999 and 5, while the allowed total
    // uses DEDUCT_AMT.
    EXPECT_EQ(Detail("s3"), 40000);
    EXPECT_EQ(Detail("s4"), 6000);
    EXPECT_EQ(Detail("r12"), 401000);
    EXPECT_EQ(Detail("s12"), 300000 + 1000); // half of t1, plus the part without limit
    // Campaign spending has a fixed ceiling, independent of t1: 428464000 of the 500000000
    // claimed.
    EXPECT_EQ(Detail("s11"), 428464000);
    EXPECT_EQ(Detail("s9"), 7777);
    EXPECT_EQ(Detail("TotalR"), 35000 + 99999 + 5 + 401000 + 500000000 + 7777 + 15000);
    EXPECT_EQ(Detail("TotalS"), 29000 + 40000 + 6000 + 301000 + 428464000 + 7777 + 15000);
}

TEST_F(CalcDeductionsTest, RentAloneUpTo120000) {
    home.Deduction(kPayer, 7, 150000);
    Deduct(1000000);
    // Without loan interest beside it, rent keeps the whole yearly limit and is not prorated,
    // although no dates are given.
    EXPECT_EQ(Detail("s6"), 120000);
    EXPECT_EQ(Detail("s5"), 0);
}

TEST_F(CalcDeductionsTest, RentAndLoanInterestProratedByDays) {
    // 183 days each: rent limit 120000 × 183 / 366 = 60000, loan limit 150000.
    home.Deduction(kPayer, 7, 150000, {{"RENTSDATE", "1050101"}, {"RENTEDATE", "1050701"}});
    home.Deduction(kPayer, 6, 100000,
                   {{"LAND_REG", "1"}, {"RENTSDATE", "1050701"}, {"RENTEDATE", "1051230"}});
    Deduct(1000000);
    EXPECT_EQ(Detail("s6"), 60000);
    EXPECT_EQ(Detail("s5"), 100000);
    // The blank inside this field name is part of the key and has to be kept.
    EXPECT_EQ(Detail("HOU _DAYS"), 183);
    EXPECT_EQ(Detail("RENT_DAYS"), 183);
}

TEST_F(CalcDeductionsTest, ProratedLimitsRoundUp) {
    // Rent 1 day: 120000 / 366 = 327.87 → 328. Loan 100 days: 300000 × 100 / 366 = 81967.2 → 81968.
    home.Deduction(kPayer, 7, 150000, {{"RENTSDATE", "1050101"}, {"RENTEDATE", "1050101"}});
    home.Deduction(kPayer, 6, 100000,
                   {{"LAND_REG", "1"}, {"RENTSDATE", "1050101"}, {"RENTEDATE", "1050409"}});
    Deduct(1000000);
    EXPECT_EQ(Detail("s6"), 328);
    // 1 January to 9 April is 31 + 29 + 31 + 9 = 100 days. Rounding up favours the claimant by
    // less than one unit.
    EXPECT_EQ(Detail("s5"), 81968);
}

TEST_F(CalcDeductionsTest, TwoFullYearLoansProrateTheLimitTwice) {
    // Loan periods are not merged: H = 732 days and the limit is 300000 × 732 / 366 = 600000.
    home.Deduction(kPayer, 7, 10000, {{"RENTSDATE", "1050101"}, {"RENTEDATE", "1051231"}});
    for (int i = 0; i < 2; ++i)
        home.Deduction(kPayer, 6, 400000,
                       {{"LAND_REG", "1"}, {"RENTSDATE", "1050101"}, {"RENTEDATE", "1051231"}});
    Deduct(3000000);
    // The claimed interest is 800000, so the doubled limit is what cuts it. Rent for the full 366
    // days keeps its limit of 120000, and its 10000 passes whole.
    EXPECT_EQ(Detail("s5"), 600000);
    EXPECT_EQ(Detail("s6"), 10000);
    EXPECT_EQ(Detail("HOU _DAYS"), 732);
}

TEST_F(CalcDeductionsTest, LoanInterestLessSavingsOnlyWhereRegistered) {
    home.Income(kPayer, "2/1", 300000);
    home.Deduction(kPayer, 6, 400000, {{"LAND_REG", "1"}});
    Deduct(2000000);
    EXPECT_EQ(Total("SAVING"), 270000);
    // Interest of 400000 less the savings deduction of 270000 leaves 130000, which is under the
    // yearly limit of 300000. The savings deduction itself is capped at 270000 of the 300000
    // earned.
    EXPECT_EQ(Detail("s5"), 130000);
    dm.mpDeduct.First();
    dm.mpDeduct.Edit();
    dm.mpDeduct.SetFieldAsString("LAND_REG", "2");
    dm.mpDeduct.Post();
    Deduct(2000000);
    // A LAND_REG other than 1 removes the allowed amount but leaves the claimed one, so the two
    // lines differ on purpose.
    EXPECT_EQ(Detail("r5"), 400000);
    EXPECT_EQ(Detail("s5"), 0);
}

TEST_F(CalcDeductionsTest, SalaryDeductionPerPersonAndSavings) {
    home.Spouse(kSpouse, "60").Income(kPayer, "1/1", 500000).Income(kSpouse, "1/1", 60000);
    home.Income(kSpouse, "1/5", 100000).Income(kSpouse, "3/4", 1000).Income(kPayer, "3/11", 2000);
    Deduct(2000000);
    // The cap of 128000 applies to the sum of a person's salaries. The spouse reaches it with
    // 60000 + 100000, though neither salary does so alone.
    EXPECT_EQ(Total("INCOM"), 128000 + 128000);
    EXPECT_EQ(Total("SAVING"), 3000);
}

TEST_F(CalcDeductionsTest, DisabilityCountsMarksOfTaxpayerSpouseAndDependants) {
    home.Payer(kPayer, "60", {{"PAYER_DISAB", "Y"}}).Dependant("4", "D400000004", "40", {{"DEP_DISAB", "Y"}});
    home.Dependant("4", "D500000005", "40", {{"DEP_DISAB", "N"}});
    Deduct(1000000);
    EXPECT_EQ(Total("DISAB_NO"), 2);
    // Two marks at 128000 each; the dependant marked N is not counted.
    EXPECT_EQ(Total("DISAB"), 256000);
    // A spouse mark left behind without a spouse still counts.
    home.Spouse("", "", {{"SPOUS", ""}, {"SPOUS_DISAB", "Y"}});
    Deduct(1000000);
    EXPECT_EQ(Total("DISAB_NO"), 3);
}

TEST_F(CalcDeductionsTest, EducationForStudentsAbove16) {
    home.Dependant("3", "C300000003", "89", {{"SCHL", "Y"}, {"DEP_EDU", "30000"}}); // aged 17
    Deduct(1000000);
    EXPECT_EQ(Text(dm.mpDeductTotal, "CAN_EDU"), "Y");
    // One student allows 25000, so the 30000 paid is cut.
    EXPECT_EQ(Total("EDU"), 25000);
    EXPECT_EQ(state().StudentCount, 1);
}

TEST_F(CalcDeductionsTest, NoEducationAtSixteen) {
    home.Dependant("3", "C300000003", "90", {{"SCHL", "Y"}, {"DEP_EDU", "30000"}}); // aged 16
    Deduct(1000000);
    EXPECT_EQ(Text(dm.mpDeductTotal, "CAN_EDU"), "N");
    EXPECT_EQ(Total("EDU"), 0);
}

TEST_F(CalcDeductionsTest, EducationOfOneStudentLowersTwoPayments) {
    // Two persons at school paid fees, only one is a student by title and age: EDU 15000 + 20000 is lowered
    // to 25000.
    home.Dependant("3", "C300000003", "89", {{"SCHL", "Y"}, {"DEP_EDU", "15000"}});
    home.Dependant("4", "D400000004", "40", {{"SCHL", "Y"}, {"DEP_EDU", "20000"}});
    Deduct(1000000);
    EXPECT_EQ(Total("EDU"), 25000);
}

TEST_F(CalcDeductionsTest, PreschoolChildrenUpToSix) {
    home.Dependant("C", "C300000003", "100")
        .Dependant("3", "C400000004", "99")
        .Dependant("3", "C500000005", "104");
    Deduct(1000000);
    EXPECT_EQ(Total("CHILD_DED"), 50000); // born 100 (6) and 104 (2); 99 is 7
    EXPECT_EQ(Total("TOTAL"),
              Total("COMMON") + Total("INCOM") + Total("SAVING") + Total("DISAB") + Total("EDU") + 50000);
}

TEST_F(CalcDeductionsTest, ForAnotherIncomeLimitsFollowChoiceStays) {
    // This salary is below its cap of 128000, so it adds 40000 to the totals here whatever gross
    // income is asked for.
    home.Income(kPayer, "1/1", 40000);
    home.Deduction(kPayer, 2, 100000).Deduction(kPayer, 16, 50000).Deduction(kPayer, 8, 50000);
    home.Deduction(kPayer, 13, 100000).Deduction(kPayer, 4, 0, {{"DEDUCT_AMT", "10000"}});
    Deduct(1000000);
    // Full income: s1_3 100000, s1_5 50000, s7 50000, s12 100000, s3 10000 → itemised 310000.
    EXPECT_EQ(Total("COMMON"), 310000);
    // For 100000: institutions 20000 (cash), political 20000, school 50000, medical 10000.
    EXPECT_EQ(DeductionTotalFor(dm, 100000_cur), Currency::FromUnits(20000 + 20000 + 50000 + 10000 + 40000));
    // The choice stays itemised even when the limits bring it under the standard.
    EXPECT_EQ(DeductionTotalFor(dm, 0_cur), Currency::FromUnits(10000 + 40000));
    const TCalcRows rows = ReadCalcRows(dm);
    // The household has no mainland salary, so leaving it out changes nothing and both functions
    // must agree.
    EXPECT_EQ(DeductionTotalNoML(dm, rows.incom, 100000_cur), DeductionTotalFor(dm, 100000_cur));
}

// The political part of the total for another gross income G: the stored
// donations r7, r8, r10 (sum J) within V = min(200000, G × 20 %, J), in
// proportion when V < J. Without donations nothing is shared, whatever the
// sign of G (a negative G makes V negative).
TEST_F(CalcDeductionsTest, ForAnotherIncomePoliticalDonationsShareTheirLimit) {
    home.Deduction(kPayer, 4, 0, {{"DEDUCT_AMT", "200000"}}); // itemised
    Deduct(1000000);
    struct TCase {
        int64_t r7, r8, r10, gross, shared;
    };
    const TCase cases[] = {
        {0, 0, 0, -500000, 0},                    // J = 0, G < 0
        {0, 0, 0, 0, 0},                          // J = 0, G = 0
        {0, 0, 0, 1000000, 0},                    // J = 0, G > 0
        {1000, 500, 0, 1000000, 1500},            // V ≥ J
        {150000, 100000, 0, 5000000, 200000},     // V < J: the cap
        {100001, 100001, 100001, 999999, 199999}, // V < J: 20 % of G
        {0, 0, 5000, 10000, 2000},                // V < J: the third takes it all
    };
    // The political part is not returned separately, so it is measured as a difference: the total
    // with the three lines at zero against the total with the case's values. The medical cost and
    // everything else that does not depend on these lines cancel out.
    const auto politicalPart = [&](const TCase& c) {
        const auto put = [&](int64_t r7, int64_t r8, int64_t r10) {
            TRecordEdit edit(dm.mpDeductCalcDetail);
            PutAmount(dm.mpDeductCalcDetail, "r7", Currency::FromUnits(r7));
            PutAmount(dm.mpDeductCalcDetail, "r8", Currency::FromUnits(r8));
            PutAmount(dm.mpDeductCalcDetail, "r10", Currency::FromUnits(r10));
            // The edit has to be posted before the total is taken, since DeductionTotalFor reads
            // the stored detail.
            edit.Post();
        };
        const Currency gross = Currency::FromUnits(c.gross);
        put(0, 0, 0);
        const Currency without = DeductionTotalFor(dm, gross);
        put(c.r7, c.r8, c.r10);
        return DeductionTotalFor(dm, gross) - without;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("J = " + std::to_string(c.r7 + c.r8 + c.r10) + ", G = " + std::to_string(c.gross));
        EXPECT_EQ(politicalPart(c), Currency::FromUnits(c.shared));
    }
}

TEST_F(CalcDeductionsTest, WithoutMainlandOnlyOtherSalaryCounts) {
    // Code 1/7 is mainland salary. The payer keeps 100000 of other salary without it, and the
    // spouse, who has nothing else, keeps 0.
    home.Spouse(kSpouse, "60").Income(kPayer, "1/1", 100000).Income(kPayer, "1/7", 50000);
    home.Income(kSpouse, "1/7", 200000).Dependant("C", "C300000003", "103");
    Deduct(350000);
    const TCalcRows rows = ReadCalcRows(dm);
    // Salary 100000 + 0, standard 180000, preschool 25000.
    EXPECT_EQ(DeductionTotalNoML(dm, rows.incom, 100000_cur), Currency::FromUnits(180000 + 100000 + 25000));
    state().ChildDedBarred = true;
    EXPECT_EQ(DeductionTotalNoML(dm, rows.incom, 100000_cur), Currency::FromUnits(180000 + 100000));
    // With mainland salary included both reach the cap of 128000, the payer with 150000. The
    // barred preschool deduction is missing from this total too.
    EXPECT_EQ(DeductionTotalFor(dm, 100000_cur), Currency::FromUnits(180000 + 128000 + 128000));
}

TEST_F(CalcDeductionsTest, WithoutMainlandTheIncomeBoundLimitsFollowTheSmallerIncome) {
    home.Spouse(kSpouse, "60");
    home.Deduction(kPayer, 2, 50000).Deduction(kPayer, 16, 20000).Deduction(kPayer, 8, 10000);
    home.Deduction(kPayer, 13, 30000)
        .Deduction(kPayer, 18, 5000)
        .Deduction(kPayer, 4, 0, {{"DEDUCT_AMT", "200000"}});
    Deduct(1000000);
    // Full income: 70000 + 200000 + 10000 + 35000.
    EXPECT_EQ(Detail("TotalS"), 315000);
    const TCalcRows rows = ReadCalcRows(dm);
    // Income 0: only the medical amount and the school part without limit.
    EXPECT_EQ(DeductionTotalNoML(dm, rows.incom, 0_cur), 205000_cur);
    // Income 250000: the limit 50000 equals the cash donations, none in kind.
    EXPECT_EQ(DeductionTotalNoML(dm, rows.incom, 250000_cur),
              Currency::FromUnits(50000 + 200000 + 10000 + 35000));
}

} // namespace
