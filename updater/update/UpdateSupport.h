#pragma once
// The updater's plain routines: string values of the current user's
// settings key, the shell folder table and the install paths that name one,
// the registration of a module file, and the ".ztv" files (one zlib stream).
//
// Install paths keep "\" as their separator, as the update list writes them;
// ToLocalPath turns one into a path of this system.
#include <string>
#include <string_view>
#include <vector>

namespace UpdateSupport {

// "\" followed by the program's settings key ("\SoftWare\Ovex\Zvr\105").
std::string RegistryKeyPath();

// The string value under HKEY_CURRENT_USER; the key is created when it is
// missing. Empty when the value is missing or cannot be read.
std::string ReadRegString(const std::string& keyPath, const std::string& name);
// Shows a text in a system message box (an error, or an information).
void ShowTextBox(const std::string& text, bool error = true);

// Writes the string value; on failure shows the failure's text and gives false.
bool WriteRegString(const std::string& keyPath, const std::string& name, const std::string& text);

struct TRegistrationResult {
    bool ok = false;
    std::string text; // what the module or the loader answered
};
// Loads the module (an absolute path), calls its DllRegisterServer
// (which = 1) or DllUnregisterServer (which = 0) and unloads it: ok when the
// export exists and answers S_OK.
TRegistrationResult CallDllRegistration(const std::string& filePath, int which);

struct TShellFolderName {
    const char* name;
    int csidl;
};
// The 58 shell folder names with their numbers, ascending.
const std::vector<TShellFolderName>& ShellFolderTable();

// The folder of a shell folder number on this system, without a trailing
// separator; empty for folders that have no place in the file system. The
// system and Windows folders and the program-files folders are the program
// folder, where the program keeps its modules.
std::string GetSpecialFolder(int csidl);
// The shared documents folder (CSIDL_COMMON_DOCUMENTS).
std::string GetCommonDocumentsFolder();

// A leading shell folder name ("CSIDL_SYSTEM\...") replaced by its folder;
// any other path unchanged. An empty folder gives empty text.
std::string ExpandCsidlPath(const std::string& path);
// "/" becomes "\", a "\" is appended, then "\\" becomes "\" in one pass.
std::string NormaliseInstallPath(std::string_view installPath);

// Writes the ".ztv" form of the source as the target; false on any failure.
bool CompressFileToFile(const std::string& source, const std::string& target);
// Inflates the ".ztv" source into the target, streamed and at most
// `limit` bytes; the target is replaced only by a whole, sound stream.
// False on any failure (missing source, no zlib stream, too large).
bool DecompressFileToFile(const std::string& source, const std::string& target, size_t limit);

} // namespace UpdateSupport
