// The checks of the barcode filing page's generate button.
#include "mainwindow/Filing2DChecks.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <gtest/gtest.h>

namespace {

// Checks the rules one at a time with values on both sides of their limits, first those that need
// only their arguments and then one that looks through the records of a data module. Dates come as
// TDateTime or as seven digits whose first three count the years from 1911, so 1060601 is 1 June
// 2017. A check that returns a message accepts its input by returning an empty one.
TEST(Filing2DChecks, AmountsDeadlineAndAccountNumbers) {
    EXPECT_FALSE(PayNeedsConfirmation(Currency::FromUnits(100000000)));
    EXPECT_TRUE(PayNeedsConfirmation(Currency::FromUnits(100000001)));

    // The last day counts in full: one minute before midnight is still in time, and the first
    // moment of 2 June is late.
    EXPECT_FALSE(AfterBarcodeDeadline(EncodeDate(2017, 6, 1) + EncodeTime(23, 59, 0)));
    EXPECT_TRUE(AfterBarcodeDeadline(EncodeDate(2017, 6, 2)));
    EXPECT_EQ(BarcodeDeadlineText(), "106年6月1日");

    // A number is caught when it repeats a single character, as 0000000 does. One character alone
    // counts as such a number, while an empty one does not.
    const std::pair<const char*, bool> accounts[] = {{"0000000", true}, {"0000001", false}, {"7", true}, {"", false}};
    for (const auto& [account, refused] : accounts)
        EXPECT_EQ(AccountOfOneCharacter(account), refused) << account;

    // The status is "0" only when both amounts are zero; an amount on either side leaves it empty.
    EXPECT_EQ(StatusWithoutMethod(Currency(), Currency()), "0");
    EXPECT_EQ(StatusWithoutMethod(Currency::FromUnits(5), Currency()), "");
    EXPECT_EQ(StatusWithoutMethod(Currency(), Currency::FromUnits(5)), "");
}

TEST(Filing2DChecks, CardAuthorisationCodeAndDate) {
    struct Case {
        const char* code;
        const char* date;
        const char* message;
        bool focusDate;
    };
    // The code needs six characters, which may be letters. The period includes both its ends,
    // 1060501 and 1060601, and refuses the days next to them. A date written with slashes gets the
    // same message as one outside the period, and the focus goes to the date whenever the message
    // concerns it.
    const Case cases[] = {
        {"", "1060601", "授權碼不可為空白！", false},    {"12345", "1060601", "授權碼位數不足！", false},
        {"012345", "1060601", "", false},                {"A1B2C3", "1060501", "", false},
        {"012345", "1060430", "授權日期非報稅繳納期間！", true}, {"012345", "1060602", "授權日期非報稅繳納期間！", true},
        {"012345", "", "授權日期不可為空白！", true},    {"012345", "106/5/1", "授權日期非報稅繳納期間！", true},
    };
    for (const Case& c : cases) {
        const TCardCheck check = CheckCardAuthorisation(c.code, c.date);
        EXPECT_EQ(check.message, c.message) << c.code << " " << c.date;
        EXPECT_EQ(check.focusDate, c.focusDate) << c.code << " " << c.date;
    }
}

TEST(Filing2DChecks, InstitutionCodeLengths) {
    struct Case {
        const char* kind;
        const char* code;
        bool connected;
        bool fits;
    };
    // For kind B the connection decides the length: 012 fits when connected and 0120000 when not,
    // never the other way round.
    const Case cases[] = {
        {"B", "012", true, true},      {"B", "0120000", true, false}, {"B", "0120000", false, true},
        {"B", "012", false, false},    {"P", "0123", true, false},    {"P", "7000010", true, true},
        {"C", "01234567", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstitutionCodeFits(c.kind, c.code, c.connected), c.fits) << c.kind << " " << c.code;
}

class Filing2DIncomeTest : public ModuleFixture {
protected:
    Filing2DIncomeTest() { CreateModule(); }
};

TEST_F(Filing2DIncomeTest, AReturnWithoutIncomeIsRefused) {
    EXPECT_FALSE(ReturnHoldsIncome(*module));
    // A record whose amounts are both zero does not count as income.
    AppendRecord(module->mpIncom, {{"INCM_CODE0", "1"}, {"INCM_CODE1", "1"}, {"INCM_AMT", "0"}, {"RVNU_AMT", "0"}});
    EXPECT_FALSE(ReturnHoldsIncome(*module));
    AppendRecord(module->mpIncom, {{"INCM_CODE0", "5"}, {"INCM_CODE1", "1"}, {"RVNU_AMT", "1000"}});
    EXPECT_TRUE(ReturnHoldsIncome(*module));
    module->mpIncom.ClearRecords();
    // In mpSecuIncm a record is enough, even with no amount given; mpIncom was emptied so that it
    // cannot be the reason.
    AppendRecord(module->mpSecuIncm, {{"IDN", "A123456789"}});
    EXPECT_TRUE(ReturnHoldsIncome(*module));
}

} // namespace
