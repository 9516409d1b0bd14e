/*
 * Checks the basic tax that CalcBasicTax works out beside the regular tax. A test adds coded
 * income items through home, writes the regular amounts with Regular, may record foreign tax with
 * Paid, then runs CalcBasicTax and reads the results through Result. The amounts form one chain:
 * net income plus additions gives the basic income, 20 % of its excess over 6700000 gives the
 * basic tax, the part of that above the regular tax is the gap, and a foreign credit lowers the
 * gap. Inputs and results share dm, so the inputs have to be in place before the call.
 */
#include "returndata/CalcBasicTax.h"
#include "returndata/tests/CalcFixture.h"

#include <string>

namespace {

class CalcBasicTaxTest : public CalcFixture {
protected:
    // The regular computation's lines the basic tax reads.
    void Regular(int64_t t4, int64_t total, int64_t t1 = 0, int64_t t2 = 0, int64_t t3 = 0) {
        // t4 is the net income that the basic income starts from, and TOTAL is the regular tax
        // that the basic tax is compared with. The defaults of 0 for t1 to t3 suit tests without
        // non-cash donations, whose ceiling is (t1 - t2) - (t3 - donations).
        SetSingleRecord(dm.mpTestCalc, {{"t1", std::to_string(t1)},
                                        {"t2", std::to_string(t2)},
                                        {"t3", std::to_string(t3)},
                                        {"t4", std::to_string(t4)},
                                        {"TOTAL", std::to_string(total)}});
    }
    // The amount goes into the same table that receives the results, so this belongs before
    // CalcBasicTax. The computation leaves the field itself unchanged.
    void Paid(int64_t amount) {
        SetSingleRecord(dm.mpBasicImcomTot, {{"BASE_OVERSEA_PAIED", std::to_string(amount)}});
    }
    int64_t Result(const char* field) { return Units(dm.mpBasicImcomTot, field); }
};

TEST_F(CalcBasicTaxTest, TaxAboveTheDeductionCutToWholeUnits) {
    // One unit above the deduction gives 0.2, cut to 0; five units give exactly 1. With a regular
    // tax of 0 the gap equals the whole basic tax.
    for (auto [income, tax] : {std::pair{6700000, 0}, {6700001, 0}, {6700005, 1}, {7700000, 200000}}) {
        Regular(income, 0);
        CalcBasicTax(dm);
        EXPECT_EQ(Result("BASE_INCOM"), income);
        EXPECT_EQ(Result("BASE_TAX"), tax) << income;
        EXPECT_EQ(Result("BASE_DEUCT"), 6700000);
        EXPECT_EQ(Result("BASE_TAX_RATE"), 20);
        EXPECT_EQ(Result("BASE_GENE_TAX_DIF"), tax);
    }
}

TEST_F(CalcBasicTaxTest, RegularTaxAboveTheBasicTaxLeavesNoDifference) {
    home.BasicItem("A", "6/1", 3000000);
    Paid(50000);
    Regular(5000000, 800000);
    CalcBasicTax(dm);
    EXPECT_EQ(Result("BASE_TAX"), 260000); // (8000000 - 6700000) × 20 %
    EXPECT_EQ(Result("BASE_GENE_TAX_DIF"), 0);
    // The limit is a share of the gap, so a gap of 0 leaves no credit although 50000 was paid
    // abroad.
    EXPECT_EQ(Result("OVRSE_CRD_LMT"), 0);
    EXPECT_EQ(Result("BASE_OVERSEA"), 0);
    EXPECT_EQ(Result("BASE_OVERSEA_DIF"), 0);
}

TEST_F(CalcBasicTaxTest, ForeignCreditLimitIsTheOverseasShareRoundedUp) {
    // The 1/2 item is an addition that is not overseas income. It makes the overseas share less
    // than one, so that the limit has a fraction to round.
    home.BasicItem("A", "6/1", 3000000).BasicItem("A", "1/2", 1000001);
    Paid(300000);
    Regular(5000000, 100000);
    CalcBasicTax(dm);
    // Additions 4000001; basic income 9000001; tax trunc(2300001 × 20 %) = 460000;
    // gap 360000; limit 360000 × 3000000 / 4000001 = 269999.93, up to 270000.
    EXPECT_EQ(Result("BASE_INCOM"), 9000001);
    EXPECT_EQ(Result("BASE_TAX"), 460000);
    EXPECT_EQ(Result("BASE_GENE_TAX_DIF"), 360000);
    EXPECT_EQ(Result("OVERSEA_TOT"), 3000000);
    EXPECT_EQ(Result("OVRSE_CRD_LMT"), 270000);
    // The credit is the smaller of the tax paid and the limit, min(300000, 270000). The rest of
    // the gap, 360000 - 270000, is what remains due.
    EXPECT_EQ(Result("BASE_OVERSEA"), 270000);
    EXPECT_EQ(Result("BASE_OVERSEA_DIF"), 90000);
    EXPECT_EQ(Result("BASE_OVERSEA_PAIED"), 300000);
}

TEST_F(CalcBasicTaxTest, ProductOfFifteenDigitsStaysInRange) {
    // 99999999 and 9999999 have 15 digits together: the product is formed first, in 128 bits
    // (it is 9.99e15, above the money range). Limit 9999999 × 99999999 / 100000000 = 9999998.9, up.
    home.BasicItem("A", "6/1", 99999999).BasicItem("A", "1/2", 1);
    Paid(20000000);
    // This regular tax sets the gap: 18660000 - 8660001 = 9999999, the seven-digit factor of the
    // product.
    Regular(0, 8660001);
    CalcBasicTax(dm);
    EXPECT_EQ(Result("BASE_TAX"), 18660000); // (100000000 - 6700000) × 20 %
    EXPECT_EQ(Result("BASE_GENE_TAX_DIF"), 9999999);
    EXPECT_EQ(Result("OVRSE_CRD_LMT"), 9999999);
    EXPECT_EQ(Result("BASE_OVERSEA"), 9999999);
    // The 20000000 paid exceeds the limit, so the credit equals the limit, which here is as large
    // as the gap.
    EXPECT_EQ(Result("BASE_OVERSEA_DIF"), 0);
}

TEST_F(CalcBasicTaxTest, LongerAmountsTakeTheShareFirst) {
    // 1234567890 and 398660000 have 19 digits: the share 1234567890 / 2000000000 = 0.617283945
    // is taken to four decimals, 0.6173, then × 398660000 = 246092818.
    home.BasicItem("A", "6/1", 1234567890).BasicItem("A", "1/2", 765432110);
    Regular(0, 0);
    CalcBasicTax(dm);
    EXPECT_EQ(Result("BASE_TAX"), 398660000);
    // Multiplying first would give 398660000 × 1234567890 / 2000000000 = 246086417.5, rounded up
    // to 246086418. The expected amount therefore holds only while the share is rounded before it
    // is multiplied.
    EXPECT_EQ(Result("OVRSE_CRD_LMT"), 246092818);
    EXPECT_EQ(Result("BASE_OVERSEA"), 0); // nothing paid abroad
}

TEST_F(CalcBasicTaxTest, AdditionsNotAboveZeroGiveNoLimit) {
    // The additions sum to 1000000 - 2000000 = -1000000. They still lower the basic income from
    // 9000000 to 8000000, but they cannot serve as the divisor of the overseas share.
    home.BasicItem("A", "6/1", 1000000).BasicItem("A", "4/1", -2000000);
    Paid(100000);
    Regular(9000000, 0);
    ASSERT_NO_THROW(CalcBasicTax(dm));
    EXPECT_EQ(Result("BASE_INCOM"), 8000000);
    EXPECT_EQ(Result("OVRSE_CRD_LMT"), 0);
    EXPECT_EQ(Result("BASE_OVERSEA"), 0);
    // With no limit there is no credit for the 100000 paid, and the gap of (8000000 - 6700000) ×
    // 20 % stays whole.
    EXPECT_EQ(Result("BASE_OVERSEA_DIF"), 260000);
}

TEST_F(CalcBasicTaxTest, OverseasIncomeCountsFromOneMillion) {
    home.BasicItem("A", "6/1", 999999);
    Regular(0, 0);
    CalcBasicTax(dm);
    EXPECT_EQ(Result("OVERSEA_TOT"), 0);
    // The threshold applies to the sum over the sub kinds and includes 1000000 itself: 999999 + 1
    // counts in full, not just the excess. Running the step again on the same dm replaces the
    // earlier result.
    home.BasicItem("A", "6/2", 1);
    CalcBasicTax(dm);
    EXPECT_EQ(Result("OVERSEA_TOT"), 1000000);
}

TEST_F(CalcBasicTaxTest, OverseasSubKindTenAndPropertyLosses) {
    // Sub kind 10 counts not below 0; the losses of sub kind 7 count up to the memo amounts.
    home.BasicItem("A", "6/10", -500000).BasicItem("A", "6/1", 2000000);
    home.BasicItem("A", "6/7", 300000, {{"INCM_CODE2", "S1"}, {"MEMO", "200000"}});
    // This item takes nothing off: its 100000 stays within the 1900000 summed over kind 6. A memo
    // that is not a number must not stop the computation.
    home.BasicItem("A", "6/7", 100000, {{"INCM_CODE2", "X1"}, {"MEMO", "abc"}});
    Regular(0, 0);
    CalcBasicTax(dm);
    // 0 + (1900000 - -500000) = 2400000, less min(300000, 200000).
    EXPECT_EQ(Result("OVERSEA_TOT"), 2200000);
}

TEST_F(CalcBasicTaxTest, SecuritiesSubKindsOneAndTwoOffsetEachOther) {
    // Sub kinds 1 and 2 net to -500000, which counts as 0. The excess loss does not reach sub
    // kinds 3 and 6, so 100000 + 50000 remains.
    home.BasicItem("A", "2/1", -800000).BasicItem("A", "2/2", 300000).BasicItem("A", "2/3", 100000);
    home.BasicItem("A", "2/6", 50000);
    Regular(0, 0);
    CalcBasicTax(dm);
    EXPECT_EQ(Result("SCTS_TRADE_INCM"), 150000);
    EXPECT_EQ(Result("BASE_INCOM"), 150000);
}

TEST_F(CalcBasicTaxTest, EarlierLossesCountUpToTheOffsetIncomeAndTheEntryStays) {
    home.BasicItem("A", "2/1", 300000).BasicItem("A", "2/2", 100000).BasicItem("A", "2/5", 70000);
    home.BasicItem("A", "5/1", 1000000);
    Regular(0, 0);
    CalcBasicTax(dm);
    // The loss of 1000000 is capped at the net of sub kinds 1 and 2, 300000 + 100000. The 70000 of
    // sub kind 5 is out of its reach.
    EXPECT_EQ(Result("SCTS_TRADE_INCM"), 470000 - 400000);
    EXPECT_EQ(Result("BASE_INCOM"), 70000);
    ASSERT_TRUE(dm.mpBasicImcom.Locate({"INCM_CODE0"}, {"5"}, true));
    // The cap is applied to the sum and not written back to the item, so a later run starts again
    // from the full loss.
    EXPECT_EQ(dm.mpBasicImcom.GetFieldAsString("INCM_AMT"), "1000000");
}

TEST_F(CalcBasicTaxTest, EarlierLossesWithoutOffsetIncomeCountNothingAndStay) {
    home.BasicItem("A", "2/1", -300000).BasicItem("A", "2/2", 300000).BasicItem("A", "5/1", 1000);
    Regular(0, 0);
    CalcBasicTax(dm);
    EXPECT_EQ(Result("SCTS_TRADE_INCM"), 0);
    EXPECT_EQ(dm.mpBasicImcom.GetRecordCount(), 3);
}

TEST_F(CalcBasicTaxTest, NonCashDonationsUpToTheNetIncomeWithoutThem) {
    // The t3 values below include this donation, so it is taken out of t3 before the remaining net
    // income is used as the ceiling.
    home.BasicItem("A", "3/1", 500000);
    // (1000000 - 85000) - (700000 - 500000) = 715000: counted in full.
    Regular(0, 0, 1000000, 85000, 700000);
    CalcBasicTax(dm);
    EXPECT_EQ(Result("NO_CASH_DED"), 500000);
    // (600000 - 85000) - (900000 - 500000) = 115000.
    Regular(0, 0, 600000, 85000, 900000);
    CalcBasicTax(dm);
    EXPECT_EQ(Result("NO_CASH_DED"), 115000);
    // Negative: 0.
    Regular(0, 0, 100000, 85000, 900000);
    CalcBasicTax(dm);
    EXPECT_EQ(Result("NO_CASH_DED"), 0);
}

TEST_F(CalcBasicTaxTest, WithoutOverseasIncomeThePaidTaxStaysButCountsNothing) {
    Paid(12345);
    Regular(8000000, 100000);
    CalcBasicTax(dm);
    EXPECT_EQ(Result("BASE_OVERSEA"), 0);
    EXPECT_EQ(Result("BASE_OVERSEA_PAIED"), 12345);
    // No overseas item means no limit and no credit, so the gap passes through unreduced.
    EXPECT_EQ(Result("BASE_OVERSEA_DIF"), Result("BASE_GENE_TAX_DIF"));
    EXPECT_EQ(Result("BASE_GENE_TAX_DIF"), 260000 - 100000);
}

TEST_F(CalcBasicTaxTest, InvestmentCreditLowersTheRegularTax) {
    home.Invest("A", "105", "N", 30000);
    Regular(8000000, 100000);
    CalcBasicTax(dm);
    EXPECT_EQ(Result("BASE_PAY_TAX"), 100000);
    EXPECT_EQ(Result("BASE_INVEST_DEUCT"), 30000);
    // The credit is taken from the regular tax before the comparison, 100000 - 30000 = 70000. A
    // lower regular tax widens the gap, here from 160000 to 190000.
    EXPECT_EQ(Result("BASE_GENE_INCM_TAX"), 70000);
    EXPECT_EQ(Result("BASE_GENE_TAX_DIF"), 260000 - 70000);
    // In spite of its name this field holds an income amount, the 8000000 passed in as t4, and not
    // a tax.
    EXPECT_EQ(Result("BASE_TAX_TOT"), 8000000);
}

TEST_F(CalcBasicTaxTest, ExplanationText) {
    home.BasicItem("A", "1/2", 1000).BasicItem("A", "2/2", 2000).BasicItem("A", "2/5", 3000);
    home.BasicItem("A", "2/6", 4000).BasicItem("A", "3/1", 5000).BasicItem("A", "6/1", 1234567);
    Regular(1500000, 0, 3000000, 85000, 1000000);
    CalcBasicTax(dm);
    // The comparison is exact, so the \r breaks, full-width signs and thousands separators are
    // part of the expected result. The 9,000 in the last line is the securities sum 2000 + 3000 +
    // 4000. The donation appears in full because its ceiling, (3000000 - 85000) - (1000000 - 5000)
    // = 1920000, is far above 5000.
    const std::string expected = "綜合所得淨額：1,500,000元\r\r"
                                 "特定保險給付：1,000元\r\r"
                                 "私募證券投資信託基金之受益憑證交易所得：\r"
                                 "（有成交價格有原始取得成本者，所得額與交易損失才可互抵）\r"
                                 "　◎私募證券投資信託基金之受益憑證\r"
                                 "　　有成交價格有原始取得成本：2,000元\r"
                                 "　　有成交價格無原始取得成本：3,000元\r"
                                 "　　無成交價格：4,000元\r\r"
                                 "　◎以前年度之有價證券交易損失扣除額：0元\r\r"
                                 "申報綜合所得稅減除之非現金捐贈：5,000元\r\r"
                                 "海外所得：1,234,567元\r\r\r"
                                 "基本所得額＝綜合所得淨額＋特定保險給付＋\r"
                                 "私募證券投資信託基金之受益憑證交易所得－\r"
                                 "以前年度之有價證券交易損失扣除額＋\r"
                                 "非現金捐贈金額＋\r"
                                 "（海外所得－依規定可減除之海外財產交易損失金額）＝\r"
                                 "1,500,000＋1,000＋9,000－0＋5,000＋1,234,567＝2,749,567";
    EXPECT_EQ(state().BasicTaxText, expected);
}

} // namespace
