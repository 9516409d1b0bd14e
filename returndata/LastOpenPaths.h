#pragma once
// The last-opened paths of return data files in "SetPlug.ini" beside the
// program: an ini text, section "LastOpen", one key a login identity
// ("LastOpen-105-" + login ID) and one for any login ("LastOpen-105-"),
// kept enciphered as a whole with the settings-file pass phrase. The file is
// only ever deciphered in memory and replaced atomically.
#include <optional>
#include <string>

// The file: ExeDir + "SetPlug.ini".
std::string LastOpenPathsFile();

// The path under the login's key; empty when the key, the file or a
// readable text is missing. EIDEAFunctionError when the file cannot be
// deciphered; file errors of the platform pass.
std::string ReadLastOpenPath(const std::string& fileName, const std::string& loginIDN);
// Writes the path under the login's key (when there is a login ID) and
// under the common key; other keys and sections stay. A file that does not
// decipher to a readable text is replaced by a fresh one.
void WriteLastOpenPath(const std::string& fileName, const std::optional<std::string>& loginIDN,
                       const std::string& path);

// LastOpenPath := the path of the current login (dmZVRMain's LoginIDN); in a
// mode without login ID LastOpenPath stays as it is.
void LoadLastOpenPath();
// Stores LastOpenPath for the current login and for any login.
void SaveLastOpenPath();
