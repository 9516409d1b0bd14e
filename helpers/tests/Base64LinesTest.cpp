/*
 * Checks the line-breaking Base64 encoders and the two tolerant decoders. Generated bytes are
 * encoded in each form; Layout reduces the result to its line lengths for comparison with a table,
 * while WithoutBreaks shows that the characters match the plain encoding. The decoders are then
 * tried on broken lines, missing padding, bad characters and armour lines.
 */
#include "helpers/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The bytes 0, 1, 2, ... of the length.
std::string Bytes(size_t length) {
    std::string bytes;
    // Byte i is i * 7 + 3 modulo 256: 3, 10, 17 and so on.
    for (size_t i = 0; i < length; ++i)
        bytes += static_cast<char>(i * 7 + 3);
    return bytes;
}

// The line structure of a text: the length of each line, "/" for each CR LF
// ("60/4": 60 characters, CR LF, 4 characters).
std::string Layout(const std::string& text) {
    std::string layout;
    size_t line = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Near the end compare() takes just the characters left, so this stays in range. A lone CR
        // or LF counts as an ordinary character.
        if (text.compare(i, 2, "\r\n") == 0) {
            layout += std::to_string(line) + "/";
            line = 0;
            ++i;
        } else {
            ++line;
        }
    }
    // A closing CR LF leaves no number behind it, so "64/" and "64" tell a final break from none.
    if (line > 0)
        layout += std::to_string(line);
    return layout;
}

std::string WithoutBreaks(std::string text) {
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text;
}

struct LinesCase {
    size_t length;
    const char* every64;
    const char* groups60;
    const char* groups80;
};

// The 64 form breaks after 64 output characters, padded or not: 46 bytes give 16 groups, "64/".
// The others break after a full 45 or 60 input bytes, so 44 bytes fill 60 characters without a
// break and 45 give "60/".
const LinesCase kLines[] = {
    {0, "", "", ""},
    {1, "4", "4", "4"},
    {2, "4", "4", "4"},
    {3, "4", "4", "4"},
    {43, "60", "60", "60"},
    {44, "60", "60", "60"},
    {45, "60", "60/", "60"},
    {46, "64/", "60/4", "64"},
    {47, "64/", "60/4", "64"},
    {48, "64/", "60/4", "64"},
    {59, "64/16", "60/20", "80"},
    {60, "64/16", "60/20", "80/"},
    {61, "64/20", "60/24", "80/4"},
    {90, "64/56", "60/60/", "80/40"},
    {120, "64/64/32", "60/60/40", "80/80/"},
};

TEST(Base64LinesTest, EachFormBreaksItsLinesAndKeepsTheCharacters) {
    for (const LinesCase& c : kLines) {
        SCOPED_TRACE(c.length);
        const std::string bytes = Bytes(c.length);
        const std::string plain = Base64Encode(bytes);
        const std::string every64 = Base64EncodeLines64(bytes);
        const std::string groups60 = Base64EncodeLines60(bytes);
        const std::string groups80 = Base64EncodeLines80(bytes);
        EXPECT_EQ(Layout(every64), c.every64);
        EXPECT_EQ(Layout(groups60), c.groups60);
        EXPECT_EQ(Layout(groups80), c.groups80);
        EXPECT_EQ(WithoutBreaks(every64), plain);
        EXPECT_EQ(WithoutBreaks(groups60), plain);
        EXPECT_EQ(WithoutBreaks(groups80), plain);
        EXPECT_EQ(Base64DecodeLenient(groups60), bytes);
        EXPECT_EQ(Base64DecodeArmoured(groups80), bytes);
    }
}

TEST(Base64LinesTest, ShortTextsAreWrittenOut) {
    EXPECT_EQ(Base64EncodeLines64("abc"), "YWJj");
    EXPECT_EQ(Base64EncodeLines60("abcd"), "YWJjZA==");
    EXPECT_EQ(Base64EncodeLines80("ab"), "YWI=");
    // 46 is 45 + 1, so the last group holds one byte and ends in "==", with no break after it.
    const std::string groups46 = Base64EncodeLines60(Bytes(46));
    EXPECT_EQ(groups46.substr(groups46.size() - 2), "==");
    const std::string groups43 = Base64EncodeLines60(Bytes(43));
    EXPECT_EQ(groups43.substr(groups43.size() - 2), "==");
}

struct DecodeCase {
    const char* text;
    bool accepted;
    const char* bytes;
};

TEST(Base64LinesTest, LenientDecodersStopAtPaddingAndSkipBlanks) {
    // Two leftover characters carry 12 bits, enough for a byte, so "QQ" needs no padding; one
    // carries 6, so "QUJDR" is refused.
    const DecodeCase cases[] = {
        {"QQ==", true, "A"},
        {"QQ", true, "A"},
        {"QUI=", true, "AB"},
        {"QQ==QUJD", true, "A"},
        {" QU\r\nJD\tRA ", true, "ABCD"},
        {"", true, ""},
        {"QU*J", false, ""},
        {"QUJDR", false, ""},
        {"Q", false, ""},
        {"QU#J", false, ""},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.text);
        for (auto* decode : {&Base64DecodeLenient, &Base64DecodeArmoured}) {
            const std::optional<std::string> bytes = decode(c.text);
            // ASSERT leaves the test here, before an empty optional could be dereferenced below.
            ASSERT_EQ(bytes.has_value(), c.accepted);
            if (c.accepted) {
                EXPECT_EQ(*bytes, c.bytes);
            }
        }
    }
}

TEST(Base64LinesTest, ArmouredDecoderSkipsArmourLines) {
    const std::string der = Bytes(100);
    // 100 bytes encode to 136 characters, 64/64/8, so the last line is unbroken and the CR LF puts
    // the END line on its own.
    const std::string pem = "-----BEGIN CERTIFICATE-----\n" + Base64EncodeLines64(der) +
                            "\r\n-----END CERTIFICATE-----\n";
    EXPECT_EQ(Base64DecodeArmoured(pem), der);
    EXPECT_EQ(Base64DecodeLenient(pem), std::nullopt);
    EXPECT_EQ(Base64DecodeArmoured("-----BEGIN X-----\nQUJD\n-----END X-----"), "ABC");
}

} // namespace
