/*
 * Exercises the UTF-8 check and decoder, the hex code texts, Base64 on texts and files, and the
 * conversion of hex-pair files to binary. The text cases call the functions directly, while the
 * file cases run in a fixture that gives each test a fresh folder and compares results as raw
 * bytes. Counting the entries of that folder shows whether a conversion left a temporary file
 * behind. The hex file tests also install a scripted user interface to examine messages, and they
 * touch HexTextErrorPos and AccessibleMode, which outlive a single test.
 */
#include "helpers/TextEncodings.h"
#include "helpers/Base64.h"
#include "helpers/CusDialog.h"
#include "helpers/ScriptedUserInterface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// googletest builds a new object for each test and calls SetUp and TearDown around it, so no two
// tests share dir_. The aliases further down only give the suites their own names.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and
        // pattern holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "zvr-encode-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const char *name) const { return (dir_ / name).string(); }
    void Write(const std::string &path, const std::string &bytes) const {
        // The unnamed stream is closed at the end of the statement, so the bytes are in the file
        // before the caller goes on.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string Read(const std::string &path) const {
        // A file that cannot be opened reads as an empty string here, which is why tests for
        // absence ask fs::exists instead.
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Files other than the given ones (left-over temporary files).
    size_t FileCount() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }

    fs::path dir_;
};

std::string AllBytes() {
    // Three rounds of 256 values and the 5 bytes at the end make 773. That is 2 more than a
    // multiple of 3, so the Base64 form also has to end in padding.
    std::string bytes;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>(b);
    return bytes + "\r\n\n\r\x1A"; // line ends and an end-of-file mark must survive as they are
}

// Starts from an empty string because UTF8ToWide appends to its output. The maximum counts bytes
// of input, not characters.
std::u16string Decode(std::string_view bytes, size_t max = 1000) {
    std::u16string out;
    UTF8ToWide(out, bytes, max);
    return out;
}

} // namespace

TEST(TextEncodings, IsValidUtf8) {
    // The refused forms follow from their decoded values: C0 80 would give 0, which one byte
    // already expresses, ED A0 80 would give D800, and F4 90 80 80 would give 110000.
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"abc", true},
        {"\xE4\xB8\xAD", true},      // 中
        {"\xF0\x9F\x98\x80", true},  // U+1F600
        {"\x80", false},             // a lone continuation byte
        {"\xC0\x80", false},         // overlong
        {"\xE0\x80\x80", false},     // overlong
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xE4\xB8", false},         // cut short
        {"\xA4\xA4\xA4\xE5", false}, // CP950 中文
    };
    // PrintToString escapes the unprintable bytes, so a failing case can be recognised in the
    // output.
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(IsValidUtf8(text), valid) << testing::PrintToString(text);
}

TEST(Encode, UTF8ToWide) {
    struct Case {
        std::string bytes;
        std::u16string wide;
    };
    // Characters above U+FFFF become two units: 1F600 less 10000 is F600, whose upper ten bits
    // give D83D and lower ten bits DE00. Some literals are split because a hex escape would
    // otherwise swallow the following c, d or A as further digits.
    const Case cases[] = {
        {"\xE4\xB8\xAD", u"中"},
        {"a\xC3\xA9z", u"a\u00E9z"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"}, // U+10FFFF
        {"ab\x80"
         "cd",
         u"ab"}, // a lone continuation byte stops decoding
        {"ab\xF4\x90\x80\x80"
         "cd",
         u"ab"},                           // above U+10FFFF stops decoding
        {std::string("ab\0cd", 5), u"ab"}, // a 0 byte ends the text
        {"\xE4\xB8"
         "A",
         u"\uFFFD"
         u"A"}, // cut short: marked, the A is kept
        {"\xE4"
         "\xE4\xB8\xAD",
         u"\uFFFD中"},
        {"a\xE4\xB8", u"a"}, // cut short by the end: left out
        {"", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Decode(c.bytes), c.wide) << c.bytes;

    // The maximum length: a character cut by it is left out, never read past it.
    EXPECT_EQ(Decode("\xE4\xB8\xAD\xE6\x96\x87", 5), u"中");
    EXPECT_EQ(Decode("abc", 2), u"ab");
    std::u16string out = u"x";
    UTF8ToWide(out, "y", 1);
    EXPECT_EQ(out, u"xy"); // appends
}

// Each UTF-16 unit is written as "0x" and four upper-case digits, so a character outside the basic
// plane takes two groups. Reading accepts digits of either case.
TEST(Encode, HexCodeTexts) {
    EXPECT_EQ(WideToHexText(u"中"), "0x4E2D");
    EXPECT_EQ(WideToHexText(u"中a\U0001F600"), "0x4E2D0x00610xD83D0xDE00");
    EXPECT_EQ(WideToHexText(u""), "");
    EXPECT_EQ(HexTextToWide("0x4E2D0x0041"), u"中A");
    EXPECT_EQ(HexTextToWide("0x4e2d"), u"中");
    // The round trip includes the unit FFFF, which must come back as ordinary data, and a
    // surrogate pair.
    EXPECT_EQ(HexTextToWide(WideToHexText(u"王\uFFFF\U0001F600")), u"王\uFFFF\U0001F600");
    EXPECT_EQ(HexTextToWide(""), u"");
    // The group count is length / 6 rounded half to even: 8 characters make one group.
    EXPECT_EQ(HexTextToWide("0x4E2D  "), u"中");
    // Read as hexadecimal, these digits would give "e" instead of "A".
    EXPECT_EQ(HexTextToWide("000065"), u"A"); // a group without "0x" is decimal
}

TEST(Encode, BadHexCodeTextsRaise) {
    // The decimal groups lie just outside the range of a unit, 0 to 65535. In the last text the
    // space moves the second group of six to " 0x004", which must be refused and not skipped over.
    for (const char *text : {"0x4E2G", "0x4E2D0xZ0", "      ", "0xZZZZ", "065536", "-00001", "0x4E2D 0x0041"})
        EXPECT_THROW(HexTextToWide(text), EConvertError) << '"' << text << '"';
}

TEST(Encode, Base64OfTexts) {
    struct Case {
        std::string bytes, text;
    };
    // The inputs cover one, two and three bytes in the last group, hence two, one and no padding
    // characters. FF FE 00 splits into the values 63, 63, 56 and 0, giving "//4A"; its explicit
    // length keeps the 0 byte.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFF\xFE\0", 3), "//4A"},
        {"A123456789", "QTEyMzQ1Njc4OQ=="},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Base64Encode(c.bytes), c.text);
        EXPECT_EQ(Base64Decode(c.text), c.bytes);
    }
    // 1000 bytes give 1336 characters, far beyond the usual length of a MIME line, and the encoder
    // must still not break them. The decoder does accept line ends.
    std::string long_(1000, 'x');
    EXPECT_EQ(Base64Encode(long_).find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy\r\n"), "foobar");
}

TEST(Encode, MalformedBase64Raises) {
    // Covers groups that are not complete, padding in the wrong place, data after padding and a
    // character outside the alphabet. "Z===" fails because one digit carries only 6 bits, too few
    // for a byte.
    for (const char *text : {"Zg=", "Zm9", "Z===", "Zg==Zg==", "Zm9v!A==", "====", "Zm=v"})
        EXPECT_THROW(Base64Decode(text), EConvertError) << text;
}

// With the fourth argument true, the first is the text itself and not a file name. An empty target
// makes the result the return value, and a mode that is neither encode nor decode raises.
TEST(Encode, Base64FileConvertOnTexts) {
    EXPECT_EQ(Base64FileConvert("A123456789", "", b64Encode, true, false), "QTEyMzQ1Njc4OQ==");
    EXPECT_EQ(Base64FileConvert("QTEyMzQ1Njc4OQ==", "", b64Decode, true, false), "A123456789");
    EXPECT_THROW(Base64FileConvert("abc", "", 2, true, false), EConvertError);
}

using Base64Files = TempFolder;

TEST_F(Base64Files, WholeFileBothWaysIsBinaryExact) {
    const std::string bytes = AllBytes();
    const std::string source = Path("Upload.TMP"), encoded = Path("Upload.TXT"), decoded = Path("Upload.ZLB");
    Write(source, bytes);

    EXPECT_EQ(Base64FileConvert(source, encoded, b64Encode, false, false), encoded);
    const std::string text = Read(encoded);
    // Stops the test on a shorter text, for which size() - 2 would wrap around and make substr
    // throw.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n"); // one line ended by CR LF
    EXPECT_EQ(text.substr(0, text.size() - 2).find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(0, text.size() - 2), Base64Encode(bytes));

    EXPECT_EQ(Base64FileConvert(encoded, decoded, b64Decode, false, false), decoded);
    EXPECT_EQ(Read(decoded), bytes);
    EXPECT_TRUE(fs::exists(source));
    EXPECT_TRUE(fs::exists(encoded));
    // Source, encoded and decoded file; a temporary file left behind would make it four.
    EXPECT_EQ(FileCount(), 3u);
}

TEST_F(Base64Files, ResultTextWithoutTarget) {
    const std::string source = Path("Reply.B64");
    Write(source, Base64Encode("line1\r\nline2") + "\r\n");
    EXPECT_EQ(Base64FileConvert(source, "", b64Decode, false, false), "line1\r\nline2");
    // The line end in the source file is data when encoding, so it is part of the expected input.
    // The returned text itself gets no CR LF, unlike an encoded target file.
    EXPECT_EQ(Base64FileConvert(source, "", b64Encode, false, false), Base64Encode(Read(source)));
}

TEST_F(Base64Files, DeletesTheSourceOnlyWhenAskedAndNotTheTarget) {
    const std::string source = Path("a.bin"), target = Path("a.txt");
    Write(source, "abc");
    Base64FileConvert(source, target, b64Encode, false, true);
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(Read(target), "YWJj\r\n");

    // Converting a file onto itself keeps it.
    Base64FileConvert(target, target, b64Decode, false, true);
    EXPECT_EQ(Read(target), "abc");

    // A source text is never taken for a file to delete.
    Write(Path("QUJD"), "keep");
    Base64FileConvert("QUJD", "", b64Decode, true, true);
    EXPECT_TRUE(fs::exists(Path("QUJD")));
}

TEST_F(Base64Files, ReplacesAnExistingTarget) {
    const std::string source = Path("s.bin"), target = Path("t.txt");
    Write(source, "abc");
    // The old content is much longer than the 6 bytes of the result, so writing over it without
    // truncating would leave a tail of z.
    Write(target, std::string(5000, 'z'));
    Base64FileConvert(source, target, b64Encode, false, false);
    EXPECT_EQ(Read(target), "YWJj\r\n");
    EXPECT_EQ(FileCount(), 2u);
}

TEST_F(Base64Files, AMissingSourceDoesNothing) {
    const std::string target = Path("t.txt");
    Write(target, "old");
    // A missing source gives an empty result without an exception, even with deletion requested;
    // HexTextFileToBinary raises in the same situation.
    EXPECT_EQ(Base64FileConvert(Path("missing.bin"), target, b64Encode, false, true), "");
    EXPECT_EQ(Read(target), "old");
}

TEST_F(Base64Files, BadBase64FileLeavesTheTargetAlone) {
    const std::string source = Path("bad.txt"), target = Path("out.bin");
    // The first group decodes to "foo" before the bad one is met, so the target must not be
    // touched until the whole text has proved valid. The failure also cancels the requested
    // deletion of the source.
    Write(source, "Zm9v!!!!\r\n");
    Write(target, "old");
    EXPECT_THROW(Base64FileConvert(source, target, b64Decode, false, true), EConvertError);
    EXPECT_EQ(Read(target), "old");
    EXPECT_TRUE(fs::exists(source));
}

TEST_F(Base64Files, UnwritableTargetRaises) {
    const std::string source = Path("s.bin");
    Write(source, "abc");
    // The converter does not create the missing folder, and the failure has a different exception
    // type from malformed Base64.
    EXPECT_THROW(Base64FileConvert(source, Path("no-such-folder/t.txt"), b64Encode, false, false),
                 EFileConvertError);
}

using HexFiles = TempFolder;

TEST_F(HexFiles, DecodesPairsAndEndsWithCrLf) {
    ScopedScriptedUserInterface ui;
    struct Case {
        std::string hex, bytes;
    };
    // A step takes two digits and one separator of whatever kind, and CR LF is added even when
    // nothing was decoded. In the last case the line end stands alone where a pair would begin, so
    // it is dropped as an incomplete pair.
    const Case cases[] = {
        {"41 42 43 ", "ABC\r\n"},
        {"41 42 43", "ABC\r\n"}, // no separator after the last pair
        {"41,4a;ff\n00 ", "AJ\xFF" + std::string(1, '\0') + "\r\n"},
        {"", "\r\n"},
        {"4", "\r\n"},          // no whole pair
        {"41 42 \n", "AB\r\n"}, // a line end after the last separator
    };
    for (const auto &c : cases) {
        const std::string source = Path("in.hex"), target = Path("out.txt");
        Write(source, c.hex);
        EXPECT_TRUE(HexTextFileToBinary(source, target)) << c.hex;
        EXPECT_EQ(Read(target), c.bytes) << c.hex;
        EXPECT_EQ(HexTextErrorPos, 0);
    }
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(HexFiles, ABadPairFailsAndLeavesNoTarget) {
    struct Case {
        const char *hex;
        int64_t errorPos;
        bool reported;
    };
    // The error position is the offset of the bad pair in the text: two good pairs of 3 characters
    // each put the third at 6. "-1" must fail although a number parser could accept the sign.
    const Case cases[] = {
        {"4G 42 ", 0, false}, // the first pair fails quietly
        {"41 42 4x 44 ", 6, true},
        {"41 -1 ", 3, true},
    };
    for (const auto &c : cases) {
        ScopedScriptedUserInterface ui;
        const std::string source = Path("in.hex"), target = Path("out.txt");
        Write(source, c.hex);
        // A failed run must also remove a result from an earlier run, so that it is not mistaken
        // for the new one.
        Write(target, "an older result");
        // A preset of -1 shows that the 0 expected for a bad first pair was really written.
        // Success leaves 0 too, so only the return value tells the two apart.
        HexTextErrorPos = -1;
        EXPECT_FALSE(HexTextFileToBinary(source, target)) << c.hex;
        EXPECT_FALSE(fs::exists(target)) << c.hex;
        EXPECT_EQ(HexTextErrorPos, c.errorPos) << c.hex;
        if (c.reported) {
            ASSERT_EQ(ui->messages.size(), 1u) << c.hex;
            EXPECT_EQ(ui->messages[0].text, "所得資料檔案解密失敗：" + std::to_string(c.errorPos));
            EXPECT_EQ(ui->messages[0].kind, MessageKindInformation);
        } else {
            EXPECT_TRUE(ui->messages.empty()) << c.hex;
        }
        EXPECT_EQ(FileCount(), 1u) << c.hex;
    }
}

TEST_F(HexFiles, TheBadPairIsReportedAsAnInformationMessageInTheAccessibleModeToo) {
    ScopedScriptedUserInterface ui;
    AccessibleMode = "yes";
    const std::string source = Path("in.hex"), target = Path("out.txt");
    Write(source, "41 4x ");
    EXPECT_FALSE(HexTextFileToBinary(source, target));
    // Cleared before the assertions, because a failing ASSERT returns at once and would leave the
    // mode set for later tests.
    AccessibleMode.clear();
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].style, MessageStyle::SystemBox);
    EXPECT_EQ(ui->messages[0].title, "要求確認");
    EXPECT_EQ(ui->messages[0].text, "所得資料檔案解密失敗：3");
}

TEST_F(HexFiles, AMissingSourceRaises) {
    EXPECT_THROW(HexTextFileToBinary(Path("missing.hex"), Path("out.txt")), EFileConvertError);
    EXPECT_FALSE(fs::exists(Path("out.txt")));
}
