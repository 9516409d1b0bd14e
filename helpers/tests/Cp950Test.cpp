#include "helpers/Cp950.h"

#include <gtest/gtest.h>

TEST(Cp950, RoundTripsChineseAndAscii) {
    const std::string utf8 = "錯誤的欄位名稱 ABC";
    auto cp950 = TryUtf8ToCp950(utf8);
    ASSERT_TRUE(cp950);
    EXPECT_EQ(cp950->size(), 7u * 2 + 4); // two bytes a Chinese character
    EXPECT_EQ(static_cast<unsigned char>((*cp950)[0]), 0xBFu); // 錯 = BF F9
    EXPECT_EQ(TryCp950ToUtf8(*cp950), utf8);
}

TEST(Cp950, StrictFailsLenientMarks) {
    EXPECT_FALSE(TryUtf8ToCp950("\xF0\x9F\x98\x80")); // an emoji has no CP950 form
    EXPECT_EQ(Utf8ToCp950("a\xF0\x9F\x98\x80" "b"), "a?b");
    EXPECT_FALSE(TryCp950ToUtf8("\xBF"));             // a lone lead byte
    EXPECT_EQ(Cp950ToUtf8("a\xBF"), "a?");
    EXPECT_EQ(Cp950ToUtf8(""), "");
}
