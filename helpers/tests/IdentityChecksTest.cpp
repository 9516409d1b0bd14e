/*
 * Checks the validators for personal, business and mobile numbers. Each test holds a table of
 * texts with the one fault its checker should report, and ExpectFaults runs the table through that
 * checker. Most tests then ask the yes-or-no functions about selected texts, mainly to separate a
 * well-formed number from a valid one. The last two tests cover the pairing of the sample ID with
 * its name and the bare check sum, which have no fault codes.
 */
#include "helpers/IdentityChecks.h"
#include "helpers/Cp950.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *text;
    IdFault fault;
};

// Turns a fault into text so that a failed comparison prints the fault's name instead of a bare
// enum value.
const char *Name(IdFault fault) {
    switch (fault) {
    case IdFault::None:
        return "None";
    case IdFault::Length:
        return "Length";
    case IdFault::Letter:
        return "Letter";
    case IdFault::SecondChar:
        return "SecondChar";
    case IdFault::Prefix:
        return "Prefix";
    case IdFault::Digits:
        return "Digits";
    case IdFault::Date:
        return "Date";
    case IdFault::Year:
        return "Year";
    case IdFault::CheckSum:
        return "CheckSum";
    }
    // Reached only by a value outside the listed enumerators.
    return "?";
}

// N is deduced from the array, so a table can grow without a count to keep in step.
template <size_t N> void ExpectFaults(IdFault (*check)(std::string_view), const Case (&cases)[N]) {
    for (const Case &c : cases)
        EXPECT_STREQ(Name(check(c.text)), Name(c.fault)) << '"' << c.text << '"';
}

} // namespace

// The sample's sum: A has the code 10, giving 1 + 0 * 9 = 1; the next eight digits, weighted 8
// down to 1, give 120; the last digit adds 9, in all 130. With B, code 11, the start is 10 and the
// sum 139, which fails. A wrong second character is reported as such, before any check sum fault.
TEST(IdentityChecks, NationalID) {
    const Case cases[] = {
        {"A123456789", IdFault::None}, // the sample ID, sum 130
        {"a123456789", IdFault::None}, // the letter is upper-cased
        {"F131104093", IdFault::None},
        {"Z123456780", IdFault::None},
        {"I123456781", IdFault::None}, // I has the code 34
        {"O123456782", IdFault::None}, // O has the code 35
        {"A123456788", IdFault::CheckSum},
        {"B123456789", IdFault::CheckSum},
        {"A323456789", IdFault::SecondChar},
        {"A023456789", IdFault::SecondChar},
        {"A12345678", IdFault::Length},
        {"A1234567890", IdFault::Length},
        {"", IdFault::Length},
        {"1123456789", IdFault::Letter},
        {"A12345678A", IdFault::Digits},
        {"A1234 6789", IdFault::Digits},
        {"A12345678 ", IdFault::Digits}, // a trailing blank is no digit
        {" A12345678", IdFault::Letter},
    };
    ExpectFaults(CheckIDN, cases);
    // The format functions ignore the check sum: one wrong last digit passes here and fails only
    // in IsValidIDN.
    EXPECT_TRUE(IsIDNFormat("A123456788"));
    EXPECT_FALSE(IsValidIDN("A123456788"));
    EXPECT_TRUE(IsIDNFormat("a123456789"));
    EXPECT_TRUE(IsValidIDN("a123456789"));
    EXPECT_FALSE(IsIDNFormat("A323456789"));
    EXPECT_FALSE(IsIDNFormat("A12345678 "));
    EXPECT_FALSE(IsValidIDN("A12345678 "));
}

// The second letter must be A to D and counts with the last digit of its code, weighted 8.
// AA12345675 gives 1 + 0 + 84 + 5 = 90, and AD12345671 gives 1 + 3 * 8 + 84 + 1 = 110. A digit in
// either letter position is a Letter fault, while a letter beyond D is a SecondChar fault.
TEST(IdentityChecks, ResidentCertificate) {
    const Case cases[] = {
        {"AA12345675", IdFault::None},
        {"AD12345671", IdFault::None},
        {"FB12345672", IdFault::None},
        {"ZC12345670", IdFault::None},
        {"zb12345678", IdFault::None}, // both letters upper-cased
        {"AA12345676", IdFault::CheckSum},
        {"AE12345675", IdFault::SecondChar},
        {"AZ12345675", IdFault::SecondChar},
        {"A112345675", IdFault::Letter},
        {"1A12345675", IdFault::Letter},
        {"AA1234567X", IdFault::Digits},
        {"AA1234567 ", IdFault::Digits},
        {"AA1234567", IdFault::Length},
        {"A", IdFault::Length},
        {"", IdFault::Length},
    };
    ExpectFaults(CheckARC, cases);
    EXPECT_TRUE(IsARCFormat("AA12345676"));
    EXPECT_FALSE(IsValidARC("AA12345676"));
    EXPECT_TRUE(IsValidARC("AA12345675"));
    // Short texts are refused, never read past their end.
    EXPECT_FALSE(IsValidARC("A"));
    EXPECT_FALSE(IsValidARC(""));
}

// Eight digits must form a real date, year first, followed by two letters. 2000 is a leap year and
// 2001 is not, so only the first has 29 February.
TEST(IdentityChecks, ForeignerWithoutCertificate) {
    const Case cases[] = {
        {"20000229AB", IdFault::None},   {"19991231ab", IdFault::None}, // lower-case letters pass
        {"20010229AB", IdFault::Date},   {"20001301AB", IdFault::Date},   {"00000101AB", IdFault::Date},
        {"2000022 AB", IdFault::Digits}, {"20000229A1", IdFault::Letter}, {"20000229AB ", IdFault::Length},
        {"", IdFault::Length},
    };
    ExpectFaults(CheckForeignIDN, cases);
    // This number has no check digit, so both functions must agree on good and bad texts alike.
    for (const char *text : {"20000229AB", "20010229AB", "2000022AB"})
        EXPECT_EQ(IsValidForeignIDN(text), IsForeignIDNFormat(text)) << text;
}

// After the leading 9 come a two-digit year, month and day, with the century left open. A date is
// therefore accepted when some century could hold it: 00 may be the leap year 2000.
TEST(IdentityChecks, MainlandAreaPerson) {
    const Case cases[] = {
        {"9040229", IdFault::None},                                // 04 is a leap year in every century
        {"9000229", IdFault::None},                                // 2000
        {"9991231", IdFault::None},    {"9010229", IdFault::Year}, // no year ending in 01 has 29 February
        {"9010230", IdFault::Date},                                // not even in 1996
        {"9011301", IdFault::Date},    {"9010100", IdFault::Date},  {"8040229", IdFault::Prefix},
        {"90402291", IdFault::Length}, {"904022", IdFault::Length}, {"9A40229", IdFault::Digits},
        {"904 229", IdFault::Digits},
    };
    ExpectFaults(CheckMainlandIDN, cases);
    // 29 February fits the format whatever the year, and only the validity check looks at whether
    // that year can be a leap year.
    EXPECT_TRUE(IsMainlandIDNFormat("9010229"));
    EXPECT_FALSE(IsValidMainlandIDN("9010229"));
    EXPECT_TRUE(IsMainlandIDNFormat("9040229"));
    EXPECT_TRUE(IsValidMainlandIDN("9040229"));
}

// Digits are weighted 1, 2, 1, 2, 1, 2, 4, 1 and the digits of each product are added. For
// 04595257 that is 0 + 8 + 5 + 9 + 5 + 4 + 2 + 7 = 40. A seventh digit 7 gives 28, whose digits
// make 10, and this may count as 1 or 0 instead, so 10458574 passes with 29.
TEST(IdentityChecks, BusinessNumber) {
    const Case cases[] = {
        {"04595257", IdFault::None},                                  // sum 40
        {"22099131", IdFault::None},     {"10458575", IdFault::None}, // seventh digit 7, sum 30
        {"10458574", IdFault::None},     // seventh digit 7, sum 29: 28 counted as 1
        {"12345675", IdFault::None},     // seventh digit 7, sum 39
        {"04595256", IdFault::CheckSum}, // sum 39, but the seventh digit is 5
        {"10458576", IdFault::CheckSum}, {"0459525", IdFault::Length},  {"045952570", IdFault::Length},
        {"0459525A", IdFault::Digits},   {"0459525 ", IdFault::Digits},
    };
    ExpectFaults(CheckBAN, cases);
    EXPECT_TRUE(IsBANFormat("04595256"));
    EXPECT_FALSE(IsValidBAN("04595256"));
    EXPECT_FALSE(IsBANFormat("0459525A"));
}

// Only the length and the leading 09 decide here; letters after them pass.
TEST(IdentityChecks, MobileNumber) {
    const Case cases[] = {
        {"0912345678", IdFault::None},  {"0912ABCDEF", IdFault::None},   {"09", IdFault::Length},
        {"091234567", IdFault::Length}, {"1912345678", IdFault::Prefix},
    };
    ExpectFaults(CheckMobileNo, cases);
    EXPECT_TRUE(IsMobileNo("0912ABCDEF"));
    EXPECT_FALSE(IsMobileNo("09"));
}

TEST(IdentityChecks, SampleIDGoesOnlyWithTheSampleName) {
    const std::string sample = SampleIDName();
    EXPECT_EQ(sample, Utf8ToCp950("王大明"));
    EXPECT_TRUE(IsSampleIDNameOK("A123456789", sample));
    // Blanks around both the ID and the name are ignored.
    EXPECT_TRUE(IsSampleIDNameOK(" A123456789 ", " " + sample + " "));
    EXPECT_FALSE(IsSampleIDNameOK("A123456789", Utf8ToCp950("陳小華")));
    EXPECT_FALSE(IsSampleIDNameOK("A123456789 ", ""));
    EXPECT_TRUE(IsSampleIDNameOK("F131104093", Utf8ToCp950("陳小華")));
    // The rule works one way only: the sample ID demands the sample name, but that name may go
    // with another ID.
    EXPECT_TRUE(IsSampleIDNameOK("F131104093", sample));
    EXPECT_TRUE(IsSampleIDNameOK("", ""));
}

TEST(IdentityChecks, CheckSumAloneIgnoresTheSecondDigitRuleAndTheTail) {
    EXPECT_TRUE(IDNCheckSumHolds("A123456789"));
    EXPECT_TRUE(IDNCheckSumHolds("A123456789XY")); // characters after the tenth are not looked at
    EXPECT_FALSE(IDNCheckSumHolds("A123456788"));
    // Unlike CheckIDN, this function does not upper-case the letter first.
    EXPECT_FALSE(IDNCheckSumHolds("a123456789")); // the letter must be upper case
    EXPECT_FALSE(IDNCheckSumHolds("A12345678"));
    EXPECT_FALSE(IDNCheckSumHolds("A1234567X9"));
}
