/*
 * Tests the checks on a proxy's host and port and the reading of both from SetProxy.ini.
 * ValidProxyHost and ValidProxyPort return the text to pass on, or nothing when it is refused.
 * ReadProxySettings gives host and port together or leaves both empty, and logs which key was
 * wrong without its value.
 */
#include "platform/ProxySettings.h"
#include "helpers/FileIO.h"
#include "platform/tests/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(ProxySettings, ValidHostsArePassedOn) {
    // A bare IPv6 address gets brackets, so that a port can follow its colons without doubt; one
    // already in brackets passes unchanged.
    struct {
        const char* host;
        const char* passed;
    } cases[] = {
        {"proxy", "proxy"},
        {"proxy.example.com.tw", "proxy.example.com.tw"},
        {"my-proxy.example.", "my-proxy.example."},
        {"10.0.0.1", "10.0.0.1"},
        {"::1", "[::1]"},
        {"[2001:db8::8]", "[2001:db8::8]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidProxyHost(c.host), c.passed) << c.host;
}

TEST(ProxySettings, HostsThatAreNotNamesOrAddressesAreRefused) {
    // "1.2.3" would pass as a host name by its characters, but an all-number name that is no full
    // IPv4 address is refused. A host also may not bring its own scheme, user, port or path.
    for (const char* host : {"", "http://proxy", "user:secret@proxy", "proxy server", "proxy:8080", "-proxy",
                             "proxy-.example", "a..b", "1.2.3", "256.1.1.1", "10.0.0.1/24", "[::1", "[proxy]",
                             "fe80::1%eth0", "proxy\\x", "\xA5\x5C", "proxy\n"})
        EXPECT_EQ(ValidProxyHost(host), std::nullopt) << host;
    // DNS allows at most 63 characters in a label, so 64 is the first length to fail.
    EXPECT_EQ(ValidProxyHost(std::string(64, 'a') + ".tw"), std::nullopt); // label of 64
}

TEST(ProxySettings, PortsFromOneTo65535) {
    EXPECT_EQ(ValidProxyPort("1"), "1");
    EXPECT_EQ(ValidProxyPort("8080"), "8080");
    EXPECT_EQ(ValidProxyPort("65535"), "65535");
    // The port comes back as a plain number, without the leading zero.
    EXPECT_EQ(ValidProxyPort("08080"), "8080");
    for (const char* port : {"", "0", "65536", "99999", "123456", "-1", "+80", "80 ", "0x50", "8o8o"})
        EXPECT_EQ(ValidProxyPort(port), std::nullopt) << port;
}

class ProxySettingsFile : public ::testing::Test {
protected:
    // file is built from temp, so temp has to stay declared before it.
    TemporaryFolder temp;
    std::filesystem::path file = temp / "SetProxy.ini";

    ProxySettings Read(const std::string& text) {
        WriteFileAtomically(file, text, 0644);
        return ReadProxySettings(file);
    }
};

TEST_F(ProxySettingsFile, ReadsTheSectionOfTheProxyProgram) {
    struct {
        const char* text;
        const char* host;
        const char* port;
    } cases[] = {
        {"[ProxyDeta]\r\nProxyIP=proxy.example.com\r\nProxyPort=3128\r\n", "proxy.example.com", "3128"},
        {"[proxydeta]\r\nproxyip = \"10.1.2.3\"\r\nPROXYPORT= 80\r\n", "10.1.2.3", "80"},
        {"[ProxyDeta]\r\nProxyIP=\r\nProxyPort=\r\n", "", ""},
        {"[Other]\r\nProxyIP=proxy\r\nProxyPort=80\r\n", "", ""},
    };
    for (const auto& c : cases) {
        ProxySettings settings = Read(c.text);
        EXPECT_EQ(settings.host, c.host) << c.text;
        EXPECT_EQ(settings.port, c.port) << c.text;
    }
    // A missing file counts as no proxy, just like a file without the section.
    std::filesystem::remove(file);
    EXPECT_EQ(ReadProxySettings(file).host, "");
}

TEST_F(ProxySettingsFile, AnInvalidHostOrPortRefusesThePairWithoutLoggingIt) {
    // The log lies beside the test program and may hold lines from earlier runs. Its size is taken
    // first, so that only what this test adds is searched; no log yet counts as size 0.
    std::filesystem::path log = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Action.Log";
    std::error_code ec;
    uintmax_t logSize = std::filesystem::file_size(log, ec);
    if (ec)
        logSize = 0;

    // A bad host, a bad port, a missing port and a missing host: half a pair is never passed on,
    // even when the other half is valid.
    for (const char* text : {"[ProxyDeta]\nProxyIP=user:Secret123@proxy\nProxyPort=8080\n",
                             "[ProxyDeta]\nProxyIP=proxy\nProxyPort=70000\n", "[ProxyDeta]\nProxyIP=proxy\n",
                             "[ProxyDeta]\nProxyPort=8080\n"}) {
        ProxySettings settings = Read(text);
        EXPECT_EQ(settings.host, "") << text;
        EXPECT_EQ(settings.port, "") << text;
    }
    // substr throws if the start lies past the end, so the log must not shrink while the test
    // runs.
    std::string appended = TryReadFileBytes(log).value_or("").substr(logSize);
    EXPECT_NE(appended.find("SetProxy.ini 的代理伺服器設定不正確 (ProxyIP)"), std::string::npos) << appended;
    EXPECT_NE(appended.find("(ProxyPort)"), std::string::npos);
    // The refused host carried a password, which must not reach the log; the key name is enough to
    // find the mistake.
    EXPECT_EQ(appended.find("Secret123"), std::string::npos);
}

} // namespace
