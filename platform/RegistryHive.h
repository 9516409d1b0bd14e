#pragma once
// One hive of the registry: a tree of keys with typed values, kept in a text
// file of its own that is read whole and replaced whole.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "helpers/Exception.h"

// Windows error numbers the registry answers with.
inline constexpr int ERROR_SUCCESS = 0;
inline constexpr int ERROR_FILE_NOT_FOUND = 2;
inline constexpr int ERROR_ACCESS_DENIED = 5;
inline constexpr int ERROR_INVALID_HANDLE = 6;
inline constexpr int ERROR_INVALID_DATA = 13;
inline constexpr int ERROR_WRITE_FAULT = 29;
inline constexpr int ERROR_READ_FAULT = 30;
inline constexpr int ERROR_INVALID_PARAMETER = 87;
inline constexpr int ERROR_BADDB = 1009;
inline constexpr int ERROR_KEY_DELETED = 1018;

class ERegistryException : public Exception {
public:
    ERegistryException(int errorCode, const std::string& message)
        : Exception(message), errorCode_(errorCode) {}
    // The Windows error number of the failure.
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

enum TRegDataType { rdUnknown, rdString, rdInteger, rdBinary };

struct RegistryValue {
    std::string name;
    TRegDataType type = rdUnknown;
    std::string bytes;   // rdString and rdBinary
    int32_t integer = 0; // rdInteger
};

struct RegistryKey {
    std::string name;
    std::vector<RegistryValue> values; // in the order first written
    std::vector<RegistryKey> subKeys;  // sorted by name, case ignored

    RegistryKey* FindSubKey(std::string_view keyName);
    const RegistryKey* FindSubKey(std::string_view keyName) const;
    RegistryKey& AddSubKey(std::string_view keyName);
    bool RemoveSubKey(std::string_view keyName);
    RegistryValue* FindValue(std::string_view valueName);
    const RegistryValue* FindValue(std::string_view valueName) const;
    // Replaces the value's data and type, or adds the value.
    void SetValue(RegistryValue value);
    bool RemoveValue(std::string_view valueName);
    // The key at the path below this one, nullptr when a step is missing.
    RegistryKey* Find(const std::vector<std::string>& path);
    const RegistryKey* Find(const std::vector<std::string>& path) const;
};

// The text form of a hive. Parse raises ERegistryException (ERROR_BADDB)
// naming `source` for anything that is not a whole, intact hive.
std::string SerializeHive(const RegistryKey& root);
RegistryKey ParseHive(std::string_view text, const std::string& source);

// The file of one hive. Reads need no lock (the file is replaced by rename);
// updates hold an exclusive lock on a lock file beside it for the whole
// read-change-write, so writers of other processes are never lost.
class HiveFile {
public:
    HiveFile(std::filesystem::path path, mode_t fileMode, mode_t folderMode);

    const std::filesystem::path& Path() const { return path_; }
    // The hive; an empty one when the file does not exist.
    RegistryKey Read() const;
    // Runs `change` on the current hive under the lock; writes the hive back
    // when it returns true.
    void Update(const std::function<bool(RegistryKey& root)>& change);

private:
    std::filesystem::path path_;
    mode_t fileMode_;
    mode_t folderMode_;
};
