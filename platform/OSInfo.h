#pragma once
// The operating-system description the system reports to the tax server,
// built from uname(2) and /etc/os-release in place of the Windows
// management query.
//
// On this platform: the OS type code is "X" (no Windows family), the
// version is the kernel's dotted version ("6.1.0") with its third number as
// build number, the service-pack text is the distribution's PRETTY_NAME, the
// product type is 1 (workstation), and "64-bit" means a 64-bit machine.
// IsOldWindows is always false.
#include <string>

// The raw facts the description is made of.
struct TOSFacts {
    std::string osRelease;     // the text of os-release
    std::string kernelRelease; // uname release, e.g. "6.1.0-18-amd64"
    std::string machine;       // uname machine, e.g. "x86_64"
};

// Reads /etc/os-release (else /usr/lib/os-release) and uname; fields stay
// empty when a source is missing.
TOSFacts ReadOSFacts();
// A value of an os-release text, unquoted; empty when the key is missing.
std::string OSReleaseValue(const std::string& osRelease, const std::string& key);

struct TWinOSVersionInfo {
    std::string version;     // e.g. 6.1.7601
    std::string buildNumber; // e.g. 7601
    std::string osTypeCode;  // one character
    std::string servicePack;
    int productType = 0; // 1 workstation, 2 domain controller, 3 server
};

extern TWinOSVersionInfo OSInfo;

// Fills OSInfo from the machine's facts, or from the given ones.
void ReadOSInfo();
void ReadOSInfo(const TOSFacts& facts);

// The description sent to the server: type code "-" version, the product
// suffix, "_x64" or "_x86" and the service pack (mode 0 short, mode 1 in
// full). Reads OSInfo first.
std::string GetOSInfoText(int mode);
// The older description of the return file: type code "-" version, with
// flag 1 also " x64" or " x86" and the service-pack text; "Unknow" when the
// version cannot be read.
std::string GetOSVersionText(int flag);
// Windows 2000, XP before service pack 3 and Server 2003: never here.
bool IsOldWindows();
// True on a 64-bit machine.
bool Is64BitWindows();
// 16 or 17 "1", 18 "2", 19 "3", anything else "X".
std::string OSTypeCode(int osType);

// The same texts from given facts, without reading the machine.
std::string FormatOSInfoText(const TWinOSVersionInfo& info, bool is64Bit, int mode);
std::string FormatOSVersionText(const TWinOSVersionInfo& info, bool is64Bit, int flag);
bool Is64BitMachine(const std::string& machine);
