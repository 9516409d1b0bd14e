// The rules of the deduction pages on the real data module: the item
// checks, the period overlaps and day totals, the field checks, and the
// exact texts of the explanations.
#include "mainwindow/pages/deductions/ZVRDeductExplain.h"
#include "mainwindow/pages/deductions/ZVRDeductRules.h"

#include "helpers/CusDialog.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <gtest/gtest.h>

namespace {

// Numbers for the three people of the household. The landlord test also relies on the payer's
// number being accepted without a question.
const char* const kPayer = "A123456789";
const char* const kChild = "A134567890";
const char* const kParent = "B145678901";

// Gives every test a fresh data module with a payer, a child of title 3 and a parent of title 2.
// GoogleTest builds the fixture anew for each test, so stored items do not carry over. No message
// list is loaded here, so a message's text is its key, and the tests compare keys such as
// Error_Deduct_DED_TP2.
class DeductRulesTest : public ModuleFixture {
protected:
    DeductRulesTest() {
        CreateModule();
        // Starts from empty tables, so the counts and sums below rest on the records entered here
        // and in the test.
        module->ClearAllRecords();
        const Person payer{"A", "王大明", kPayer, "060"};
        EnterHousehold(*module, payer, nullptr,
                       {{"3", "王小明", kChild, "090"}, {"2", "王老爸", kParent, "030"}});
    }

    // A stored deduction item; returns its record number after sorting.
    void Item(int type, const std::string& idn, const std::string& amt, const std::string& start = {},
              const std::string& end = {}, const std::string& landReg = {}) {
        // Stored directly, without the checks of the page, so a test can also set up states that
        // Check would refuse. Dates are seven digits, year 105 first, as in 1050630 for 30 June.
        AppendRecord(module->mpDeduct, {{"DED_TP", std::to_string(type)},
                                        {"IDN", idn},
                                        {"AMT", amt},
                                        {"RENTSDATE", start},
                                        {"RENTEDATE", end},
                                        {"LAND_REG", landReg}});
    }

    // Finds a stored item by its type and start day and leaves mpDeduct on it, or gives -1 when
    // there is none. The result serves as the number of the edited record in Check.
    int RecordOf(int type, const std::string& start) {
        TMemoryParsing& deduct = module->mpDeduct;
        for (int i = 0; i < deduct.GetRecordCount(); ++i) {
            deduct.MoveTo(i);
            if (std::stoi(deduct.GetFieldAsString("DED_TP")) == type &&
                deduct.GetFieldAsString("RENTSDATE") == start)
                return i;
        }
        return -1;
    }

    // Runs the whole record check on an entry. An edited value of -1 stands for a new item;
    // otherwise it is the record being changed, which must not collide with itself. The person and
    // owner count as picked, so the tests get past that question and reach the rule they are
    // about.
    TDeductCheck Check(int type, const std::string& start, const std::string& end, int edited = -1,
                       const std::string& idn = kPayer, const std::string& amt = "1000") {
        TDeductEntry entry;
        entry.type = type;
        entry.idn = idn;
        entry.personPicked = entry.ownerPicked = true;
        entry.amt = amt;
        entry.start = start;
        entry.end = end;
        bool periodCheck = false;
        return CheckDeductRecord(*module, entry, edited, periodCheck);
    }

    // Sets the computed results that the explanations quote. Nothing is calculated beforehand in
    // these tests, so each one supplies the amounts its text needs.
    void Detail(FieldTexts fields) { SetSingle(module->mpDeductCalcDetail, fields); }
};

// Type 4 allows one item a person: the payer's second is refused, while the child's first passes.
TEST_F(DeductRulesTest, OneItemAPersonOfTheTypesThatTakeOne) {
    Item(4, kPayer, "500");
    EXPECT_EQ(Check(4, "", "").error, "Error_Deduct_DED_TP2");
    EXPECT_FALSE(Check(4, "", "", -1, kChild).failed);
    // Changing another item of the same person to type 4 is refused by the type check.
    bool periodCheck = true;
    // The old type comes before the new one in the arguments, so this is an item of type 3 turning
    // into type 4 while the payer already has one.
    const TCheckOutcome changed = CheckDeductType(*module, "3", "4", kPayer, periodCheck);
    EXPECT_TRUE(changed.failed);
    EXPECT_EQ(changed.error, "Error_Deduct_DED_TP2");
    // The flag went in as true, so this shows that a refused change clears it.
    EXPECT_FALSE(periodCheck);
    // The unchanged type of the item under edit is no duplicate.
    EXPECT_FALSE(CheckDeductType(*module, "4", "4", kPayer, periodCheck).failed);
    // Type 7 carries a rental period, and changing to it must raise the flag.
    CheckDeductType(*module, "4", "7", kPayer, periodCheck);
    EXPECT_TRUE(periodCheck);
}

// For type 3 the dependant's title decides: the parent with title 2 is refused, the child with
// title 3 is accepted. Type 17 allows one item a person and has a message of its own.
TEST_F(DeductRulesTest, InsuranceOfADependantOfTitleTwoIsRefused) {
    EXPECT_EQ(Check(3, "", "", -1, kParent).error, "Error_Deduct_DED_TP10");
    EXPECT_FALSE(Check(3, "", "", -1, kChild).failed);
    Item(17, kChild, "800");
    EXPECT_EQ(Check(17, "", "", -1, kChild).error, "Error_Deduct_DED_TP9");
}

// Periods include both end days, so a loan ending on 30 June and a rent starting that day share
// one day. Both orders are tried, because the check compares the new item with what is stored.
TEST_F(DeductRulesTest, LoanAndRentSharingADayAreRefusedWhicheverComesSecond) {
    Item(6, kPayer, "1000", "1050101", "1050630");
    EXPECT_EQ(Check(7, "1050630", "1051231").error, "Error_Deduct_TP7_OVERLAP");
    module->mpDeduct.ClearRecords();
    Item(7, kPayer, "1000", "1050630", "1051231");
    EXPECT_EQ(Check(6, "1050101", "1050630").error, "Error_Deduct_TP7_OVERLAP");
    // Without the shared day both fit the year.
    const TDeductCheck apart = Check(6, "1050101", "1050629");
    EXPECT_FALSE(apart.failed) << apart.error;
    // 1 January to 29 June of the leap year is 31 + 29 + 31 + 30 + 31 + 29 = 181 days. With the
    // 185 days of the stored rent that makes exactly 366.
    EXPECT_EQ(apart.days, 181);
}

// The two loans have the whole of June in common. Unlike two rents, two loans may not overlap.
TEST_F(DeductRulesTest, OverlappingLoansAreRefused) {
    Item(6, kPayer, "1000", "1050101", "1050630");
    EXPECT_EQ(Check(6, "1050601", "1051231").error, "Error_Deduct_TP6_OVERLAP");
}

TEST_F(DeductRulesTest, OverlappingRentsAreCountedOnceAndLeaveNoRoomForALoan) {
    Item(7, kPayer, "1000", "1050101", "1050630");
    const TDeductCheck second = Check(7, "1050401", "1051231");
    EXPECT_FALSE(second.failed) << second.error;
    // The rents last 182 and 275 days, 457 together, but they cover the year once. The expected
    // 366 shows that days in both periods are counted a single time.
    EXPECT_EQ(second.days, 366);
    Item(7, kPayer, "1000", "1050401", "1051231");
    // Tries a one-day loan at each end of the year, the first day lying in the first rent alone
    // and the last day in the second alone. Either message is accepted, since the overlap and the
    // full year both rule the loan out.
    for (const auto& [start, end] : {std::pair{"1050101", "1050101"}, std::pair{"1051231", "1051231"}}) {
        const TDeductCheck loan = Check(6, start, end);
        EXPECT_TRUE(loan.error == "Error_Deduct_TP7_OVERLAP" || loan.error == "Error_Deduct_TP67_OVERDAY")
            << loan.error;
    }
}

TEST_F(DeductRulesTest, DaysBeyondTheYearAreRefused) {
    // Loans stored without the checks (taken over from a file) overlap each other.
    Item(6, kPayer, "1000", "1050101", "1050630");
    // The two loans cover the same 182 days but count separately, as 364. Three days of rent would
    // make 367 and are refused, while two days reach 366 and pass.
    Item(6, kChild, "1000", "1050101", "1050630");
    const TDeductCheck rent = Check(7, "1050701", "1050703");
    EXPECT_EQ(rent.error, "Error_Deduct_TP67_OVERDAY");
    // The day count in the result is that of the rent alone, without the loan days that caused the
    // refusal.
    EXPECT_EQ(rent.days, 3);
    EXPECT_FALSE(Check(7, "1050701", "1050702").failed);
}

// When an item is updated, its stored version has to be left out of both the overlap search and
// the day total, and that under its old type too.
TEST_F(DeductRulesTest, AnUpdateNeverMeetsItselfAlsoWhenItsTypeChanges) {
    Item(6, kPayer, "1000", "1050101", "1050630");
    Item(7, kPayer, "1000", "1050701", "1051231");
    // Record numbers are looked up and not assumed from the order in which the items were stored.
    const int loan = RecordOf(6, "1050101");
    EXPECT_FALSE(Check(6, "1050101", "1050630", loan).failed);
    // The rent becomes a loan over its own period: no overlap with itself, and
    // its days count as loan days only.
    const int rent = RecordOf(7, "1050701");
    const TDeductCheck changed = Check(6, "1050701", "1051231", rent);
    EXPECT_FALSE(changed.failed) << changed.error;
    // 182 days of the first loan and 184 of the changed item fill the 366 days. Counting the old
    // rent as well would add another 184 and refuse the change.
    EXPECT_EQ(changed.days, 182 + 184);
    // Appended, the same period meets the stored rent.
    EXPECT_EQ(Check(6, "1050701", "1051231").error, "Error_Deduct_TP7_OVERLAP");
}

// A period of a single day is valid; a start after the end, a missing date, 30 February and a day
// in year 104 are not. For type 7 the messages of the record check begin with the name of the
// rental period.
TEST_F(DeductRulesTest, PeriodDates) {
    struct Case {
        std::string start, end, error;
    } cases[] = {
        {"1050301", "1050301", ""},
        {"1050302", "1050301", "承租期間起日不可大於迄日"},
        {"", "1050301", "承租期間不可為空白"},
        {"1050230", "1050301", "承租期間Error_DateFormat"},
        {"1040101", "1050301", "承租期間Error_DatePeriod"},
    };
    for (const Case& c : cases) {
        const TDeductCheck check = Check(7, c.start, c.end);
        EXPECT_EQ(check.error, c.error) << c.start << "-" << c.end;
    }
    // PeriodDateError checks one date and returns the message without that prefix. Six digits fail
    // on the format, while 1060101 is a real date outside year 105.
    EXPECT_EQ(PeriodDateError(6, "105010"), "Error_DateFormat");
    EXPECT_EQ(PeriodDateError(6, "1060101"), "Error_DatePeriod");
    EXPECT_EQ(PeriodDateError(6, "1060101").empty(), false);
    EXPECT_EQ(PeriodDateError(7, "1051231"), "");
}

// Changes one entry step by step, so each refusal comes from the field altered just before it.
TEST_F(DeductRulesTest, AmountsOfTheItem) {
    TDeductEntry entry;
    entry.type = 4;
    entry.idn = kChild;
    entry.personPicked = true;
    entry.deductibleShown = true;
    entry.amt = "1000";
    entry.deductAmt = "1001";
    bool periodCheck = false;
    EXPECT_EQ(CheckDeductRecord(*module, entry, -1, periodCheck).error,
              "〔可扣除金額〕不可大於〔實際發生金額〕");
    // Equal amounts are allowed: 1001 of 1000 is refused, 1000 of 1000 passes.
    entry.deductAmt = "1000";
    EXPECT_FALSE(CheckDeductRecord(*module, entry, -1, periodCheck).failed);
    entry.amt = "0";
    entry.deductAmt = "0";
    EXPECT_EQ(CheckDeductRecord(*module, entry, -1, periodCheck).error, "〔實際發生金額〕不可為０");
    // The amount is still 0 at this point, yet the message asks for the name, so the person is
    // checked before the amount.
    entry.personPicked = false;
    EXPECT_EQ(CheckDeductRecord(*module, entry, -1, periodCheck).error, "請輸入「姓名」!");
}

// The meaning of the field depends on the type: an acquisition date for 6, a tax number for 7 and
// an amount for 15. An empty value is refused for the date but allowed for the tax number.
TEST_F(DeductRulesTest, TaxNumberAcquisitionDateAndAmount) {
    struct Case {
        int type;
        std::string value, error;
    } cases[] = {
        {6, "1051231", ""},
        {6, "1060101", "房屋所有權取得日應為105年12月31日（含）之前"},
        {6, "105123", "房屋取得日期位數不足"},
        {6, "", "房屋取得日期不能為空白"},
        {6, "1050231", "日期格式有誤"},
        {6, "10512A1", "日期格式應為數字"},
        {7, "A1234567890", "稅籍編號位數不足"},
        {7, "112345678901", "稅籍編號錯誤"},
        {7, "", ""},
        {7, "A12345678901", ""},
        {15, "12a", "金額應為數字"},
        {15, "1200", ""},
    };
    // The cases also fix which message wins. 105123 is reported as too short, 10512A1 has the full
    // length but a letter, and 1050231 is all digits but no real day. The tax number needs twelve
    // characters and is refused when it starts with a digit.
    for (const Case& c : cases) {
        const TCheckOutcome outcome = CheckLandNo(c.type, c.value);
        EXPECT_EQ(outcome.error, c.error) << c.type << " " << c.value;
        EXPECT_EQ(outcome.failed, !c.error.empty());
    }
}

TEST_F(DeductRulesTest, LandlordIdWithAWrongCheckDigitAsksAndOkKeepsIt) {
    // The scripted answer stands in for the user. A wrong check digit is a question and no
    // refusal: OK keeps the number, Cancel turns it into an error.
    ui->messageAnswers = {mrOk};
    EXPECT_FALSE(CheckLandlordIdn(7, "A123456788", false).failed);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "Error_Deduct_IDN2");
    ui->messageAnswers = {mrCancel};
    EXPECT_EQ(CheckLandlordIdn(7, "A123456788", false).error, "請重新輸入");
    // Emptied so that the check at the end of this block proves that the four calls in between
    // asked nothing.
    ui->messages.clear();
    // A number of the wrong length is refused outright, with a different message for type 15 than
    // for type 7.
    EXPECT_EQ(CheckLandlordIdn(7, "A12345", false).error, "Error_Deduct_IDN");
    EXPECT_EQ(CheckLandlordIdn(15, "A12345", false).error, "Error_Deduct_IDN3");
    EXPECT_FALSE(CheckLandlordIdn(7, "", false).failed);
    EXPECT_FALSE(CheckLandlordIdn(7, "A123456789", false).failed);
    EXPECT_TRUE(ui->messages.empty());
    ui->messageAnswers = {mrOk};
    // With the last argument true, the eight-digit number brings up a question with a text of its
    // own.
    CheckLandlordIdn(7, "12345678", true);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "Error_Deduct_IDN4");
}

// ---- explanations ----

TEST_F(DeductRulesTest, AmountLinesFillTwentyNineBytes) {
    TExplainLines lines;
    EXPECT_EQ(lines.FormatExplainLine(Utf8ToCp950("一二三四五六七八"), Currency::FromUnits(1234)),
              "    一二三四五六七八........1,234元");
    EXPECT_EQ(lines.FormatExplainLine(Utf8ToCp950("王"), Currency::FromUnits(5)),
              "  + 王..........................5元");
    // 24 bytes of name and 5 of amount: no dots.
    lines.NewGroup();
    EXPECT_EQ(lines.FormatExplainLine(Utf8ToCp950("一二三四五六七八九十壹貳"), Currency::FromUnits(1234)),
              "    一二三四五六七八九十壹貳1,234元");
}

// With no stored item there are no amount lines and no sum, just the rule and the computed zero.
TEST_F(DeductRulesTest, NoItemOfTheTypeGivesTheRuleAndZero) {
    Detail({{"s3", "0"}});
    EXPECT_EQ(DeductCalcExplanation(*module, "s3"), "Hint_Deduct_InfoS3\r\r\r可扣除金額 = 0元");
}

// Items of type 16 each get a line marked as a donation in kind, and the plus sign starts with the
// second one. The two amounts add up to the 4,500 of the sum line.
TEST_F(DeductRulesTest, DonationsInKindShowOneLineEach) {
    Item(16, kPayer, "3000");
    Item(16, kChild, "1500");
    Detail({{"s1", "4500"}, {"s1_3", "0"}, {"s1_5", "4500"}});
    EXPECT_EQ(DeductCalcExplanation(*module, "s1"), "\rHint_Deduct_InfoS11\r\r"
                                                    "(捐贈實物)     王大明..................3,000元\r"
                                                    "(捐贈實物)   + 王小明..................1,500元\r"
                                                    "  = 4,500元(可扣除金額)\r"
                                                    "\r可扣除金額 = 4,500元");
}

// Types 13 and 18 form two groups in one explanation, each with its own sum and deductible amount.
// The child's line must start with blanks although a line has been written before it, so the group
// has to be reset in between. The first group's 1,000 gives 500, the second group's 2,000 counts
// in full.
TEST_F(DeductRulesTest, TheSecondGroupOfSchoolDonationsStartsWithBlanks) {
    Item(13, kPayer, "1000");
    Item(18, kChild, "2000");
    SetSingle(module->mpTestCalc, {{"t1", "1000"}});
    Detail({{"r12_1", "1000"}, {"r12_2", "2000"}});
    EXPECT_EQ(DeductCalcExplanation(*module, "s12"),
              "Hint_Deduct_InfoS121\r    王大明..................1,000元\r  = 1,000\r可扣除金額:500元\r\r"
              "Hint_Deduct_InfoS123\r    王小明..................2,000元\r  = 2,000\r可扣除金額:2,000元\r\r"
              "\rHint_Deduct_InfoS122\r");
}

// Without a loan the rent of 150,000 is cut to the full limit of 120,000, and no days are
// mentioned, although the rent covers half a year.
TEST_F(DeductRulesTest, RentAloneIsCappedWholeAndBesideALoanByItsDays) {
    Item(7, kPayer, "150000", "1050101", "1050630");
    Detail({{"r6", "150000"}, {"s6", "120000"}});
    EXPECT_EQ(DeductCalcExplanation(*module, "s6"),
              "(1)房屋租金支出\r    王大明................150,000元\r(2)房屋租金支出上限120,000\r"
              "(3)房屋租金支出可扣除金額120,000元");
    // A loan in the second half of the year switches the text to a limit by days: 120,000 x 182 /
    // 366 is 59,672.13, shown as 59,673 and so rounded up.
    Item(6, kPayer, "20000", "1050701", "1051231", "1");
    Detail({{"r5", "20000"}, {"s6", "59673"}});
    EXPECT_EQ(DeductCalcExplanation(*module, "s6"),
              "(1)承租期間　合計總天數 182天\r(2)房屋租金支出上限120,000元 X 182天/366天 = 59,673 元\r"
              "(3)實際房屋租金支出 150,000元\r(4)房屋租金支出可扣除金額 59,673元");
}

// The child's loan has LAND_REG 0 and stays out of the sum, although r5 holds 65,000 for both. The
// payer's 40,000 less the savings deduction of 10,000 gives 30,000, well below the limit of
// 300,000.
TEST_F(DeductRulesTest, MortgageTextSumsOnlyRegisteredHouses) {
    Item(6, kPayer, "40000", "1050101", "1050630", "1");
    Item(6, kChild, "25000", "1050701", "1051231", "0");
    SetSingle(module->mpDeductTotal, {{"SAVING", "10000"}});
    Detail({{"r5", "65000"}, {"r6", "0"}, {"s5", "30000"}});
    EXPECT_EQ(
        DeductCalcExplanation(*module, "s5"),
        "需勾選(已辦理戶籍登記)項目，方可認列此筆自用住宅購屋借款利息支出。\r"
        "(1)自用住宅購屋借款利息實際發生金額合計 40,000\r   -  10,000 (儲蓄投資特別扣除金額)\r = 30,000\r"
        "(2)自用住宅購屋借款利息支出上限300,000元\r(3)自用住宅購屋借款利息可扣除金額30,000元");
}

// Building the text walks through mpDeduct, while the page goes on working with the current item.
// Both the position and the table's content must therefore be the same afterwards.
TEST_F(DeductRulesTest, TheExplanationKeepsTheCurrentItem) {
    Item(4, kPayer, "700");
    Item(4, kChild, "300");
    Item(7, kPayer, "1000", "1050101", "1050630");
    // The second record is chosen on purpose: a walk that simply ended on the first record would
    // go unnoticed if the test started there.
    module->mpDeduct.MoveTo(1);
    const std::string before = module->mpDeduct.GetPlainText();
    Detail({{"s3", "1000"}});
    EXPECT_EQ(
        DeductCalcExplanation(*module, "s3"),
        "Hint_Deduct_InfoS3\r\r    王大明....................700元\r  + 王小明....................300元\r"
        "  = 1,000\r\r可扣除金額 = 1,000元");
    EXPECT_EQ(module->mpDeduct.GetRecNo(), 1);
    EXPECT_EQ(module->mpDeduct.GetPlainText(), before);
}

// The text for s8 lists the 5,000 of its own type and then closes with the three political
// donations together, taken from s7, s8 and s10: 1,000 + 5,000 + 0 = 6,000. A zero part still gets
// its line.
TEST_F(DeductRulesTest, PoliticalDonationsEndWithTheirCommonSummary) {
    Item(9, kPayer, "5000");
    Detail({{"s7", "1000"}, {"s8", "5000"}, {"s10", "0"}});
    EXPECT_EQ(
        DeductCalcExplanation(*module, "s8"),
        "Hint_Deduct_InfoS81\r\r    王大明..................5,000元\r  = 5,000\r\r可扣除金額 = 5,000元\r\r"
        "  依政治獻金法對擬參選人之捐贈.........1,000元\r"
        "+ 依政治獻金法對政黨之捐贈...........5,000元\r"
        "+ 依政治獻金法對政治團體之捐贈...........0元\r"
        "= 6,000元(對政黨、政治團體及擬參選人之捐贈可扣除金額)\r\rHint_Deduct_InfoS82\r");
}

// Savings income of 200,000 and 100,000 adds up to 300,000, above the cap of 270,000. The shares
// of the two people are shown uncut, and the cap is named at the total.
TEST_F(DeductRulesTest, SavingsAboveTheCapNameTheCap) {
    AppendRecord(module->mpIncom,
                 {{"INCM_CODE0", "2"}, {"INCM_CODE1", "1"}, {"IDN", kPayer}, {"INCM_AMT", "200000"}});
    AppendRecord(module->mpIncom,
                 {{"INCM_CODE0", "3"}, {"INCM_CODE1", "4"}, {"IDN", kChild}, {"INCM_AMT", "100000"}});
    SetSingle(module->mpDeductTotal, {{"SAVING", "270000"}});
    const std::string text = SavingDeductionExplanation(*module);
    EXPECT_NE(text.find("5A金融機構: 200,000元\r"), std::string::npos) << text;
    EXPECT_NE(text.find("小計: 300,000元\r"), std::string::npos) << text;
    EXPECT_NE(text.find("王大明的儲蓄投資扣除額：200,000元\r王小明的儲蓄投資扣除額：100,000元\r"),
              std::string::npos)
        << text;
    EXPECT_NE(
        text.find(
            "由於加總大於270,000元, 故儲蓄投資特別扣除額僅採270,000元\r\r>> 儲蓄投資特別扣除額為: 270,000元"),
        std::string::npos)
        << text;
}

// ---- the totals page ----

TEST_F(DeductRulesTest, TuitionIsCappedByTheStudents) {
    const TTotalCheck refused = CheckTuition(2, "60000");
    EXPECT_TRUE(refused.failed);
    EXPECT_EQ(refused.corrected, "50000");
    EXPECT_EQ(refused.error, "Error_Deduct_Total_EDU");
    EXPECT_FALSE(CheckTuition(2, "50000").failed);
    // The household has three people, so four disabled people cannot be right; an empty field is
    // no error.
    EXPECT_TRUE(CheckDisabilityCount(*module, "4").failed);
    EXPECT_FALSE(CheckDisabilityCount(*module, "3").failed);
    EXPECT_FALSE(CheckDisabilityCount(*module, "").failed);
}

TEST_F(DeductRulesTest, TheTotalSumsTheShownAmounts) {
    // The valid amounts add up to 372,000.6, which comes out as 372001. The text that is no number
    // and the empty one count as zero instead of spoiling the sum.
    EXPECT_EQ(DeductTotalSum({"90000.6", "128000", "x", "1000", "128000", "25000", ""}), "372001");
}

TEST_F(DeductRulesTest, StandardOrItemisedAtTheStandardAmount) {
    // The itemised total equals the standard deduction of 90,000 here, and the standard one is
    // used at a tie. One dollar more, below, tips it to the itemised deduction.
    Detail({{"TotalS", "90000"}});
    const std::string standard = CommonDeductionExplanation(*module);
    EXPECT_NE(standard.find("\r\r因為標準扣除額(90,000元)大於列舉扣除額,\r\r>> 故一般扣除額使用標準扣除額."),
              std::string::npos)
        << standard;
    EXPECT_EQ(standard.substr(0, std::string("一般捐贈: 0元\r").size()), "一般捐贈: 0元\r");
    Detail({{"TotalS", "90001"}});
    EXPECT_NE(CommonDeductionExplanation(*module).find(
                  "因為列舉扣除額大於標準扣除額(90,000元),\r\r>> 故一般扣除額使用列舉扣除額."),
              std::string::npos);
}

// The fixture's household has no spouse, so the test adds one to mpBasic and mpAllDepnts before it
// asks for the couple's text.
TEST_F(DeductRulesTest, ACouplesPropertyLossMarksTheWayInUse) {
    SetSingle(module->mpBasic,
              {{"SPOUS", "李美麗"}, {"SPOUS_IDN", "B234567890"}, {"SPOUS_PROC_INCM", "10000"}});
    AppendRecord(module->mpAllDepnts,
                 {{"TITLE", "B"}, {"NM", "李美麗"}, {"IDN", "B234567890"}, {"YR", "062"}});
    // Appending leaves the table on some other record, so the position is set explicitly before
    // the loss and the income go into the first one.
    module->mpAllDepnts.First();
    module->mpAllDepnts.Edit();
    PutFields(module->mpAllDepnts, {{"PROP_AMT", "30000"}, {"PROC_INCM", "20000"}});
    module->mpAllDepnts.Post();
    // Whichever way of computing is stored in CALC_TP, the text must mark exactly one formula as
    // the one in use; no mark or two would mislead the reader.
    for (const char* way : {"A", "D", "E"}) {
        SetSingle(module->mpTestCalc, {{"CALC_TP", way}});
        const std::string text = PropertyLossExplanation(*module, "0");
        size_t marks = 0;
        for (size_t at = text.find("[目前採用本式]"); at != std::string::npos;
             at = text.find("[目前採用本式]", at + 1))
            ++marks;
        EXPECT_EQ(marks, 1u) << way;
    }
    // CALC_TP still holds E from the last round of the loop, so the mark is expected at the
    // formula that taxes the payer's income separately.
    const std::string text = PropertyLossExplanation(*module, "0");
    EXPECT_NE(text.find("的財產交易損失：30,000元\r\r"), std::string::npos) << text;
    EXPECT_NE(text.find("採本人各類所得分開計稅者之財產交易損失扣除額為：0元[目前採用本式]"),
              std::string::npos)
        << text;
}

// For a single filer the text repeats the amount passed in, formatted with separators, even though
// no loss is stored in the module.
TEST_F(DeductRulesTest, ASingleFilersPropertyLossShowsTheEditorsAmount) {
    EXPECT_EQ(PropertyLossExplanation(*module, "1234"), "申報財產交易損失扣除額為1,234元\r");
}

// The cap of 128,000 applies to each person before adding: 150,000 is cut to 128,000, the child's
// 20,000 stays, and together they make the 148,000 stored as INCOM.
TEST_F(DeductRulesTest, SalaryDeductionIsCappedPerPerson) {
    AppendRecord(module->mpIncom,
                 {{"INCM_CODE0", "1"}, {"INCM_CODE1", "1"}, {"IDN", kPayer}, {"INCM_AMT", "150000"}});
    AppendRecord(module->mpIncom,
                 {{"INCM_CODE0", "1"}, {"INCM_CODE1", "1"}, {"IDN", kChild}, {"INCM_AMT", "20000"}});
    SetSingle(module->mpDeductTotal, {{"INCOM", "148000"}});
    const std::string text = SalaryDeductionExplanation(*module);
    EXPECT_NE(text.find("王大明的薪資扣除額: 128,000元\r"), std::string::npos) << text;
    EXPECT_NE(text.find("王小明的薪資扣除額: 20,000元\r"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\r>> 薪資特別扣除額為148,000元"), std::string::npos) << text;
}

} // namespace

namespace {

// Every message of the deduction pages has a text in the shipped list, and
// the texts with arguments take exactly the arguments the pages give.
TEST(DeductMessagesTest, EveryKeyHasATextThatTakesItsArguments) {
    LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
    struct Case {
        const char* key;
        FormatArgs args;
    } cases[] = {
        {"Hint_Deduct_HouseFirst", {"105"}},       {"Error_DatePeriod", {"承租期間", "105", "承租期間"}},
        {"Error_Deduct_TP67_OVERDAY", {366}},      {"Error_Deduct_Total_EDU", {"25,000"}},
        {"Error_Deduct_Total_Disab", {3}},         {"Hint_Deduct_InfoS11", {"20"}},
        {"Hint_Deduct_InfoS13", {"20"}},           {"Hint_Deduct_InfoS22", {"24,000"}},
        {"Hint_Deduct_InfoS82", {"20", "200000"}}, {"Hint_Deduct_InfoS122", {"50"}},
    };
    for (const Case& c : cases) {
        const std::string text = FormatMessageText(c.key, c.args);
        // A key that is missing from the list comes back as itself, so a difference proves there
        // is a text. A placeholder left over would mean that the text expects more arguments than
        // it gets.
        EXPECT_NE(text, c.key);
        EXPECT_EQ(text.find("%s"), std::string::npos) << c.key << ": " << text;
        EXPECT_EQ(text.find("%d"), std::string::npos) << c.key << ": " << text;
    }
    // The percent sign after the number has to survive the formatting, which shows that the text
    // writes it in escaped form.
    EXPECT_NE(FormatMessageText("Hint_Deduct_InfoS82", {"20", "200000"}).find("20%"), std::string::npos);
    // These messages are checked for their presence alone and are not formatted with arguments
    // here.
    for (const char* key : {"Hint_Deduct_InfoS1_Download",
                            "Hint_Deduct_InfoS3_Download",
                            "Hint_Deduct_InfoS4_Download",
                            "Hint_Deduct_InfoS5_Download",
                            "Hint_Deduct_InfoS73",
                            "Hint_Deduct_NotCheck",
                            "Hint_Deduct_ClearData",
                            "Error_DateFormat",
                            "Error_Deduct_TP6_OVERLAP",
                            "Error_Deduct_TP7_OVERLAP",
                            "Error_Deduct_DED_TP2",
                            "Error_Deduct_DED_TP4",
                            "Error_Deduct_DED_TP6",
                            "Error_Deduct_DED_TP8",
                            "Error_Deduct_DED_TP9",
                            "Error_Deduct_DED_TP10",
                            "Error_Deduct_IDN",
                            "Error_Deduct_IDN2",
                            "Error_Deduct_IDN3",
                            "Error_Deduct_IDN4",
                            "Hint_Deduct_InfoS12",
                            "Hint_Deduct_InfoS21",
                            "Hint_Deduct_InfoS3",
                            "Hint_Deduct_InfoS4",
                            "Hint_Deduct_InfoS71",
                            "Hint_Deduct_InfoS81",
                            "Hint_Deduct_InfoS9",
                            "Hint_Deduct_InfoS10",
                            "Hint_Deduct_InfoS111",
                            "Hint_Deduct_InfoS121",
                            "Hint_Deduct_InfoS123",
                            "Hint_Deduct_InfoS131"})
        EXPECT_NE(GetMessageText(key), key);
    // The list is shared by the whole test program. Loading a path that does not exist brings back
    // the keys as texts, which the other tests compare against.
    LoadMessageList(std::string(ZVR_BIN_DIR) + "/no-message-list");
}

} // namespace
