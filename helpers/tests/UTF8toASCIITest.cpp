/*
 * Checks the conversion of hex digits spelling UTF-8 bytes into CP950 text, from single digit
 * pairs through UTF-16 units to the finished string. HexUTF8ToHexUnits raises on malformed input,
 * whereas HexUTF8ToString shows one error message and returns an empty string. An empty result can
 * therefore also come from empty input, and the recorded messages tell the two apart.
 */
#include "helpers/UTF8toASCII.h"
#include "helpers/Cp950.h"
#include "helpers/ScriptedUserInterface.h"

#include <gtest/gtest.h>

// Only the first two characters count, so "e4b8" gives E4. "1" is the high digit with a low digit
// of 0, hence 16.
TEST(UTF8toASCII, HexDigitsAndPairs) {
    TUTF8toASCII converter;
    EXPECT_EQ(converter.HexPairToInt("00"), 0);
    EXPECT_EQ(converter.HexPairToInt("7f"), 127);
    EXPECT_EQ(converter.HexPairToInt("FF"), 255);
    EXPECT_EQ(converter.HexPairToInt("e4b8"), 0xE4);
    EXPECT_EQ(converter.HexPairToInt("G1"), 1); // no hex digit counts 0
    EXPECT_EQ(converter.HexPairToInt("1"), 16); // a missing digit too
    EXPECT_EQ(converter.HexPairToInt(""), 0);
}

TEST(UTF8toASCII, HexUnitsOfMixedForms) {
    TUTF8toASCII converter;
    // The parts become 0041, 4E2D, 00E9 and 007A: four digits for each unit, whether it came from
    // one, two or three bytes.
    auto units = converter.HexUTF8ToHexUnits("41E4B8ADc3a97a");
    EXPECT_EQ(units.units, "00414E2D00E9007A");
    EXPECT_EQ(units.count, 4);
    EXPECT_EQ(converter.HexUTF8ToHexUnits("").count, 0);
}

TEST(UTF8toASCII, ConvertsToTheCodePage) {
    ScopedScriptedUserInterface ui;
    auto converter = CreateUTF8Converter();
    struct Case {
        const char *hex;
        const char *utf8;
    };
    const Case cases[] = {
        {"E4B8AD", "中"}, {"41E4B8AD42", "A中B"}, {"e78e8be5a4a7e6988e", "王大明"},
        {"C3A9", "?"},   // é: CP950 has no such character
        {"E282AC", "€"}, // three-byte form of a character CP950 holds
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(converter->HexUTF8ToString(c.hex), Utf8ToCp950(c.utf8)) << c.hex;
    EXPECT_TRUE(ui->messages.empty());
}

TEST(UTF8toASCII, MalformedTextsAreShownAndGiveNothing) {
    struct Case {
        const char *hex;
        const char *message;
    };
    // An odd length has its own message. The other messages quote the whole input, not just the
    // faulty part, as "41BF42" shows.
    const Case cases[] = {
        {"E4B", "十六進位字串表達長度必須是為2的倍數"},
        {"E4B8", "\"E4B8\" 不是正確表達的UTF8字串"},         // a three-byte lead and one byte
        {"41C3", "\"41C3\" 不是正確表達的UTF8字串"},         // a two-byte lead alone
        {"F09F9880", "\"F09F9880\" 不是正確表達的UTF8字串"}, // four-byte form: 0x80 fails as a lead
        {"80", "\"80\" 不是正確表達的UTF8字串"},
        {"41BF42", "\"41BF42\" 不是正確表達的UTF8字串"},
    };
    for (const auto &c : cases) {
        ScopedScriptedUserInterface ui;
        EXPECT_EQ(CreateUTF8Converter()->HexUTF8ToString(c.hex), "") << c.hex;
        ASSERT_EQ(ui->messages.size(), 1u) << c.hex;
        const MessageRequest &shown = ui->messages[0];
        EXPECT_EQ(shown.text, c.message);
        EXPECT_EQ(shown.title, "字串格式錯誤");
        EXPECT_EQ(shown.kind, MessageKindError);
        EXPECT_EQ(shown.style, MessageStyle::SystemBox);
    }
}

TEST(UTF8toASCII, MalformedUnitsRaise) {
    TUTF8toASCII converter;
    EXPECT_THROW(converter.HexUTF8ToHexUnits("123"), WrongFormalException);
    EXPECT_THROW(converter.HexUTF8ToHexUnits("E4"), WrongFormalException);
    EXPECT_THROW(converter.HexUTF8ToHexUnits("DF"), WrongFormalException);
}
