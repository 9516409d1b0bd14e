/*
 * Checks text formatting in three steps. A table of directives runs through Format and is compared
 * with exact texts. Separate tests then pin that widths are counted in CP950 bytes, both for
 * Format and for FormatCp950, which is handed CP950 bytes directly. The last test feeds directives
 * whose arguments are missing or of the wrong kind and expects exceptions.
 */
#include "helpers/FormatText.h"
#include "helpers/Cp950.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <limits>

namespace {

// One call of Format and its result. The mismatch table reuses the type, but there the expected
// text is never read, because the call has to throw.
struct FormatCase {
    const char* format;
    FormatArgs args;
    const char* expected;
};
// Test output names the case, not its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.format; }

class FormatCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatCases, FormatsAsTheSystemExpects) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(Format(c.format, c.args), c.expected) << c.format;
}

// Arguments are used up from left to right, and a star takes one too: "[%*.*d]" with 6, 3, 7 means
// width 6, precision 3, value 7, giving "   007". Integer width matters: -1 under %u is 4294967295
// as an int but 18446744073709551615 as an int64_t. Ties round away from zero, so 2.5 gives 3 and
// -999.5 gives -1,000.
INSTANTIATE_TEST_SUITE_P(
    Directives, FormatCases,
    ::testing::Values(
        FormatCase{"%s年度", {"105"}, "105年度"}, FormatCase{"100%%", {}, "100%"},
        FormatCase{"[%5s]", {"ab"}, "[   ab]"}, FormatCase{"[%-5s]", {"ab"}, "[ab   ]"},
        FormatCase{"[%.2s]", {"abcd"}, "[ab]"}, FormatCase{"[%*s]", {4, "ab"}, "[  ab]"},
        FormatCase{"%d", {-42}, "-42"}, FormatCase{"%.03d", {5}, "005"}, FormatCase{"%.3d", {-5}, "-005"},
        FormatCase{"%d.%.02d", {1, 5}, "1.05"}, FormatCase{"%.03d.%.03d", {1, 5}, "001.005"},
        FormatCase{"[%6d]", {42}, "[    42]"}, FormatCase{"[%-6d]", {42}, "[42    ]"},
        FormatCase{"[%*.*d]", {6, 3, 7}, "[   007]"}, FormatCase{"%u", {-1}, "4294967295"},
        FormatCase{"%u", {int64_t{-1}}, "18446744073709551615"},
        FormatCase{"%d", {std::numeric_limits<uint64_t>::max()}, "18446744073709551615"},
        FormatCase{"%x", {255}, "FF"}, FormatCase{"%.4x", {255}, "00FF"}, FormatCase{"%x", {-1}, "FFFFFFFF"},
        FormatCase{"%f", {2.5}, "2.50"}, FormatCase{"%.0f", {2.5}, "3"}, FormatCase{"%.1f", {-0.04}, "0.0"},
        FormatCase{"%.2f", {0.125}, "0.13"}, FormatCase{"%.2f", {2.675}, "2.68"},
        FormatCase{"%f", {Currency::FromRaw(12345)}, "1.23"},
        FormatCase{"%.4f", {Currency::FromRaw(-5)}, "-0.0005"},
        FormatCase{"%n", {1234567.891}, "1,234,567.89"}, FormatCase{"%.0n", {-999.5}, "-1,000"},
        FormatCase{"%m", {Currency::FromUnits(1500)}, "NT$1,500.00"},
        FormatCase{"%.0m", {-1500.0}, "-NT$1,500"}, FormatCase{"%e", {1000.0}, "1.00000000000000E+003"},
        FormatCase{"%.3e", {-0.00012345}, "-1.23E-004"}, FormatCase{"%g", {0.5}, "0.5"},
        FormatCase{"%g", {123456.0}, "123456"}, FormatCase{"%g", {1e20}, "1E+020"},
        FormatCase{"%g", {0.000001}, "1E-006"}, FormatCase{"%.3g", {1234.0}, "1.23E+003"},
        FormatCase{"%8.2f|", {3.14159}, "    3.14|"}, FormatCase{"%S %D", {"x", 1}, "x 1"},
        FormatCase{"%s", {"a", "extra"}, "a"}));

// Widths and precisions count CP950 bytes: a Chinese character takes two.
TEST(Format, WidthsCountCp950Bytes) {
    // Two characters are four bytes, so width 6 leaves room for two blanks and width 5 for one.
    EXPECT_EQ(Format("[%6s]", {"台北"}), "[  台北]");
    EXPECT_EQ(Format("[%-5s]", {"台北"}), "[台北 ]");
    EXPECT_EQ(Format("[%.3s]", {"台北市"}), "[台]"); // never half a character
    std::string address = Utf8ToCp950("台北市");
    std::string formatted = FormatCp950("%1s%2s%8s", {"1", "02", address});
    // The address is six bytes, padded to eight: 1 + 2 + 8 = 11.
    EXPECT_EQ(formatted.size(), 11u);
    EXPECT_EQ(formatted.substr(3), "  " + address);
    EXPECT_EQ(FormatCp950("%.3s", {address}), address.substr(0, 2));
}

// A directive that does not fit its argument raises, it never reads past
// the arguments or takes a text for a number.
TEST(Format, MismatchesRaise) {
    const FormatCase bad[] = {
        {"%d", {}, ""},       {"%d", {"12"}, ""},   {"%s", {12}, ""},  {"%f", {12}, ""},
        {"%s %s", {"a"}, ""}, {"%q", {1}, ""},      {"abc%", {1}, ""}, {"%*d", {"x", 1}, ""},
        {"%0:s", {"a"}, ""},  {"%99999d", {1}, ""}, {"%x", {1.5}, ""},
    };
    for (const FormatCase& c : bad)
        EXPECT_THROW(Format(c.format, c.args), EFormatError) << c.format;
    // EXPECT_THROW also accepts derived types, so this checks that a handler for EConvertError
    // catches a missing argument.
    EXPECT_THROW(Format("%s", {}), EConvertError);
}

} // namespace
