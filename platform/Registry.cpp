/*
 * Gives registry-style access to keys and values held in hive files, one file for each root key. A
 * TRegistry keeps only the path of its open key, not its contents: reads fetch the hive again and
 * look the path up. Changes go through HiveFile::Update with a function that edits the tree and
 * answers whether to save it. Key operations and DeleteValue record failures through Fail or
 * Failed, while value reads and writes raise ERegistryException. Values are written to the key
 * opened by OpenKey, except in WriteStrings, which takes its own paths.
 */
#include "platform/Registry.h"

#include "platform/ProfileNames.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()))
        return entry->pw_dir;
    return "/";
}

std::filesystem::path UserConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the folder would then depend on the working
    // directory.
    if (config && *config == '/')
        return std::filesystem::path(config) / "Ovex";
    return HomeFolder() / ".config" / "Ovex";
}

std::filesystem::path MachineConfigFolder() {
    const char* machine = std::getenv("ZVR_MACHINE_CONFIG");
    return machine && *machine ? machine : "/etc/Ovex";
}

const char* HiveFileName(HKEY root) {
    switch (root) {
    case HKEY_CLASSES_ROOT:
        return "HKEY_CLASSES_ROOT.hive";
    case HKEY_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE.hive";
    case HKEY_CURRENT_USER:
        break;
    }
    return "HKEY_CURRENT_USER.hive";
}

// Splits at the backslashes that are characters of their own; a trailing
// backslash is ignored, an empty step in between makes the path invalid.
bool SplitKeyPath(std::string_view path, std::vector<std::string>& steps) {
    // In CP950 text the second byte of a character can equal a backslash; the marks keep such a
    // name whole.
    std::vector<bool> single = SingleByteCharacters(path);
    std::string step;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '\\' && single[i]) {
            if (step.empty())
                return false;
            steps.push_back(std::move(step));
            // A moved-from string has no specified content, so it is cleared before the next step
            // is gathered.
            step.clear();
        } else {
            step += path[i];
        }
    }
    if (!step.empty())
        steps.push_back(std::move(step));
    return true;
}

std::string Quoted(const std::string& name) {
    return "'" + name + "'";
}

} // namespace

std::filesystem::path RegistryHivePath(HKEY root) {
    return (root == HKEY_CURRENT_USER ? UserConfigFolder() : MachineConfigFolder()) / HiveFileName(root);
}

HiveFile TRegistry::Hive() const {
    // The user's hive is private to its owner (0600 in a 0700 folder); machine hives can be read
    // by everyone.
    bool user = root_ == HKEY_CURRENT_USER;
    return HiveFile(RegistryHivePath(root_), user ? 0600 : 0644, user ? 0700 : 0755);
}

void TRegistry::SetRootKey(HKEY root) {
    // The open path belongs to the old root's hive, so it is dropped; setting the same root again
    // keeps the key open.
    if (root != root_)
        CloseKey();
    root_ = root;
}

std::string TRegistry::CurrentPath() const {
    std::string path;
    for (const std::string& step : current_)
        path += (path.empty() ? "" : "\\") + step;
    return path;
}

bool TRegistry::Fail(int error, const std::string& text) {
    lastError_ = error;
    lastErrorText_ = text;
    return false;
}

// Call it only from a catch block, since the bare throw re-raises the exception being handled. A
// damaged hive keeps travelling up; other errors become a false answer with code and text.
bool TRegistry::Failed(const ERegistryException& e) {
    if (e.ErrorCode() == ERROR_BADDB)
        throw;
    return Fail(e.ErrorCode(), e.Message());
}

// Steps of a relative key are added after the open path: with "Software\App" open, "Sub" gives
// Software, App, Sub and "\Sub" gives Sub alone. An empty key names the open key itself, and a
// lone "\" the root.
bool TRegistry::ResolvePath(const std::string& key, std::vector<std::string>& path) {
    std::string_view rest = key;
    path.clear();
    if (!rest.empty() && rest.front() == '\\')
        rest.remove_prefix(1);
    else if (open_)
        path = current_;
    if (!SplitKeyPath(rest, path))
        return Fail(ERROR_INVALID_PARAMETER, "機碼路徑錯誤 " + Quoted(key));
    return true;
}

bool TRegistry::Open(const std::string& key, bool canCreate, bool readOnly) {
    std::vector<std::string> path;
    if (!ResolvePath(key, path))
        return false;
    try {
        HiveFile hive = Hive();
        // Looks first without the lock, so opening an existing key writes nothing.
        if (!hive.Read().Find(path)) {
            if (!canCreate)
                return Fail(ERROR_FILE_NOT_FOUND, "找不到機碼 " + Quoted(key));
            hive.Update([&](RegistryKey& root) {
                RegistryKey* at = &root;
                // Walks again from the root under the lock: another process may have made some of
                // these keys since the first look, and AddSubKey does not check for duplicates.
                for (const std::string& step : path) {
                    RegistryKey* next = at->FindSubKey(step);
                    at = next ? next : &at->AddSubKey(step);
                }
                return true;
            });
        }
    } catch (const ERegistryException& e) {
        return Failed(e);
    }
    // The open key changes only here, after success; a failed open leaves the former one in place.
    current_ = std::move(path);
    open_ = true;
    readOnly_ = readOnly;
    lastError_ = ERROR_SUCCESS;
    lastErrorText_.clear();
    return true;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    return Open(key, canCreate, false);
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
    return Open(key, false, true);
}

void TRegistry::CloseKey() {
    open_ = false;
    readOnly_ = false;
    current_.clear();
}

bool TRegistry::KeyExists(const std::string& key) {
    std::vector<std::string> path;
    if (!ResolvePath(key, path))
        return false;
    try {
        if (Hive().Read().Find(path))
            return true;
    } catch (const ERegistryException& e) {
        return Failed(e);
    }
    return Fail(ERROR_FILE_NOT_FOUND, "找不到機碼 " + Quoted(key));
}

bool TRegistry::DeleteKey(const std::string& key) {
    std::vector<std::string> path;
    if (!ResolvePath(key, path))
        return false;
    // The root has no parent to remove it from, and path.back() below needs at least one step.
    if (path.empty())
        return Fail(ERROR_ACCESS_DENIED, "不可刪除根機碼");
    bool found = false;
    try {
        Hive().Update([&](RegistryKey& root) {
            std::string last = path.back();
            RegistryKey* parent = root.Find(std::vector<std::string>(path.begin(), path.end() - 1));
            found = parent && parent->RemoveSubKey(last);
            // False leaves the file unwritten when there was nothing to remove.
            return found;
        });
    } catch (const ERegistryException& e) {
        return Failed(e);
    }
    return found || Fail(ERROR_FILE_NOT_FOUND, "找不到機碼 " + Quoted(key));
}

// Reads the hive on each call, so a change made by another object or process is seen. The key is
// moved out of the local tree, which ends with this call; a pointer into it would dangle.
std::optional<RegistryKey> TRegistry::ReadCurrentKey() const {
    if (!open_)
        return std::nullopt;
    RegistryKey root = Hive().Read();
    RegistryKey* key = root.Find(current_);
    return key ? std::optional(std::move(*key)) : std::nullopt;
}

bool TRegistry::ValueExists(const std::string& name) {
    std::optional<RegistryKey> key = ReadCurrentKey();
    return key && key->FindValue(name);
}

TRegDataType TRegistry::GetDataType(const std::string& name) {
    std::optional<RegistryKey> key = ReadCurrentKey();
    const RegistryValue* value = key ? key->FindValue(name) : nullptr;
    return value ? value->type : rdUnknown;
}

bool TRegistry::DeleteValue(const std::string& name) {
    if (!open_)
        return Fail(ERROR_INVALID_HANDLE, "未開啟機碼");
    if (readOnly_)
        return Fail(ERROR_ACCESS_DENIED, "機碼以唯讀方式開啟");
    bool found = false;
    try {
        Hive().Update([&](RegistryKey& root) {
            RegistryKey* key = root.Find(current_);
            found = key && key->RemoveValue(name);
            return found;
        });
    } catch (const ERegistryException& e) {
        return Failed(e);
    }
    return found || Fail(ERROR_FILE_NOT_FOUND, "找不到資料值 " + Quoted(name));
}

std::vector<std::string> TRegistry::GetValueNames() {
    std::vector<std::string> names;
    if (std::optional<RegistryKey> key = ReadCurrentKey())
        for (const RegistryValue& value : key->values)
            names.push_back(value.name);
    return names;
}

// Subkeys come in the order of their case-folded names, as the hive keeps them sorted;
// GetValueNames gives values in the order they were added.
std::vector<std::string> TRegistry::GetKeyNames() {
    std::vector<std::string> names;
    if (std::optional<RegistryKey> key = ReadCurrentKey())
        for (const RegistryKey& sub : key->subKeys)
            names.push_back(sub.name);
    return names;
}

std::optional<RegistryValue> TRegistry::ReadValue(const std::string& name, TRegDataType type) const {
    std::optional<RegistryKey> key = ReadCurrentKey();
    const RegistryValue* value = key ? key->FindValue(name) : nullptr;
    if (!value)
        return std::nullopt;
    if (value->type != type)
        throw ERegistryException(ERROR_INVALID_DATA, "無效的資料型態 " + Quoted(name));
    return *value;
}

RegistryValue TRegistry::RequireValue(const std::string& name, TRegDataType type) const {
    std::optional<RegistryValue> value = ReadValue(name, type);
    if (!value)
        throw ERegistryException(ERROR_FILE_NOT_FOUND, "無法讀取資料 " + Quoted(name));
    return *value;
}

std::string TRegistry::ReadString(const std::string& name) {
    // A missing value and a stored empty text look alike here; ValueExists tells them apart.
    std::optional<RegistryValue> value = ReadValue(name, rdString);
    return value ? value->bytes : std::string();
}

int32_t TRegistry::ReadInteger(const std::string& name) {
    return RequireValue(name, rdInteger).integer;
}

std::vector<uint8_t> TRegistry::ReadBinaryData(const std::string& name) {
    std::string bytes = RequireValue(name, rdBinary).bytes;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void TRegistry::WriteValue(RegistryValue value) {
    // Built before the value is moved into the tree, as its name is needed for later errors.
    std::string failure = "寫入資料失敗 " + Quoted(value.name) + ": ";
    if (!open_)
        throw ERegistryException(ERROR_INVALID_HANDLE, failure + "未開啟機碼");
    if (readOnly_)
        throw ERegistryException(ERROR_ACCESS_DENIED, failure + "機碼以唯讀方式開啟");
    bool deleted = false;
    try {
        Hive().Update([&](RegistryKey& root) {
            RegistryKey* key = root.Find(current_);
            // A key deleted since it was opened is not made again. The flag is raised as an error
            // after the try block, where the handler cannot add the prefix a second time.
            deleted = !key;
            if (key)
                key->SetValue(std::move(value));
            return key != nullptr;
        });
    } catch (const ERegistryException& e) {
        throw ERegistryException(e.ErrorCode(), failure + e.Message());
    }
    if (deleted)
        throw ERegistryException(ERROR_KEY_DELETED, failure + "機碼已被刪除");
}

bool TRegistry::WriteStrings(const std::vector<TRegistryString>& strings) {
    std::vector<std::vector<std::string>> paths(strings.size());
    // Resolves all paths before touching the hive, so one bad path means nothing is written.
    for (size_t i = 0; i < strings.size(); ++i)
        if (!ResolvePath(strings[i].key, paths[i]))
            return false;
    try {
        Hive().Update([&](RegistryKey& root) {
            for (size_t i = 0; i < strings.size(); ++i) {
                RegistryKey* at = &root;
                for (const std::string& step : paths[i]) {
                    RegistryKey* next = at->FindSubKey(step);
                    at = next ? next : &at->AddSubKey(step);
                }
                // A key and name given twice end with the later value.
                at->SetValue(RegistryValue{strings[i].name, rdString, strings[i].value, 0});
            }
            // An empty list writes nothing yet counts as success.
            return !strings.empty();
        });
    } catch (const ERegistryException& e) {
        return Failed(e);
    }
    lastError_ = ERROR_SUCCESS;
    lastErrorText_.clear();
    return true;
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    WriteValue(RegistryValue{name, rdString, value, 0});
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
    WriteValue(RegistryValue{name, rdInteger, {}, value});
}

void TRegistry::WriteBinaryData(const std::string& name, const std::vector<uint8_t>& data) {
    WriteValue(RegistryValue{name, rdBinary, std::string(data.begin(), data.end()), 0});
}
