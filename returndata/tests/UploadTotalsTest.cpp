/*
 * Checks the totals taken from a computed household, and the comparison of upload data with them.
 * The fixture fills the computed sets once per test, and both tests rest on those numbers.
 */
#include "returndata/UploadTotals.h"

#include "ModuleFixture.h"
#include "ReturnHousehold.h"
#include "ReturnStreams.h"

#include <gtest/gtest.h>

namespace {

class UploadTotalsTest : public ModuleFixture {
protected:
    UploadTotalsTest() {
        CreateModule();
        module->ClearAllRecords();
        SetSingle(module->mpTestCalc, {{"chkIncm", "3500"}, {"chkWH", "100"}});
        // r1_5 and s7 are there to be left out: 100 + 200 + 700 gives 1000, while counting them
        // would give 1999 or 1005.
        SetSingle(module->mpDeductCalcDetail,
                  {{"r1", "100"}, {"r1_5", "999"}, {"r7", "200"}, {"r13", "700"}, {"s7", "5"}});
        SetSingle(module->mpCalcAll, {{"c2", "50"}});
    }
};

TEST_F(UploadTotalsTest, TotalsOfTheLastComputation) {
    TComputedTotals totals = ComputedTotals(*module);
    EXPECT_EQ(totals.income, 3500_cur);
    EXPECT_EQ(totals.withheldTax, 100_cur);
    EXPECT_EQ(totals.deductions, 1000_cur); // r1 to r13 only
    EXPECT_EQ(totals.investCredit, 50_cur);
}

TEST_F(UploadTotalsTest, ChecksOfTheModule) {
    // Only the 49 differs from the module, whose c2 is 50, so exactly one message is due.
    std::string upload = BasicRecord("105", "", "A123456789") +
                         ReturnRecord(4, {{198, "3500"}, {226, "100"}}) + ReturnRecord(5, {{17, "1000"}}) +
                         ReturnRecord(6, {{186, "49"}}) + TrailerRecord("N");
    EXPECT_FALSE(CheckUploadData(upload));
    EXPECT_EQ(Messages(), std::vector<std::string>{std::string(InvestCreditErrorText)});
    EXPECT_TRUE(Check2DData("ZVR04,1;1,1,,,01,0,3500,0,100,,0,0;ZVR06,1;01,,,,,0,0,0,0,50,,1;"));
}

} // namespace
