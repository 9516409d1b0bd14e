// The rules of the start that need no window.
#include "mainwindow/ZvrWinRules.h"

#include <gtest/gtest.h>

namespace {

// Checks the start's pure rules on plain values: how a version text becomes digits (only the first
// point goes, so 105.01.2 gives 10501.2), how digit texts compare as numbers, and when the filing
// season is over.
TEST(StartRulesTest, TheVersionDigitsDropTheFirstPoint) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"14.30", "1430"}, {"1.05", "105"}, {"0.00", "000"}, {"105.01.2", "10501.2"}, {"7", "7"}};
    for (const auto& [text, digits] : cases)
        EXPECT_EQ(VersionDigits(text), digits) << text;
}

TEST(StartRulesTest, DigitTextsCompareAsTheNumbersTheyWrite) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Leading zeros do not count and an empty text equals 0. The last pair is 2 to the 64th and
    // the number below it, so the comparison must not go through a 64-bit integer.
    const std::vector<Case> cases = {
        {"14301060518", "14301060518", 0},
        {"014301060518", "14301060518", 0},
        {"0", "", 0},
        {"14301060601", "14301060518", 1},
        {"14311050101", "14301060518", 1},
        {"9", "10", -1},
        {"100000000000000000000000", "99999999999999999999999", 1},
        {"18446744073709551616", "18446744073709551615", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int result = CompareDigitTexts(c.a, c.b);
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
        const int reverse = CompareDigitTexts(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
    }
}

TEST(StartRulesTest, TheSeasonEndsAfterTheFirstOfJune) {
    EXPECT_FALSE(IsAfterFilingSeason(EncodeDate(2017, 5, 31)));
    // The last day counts in full, to its final second. Year 2017 is 106 in the Minguo calendar.
    EXPECT_FALSE(IsAfterFilingSeason(EncodeDate(2017, 6, 1) + EncodeTime(23, 59, 59)));
    EXPECT_TRUE(IsAfterFilingSeason(EncodeDate(2017, 6, 2)));
    EXPECT_TRUE(IsAfterFilingSeason(EncodeDate(2018, 1, 1)));
    EXPECT_EQ(FilingSeasonLastDayText(), "106年6月1日");
}

} // namespace
