#include "helpers/Big5Text.h"

#include <gtest/gtest.h>

namespace {

std::string Big5(const char *utf8) {
    return *TryUtf8ToCp950(utf8);
}

} // namespace

TEST(Big5Text, ReplaceInvalidBig5) {
    struct Case {
        std::string text, repaired;
    };
    const Case cases[] = {
        {"\xA4\xA4", "\xA4\xA4"}, // 中
        {"\xF9\xD5", "\xF9\xD5"}, // the last ordinary code
        {"\xF9\xD6", "??"},       // first of the seven extension characters
        {"\xF9\xDC", "??"},       // last of them
        {"\xF9\xDD", "\xF9\xDD"},
        {"\x81\x40", "??"}, // user-defined areas
        {"\x8D\xFE", "??"},
        {"\x8E\x40", "??"},
        {"\xA0\xFE", "??"},
        {"\xA1\x40", "\xA1\x40"}, // the full-width blank, just past them
        {"\xFA\x40", "??"},
        {"\xFE\xFE", "??"},
        {"\xA4\x80", "??"}, // invalid trail bytes
        {"\xA4\x30", "??"},
        {"\xA4\x7F", "??"},
        {"\xA4\xA0", "??"},
        {"\xA4\xFF", "??"},
        {"a\xA4\x41z", "a\xA4\x41z"},     // 0x41 is a valid trail byte
        {"abc?\x7F\x80", "abc?\x7F\x80"}, // single bytes stay
        {"\xFF"
         "a",
         "?a"},            // 0xFF opens no character
        {"ab\xA4", "ab?"}, // a character cut in half
        {"\xA4\xA4\xA4", "\xA4\xA4?"},
        {"", ""},
    };
    for (const auto &c : cases) {
        std::string repaired = ReplaceInvalidBig5(c.text);
        EXPECT_EQ(repaired, c.repaired);
        EXPECT_EQ(repaired.size(), c.text.size());
    }
}

TEST(Big5Text, HalfAndFullWidthTests) {
    struct Case {
        std::string text;
        bool hasHalfWidth, allFullWidth;
    };
    const Case cases[] = {
        {"", false, true},
        {Big5("中文"), false, true},
        {Big5("中?文??"), false, false},
        {Big5("中a"), true, false}, // walked in characters: the a after 中 is found
        {Big5("王小明a"), true, false},
        {"a" + Big5("中"), true, false},
        {Big5("中１"), false, true},
        {"abc", true, false},
        {"\x80", true, false},
        {"\xA4\x41", false, true}, // one character with a trail byte in the ASCII range
        {"\xA4", false, true},     // a lone lead byte is not read past
        {"\x01", true, false},
        {std::string(1, '\0'), false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HasHalfWidthChar(c.text), c.hasHalfWidth) << Cp950ToUtf8(c.text);
        EXPECT_EQ(IsAllFullWidth(c.text), c.allFullWidth) << Cp950ToUtf8(c.text);
    }
}

TEST(Big5Text, InsertWrapBlanks) {
    struct Case {
        std::string text;
        int n;
        std::string wrapped;
    };
    const Case cases[] = {
        {"abcdef", 3, "ab cd ef"},
        {"abcdefg", 3, "ab cd ef g"},
        {"abcdef", 4, "abc def"},
        {"abc", 10, "abc"},
        {"", 3, ""},
        {"abc", 1, "a b c"},
        {Big5("中文字"), 3, Big5("中 文 字")}, // a double-byte character is two columns
        {Big5("中文字"), 5, Big5("中文 字")},
        {"a" + Big5("中文"), 3, "a" + Big5("中 文")}, // never split
        {"ab\xA4", 3, "ab \xA4"},                     // a lone lead byte is one byte
    };
    for (const auto &c : cases)
        EXPECT_EQ(InsertWrapBlanks(c.text, c.n), c.wrapped) << Cp950ToUtf8(c.text) << " n=" << c.n;
}

TEST(Big5Text, FullWidthDigitsToInt) {
    struct Case {
        std::string text;
        int value;
    };
    const Case cases[] = {
        {Big5("０１２"), 12},
        {Big5("２１４７４８３６４７"), 2147483647},
        {Big5("２１４７４８３６４８"), -1}, // does not fit
        {Big5("０a"), -1},                  // a stray last byte
        {Big5("０１") + "\xA2", -1},        // half a digit
        {"", -1},
        {Big5("一"), -1},
        {"12", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FullWidthDigitsToInt(c.text, -1), c.value) << Cp950ToUtf8(c.text);
}

TEST(Big5Text, FullWidthCharTable) {
    EXPECT_EQ(FullWidthChar('a'), u"ａ");
    EXPECT_EQ(FullWidthChar('z'), u"ｚ");
    EXPECT_EQ(FullWidthChar('A'), u"Ａ");
    EXPECT_EQ(FullWidthChar('Z'), u"Ｚ");
    EXPECT_EQ(FullWidthChar('0'), u"０");
    EXPECT_EQ(FullWidthChar('9'), u"９");
    const std::pair<char, char16_t> symbols[] = {
        {' ', 0x3000},  {'!', 0xFF01},  {'"', 0x201D}, {'#', 0xFF03}, {'$', 0xFF04}, {'%', 0xFF05},
        {'&', 0xFF06},  {'\'', 0x2019}, {'(', 0xFF08}, {')', 0xFF09}, {'*', 0xFF0A}, {'+', 0xFF0B},
        {',', 0xFF0C},  {'-', 0xFF0D},  {'.', 0x3002}, {'/', 0xFF0F}, {':', 0xFF1A}, {';', 0xFF1B},
        {'<', 0xFF1C},  {'=', 0xFF1D},  {'>', 0xFF1E}, {'?', 0xFF1F}, {'@', 0xFF20}, {'[', 0x3014},
        {'\\', 0xFF3C}, {']', 0x3015},  {'^', 0xFE3F}, {'_', 0xFF3F}, {'`', 0x2035}, {'{', 0xFF5B},
        {'|', 0xFF5C},  {'}', 0xFF5D},  {'~', 0xFF5E},
    };
    for (auto [c, wide] : symbols)
        EXPECT_EQ(FullWidthChar(c), std::u16string(1, wide)) << c;
    EXPECT_EQ(FullWidthChar('\x1F'), u"");
    EXPECT_EQ(FullWidthChar('\x7F'), u"");
    EXPECT_EQ(FullWidthChar('\xA4'), u"");
}

// Every full-width form must exist in CP950 and come back unchanged, or ToFullWidth
// would write "?" into names and addresses.
TEST(Big5Text, EveryFullWidthFormRoundTripsThroughCp950) {
    for (int c = 0x20; c <= 0x7E; ++c) {
        std::u16string wide = FullWidthChar(static_cast<char>(c));
        ASSERT_EQ(wide.size(), 1u) << c;
        auto bytes = TryUtf16ToCp950(wide);
        ASSERT_TRUE(bytes) << "no CP950 form for " << static_cast<char>(c);
        EXPECT_EQ(bytes->size(), 2u) << static_cast<char>(c);
        EXPECT_TRUE(IsAllFullWidth(*bytes)) << static_cast<char>(c);
        EXPECT_EQ(TryCp950ToUtf16(*bytes), wide) << static_cast<char>(c);
    }
    // The codes of the Windows code page for the symbols whose tables are known to differ.
    const std::pair<char, const char *> codes[] = {
        {' ', "\xA1\x40"}, {'"', "\xA1\xA8"},  {'\'', "\xA1\xA6"}, {'[', "\xA1\x65"},
        {']', "\xA1\x66"}, {'\\', "\xA2\x40"}, {'^', "\xA1\x73"},  {'`', "\xA1\xAB"},
        {'~', "\xA1\xE3"}, {'0', "\xA2\xAF"},  {'9', "\xA2\xB8"},
    };
    for (auto [c, code] : codes)
        EXPECT_EQ(Utf16ToCp950(FullWidthChar(c)), code) << c;
}

TEST(Big5Text, ToFullWidth) {
    EXPECT_EQ(ToFullWidth(u"A1", ""), u"Ａ１");
    EXPECT_EQ(ToFullWidth(u"a-b c", "-"), u"ａｂ\u3000ｃ");
    EXPECT_EQ(ToFullWidth(u"中a文", ""), u"中ａ文");
    // A character goes when its CP950 form begins with a listed byte.
    EXPECT_EQ(ToFullWidth(u"a,b", ","), u"ａｂ");
    EXPECT_EQ(ToFullWidth(u"李中明", Big5("中").substr(0, 1)), u"李明");
    // Characters outside the code page stay unchanged.
    EXPECT_EQ(ToFullWidth(u"\u00E9x\U0001F600", "x"), u"\u00E9\U0001F600");
    EXPECT_EQ(ToFullWidth(u"\u0001\u007F", ""), u"\u0001\u007F");
    EXPECT_EQ(ToFullWidth(u"", "a"), u"");
}

TEST(Big5Text, Utf16ToBig5BoxedBoxesOnlyWhatBig5Lacks) {
    const std::string box = "\xA1\xBC";
    EXPECT_EQ(Utf16ToBig5Boxed(u"王大明"), Big5("王大明"));
    EXPECT_EQ(Utf16ToBig5Boxed(u"a?b@x"), "a?b@x");
    // A character outside Big5, one of two UTF-16 units, a user-defined one.
    EXPECT_EQ(Utf16ToBig5Boxed(u"王\u5803明?"), Big5("王") + box + Big5("明") + "?");
    EXPECT_EQ(Utf16ToBig5Boxed(u"\U00020BB7x"), box + "x");
    EXPECT_EQ(Utf16ToBig5Boxed(u"\uE000\uFFFD"), box + box);
    EXPECT_EQ(Utf16ToBig5Boxed(u""), "");
}
