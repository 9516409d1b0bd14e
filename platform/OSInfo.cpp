/*
 * Describes the running Linux system in short texts laid out like Windows version strings.
 * ReadOSFacts collects the raw texts from uname and os-release, and ReadOSInfo turns them into the
 * global OSInfo. GetOSInfoText and GetOSVersionText refresh that global on each call before they
 * format it, while the two Format functions work only on the values passed to them.
 */
#include "platform/OSInfo.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/utsname.h>

TWinOSVersionInfo OSInfo;

namespace {

// The type of a Linux system in the management query's numbering.
constexpr int OSTypeLinux = 36;

std::string ReadTextFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives the same empty text as an empty one, which sends
    // ReadOSFacts on to its second path.
    return in ? std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) : "";
}

std::string Trim(std::string text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The shell-like quoting of os-release: "..." with backslash escapes, or '...'.
std::string Unquote(const std::string& value) {
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        return value.substr(1, value.size() - 2);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return value;
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        // A backslash is dropped and the character after it taken literally, but one directly
        // before the closing quote has nothing to escape and is kept.
        if (value[i] == '\\' && i + 2 < value.size())
            ++i;
        out += value[i];
    }
    return out;
}

// "6.1.0-18-amd64" gives "6.1.0".
std::string DottedVersion(const std::string& release) {
    size_t end = release.find_first_not_of("0123456789.");
    std::string version = release.substr(0, end);
    // Cutting at the first other character can leave a dot at the end: "6.1.-rc" gives "6.1." and
    // then "6.1".
    while (!version.empty() && version.back() == '.')
        version.pop_back();
    return version;
}

// The n-th (from 0) dot-separated part; empty when there is none.
std::string VersionPart(const std::string& version, int n) {
    std::istringstream parts(version);
    std::string part;
    for (int i = 0; std::getline(parts, part, '.'); ++i)
        if (i == n)
            return part;
    return {};
}

// The first `count` characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, size_t count) {
    size_t pos = 0;
    for (size_t n = 0; n < count && pos < text.size(); ++n)
        do
            ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80);
    return text.substr(0, pos);
}

std::string ServicePackSuffix(const std::string& servicePack, int mode) {
    if (servicePack.empty())
        return {};
    if (mode == 1) {
        std::string text = servicePack;
        for (char& c : text)
            if (c == ' ')
                c = '_';
        return "_" + text;
    }
    // "Service Pack" is 12 characters long, so "Service Pack 3" leaves " 3" and gives "_SP3".
    // Other texts are cut to six characters and follow without a separator.
    if (servicePack.find("Service Pack") != std::string::npos)
        return "_SP" + Trim(servicePack.size() > 12 ? servicePack.substr(12, 3) : "");
    return Trim(FirstCharacters(servicePack, 6));
}

} // namespace

TOSFacts ReadOSFacts() {
    TOSFacts facts;
    facts.osRelease = ReadTextFile("/etc/os-release");
    if (facts.osRelease.empty())
        facts.osRelease = ReadTextFile("/usr/lib/os-release");
    utsname names;
    // The fields of names are filled only on success; after a failure the kernel release stays
    // empty and ReadOSInfo stops early.
    if (uname(&names) == 0) {
        facts.kernelRelease = names.release;
        facts.machine = names.machine;
    }
    return facts;
}

std::string OSReleaseValue(const std::string& osRelease, const std::string& key) {
    std::istringstream lines(osRelease);
    std::string line;
    while (std::getline(lines, line)) {
        line = Trim(line);
        // Including "=" in the prefix keeps "VERSION" from matching "VERSION_ID=". The first match
        // wins.
        if (line.starts_with(key + "="))
            return Unquote(line.substr(key.size() + 1));
    }
    return {};
}

void ReadOSInfo() { ReadOSInfo(ReadOSFacts()); }

void ReadOSInfo(const TOSFacts& facts) {
    // Resetting first means that an early return below leaves no values from a previous call.
    OSInfo = {};
    OSInfo.version = DottedVersion(facts.kernelRelease);
    if (OSInfo.version.empty())
        return;
    OSInfo.buildNumber = VersionPart(OSInfo.version, 2);
    // A release with fewer than three parts, such as "6.8-rc1", ends here with only the version
    // set.
    if (OSInfo.buildNumber.empty())
        return;
    OSInfo.osTypeCode = OSTypeCode(OSTypeLinux);
    OSInfo.servicePack = OSReleaseValue(facts.osRelease, "PRETTY_NAME");
    OSInfo.productType = 1;
}

// With version "6.1.0", type code "X", product type 1, service pack "Linux 12" and 64 bits, mode 0
// gives "X-6.1.0_W1_x64Linux" and mode 1 gives "X-6.1.0_W1_x64_Linux_12".
std::string FormatOSInfoText(const TWinOSVersionInfo& info, bool is64Bit, int mode) {
    std::string text = info.osTypeCode + "-" + info.version;
    std::string suffix = info.productType == 1 ? "_W" : info.productType == 3 ? "_S" : "";
    if (!suffix.empty())
        suffix += is64Bit ? "1" : "0";
    text += suffix + (is64Bit ? "_x64" : "_x86");
    return text + ServicePackSuffix(info.servicePack, mode);
}

std::string FormatOSVersionText(const TWinOSVersionInfo& info, bool is64Bit, int flag) {
    if (info.version.empty())
        return "Unknow";
    // Takes two parts of the version and then the build number, so further parts of a longer
    // version do not appear. Flag 1 extends "X-6.1.0" to "X-6.1.0 x64 Linux 12".
    std::string text = info.osTypeCode + "-" + VersionPart(info.version, 0) + "." +
                       VersionPart(info.version, 1) + "." + info.buildNumber;
    if (flag == 1)
        text += std::string(is64Bit ? " x64" : " x86") + " " + info.servicePack;
    return text;
}

std::string GetOSInfoText(int mode) {
    ReadOSInfo();
    return FormatOSInfoText(OSInfo, Is64BitWindows(), mode);
}

std::string GetOSVersionText(int flag) {
    ReadOSInfo();
    return FormatOSVersionText(OSInfo, Is64BitWindows(), flag);
}

bool IsOldWindows() { return false; }

bool Is64BitWindows() {
    utsname names;
    // A failing uname counts as not 64-bit.
    return uname(&names) == 0 && Is64BitMachine(names.machine);
}

// Matches names such as "x86_64" and "aarch64", but not "i686" or "armv7l".
bool Is64BitMachine(const std::string& machine) { return machine.find("64") != std::string::npos; }

std::string OSTypeCode(int osType) {
    switch (osType) {
    case 16:
    case 17:
        return "1";
    case 18:
        return "2";
    case 19:
        return "3";
    // OSTypeLinux (36) has no case of its own, so ReadOSInfo gets "X".
    default:
        return "X";
    }
}
