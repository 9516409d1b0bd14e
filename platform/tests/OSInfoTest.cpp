/*
 * Tests how system facts become the version record and the short texts built from it. ReadOSInfo
 * fills the global OSInfo from a TOSFacts value, so made-up facts can stand for any machine, and
 * the Format functions turn a record into text. Because the record is global, each test that
 * checks it fills it first.
 */
#include "platform/OSInfo.h"

#include <gtest/gtest.h>

namespace {

const char* const DebianRelease = "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                  "NAME=\"Debian GNU/Linux\"\n"
                                  "VERSION_ID=\"12\"\n"
                                  "ID=debian\n";

TEST(OSInfo, DescriptionFromUnameAndOsRelease) {
    ReadOSInfo(TOSFacts{DebianRelease, "6.1.0-18-amd64", "x86_64"});
    // The kernel release is cut at its first hyphen: "6.1.0-18-amd64" gives "6.1.0".
    EXPECT_EQ(OSInfo.version, "6.1.0");
    EXPECT_EQ(OSInfo.buildNumber, "0");
    EXPECT_EQ(OSInfo.osTypeCode, "X");
    EXPECT_EQ(OSInfo.servicePack, "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(OSInfo.productType, 1);
    // With product type 1 the flag shows twice: true gives W1 and x64, false gives W0 and x86.
    // Mode 0 takes only the first word of the distribution name, while mode 1 takes it all with
    // blanks turned into underscores.
    EXPECT_EQ(FormatOSInfoText(OSInfo, true, 0), "X-6.1.0_W1_x64Debian");
    EXPECT_EQ(FormatOSInfoText(OSInfo, true, 1), "X-6.1.0_W1_x64_Debian_GNU/Linux_12_(bookworm)");
    EXPECT_EQ(FormatOSInfoText(OSInfo, false, 0), "X-6.1.0_W0_x86Debian");
    EXPECT_EQ(FormatOSVersionText(OSInfo, true, 0), "X-6.1.0");
    EXPECT_EQ(FormatOSVersionText(OSInfo, true, 1), "X-6.1.0 x64 Debian GNU/Linux 12 (bookworm)");
}

TEST(OSInfo, TheWindowsRulesOfTheText) {
    // Mode 0 shortens "Service Pack 1" to SP1. The server record below has product type 2 and no
    // service pack, so its text has no W part and ends after x86.
    TWinOSVersionInfo windows7{"6.1.7601", "7601", "2", "Service Pack 1", 1};
    EXPECT_EQ(FormatOSInfoText(windows7, true, 0), "2-6.1.7601_W1_x64_SP1");
    EXPECT_EQ(FormatOSInfoText(windows7, true, 1), "2-6.1.7601_W1_x64_Service_Pack_1");
    TWinOSVersionInfo server{"5.2.3790", "3790", "2", "", 2};
    EXPECT_EQ(FormatOSInfoText(server, false, 0), "2-5.2.3790_x86");
}

TEST(OSInfo, MissingSourcesLeaveTheRecordEmpty) {
    // Empty facts must also clear what an earlier ReadOSInfo left in the global record.
    ReadOSInfo(TOSFacts{"", "", ""});
    EXPECT_TRUE(OSInfo.version.empty());
    EXPECT_TRUE(OSInfo.osTypeCode.empty());
    EXPECT_EQ(FormatOSVersionText(OSInfo, true, 1), "Unknow");
    ReadOSInfo(TOSFacts{"", "6.1.0", "x86_64"});
    EXPECT_EQ(OSInfo.servicePack, "");
    EXPECT_EQ(FormatOSInfoText(OSInfo, true, 0), "X-6.1.0_W1_x64");
}

TEST(OSInfo, OsReleaseQuoting) {
    // Blanks before a name are skipped, and \" inside double quotes stands for a plain quote. An
    // empty D and a missing E both give "", so callers can't tell them apart.
    const char* text = "A='single quoted'\nB=\"with \\\"escape\\\"\"\n  C=plain\nD=\n";
    EXPECT_EQ(OSReleaseValue(text, "A"), "single quoted");
    EXPECT_EQ(OSReleaseValue(text, "B"), "with \"escape\"");
    EXPECT_EQ(OSReleaseValue(text, "C"), "plain");
    EXPECT_EQ(OSReleaseValue(text, "D"), "");
    EXPECT_EQ(OSReleaseValue(text, "E"), "");
}

TEST(OSInfo, FactsOfThisMachine) {
    // Runs on the real host, so it checks only what holds on any Linux machine, not an exact text.
    TOSFacts facts = ReadOSFacts();
    EXPECT_FALSE(facts.kernelRelease.empty());
    std::string text = GetOSInfoText(0);
    EXPECT_TRUE(text.starts_with("X-")) << text;
    EXPECT_NE(text.find(Is64BitWindows() ? "_x64" : "_x86"), std::string::npos);
    EXPECT_FALSE(IsOldWindows());
    EXPECT_TRUE(Is64BitMachine("x86_64"));
    EXPECT_TRUE(Is64BitMachine("aarch64"));
    EXPECT_FALSE(Is64BitMachine("i686"));
}

TEST(OSInfo, TypeCodes) {
    const std::pair<int, const char*> codes[] = {{16, "1"}, {17, "1"}, {18, "2"},
                                                 {19, "3"}, {36, "X"}, {0, "X"}};
    for (auto [type, code] : codes)
        EXPECT_EQ(OSTypeCode(type), code) << type;
}

} // namespace
