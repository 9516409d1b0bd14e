#pragma once
// The registry: root keys, keys with "\"-separated paths and typed values,
// with the behaviour of the Windows registry as TRegistry shows it.
//
// HKEY_CURRENT_USER is kept per user in $XDG_CONFIG_HOME/Ovex/ (default
// ~/.config/Ovex/); HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT per machine in
// the folder named by ZVR_MACHINE_CONFIG (default /etc/Ovex), writable only
// with the rights to that folder. Key and value names are compared without
// regard to the case of ASCII letters and keep the case they were created
// with. Strings are byte strings stored exactly as given.
#include "platform/RegistryHive.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

enum HKEY : uint32_t {
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
};

// The file that holds the hive of a root key.
std::filesystem::path RegistryHivePath(HKEY root);

// Failures: OpenKey, OpenKeyReadOnly, KeyExists, DeleteKey and DeleteValue
// answer false and keep the reason in LastError / LastErrorText; the other
// operations raise ERegistryException. A damaged hive file raises
// ERegistryException (ERROR_BADDB) from every operation and is never
// overwritten. Reading a missing or unopened string value gives the empty
// text; reading a missing integer or binary value, or a value of another
// type, raises.
// A string value to write, with the key it goes in (a path as OpenKey takes it).
struct TRegistryString {
    std::string key;
    std::string name;
    std::string value;
};

class TRegistry {
public:
    explicit TRegistry(HKEY root = HKEY_CURRENT_USER) : root_(root) {}

    HKEY RootKey() const { return root_; }
    // Closes the open key when the root changes.
    void SetRootKey(HKEY root);
    // The open key's path below the root, without a leading "\"; empty when
    // no key is open.
    std::string CurrentPath() const;
    bool HasCurrentKey() const { return open_; }

    // A path beginning with "\" starts at the root; any other path starts at
    // the open key, or at the root when none is open. On success the key
    // becomes the open key.
    bool OpenKey(const std::string& key, bool canCreate);
    // Opens an existing key; writes through it fail with ERROR_ACCESS_DENIED.
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();
    bool KeyExists(const std::string& key);
    // Deletes the key with all keys below it.
    bool DeleteKey(const std::string& key);

    // Operations on the open key's values; "" names the key's default value.
    bool ValueExists(const std::string& name);
    bool DeleteValue(const std::string& name);
    TRegDataType GetDataType(const std::string& name);
    std::vector<std::string> GetValueNames();
    std::vector<std::string> GetKeyNames();

    std::string ReadString(const std::string& name);
    void WriteString(const std::string& name, const std::string& value);
    int32_t ReadInteger(const std::string& name);
    void WriteInteger(const std::string& name, int32_t value);
    std::vector<uint8_t> ReadBinaryData(const std::string& name);
    void WriteBinaryData(const std::string& name, const std::vector<uint8_t>& data);
    // Writes the strings, each into its key (made when missing), in their
    // order and in one change of the hive: all of them or, on failure, none.
    // The open key stays as it was.
    bool WriteStrings(const std::vector<TRegistryString>& strings);

    int LastError() const { return lastError_; }
    const std::string& LastErrorText() const { return lastErrorText_; }

private:
    HKEY root_;
    bool open_ = false;
    bool readOnly_ = false;
    std::vector<std::string> current_;
    int lastError_ = ERROR_SUCCESS;
    std::string lastErrorText_;

    HiveFile Hive() const;
    bool ResolvePath(const std::string& key, std::vector<std::string>& path);
    bool Open(const std::string& key, bool canCreate, bool readOnly);
    bool Fail(int error, const std::string& text);
    bool Failed(const ERegistryException& e);
    // The open key as the hive holds it now; nullopt when none is open or it was deleted.
    std::optional<RegistryKey> ReadCurrentKey() const;
    // The value when it exists; raises when it has another type.
    std::optional<RegistryValue> ReadValue(const std::string& name, TRegDataType type) const;
    RegistryValue RequireValue(const std::string& name, TRegDataType type) const;
    void WriteValue(RegistryValue value);
};
