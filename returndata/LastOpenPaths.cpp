#include "returndata/LastOpenPaths.h"

#include "helpers/CipherSettings.h"
#include "helpers/Encode.h"
#include "helpers/FileIO.h"
#include "helpers/TaxYear.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "platform/IniFile.h"
#include "returndata/ZVRDataModule.h"

#include <algorithm>

namespace {

constexpr const char* Section = "LastOpen";
const std::string CommonKey = "LastOpen-" + std::to_string(TaxYear) + "-";

// A deciphered ini text holds no control characters but line ends and tabs;
// bytes of a wrong pass phrase or a damaged file do.
bool IsReadableText(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && byte != '\r' && byte != '\n' && byte != '\t';
    });
}

// The plain ini text of the file; empty when it is missing or unreadable.
std::string ReadPlainText(const std::string& fileName) {
    std::optional<std::string> bytes = TryReadFileBytes(fileName);
    if (!bytes)
        return {};
    DecryptStream(CipherSettings().SettingsFilePassPhrase, *bytes);
    return IsReadableText(*bytes) ? *bytes : std::string();
}

// The ID of the current login; nullopt in a mode without one.
std::optional<std::string> CurrentLoginIDN() { return dmZVRMain ? dmZVRMain->LoginIDN() : std::nullopt; }

} // namespace

std::string LastOpenPathsFile() { return ExeDir + "SetPlug.ini"; }

std::string ReadLastOpenPath(const std::string& fileName, const std::string& loginIDN) {
    TMemIniFile ini(ReadPlainText(fileName));
    return ini.ReadString(Section, CommonKey + loginIDN, "");
}

void WriteLastOpenPath(const std::string& fileName, const std::optional<std::string>& loginIDN,
                       const std::string& path) {
    TMemIniFile ini(ReadPlainText(fileName));
    if (loginIDN)
        ini.WriteString(Section, CommonKey + *loginIDN, path);
    ini.WriteString(Section, CommonKey, path);
    std::string bytes = ini.Text();
    EncryptStream(CipherSettings().SettingsFilePassPhrase, bytes);
    WriteFileAtomically(fileName, bytes);
}

// An empty login ID has no key of its own: its key would be the common one.
void LoadLastOpenPath() {
    std::optional<std::string> id = CurrentLoginIDN();
    if (!id)
        return;
    LastOpenPath = id->empty() ? std::string() : ReadLastOpenPath(LastOpenPathsFile(), *id);
}

void SaveLastOpenPath() {
    std::optional<std::string> id = CurrentLoginIDN();
    if (id && id->empty())
        id.reset();
    WriteLastOpenPath(LastOpenPathsFile(), id, LastOpenPath);
}
