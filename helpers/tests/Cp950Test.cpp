#include "helpers/Cp950.h"

#include <gtest/gtest.h>

TEST(Cp950, RoundTripsChineseAndAscii) {
    const std::string utf8 = "錯誤的欄位名稱 ABC";
    auto cp950 = TryUtf8ToCp950(utf8);
    ASSERT_TRUE(cp950);
    EXPECT_EQ(cp950->size(), 7u * 2 + 4);                      // two bytes a Chinese character
    EXPECT_EQ(static_cast<unsigned char>((*cp950)[0]), 0xBFu); // 錯 = BF F9
    EXPECT_EQ(TryCp950ToUtf8(*cp950), utf8);
}

// Every ASCII byte, NUL too, is its own character both ways, alone, in a
// row of them and beside Chinese text.
TEST(Cp950, AsciiIsItselfBothWays) {
    std::string ascii;
    for (int byte = 0; byte < 0x80; ++byte)
        ascii += static_cast<char>(byte);
    const std::u16string wide(ascii.begin(), ascii.end());
    EXPECT_EQ(TryCp950ToUtf8(ascii), ascii);
    EXPECT_EQ(TryUtf8ToCp950(ascii), ascii);
    EXPECT_EQ(TryCp950ToUtf16(ascii), wide);
    EXPECT_EQ(TryUtf16ToCp950(wide), ascii);
    for (size_t i = 0; i < ascii.size(); ++i) {
        const std::string one(1, ascii[i]);
        EXPECT_EQ(Cp950ToUtf16(one), wide.substr(i, 1)) << i;
        EXPECT_EQ(Utf8ToCp950(one), one) << i;
    }
    const std::string mixed = ascii + *TryUtf8ToCp950("錯誤") + ascii;
    EXPECT_EQ(Cp950ToUtf8(mixed), ascii + "錯誤" + ascii);
}

TEST(Cp950, StrictFailsLenientMarks) {
    EXPECT_FALSE(TryUtf8ToCp950("\xF0\x9F\x98\x80")); // an emoji has no CP950 form
    EXPECT_EQ(Utf8ToCp950("a\xF0\x9F\x98\x80"
                          "b"),
              "a?b");
    EXPECT_FALSE(TryCp950ToUtf8("\xBF")); // a lone lead byte
    EXPECT_EQ(Cp950ToUtf8("a\xBF"), "a?");
    EXPECT_EQ(Cp950ToUtf8(""), "");
}

TEST(Cp950, Utf16BothWays) {
    const std::u16string wide = u"錯誤 ABC ０９";
    auto cp950 = TryUtf16ToCp950(wide);
    ASSERT_TRUE(cp950);
    EXPECT_EQ(*cp950, *TryUtf8ToCp950("錯誤 ABC ０９"));
    EXPECT_EQ(TryCp950ToUtf16(*cp950), wide);
    EXPECT_EQ(Cp950ToUtf16(""), u"");
    EXPECT_EQ(Utf16ToCp950(u""), "");
}

TEST(Cp950, Utf16WithoutCounterpart) {
    EXPECT_FALSE(TryUtf16ToCp950(u"\U0001F600"));
    EXPECT_EQ(Utf16ToCp950(u"a\U0001F600b"), "a?b"); // one mark for the surrogate pair
    EXPECT_EQ(Utf16ToCp950(u"a\xD800"
                           u"b"),
              "a?b"); // a lone surrogate
    EXPECT_EQ(Utf16ToCp950(u"\u00E9"), "?");
    EXPECT_FALSE(TryCp950ToUtf16("a\xA4"));
    EXPECT_EQ(Cp950ToUtf16("a\xA4"), u"a?");
    EXPECT_EQ(Cp950ToUtf16("\xA4\x30z"), u"?z"); // a pair with an invalid trail byte is one mark
}

// The user-defined areas map to the private use area as in the Windows code page,
// so names holding such characters survive being shown and stored again.
TEST(Cp950, UserDefinedAreasRoundTrip) {
    struct Area {
        unsigned char firstLead, lastLead;
        char16_t first;
    };
    const Area areas[] = {
        {0xFA, 0xFE, 0xE000}, {0x8E, 0xA0, 0xE311}, {0x81, 0x8D, 0xEEB8}, {0xC6, 0xC8, 0xF6B1}};
    for (const Area &area : areas) {
        std::string bytes;
        std::u16string expected;
        char16_t next = area.first;
        for (int lead = area.firstLead; lead <= area.lastLead; ++lead)
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail > 0x7E && trail < 0xA1)
                    continue;
                if (lead == 0xC6 && trail < 0xA1)
                    continue; // C640-C67E are ordinary characters
                bytes += {static_cast<char>(lead), static_cast<char>(trail)};
                expected += next++;
            }
        auto wide = TryCp950ToUtf16(bytes);
        ASSERT_TRUE(wide) << std::hex << static_cast<int>(area.first);
        EXPECT_EQ(*wide, expected) << std::hex << static_cast<int>(area.first);
        EXPECT_EQ(TryUtf16ToCp950(expected), bytes) << std::hex << static_cast<int>(area.first);
        auto utf8 = TryCp950ToUtf8(bytes);
        ASSERT_TRUE(utf8);
        EXPECT_EQ(TryUtf8ToCp950(*utf8), bytes) << std::hex << static_cast<int>(area.first);
    }
    EXPECT_EQ(Cp950ToUtf16("\xFA\x40"), u"\uE000");
    EXPECT_EQ(Cp950ToUtf8("\x8D\xFE"), "\uF6B0");
    EXPECT_EQ(Utf8ToCp950("a\uE000中\uEEB8b"), "a\xFA\x40" + Utf8ToCp950("中") +
                                                   "\x81\x40"
                                                   "b");
    EXPECT_EQ(Utf16ToCp950(u"\uF849"), "?"); // past the areas
    EXPECT_EQ(Cp950ToUtf8("\xFA\x30"), "?");
}
