/*
 * Tests the checks that add up the amounts in a finished upload text and compare them with
 * separately computed totals, for both the fixed-position records and the comma-separated barcode
 * text. Small helpers build the texts, so that a test can vary one record or one total. The Find
 * functions return nothing for a consistent text or else the message of the first failure, and the
 * Check functions show that message and return false.
 */
#include "helpers/UploadChecks.h"
#include "helpers/Exception.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/tests/ReturnRecords.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

// The name is settable so that a test can place an ID outside the ID field.
std::string Dependant(const std::string& idn, const std::string& name = "") {
    return ReturnRecord(3, {{5, name}, {65, idn}});
}
// Amounts are passed as text, which lets tests supply blank, signed or malformed fields.
std::string Income(const std::string& payerIDN, const std::string& amount, const std::string& withheld) {
    return ReturnRecord(4, {{10, payerIDN}, {198, amount}, {226, withheld}});
}
std::string Deduction(const std::string& amount) { return ReturnRecord(5, {{17, amount}}); }
std::string Credit(const std::string& amount) { return ReturnRecord(6, {{186, amount}}); }

// Two dependants, two incomes (1000 + 2500, withheld 100 + 0), two
// deductions (300 + 700), one credit 50; an address that holds record
// identifiers and the first dependant's ID in a payer field.
std::string ConsistentUploadText() {
    return ReturnRecord(1, {{8, "ZVR04ZVR03 A123456789"}}) + ReturnRecord(2) + Dependant("B123456789") +
           Dependant("C123456789") + Income("B123456789", "1000", "100") + Income("A123456789", "2500", "") +
           Deduction("300") + Deduction("700") + Credit("50") + ReturnRecord(15) + ReturnRecord(0);
}

// The order is income, withheld tax, deductions, credit. The blank withheld field of the second
// income counts as 0 in the 100.
const TComputedTotals ConsistentTotals{3500_cur, 100_cur, 1000_cur, 50_cur};

} // namespace

TEST(CRC8Text, WorkedValues) {
    // The result is the 8-bit value as three decimal digits with leading zeros, so 5F appears as
    // 095.
    EXPECT_EQ(CRC8Text("abc"), "095");
    EXPECT_EQ(CRC8Text("123456789"), "244"); // the CRC-8/SMBUS check value 0xF4
    EXPECT_EQ(CRC8Text(""), "000");
    EXPECT_EQ(CRC8Text("ZVR03,2;"), "187");
    EXPECT_EQ(CRC8Text("\xa4\xa4\xa4\xe5"), "189"); // CP950 bytes count as bytes
    // The register starts at 0, so a 0 byte leaves it at 0. A single 1 bit is shifted out once and
    // leaves just the polynomial, 07.
    EXPECT_EQ(CRC8(std::string(1, '\0')), 0);
    EXPECT_EQ(CRC8("\x01"), 0x07);
}

TEST(UploadDataCheck, ConsistentTextPasses) {
    EXPECT_EQ(FindUploadDataError(ConsistentUploadText(), ConsistentTotals), std::nullopt);
}

TEST(UploadDataCheck, EachInconsistencyFailsWithItsMessage) {
    struct Case {
        const char* what;
        TComputedTotals totals;
        std::string_view message;
    };
    // Each case moves one total by 1 and keeps the rest right, so only the check under test can
    // fail. Income and withheld tax share one message.
    const Case cases[] = {
        {"income", {3501_cur, 100_cur, 1000_cur, 50_cur}, IncomeDataErrorText},
        {"withheld tax alone", {3500_cur, 99_cur, 1000_cur, 50_cur}, IncomeDataErrorText},
        {"deductions", {3500_cur, 100_cur, 999_cur, 50_cur}, DeductionDataErrorText},
        {"credit", {3500_cur, 100_cur, 1000_cur, 51_cur}, InvestCreditErrorText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindUploadDataError(ConsistentUploadText(), c.totals), std::string(c.message)) << c.what;
}

TEST(UploadDataCheck, DuplicateDependantIDFailsFirst) {
    // The repeated ID is in the first and third dependant, so comparing neighbours alone would
    // miss it.
    std::string text = ReturnRecord(1) + Dependant("B123456789") + Dependant("C123456789") +
                       Dependant("B123456789") + Income("A123456789", "1", "0") + ReturnRecord(0);
    // The income totals disagree as well, but the dependants are checked first.
    EXPECT_EQ(FindUploadDataError(text, {}), std::string(DependantDataErrorText));
}

TEST(UploadDataCheck, IDElsewhereOrEmptyIsNoDuplicate) {
    // The dependant's ID in a payer field and in a name, and two empty IDs.
    std::string text = ReturnRecord(1) + Dependant("B123456789") + Dependant("", "B123456789") +
                       Dependant("") + Income("B123456789", "5", "1") + ReturnRecord(0);
    EXPECT_EQ(FindUploadDataError(text, {5_cur, 1_cur, 0_cur, 0_cur}), std::nullopt);
}

TEST(UploadDataCheck, MissingKindsAreNotChecked) {
    // A total is compared only if the text holds records of its kind, so these nonzero totals
    // raise no objection.
    std::string text = ReturnRecord(1) + ReturnRecord(2) + ReturnRecord(0);
    EXPECT_EQ(FindUploadDataError(text, {7_cur, 8_cur, 9_cur, 10_cur}), std::nullopt);
}

TEST(UploadDataCheck, BlankAmountReadsAsZeroAndGarbageRaises) {
    std::string blank = ReturnRecord(1) + Income("A123456789", "", "") + ReturnRecord(0);
    EXPECT_EQ(FindUploadDataError(blank, {}), std::nullopt);
    // An amount that is not a number raises an exception and is not returned as one of the error
    // messages.
    std::string garbage = ReturnRecord(1) + Income("A123456789", "12X", "") + ReturnRecord(0);
    EXPECT_THROW(FindUploadDataError(garbage, {}), EConvertError);
}

TEST(UploadDataCheck, AmountsWithSignAndDecimals) {
    // -200 and 300.25 add up to 100.25, and the zero-padded credit reads as 12.
    std::string text = ReturnRecord(1) + Income("A123456789", "-200", "0") +
                       Income("A123456789", "300.25", "0") + Credit("00000000000012") + ReturnRecord(0);
    EXPECT_EQ(FindUploadDataError(text, {100.25_cur, 0_cur, 0_cur, 12_cur}), std::nullopt);
}

TEST(UploadDataCheck, TextThatIsNoRunOfRecordsFails) {
    std::string whole = ConsistentUploadText();
    // The three texts break the run of records at its end, in its middle and at its start: a last
    // record one character short, a record type that is not known, and one extra character in
    // front.
    const std::string cutTail = whole.substr(0, whole.size() - 1);
    const std::string unknownType = ReturnRecord(1) + "ZVR16" + std::string(100, ' ');
    const std::string leadingGarbage = "X" + whole;
    for (const std::string& text : {cutTail, unknownType, leadingGarbage})
        EXPECT_EQ(FindUploadDataError(text, ConsistentTotals), std::string(RecordTextFormatErrorText));
}

namespace {

// Barcode text: single records, then the dependants (ID field 3), the incomes
// (7 + 11 income, 9 + 12 withheld) and the credits (field 10).
std::string Barcode2D(const std::string& dependants, const std::string& incomes, const std::string& credits) {
    // The address field ends in "ZVR04" on purpose: a plain search for that identifier would take
    // it for the start of the income block.
    return "ZVR01A,105,A123456789,070,,,A,01,002,3,1;ZVR01B,王,,台北市ZVR04,;ZVR02,0,,,,,,N,,,;" +
           dependants + incomes + credits + "ZVR11,1,2;ZVR17,9;";
}
// The head of a block gives the number of rows that follow, and each row ends with a semicolon.
const std::string TwoDependants = "ZVR03,2;1,甲,B123456789,090,3;2,乙,C123456789,092,3;";
// Income is 1000 + 200 from the first row and 300 from the second, 1500 in all. Withheld tax is
// 100 + 10, and the empty fields count as 0.
const std::string TwoIncomes = "ZVR04,2;1,01,B123456789,5,1,,1000,,100,,200,10;"
                               "2,01,A123456789,5,1,,300,,,,,;";
const std::string OneCredit = "ZVR06,1;1,01,X,12345678,D,1050101,10,0,0,40,,;";

} // namespace

TEST(BarcodeDataCheck, ConsistentTextPasses) {
    EXPECT_EQ(
        Find2DDataError(Barcode2D(TwoDependants, TwoIncomes, OneCredit), {1500_cur, 110_cur, 0_cur, 40_cur}),
        std::nullopt);
}

TEST(BarcodeDataCheck, EachInconsistencyFailsWithItsMessage) {
    std::string text = Barcode2D(TwoDependants, TwoIncomes, OneCredit);
    EXPECT_EQ(Find2DDataError(text, {1499_cur, 110_cur, 0_cur, 40_cur}), std::string(IncomeDataErrorText));
    // 100 is what field 9 alone would give, so this case fails if the check stops adding field 12.
    EXPECT_EQ(Find2DDataError(text, {1500_cur, 100_cur, 0_cur, 40_cur}), std::string(IncomeDataErrorText));
    EXPECT_EQ(Find2DDataError(text, {1500_cur, 110_cur, 0_cur, 41_cur}), std::string(InvestCreditErrorText));
    // No deduction check in the barcode text.
    EXPECT_EQ(Find2DDataError(text, {1500_cur, 110_cur, 999_cur, 40_cur}), std::nullopt);
}

TEST(BarcodeDataCheck, DependantIDAgainInALaterRowFails) {
    // The repeated ID is two rows further on, so each row has to be compared with more than its
    // neighbour.
    std::string duplicate = "ZVR03,3;1,甲,B123456789,090,3;2,乙,C123456789,092,3;3,丙,B123456789,093,3;";
    EXPECT_EQ(Find2DDataError(Barcode2D(duplicate, "", ""), {}), std::string(DependantDataErrorText));
}

TEST(BarcodeDataCheck, IDInAnotherFieldOrEmptyIsNoDuplicate) {
    // The first dependant's ID stands in the second one's name field and in an
    // income row; two rows have no ID.
    std::string dependants =
        "ZVR03,4;1,甲,B123456789,090,3;2,B123456789,C123456789,092,3;3,丙,,093,3;4,丁,,094,3;";
    EXPECT_EQ(Find2DDataError(Barcode2D(dependants, TwoIncomes, ""), {1500_cur, 110_cur, 0_cur, 0_cur}),
              std::nullopt);
}

TEST(BarcodeDataCheck, MissingBlocksAreNotChecked) {
    // Without dependant, income and credit blocks there is nothing to compare, whatever the totals
    // are.
    EXPECT_EQ(Find2DDataError(Barcode2D("", "", ""), {1_cur, 2_cur, 3_cur, 4_cur}), std::nullopt);
}

TEST(BarcodeDataCheck, RowsCutShortFail) {
    // The head announces three rows but only two follow, so the next block stands where the third
    // row should be. The second text below ends without its semicolon.
    std::string cut = "ZVR03,3;1,甲,B123456789,090,3;2,乙,C123456789,092,3;";
    EXPECT_EQ(Find2DDataError(Barcode2D(cut, "", ""), {}), std::string(RecordTextFormatErrorText));
    EXPECT_EQ(Find2DDataError("ZVR01A,105", {}), std::string(RecordTextFormatErrorText));
}

TEST(CrossChecks, ShowTheirMessageAndReturnFalse) {
    ScopedScriptedUserInterface ui;
    EXPECT_TRUE(CheckUploadData(ConsistentUploadText(), ConsistentTotals));
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_FALSE(CheckUploadData(ConsistentUploadText(), {3500_cur, 100_cur, 1000_cur, 49_cur}));
    // All totals are 0 here, and income is compared before the credit, so only the income message
    // is shown.
    EXPECT_FALSE(Check2DData(Barcode2D(TwoDependants, TwoIncomes, OneCredit), {}));
    ASSERT_EQ(ui->messages.size(), 2u);
    EXPECT_EQ(ui->messages[0].kind, MessageKindError);
    EXPECT_EQ(ui->messages[0].text, InvestCreditErrorText);
    EXPECT_EQ(ui->messages[1].text, IncomeDataErrorText);
}
