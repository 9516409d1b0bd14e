/*
 * Checks Currency, a decimal held as a 64-bit count of ten-thousandths, so 12.5 has the raw value
 * 125000. Two rounding rules are kept apart here: reading text and ToFixed round halves away from
 * zero, while products, quotients and MulDiv round halves to even. Text that cannot be read gives
 * an empty optional, but arithmetic that leaves the range throws.
 */
#include "helpers/Currency.h"
#include "helpers/Exception.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

TEST(Currency, TextRoundTrip) {
    struct Case {
        const char* text;
        int64_t raw;
        const char* shortest;
    };
    // Outer blanks, a plus sign and a missing leading zero are accepted, and ToText drops trailing
    // zeros. The fifth decimal rounds: 2.67545 is 26754.5 ten-thousandths and becomes 26755, while
    // 0.00004 is 0.4 and becomes 0.
    const Case cases[] = {
        {"0", 0, "0"},          {" 12.5 ", 125000, "12.5"},   {"-12.50", -125000, "-12.5"},
        {"+3", 30000, "3"},     {".5", 5000, "0.5"},          {"2.67549", 26755, "2.6755"},
        {"-2.67545", -26755, "-2.6755"}, {"0.00004", 0, "0"}, {"922337203685477.5807", INT64_MAX, "922337203685477.5807"},
    };
    for (const auto& c : cases) {
        auto value = Currency::FromText(c.text);
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(value->Raw(), c.raw) << c.text;
        EXPECT_EQ(value->ToText(), c.shortest) << c.text;
    }
}

TEST(Currency, TextsOfEveryLengthReadAlike) {
    // Up to 18 digits are read in 64 bits, longer texts in 128: both give the same values.
    struct Case {
        const char* text;
        // Empty means that the text must be refused.
        std::optional<int64_t> raw;
    };
    // The range is checked after rounding. 922337203685477.58074 is 0.4 above INT64_MAX in raw
    // units and rounds back to it, while .58075 is 0.5 above, rounds up and no longer fits.
    // Leading and trailing zeros make a text long without making its value large, and a stray
    // letter must be refused in long texts too.
    const Case cases[] = {
        {"99999999999999.9999", 999999999999999999},
        {"-99999999999999.9999", -999999999999999999},
        {"900000000000000.0001", 9000000000000000001},
        {"999999999999999.9999", std::nullopt},
        {"922337203685477.58074", INT64_MAX},
        {"922337203685477.58075", std::nullopt},
        {"-922337203685477.5808", INT64_MIN},
        {"-922337203685477.58085", std::nullopt},
        {"00000000000000000000012.5", 125000},
        {"12.500000000000000000000", 125000},
        {"1.00005", 10001},
        {"99999999999999.99995", 1000000000000000000},
        {"12345678901234567890123", std::nullopt},
        {"1234567890123456789x", std::nullopt},
        {"123x4567890123456789012", std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<Currency> value = Currency::FromText(c.text);
        // Stops before the raw values are compared when one side is empty and the other is not.
        ASSERT_EQ(value.has_value(), c.raw.has_value()) << c.text;
        if (value) {
            EXPECT_EQ(value->Raw(), *c.raw) << c.text;
        }
    }
}

TEST(Currency, FixedTextOfTheExtremes) {
    // The magnitude of INT64_MIN does not fit in int64_t, so simply negating the value before
    // printing its digits would overflow.
    EXPECT_EQ(Currency::FromRaw(INT64_MIN).ToFixed(4), "-922337203685477.5808");
    EXPECT_EQ(Currency::FromRaw(INT64_MIN).ToText(), "-922337203685477.5808");
    EXPECT_EQ(Currency::FromRaw(INT64_MIN).ToFixed(0), "-922337203685478");
    EXPECT_EQ(Currency::FromRaw(INT64_MAX).ToFixed(1), "922337203685477.6");
    // -0.0001 rounds to zero at three decimals and must lose its minus sign. -0.0005 is a half,
    // goes away from zero and keeps it.
    EXPECT_EQ(Currency::FromRaw(-1).ToFixed(3), "0.000");
    EXPECT_EQ(Currency::FromRaw(-5).ToFixed(3), "-0.001");
    EXPECT_EQ(Currency::FromRaw(120000).ToText(), "12");
}

TEST(Currency, RejectsTextThatIsNoNumber) {
    // The last text is one ten-thousandth above the maximum. The same digits with a minus sign are
    // valid, since the negative range reaches one step further.
    for (const char* text : {"", " ", "-", ".", "1,000", "12a", "1.2.3", "1e5", "922337203685477.5808"})
        EXPECT_FALSE(Currency::FromText(text)) << text;
}

TEST(Currency, FixedRoundsHalvesAwayFromZero) {
    // 2.675 is a half at two decimals. Rounding to even would also give 2.68, so the 2.5 below is
    // the case that tells the rules apart: 3, not 2.
    EXPECT_EQ(Currency::FromRaw(26750).ToFixed(2), "2.68");
    EXPECT_EQ(Currency::FromRaw(-26750).ToFixed(2), "-2.68");
    EXPECT_EQ(Currency::FromRaw(25000).ToFixed(0), "3");
    EXPECT_EQ(Currency::FromRaw(-25000).ToFixed(0), "-3");
    EXPECT_EQ(Currency::FromRaw(-4999).ToFixed(0), "0");
    EXPECT_EQ(Currency::FromRaw(1).ToFixed(4), "0.0001");
}

TEST(Currency, ProductsAndQuotientsRoundHalvesToEven) {
    EXPECT_EQ((Currency::FromUnits(1000) * Currency::FromRaw(2000)).Raw(), 2000000); // x 0.2 exact
    // The raw product is divided by 10000 once: 5 x 5000 / 10000 = 2.5 goes to the even 2, and 15
    // x 5000 / 10000 = 7.5 to the even 8.
    EXPECT_EQ((Currency::FromRaw(5) * Currency::FromRaw(5000)).Raw(), 2);           // 0.00025 -> 0.0002
    EXPECT_EQ((Currency::FromRaw(15) * Currency::FromRaw(5000)).Raw(), 8);          // 0.00075 -> 0.0008
    EXPECT_EQ((Currency::FromUnits(10) / Currency::FromUnits(3)).Raw(), 33333);
    EXPECT_THROW(Currency::FromUnits(1) / Currency(), EZeroDivide);
}

TEST(Currency, OverflowRaises) {
    Currency max = Currency::FromRaw(std::numeric_limits<int64_t>::max());
    EXPECT_THROW(max + Currency::FromRaw(1), EOverflow);
    const Currency min = Currency::FromRaw(std::numeric_limits<int64_t>::min());
    EXPECT_THROW(min - Currency::FromRaw(1), EOverflow);
    // Zero minus the minimum would be one step above the maximum, so subtraction has to check this
    // case as well.
    EXPECT_THROW(Currency() - min, EOverflow);
    Currency kept = max;
    EXPECT_THROW(kept += Currency::FromRaw(1), EOverflow);
    EXPECT_THROW(kept -= Currency::FromRaw(-1), EOverflow);
    EXPECT_EQ(kept, max) << "a sum out of range leaves the value as it was";
    // The two extremes are not symmetric, so their sum is -1 and stays in range.
    EXPECT_EQ((min + max).Raw(), -1);
    EXPECT_THROW(max * Currency::FromUnits(2), EOverflow);
    // The unit count itself fits in 64 bits; scaling it by 10000 is what leaves the range.
    EXPECT_THROW(Currency::FromUnits(std::numeric_limits<int64_t>::max() / 1000), EOverflow);
    // A product whose 64-bit intermediate would overflow is still exact.
    EXPECT_EQ((Currency::FromUnits(100000000000) * Currency::FromRaw(500)).Raw(), Currency::FromUnits(5000000000).Raw());
}

TEST(Currency, MulDivKeepsTheProductAndRoundsOnce) {
    // 900000000000000 x 45 would leave the range before the division by 100.
    const Currency big = Currency::FromUnits(900000000000000);
    EXPECT_EQ(MulDiv(big, Currency::FromUnits(45), Currency::FromUnits(100)), Currency::FromUnits(405000000000000));
    EXPECT_THROW(big * Currency::FromUnits(45), EOverflow);
    // 200000 / 3 = 66666.66666..., one rounding to 66666.6667.
    EXPECT_EQ(MulDiv(Currency::FromUnits(200000), Currency::FromUnits(1), Currency::FromUnits(3)).Raw(), 666666667);
    // 1 x 5000 / 10000 = 0.5 goes to 0, and 3 x 5000 / 10000 = 1.5 goes to 2.
    EXPECT_EQ(MulDiv(Currency::FromRaw(1), Currency::FromRaw(5000), Currency::FromUnits(1)).Raw(), 0); // halves to even
    EXPECT_EQ(MulDiv(Currency::FromRaw(3), Currency::FromRaw(5000), Currency::FromUnits(1)).Raw(), 2);
    EXPECT_EQ(MulDiv(Currency::FromUnits(-7), Currency::FromUnits(1), Currency::FromUnits(2)).Raw(), -35000);
    EXPECT_THROW(MulDiv(Currency::FromUnits(1), Currency::FromUnits(1), Currency()), EZeroDivide);
    // The wide intermediate does not widen the result: 90000000000000000 is beyond the largest
    // Currency, so the quotient is still checked.
    EXPECT_THROW(MulDiv(big, Currency::FromUnits(100), Currency::FromUnits(1)), EOverflow);
}
