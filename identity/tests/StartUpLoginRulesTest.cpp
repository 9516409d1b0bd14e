// The login's rules without a window, and the error text of a refused
// health-card password.
#include "identity/HealthCardErrorText.h"
#include "identity/StartUpLoginRules.h"

#include <gtest/gtest.h>

namespace {

// The raw form is "#", the UTF-8 string tag 0C, one length byte and the text's bytes, all in hex.
// In the first row 09 announces nine bytes, three characters of three bytes each. Whatever does
// not decode completely comes back unchanged, as does a name that is already plain text.
TEST(StartUpLoginRules, HexHolderNames) {
    struct Case {
        const char* raw;
        const char* name;
    } cases[] = {
        {"#0C09E78E8BE5B08FE6988E", "王小明"},
        {"#0C06E78E8BE5B08F", "王小"},
        {"#0C09E78E8BE5B08FE698", "#0C09E78E8BE5B08FE698"}, // the length does not fit
        {"#0C03FFFEFD", "#0C03FFFEFD"},                     // no UTF-8
        {"#0C02ZZ41", "#0C02ZZ41"},                         // no hex digits
        {"#0C", "#0C"},
        {"王小明", "王小明"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeCardHolderName(c.raw), c.name) << c.raw;
}

// The last valid day itself still counts as valid, and an empty end date gives no notice. The
// certificate of 2012 to 2017 is renewable on 20170510 but expired on 20200102, one day past eight
// years from its start. The one that ran for only four years is expired at once.
TEST(StartUpLoginRules, CertificateValidityNotices) {
    struct Case {
        int today;
        const char* notBefore;
        const char* notAfter;
        TCertValidityNotice notice;
    } cases[] = {
        {20170510, "20120101", "", TCertValidityNotice::None},
        {20170510, "20120101", "20170510", TCertValidityNotice::None},
        {20170510, "20120101", "20170101", TCertValidityNotice::Renewable},
        {20200102, "20120101", "20170101", TCertValidityNotice::Expired}, // eight years after the start
        {20170510, "20130101", "20170101", TCertValidityNotice::Expired}, // four years
    };
    for (const Case& c : cases)
        EXPECT_EQ(CertValidityNoticeOf(c.today, c.notBefore, c.notAfter), c.notice) << c.today << c.notAfter;
}

TEST(StartUpLoginRules, QueryBirth) {
    // The minus sign takes the place of the leading zero, so the value keeps its seven characters.
    EXPECT_EQ(QueryBirthOf(true, "0010203"), "-010203");
    EXPECT_EQ(QueryBirthOf(false, "0750530"), "0750530");
}

// A probe's result counts only together with the index it came from: 3017 leads from 10 to module
// 101, but at 8 it changes nothing. The e-tax rows are the way back: 101 with 0xE0000005 returns
// to index 10 with code "0D009". Index 104 has no such return, so its index and code stay.
TEST(StartUpLoginRules, ProbeResults) {
    struct Case {
        char module; // C certificate authority, P P7, E e-tax
        int index;
        uint32_t result;
        TCertProbeStep::Kind kind;
        int nextIndex;
        const char* nextCode;
    } cases[] = {
        {'C', 8, 0, TCertProbeStep::Success, 8, "0B013"},
        {'C', 8, 3016, TCertProbeStep::TryModule, 51, "01"},
        {'C', 10, 3017, TCertProbeStep::TryModule, 101, "YUANTA-CA"},
        {'C', 34, 3021, TCertProbeStep::TryModule, 106, "Cathaysec"},
        {'C', 16, 3022, TCertProbeStep::TryModule, 103, "The Capital Group"},
        {'C', 8, 3017, TCertProbeStep::Stay, 8, "0B013"},
        {'C', 10, 3021, TCertProbeStep::Stay, 10, "0B013"},
        {'C', 8, 3005, TCertProbeStep::ShowError, 8, "0B013"},
        {'P', 51, 5001, TCertProbeStep::ShowError, 51, "0B013"},
        {'E', 101, 0xE0000005, TCertProbeStep::Stay, 10, "0D009"},
        {'E', 102, 0xE0000005, TCertProbeStep::Stay, 12, "2D006"},
        {'E', 103, 0xE0000005, TCertProbeStep::Stay, 16, "0D011"},
        {'E', 106, 0xE0000005, TCertProbeStep::Stay, 34, "0D018"},
        {'E', 104, 0xE0000005, TCertProbeStep::Stay, 104, "0B013"},
        {'E', 101, 0xE0000006, TCertProbeStep::ShowError, 101, "0B013"},
    };
    for (const Case& c : cases) {
        // "0B013" goes into each probe, so a row expecting "0B013" says that the code was left
        // alone.
        const TCertProbeStep step = c.module == 'C'   ? AfterCAProbe(c.index, "0B013", c.result)
                                    : c.module == 'P' ? AfterP7Probe(c.index, "0B013", c.result)
                                                      : AfterETaxProbe(c.index, "0B013", c.result);
        EXPECT_EQ(step.kind, c.kind) << c.module << c.index << " " << c.result;
        EXPECT_EQ(step.index, c.nextIndex) << c.module << c.index << " " << c.result;
        EXPECT_EQ(step.code, c.nextCode) << c.module << c.index << " " << c.result;
    }
}

TEST(StartUpLoginRules, HealthCardLogLineShowsSixCharacters) {
    // Only the first six characters of the ID reach the log; the other four are replaced by
    // asterisks.
    EXPECT_EQ(HealthCardLoginLogLine("A123456789"), "使用者A12345****登入成功");
}

// The message ends where the link starts, and words between link and tag are dropped. A link ends
// at a space, at its .asp or .aspx, or at the "[" of a tag that follows directly. Without a link
// the message keeps the whole text, the tag included, and the last row shows that a tag needs no
// closing bracket.
TEST(HealthCardErrorText, MessageLinkAndHostTag) {
    struct Case {
        const char* text;
        const char* message;
        const char* link;
        const char* tag;
    } cases[] = {
        {"A8002 錯誤 https://a.test/cloudic/Login.aspx 請重設 [ap01]", "A8002 錯誤 ",
         "https://a.test/cloudic/Login.aspx", "[ap01]"},
        {"A8002 錯誤 https://a.test/cloudic/Login.asp [ap01]", "A8002 錯誤 ", "https://a.test/cloudic/Login.asp",
         "[ap01]"},
        {"A8002 錯誤 https://a.test/path[ap01]", "A8002 錯誤 ", "https://a.test/path", "[ap01]"},
        {"A8002 錯誤 https://a.test/y", "A8002 錯誤 ", "https://a.test/y", ""},
        {"A8002 密碼錯誤", "A8002 密碼錯誤", "", ""},
        {"A8002 [ap01", "A8002 [ap01", "", "[ap01"},
    };
    for (const Case& c : cases) {
        const THealthCardErrorParts parts = SplitHealthCardErrorText(c.text);
        EXPECT_EQ(parts.message, c.message) << c.text;
        EXPECT_EQ(parts.link, c.link) << c.text;
        EXPECT_EQ(parts.hostTag, c.tag) << c.text;
    }
}

TEST(HealthCardErrorText, OnlyTheServicesHostOpens) {
    const std::string service = "https://cloudicweb.nhi.test";
    EXPECT_TRUE(IsServiceLink("https://cloudicweb.nhi.test/cloudic/system/Login.aspx", service));
    // Host names do not depend on case, so this is the same host.
    EXPECT_TRUE(IsServiceLink("https://CloudICWeb.nhi.test/Login.aspx", service));
    EXPECT_FALSE(IsServiceLink("http://cloudicweb.nhi.test/Login.aspx", service));
    // The service's address is only the beginning of a longer host name here, so comparing
    // prefixes would not do.
    EXPECT_FALSE(IsServiceLink("https://cloudicweb.nhi.test.evil.test/Login.aspx", service));
    // Everything before the "@" is user information; the host of this link is evil.test.
    EXPECT_FALSE(IsServiceLink("https://cloudicweb.nhi.test@evil.test/Login.aspx", service));
    // The port is part of the comparison, and the service's address names none.
    EXPECT_FALSE(IsServiceLink("https://cloudicweb.nhi.test:8443/Login.aspx", service));
    EXPECT_FALSE(IsServiceLink("https://cloudicweb.nhi.test/a b", service));
    EXPECT_FALSE(IsServiceLink("", service));
}

} // namespace
