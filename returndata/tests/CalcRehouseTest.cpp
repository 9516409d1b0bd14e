/*
 * Checks the credit for a home bought after another was sold, as the tax with the marked sale
 * income less the tax without it. Credit prepares the income rows, computes the ways and then the
 * credit, in that order, because the credit compares against taxes already computed. The results
 * are read from the total record in mpRehouseSum and from the mpRehouse record tied to the sale.
 */
#include "returndata/CalcRehouse.h"
#include "returndata/CalcDriver.h"
#include "returndata/CalcRebuySale.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcWays.h"
#include "returndata/tests/CalcFixture.h"

#include <string>

namespace {

constexpr const char* kPayer = "A100000001";

class CalcRehouseTest : public CalcFixture {
protected:
    // The current repurchase record is set just before the credit step, so a test can check
    // afterwards that the step put it back.
    void Credit(int currentRepurchase = 0) {
        rows_ = PrepareIncomeAndDeductions(dm);
        CalcTaxWays(dm, rows_);
        dm.mpRehouse.MoveTo(currentRepurchase);
        CalcRebuyCredit(dm, rows_);
    }
    // Tax with the sale, tax without it, and their difference, as in 229400 - 109400 = 120000.
    std::string Amounts(TMemoryParsing& set) {
        return set.GetFieldAsString("PRE_HOUSE_AMT") + "/" + set.GetFieldAsString("PRE_AMT") + "/" +
               set.GetFieldAsString("AMT");
    }
    // Moves the current record, so a check of GetRecNo has to come before this call.
    std::string Repurchase(const std::string& saleDate) {
        EXPECT_TRUE(dm.mpRehouse.Locate({"SALE_YR"}, {saleDate}, true)) << saleDate;
        return Amounts(dm.mpRehouse);
    }

    TCalcRows rows_;
};

TEST_F(CalcRehouseTest, SaleIncomeCountsTheListedFormatsMarkedForTheCredit) {
    home.Payer(kPayer, "60");
    home.Income(kPayer, "9/45", 100000, {{"RebuyChk", "1"}})
        .Income(kPayer, "9/46", 200000, {{"RebuyChk", "1"}})
        .Income(kPayer, "9/47", 400000, {{"RebuyChk", "1"}})
        .Income(kPayer, "9/45", 800000)
        .Income(kPayer, "E/6", 1600000, {{"RebuyChk", "1"}})
        .Income("B200000002", "9/1", 3200000, {{"RebuyChk", "1"}});
    // Counted are 100000 (9/45), 400000 (9/47), 1600000 (E/6) and 3200000 (9/1), together 5300000.
    // Format 9/46 is not a listed one, and the 800000 carries no mark. Since each amount is twice
    // the one before, the sum shows which items went in.
    const TCalcRows rows = ReadCalcRows(dm);
    EXPECT_EQ(RebuySaleIncome(rows), 5300000_cur);
    EXPECT_EQ(CalcRebuyCreditFor(rows, kPayer), 2100000_cur);
}

TEST_F(CalcRehouseTest, CreditIsTheTaxOfTheSale) {
    // Salary 1500000 and a sale of 600000, single: t4 = 2100000 - 85000 - 218000 = 1797000,
    // tax 1797000 × 20 % - 130000 = 229400; without the sale 1197000 × 20 % - 130000 = 109400.
    home.Payer(kPayer, "60").Income(kPayer, "1/1", 1500000);
    home.Income(kPayer, "9/1", 600000, {{"RebuyChk", "1"}});
    // Number 0 ties this record to no income item, so its amounts stay 1/2/3; the next one names
    // item 2, the sale, and gets the result.
    home.Rehouse("1040901", 0, {{"PRE_HOUSE_AMT", "1"}, {"PRE_AMT", "2"}, {"AMT", "3"}});
    home.Rehouse("1050301", 2);
    Credit(0);
    dm.mpRehouseSum.First();
    EXPECT_EQ(Amounts(dm.mpRehouseSum), "229400/109400/120000");
    EXPECT_EQ(dm.mpRehouse.GetRecNo(), 0);
    EXPECT_EQ(Repurchase("1050301"), "229400/109400/120000");
    EXPECT_EQ(Repurchase("1040901"), "1/2/3");
}

TEST_F(CalcRehouseTest, WithoutSaleIncomeTheAmountsAreZero) {
    home.Payer(kPayer, "60").Income(kPayer, "1/1", 1500000).Income(kPayer, "9/1", 600000);
    // The old amounts must be overwritten with zeros, not left standing, when no sale is marked.
    home.Rehouse("1050301", 2, {{"PRE_HOUSE_AMT", "1"}, {"PRE_AMT", "2"}, {"AMT", "3"}});
    Credit();
    dm.mpRehouseSum.First();
    EXPECT_EQ(Amounts(dm.mpRehouseSum), "0/0/0");
    EXPECT_EQ(Repurchase("1050301"), "0/0/0");
}

TEST_F(CalcRehouseTest, RecordsOfDeletedIncomeItemsGo) {
    home.Payer(kPayer, "60").Income(kPayer, "1/1", 1000000);
    // Items 90 and 91 do not exist. Their records stand next to each other, so a deletion that
    // skips the following record would leave one behind.
    home.Rehouse("1040101", 90).Rehouse("1040102", 91).Rehouse("1040103", 1).Rehouse("1030101", 0);
    Credit();
    ASSERT_EQ(dm.mpRehouse.GetRecordCount(), 2);
    EXPECT_EQ(Text(dm.mpRehouse, "SALE_YR"), "1040103");
    dm.mpRehouse.MoveTo(1);
    EXPECT_EQ(dm.mpRehouse.GetFieldAsString("SALE_YR"), "1030101");
}

TEST_F(CalcRehouseTest, HighRateWithoutTheSaleComputesItAgain) {
    // With a preschool child: t4 = 2600000 - 170000 - 243000 = 2187000, tax 307400. Without the
    // sale 1587000 is at 20 %, so the second computation drops the preschool deduction from
    // way A: 1612000 × 20 % - 130000 = 192400 (the first gave 187400).
    home.Payer(kPayer, "60").Dependant("C", "C300000003", "103").Income(kPayer, "1/1", 2000000);
    home.Income(kPayer, "9/1", 600000, {{"RebuyChk", "1"}});
    Credit();
    dm.mpRehouseSum.First();
    // Had the first computation stood, the credit would be 307400 - 187400 = 120000.
    EXPECT_EQ(Amounts(dm.mpRehouseSum), "307400/192400/115000");
    EXPECT_TRUE(state().HighRateFlagsRebuy[WayA]);
}

TEST_F(CalcRehouseTest, SaleAboveTheGrossIncomeAfterAPropertyLoss) {
    // Salary 1000000, a marked sale of 2000000 and a property loss of 1500000: t1 = 1500000, so the
    // income without the sale is -500000 and no political donation shares a negative limit.
    // With the sale t4 = 1500000 - 85000 - 218000 = 1197000, tax 1197000 × 20 % - 130000 = 109400;
    // without it nothing is taxed.
    home.Payer(kPayer, "60").Income(kPayer, "1/1", 1000000);
    // Read before the sale is added, because it is the number the sale will get.
    const int sale = home.NextSeqno();
    home.Income(kPayer, "9/1", 2000000, {{"RebuyChk", "1"}}).Income(kPayer, "9/2", -1500000);
    home.Rehouse("1050301", sale);
    RecalculateFully(dm);
    EXPECT_EQ(FieldAmount(dm.mpTestCalc, "t1"), 1500000_cur);
    dm.mpRehouseSum.First();
    EXPECT_EQ(Amounts(dm.mpRehouseSum), "109400/0/109400");
    EXPECT_EQ(Repurchase("1050301"), "109400/0/109400");
}

} // namespace
