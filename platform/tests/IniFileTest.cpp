/*
 * Tests INI reading and writing at three levels: TIniDocument on a text, TMemIniFile with typed
 * access and removal, and TIniFile on disk. Two tables of cases drive the document rules, one for
 * lookups and one for edits, each running as a parameterized test. The remaining tests check that
 * untouched bytes survive an edit, that bad names and values are refused before anything changes,
 * and that a file operation sees what others wrote in between.
 */
#include "platform/IniFile.h"
#include "helpers/FileIO.h"
#include "platform/tests/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

using ::testing::ElementsAre;

namespace {

struct ReadCase {
    const char* rule;
    std::string text;
    const char* section;
    const char* key;
    // No value means the key was not found, which differs from an empty string: "k=" gives "",
    // while a line "k" without an equals sign gives nothing.
    std::optional<std::string> value;
};
// Test output names the case, not its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.rule; }

class IniReadRules : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadRules, FindsTheValueTheProfileRulesGive) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(TIniDocument(c.text).Find(c.section, c.key), c.value) << c.rule;
}

// Quotes go only as a matching pair: k=" a b " keeps its inner blanks, while k="x' keeps both
// marks. A lookup stays in the first section of the name, so b under the later [s] is not found.
// In the last case the bytes 0x61 and 0x41 would be the letters a and A in ASCII, but here they
// are second bytes of CP950 characters; folding byte by byte would make two different keys equal.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadRules,
    ::testing::Values(
        ReadCase{"plain", "[ProxyDeta]\r\nProxyIP=10.0.0.1\r\n", "ProxyDeta", "ProxyIP", "10.0.0.1"},
        ReadCase{"names without case", "[proxydeta]\nPROXYIP=h\n", "ProxyDeta", "ProxyIp", "h"},
        ReadCase{"blanks trimmed", "[S]\n  Key \t=  a value \t\n", "S", "Key", "a value"},
        ReadCase{"padded header", "[  S  ]  trailing\nk=v\n", "S", "k", "v"},
        ReadCase{"double quotes", "[S]\nk=\" a b \"\n", "S", "k", " a b "},
        ReadCase{"single quotes", "[S]\nk='x'\n", "S", "k", "x"},
        ReadCase{"unmatched quotes kept", "[S]\nk=\"x'\n", "S", "k", "\"x'"},
        ReadCase{"empty value", "[S]\nk=\n", "S", "k", ""},
        ReadCase{"first key wins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
        ReadCase{"first section wins", "[S]\na=1\n[s]\nb=2\n", "S", "b", std::nullopt},
        ReadCase{"comment line", "[S]\n;k=1\n  ; k=2\n", "S", "k", std::nullopt},
        ReadCase{"semicolon inside a value", "[S]\nk=v ; not a comment\n", "S", "k", "v ; not a comment"},
        ReadCase{"equals inside a value", "[S]\nk=a=b\n", "S", "k", "a=b"},
        ReadCase{"key before any section", "k=1\n[S]\n", "S", "k", std::nullopt},
        ReadCase{"key of the next section", "[A]\n[B]\nk=1\n", "A", "k", std::nullopt},
        ReadCase{"line without equals", "[S]\nk\n", "S", "k", std::nullopt},
        ReadCase{"last line without line end", "[S]\nk=v", "S", "k", "v"},
        ReadCase{"CP950 bytes as read", "[\xA4\x41]\n\xA5\x5C=\xA4\xA4\xA4\xE5\n", "\xA4\x41", "\xA5\x5C",
                 "\xA4\xA4\xA4\xE5"},
        ReadCase{"CP950 second bytes are not folded", "[S]\n\xA4\x61=1\n", "S", "\xA4\x41", std::nullopt}));

// One edit: the whole text before, the section, key and value to set, and the whole text expected
// after, so that a stray change anywhere in the text fails the case.
struct WriteCase {
    const char* rule;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};
// Test output names the case, not its bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.rule; }

class IniWriteRules : public ::testing::TestWithParam<WriteCase> {};

// Compares the full text first, then reads the value back, so the written line must also be one
// that the reading rules find again.
TEST_P(IniWriteRules, ChangesOnlyWhatTheWriteNames) {
    const WriteCase& c = GetParam();
    TIniDocument document(c.before);
    document.Set(c.section, c.key, c.value);
    EXPECT_EQ(document.Text(), c.after) << c.rule;
    EXPECT_EQ(document.Find(c.section, c.key), c.value) << c.rule;
}

// A replaced line keeps the key's spelling from the file but loses the blanks: "  Key = old " set
// through KEY becomes "Key=new". Added lines follow the line ends of the text, LF or CRLF, and an
// empty text gets CRLF. When the last line has no line end, as in "[A]\na=1", one is added first,
// or the new header would stick to the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteRules,
    ::testing::Values(
        WriteCase{"replaces the first occurrence in place", "; top\r\n[S]\r\n  Key = old \r\nkey=second\r\n",
                  "s", "KEY", "new", "; top\r\n[S]\r\nKey=new\r\nkey=second\r\n"},
        WriteCase{"appends to the section before its blank lines", "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n", "a",
                  "c", "3", "[A]\r\na=1\r\nc=3\r\n\r\n[B]\r\nb=2\r\n"},
        WriteCase{"appends to a section holding only comments", "[A]\n; note\n[B]\n", "A", "k", "v",
                  "[A]\n; note\nk=v\n[B]\n"},
        WriteCase{"adds a new section at the end", "[A]\na=1", "LastOpen", "LastOpen-105-", "/home/u/a.NTX",
                  "[A]\na=1\n[LastOpen]\nLastOpen-105-=/home/u/a.NTX\n"},
        WriteCase{"empty text", "", "SetPath", "Path", "C:\\data", "[SetPath]\r\nPath=C:\\data\r\n"},
        WriteCase{"writes into the first of two sections", "[S]\na=1\n[S]\nb=2\n", "S", "b", "3",
                  "[S]\na=1\nb=3\n[S]\nb=2\n"}));

// The text mixes a byte order mark, CRLF and bare LF, a line without equals, CP950 bytes, a broken
// header and a last line without an end. Parsing and joining must give back the same bytes, and a
// write may alter just its own line.
TEST(IniDocument, LinesNotWrittenStayByteForByte) {
    const std::string text = "\xEF\xBB\xBF; header comment\r\n"
                             "garbage line without equals\n"
                             "[LastOpen]\r\n"
                             "   LastOpen-105-A123456789 =  \"/home/\xA4\xA4\xA4\xE5/a.NTX\"  \r\n"
                             "\t\r\n"
                             "[Other]   ; note\n"
                             "x = 1\r\n"
                             "[Broken\r\n"
                             "tail=no line end";
    TMemIniFile ini(text);
    EXPECT_EQ(ini.Text(), text);
    // "x = 1" becomes "x=2" and keeps its own CRLF, although the header line above it ends in a
    // bare LF.
    ini.WriteString("Other", "x", "2");
    EXPECT_EQ(ini.Text(), "\xEF\xBB\xBF; header comment\r\n"
                          "garbage line without equals\n"
                          "[LastOpen]\r\n"
                          "   LastOpen-105-A123456789 =  \"/home/\xA4\xA4\xA4\xE5/a.NTX\"  \r\n"
                          "\t\r\n"
                          "[Other]   ; note\n"
                          "x=2\r\n"
                          "[Broken\r\n"
                          "tail=no line end");
    // Reading strips the quotes and blanks and ignores case in the key, while the stored line
    // still has them all.
    EXPECT_EQ(ini.ReadString("LastOpen", "lastopen-105-a123456789", ""), "/home/\xA4\xA4\xA4\xE5/a.NTX");
    // "[Broken" is no header: its lines belong to [Other].
    EXPECT_EQ(ini.ReadString("Other", "tail", ""), "no line end");
}

TEST(IniDocument, SectionsKeysAndTheirRemoval) {
    TMemIniFile ini("[A]\nk1=1\nK1=dup\nk2=2\n[B]\nx=1\n[a]\nk3=3\n");
    // The second [a] is the same section as [A] for this list, so the name appears once, in its
    // first spelling.
    EXPECT_THAT(ini.ReadSections(), ElementsAre("A", "B"));
    // Only the first [A] is read, so k3 from the later [a] is missing, and the repeated K1 is
    // listed once.
    EXPECT_THAT(ini.ReadSection("a"), ElementsAre("k1", "k2"));
    EXPECT_TRUE(ini.SectionExists("b"));
    EXPECT_TRUE(ini.ValueExists("A", "K2"));
    EXPECT_FALSE(ini.ValueExists("A", "k3"));

    ini.DeleteKey("A", "K1"); // the first occurrence only
    // With k1=1 gone, K1=dup is now the first match, so deleting a key that occurs twice uncovers
    // the second value instead of the default.
    EXPECT_EQ(ini.ReadString("A", "k1", "none"), "dup");
    ini.EraseSection("a"); // every section of the name
    EXPECT_EQ(ini.Text(), "[B]\nx=1\n");
    // Removing what isn't there is no error and leaves the text as it was.
    ini.DeleteKey("Missing", "x");
    ini.EraseSection("Missing");
    EXPECT_EQ(ini.Text(), "[B]\nx=1\n");
}

TEST(IniDocument, IntegersAsTheProfileReadsThem) {
    TMemIniFile ini("[N]\nd=42\nneg=-17\nhex=0x1F\ndollar=$ff\nbad=12a\nbig=2147483648\nmin=-2147483648\n"
                    "allbits=0xFFFFFFFF\nneghex=-0x80000000\nempty=\n");
    // The default 99 is none of the stored numbers, so getting it proves the text was refused.
    // "12a" is refused as a whole, not read as 12, and 2147483648 is one above the largest
    // int32_t. Hex may fill all 32 bits, so 0xFFFFFFFF comes back as -1.
    struct {
        const char* key;
        int32_t expected;
    } cases[] = {{"d", 42},          {"neg", -17},          {"hex", 31},    {"dollar", 255},
                 {"min", INT32_MIN}, {"allbits", -1},       {"bad", 99},    {"big", 99},
                 {"empty", 99},      {"neghex", INT32_MIN}, {"missing", 99}};
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadInteger("N", c.key, 99), c.expected) << c.key;
    ini.WriteInteger("N", "d", -5);
    EXPECT_EQ(ini.ReadString("N", "d", ""), "-5");
}

TEST(IniDocument, RefusesTextsThatWouldBreakTheLines) {
    // Each refused text would read back as something else. The value with line ends would add a
    // section of its own, "a=b" would be found as key a, ";k" would turn into a comment, and a
    // blank key trims to nothing. The last check shows that the exceptions came before any change.
    TMemIniFile ini("[S]\nk=v\n");
    EXPECT_THROW(ini.WriteString("S", "k", "a\r\n[Injected]\r\nx=1"), EIniFileException);
    EXPECT_THROW(ini.WriteString("S", "a=b", "v"), EIniFileException);
    EXPECT_THROW(ini.WriteString("S", ";k", "v"), EIniFileException);
    EXPECT_THROW(ini.WriteString("S", " ", "v"), EIniFileException);
    EXPECT_THROW(ini.WriteString("S\n", "k", "v"), EIniFileException);
    EXPECT_EQ(ini.Text(), "[S]\nk=v\n");
}

TEST(IniFile, ReadsAndReplacesTheFileOnDisk) {
    TemporaryFolder temp;
    std::filesystem::path path = temp / "SetPath.ini";
    // The file need not exist yet: reading gives the default, and the first write creates it.
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("SetPath", "Path", "default"), "default"); // no file yet
    ini.WriteString("SetPath", "Path", "/data");
    ini.WriteString("SetPrint", "Printer", "PDF");
    EXPECT_EQ(*TryReadFileBytes(path), "[SetPath]\r\nPath=/data\r\n[SetPrint]\r\nPrinter=PDF\r\n");

    // Another writer's change is seen by the next operation.
    WriteFileAtomically(path, "[SetPath]\nPath=/other\n", 0644);
    EXPECT_EQ(ini.ReadString("setpath", "path", ""), "/other");
    ini.WriteString("SetPDF", "Open", "1");
    // The added section ends its lines with LF, since the other writer's file uses LF; the earlier
    // writes into a new file used CRLF.
    EXPECT_EQ(*TryReadFileBytes(path), "[SetPath]\nPath=/other\n[SetPDF]\nOpen=1\n");
    // The folder must hold a single entry, the INI file itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1); // no temporary left
}

TEST(IniFile, FailuresToWriteAreRaisedAndLoseNothing) {
    TemporaryFolder temp;
    // A missing parent folder is not created on the way; the write raises instead.
    TIniFile missingFolder(temp / "no-such-folder" / "SetPath.ini");
    EXPECT_THROW(missingFolder.WriteString("S", "k", "v"), EIniFileException);

    // A path that exists but cannot be read as a file is never replaced.
    std::filesystem::create_directory(temp / "SetPlug.ini");
    // A folder takes the place of the INI file, with a file inside that would be lost if the write
    // cleared the path. Reading falls back to the default, but writing must raise, since the old
    // content could not be read and kept.
    std::filesystem::path inside = temp / "SetPlug.ini" / "keep";
    WriteFileAtomically(inside, "kept", 0600);
    TIniFile unreadable(temp / "SetPlug.ini");
    EXPECT_EQ(unreadable.ReadString("S", "k", "d"), "d");
    EXPECT_THROW(unreadable.WriteString("S", "k", "v"), EIniFileException);
    EXPECT_EQ(*TryReadFileBytes(inside), "kept");
}

} // namespace
