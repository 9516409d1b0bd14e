#include "recordmodel/widgets/JDBTextFilter.h"

#include "helpers/Cp950.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

std::string B5(const char* utf8) { return Utf8ToCp950(utf8); }

struct FilterCase {
    const char* name;
    TJDBTextRules rules;
    std::string input;
    int caret;
    std::string expected;
    int expectedCaret;
};
// Test output names the case, not its bytes.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

TJDBTextRules Rules(TJDBUseBig5Type big5, TJDBValidTextType types = TJDBValidTextType::All(),
                    std::string symbols = std::string(DefaultValidSymbols)) {
    return {types, std::move(symbols), big5};
}

class FilterTable : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterTable, Rewrites) {
    const auto& c = GetParam();
    auto out = FilterText(c.input, c.caret, c.rules);
    EXPECT_EQ(Cp950ToUtf8(out.text), Cp950ToUtf8(c.expected));
    EXPECT_EQ(out.caret, c.expectedCaret);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterTable,
    testing::Values(
        // Full-width to half-width; the caret after the second full-width
        // character ends after B; a Chinese character vanishes.
        FilterCase{"NoBig5", Rules(cubNo), B5("ＡＢ１２"), 4, "AB12", 2},
        FilterCase{"NoBig5DropsChinese", Rules(cubNo), B5("中A"), 3, "A", 1},
        // Half-width to full-width, upper case forced; the caret follows.
        FilterCase{"OnlyBig5", Rules(cubOnly, {ceftUpperCase, ceftNumber}), "a1", 2, B5("Ａ１"), 4},
        FilterCase{"OnlyBig5NoSpace", Rules(cubOnly, {ceftUpperCase, ceftNumber}), " ", 1, "", 0},
        FilterCase{"OnlyBig5KeepsChinese", Rules(cubOnly, {ceftUpperCase}), B5("中") + "b", 3, B5("中Ｂ"), 4},
        // Thousands separators removed, Chinese kept, a full-width digit
        // kept and a full-width comma dropped.
        FilterCase{"AllowNumbers", Rules(cubAllow, {ceftNumber, ceftSymbol}, "-."), "12,345.6", 8, "12345.6",
                   7},
        FilterCase{"AllowKeepsChineseAndDigit", Rules(cubAllow, {ceftNumber, ceftSymbol}, "-."), B5("中３，"),
                   6, B5("中３"), 4},
        // Only lower case among the letter classes.
        FilterCase{"LowerOnly", Rules(cubAllow, {ceftLowerCase}), "AbC" + B5("Ｑ"), 5, "abc" + B5("ｑ"), 5},
        FilterCase{"LowerOnlyWideLastLetters", Rules(cubAllow, {ceftLowerCase}), B5("ＷＺ"), 0, B5("ｗｚ"),
                   0},
        FilterCase{"UpperOnlyFromWideLower", Rules(cubNo, {ceftUpperCase}), B5("ｗｚ"), 4, "WZ", 2},
        // A lone lead byte at the end has no class.
        FilterCase{"LoneLeadByte", Rules(cubAllow), "AB\xA4", 3, "AB", 2},
        // A caret inside the text stays at its byte place.
        FilterCase{"CaretKept", Rules(cubAllow, {ceftNumber}), "1a23", 1, "123", 1},
        FilterCase{"AlreadyClean", Rules(cubAllow), B5("王小明") + "A1", 8, B5("王小明") + "A1", 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextFilter, FullWidthTableMapsBothWays) {
    // Spot checks of the table against the code page's own forms.
    EXPECT_EQ(HalfToFull('A'), B5("Ａ"));
    EXPECT_EQ(HalfToFull('z'), B5("ｚ"));
    EXPECT_EQ(HalfToFull('0'), B5("０"));
    EXPECT_EQ(HalfToFull(' '), B5("　"));
    EXPECT_EQ(HalfToFull('.'), B5("。"));
    EXPECT_EQ(HalfToFull('['), B5("〔"));
    EXPECT_EQ(HalfToFull('~'), B5("～"));
    EXPECT_EQ(HalfToFull('\x7F'), "");
    EXPECT_EQ(HalfToFull('\n'), "");
    for (char c = 0x20; c < 0x7F; ++c) {
        auto form = HalfToFull(c);
        ASSERT_EQ(form.size(), 2u) << c;
        EXPECT_TRUE(TryCp950ToUtf8(form).has_value()) << c;
        EXPECT_EQ(FullToHalf(form), c);
    }
    EXPECT_FALSE(FullToHalf(B5("中")).has_value());
    EXPECT_FALSE(FullToHalf("A").has_value());
}

TEST(TextFilter, CharClassCountsLettersUnderTheirOwnClass) {
    EXPECT_EQ(CharClass('a', "a"), ceftLowerCase);
    EXPECT_EQ(CharClass(' ', ""), ceftSpace);
    EXPECT_EQ(CharClass('-', "-"), ceftSymbol);
    EXPECT_FALSE(CharClass('-', ".").has_value());
    EXPECT_FALSE(CharClass(0xA4, DefaultValidSymbols).has_value());
}

TEST(TextFilter, CutToByteLengthNeverSplitsACharacter) {
    std::string two = B5("王小明");
    EXPECT_EQ(CutToByteLength(two, 4), B5("王小"));
    EXPECT_EQ(CutToByteLength(two, 5), B5("王小"));
    EXPECT_EQ(CutToByteLength("A" + two, 4), "A" + B5("王"));
    EXPECT_EQ(CutToByteLength(two, 0), two);
}

} // namespace
