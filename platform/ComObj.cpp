/*
 * Turns class ids and ProgIDs into live objects by way of the registry: a lookup finds the module
 * path under a class's InprocServer32 key, the module is loaded, and its class factory makes the
 * object. Registration is the other direction, writing those keys for one class or having modules
 * write them through their own exports. Lookups and registration share the same key layout, so a
 * change to one must be matched in the other. Two counters of objects and locks answer whether a
 * module may be unloaded. Failures travel as EOleSysError, as an HRESULT or as a plain false,
 * depending on the entry point.
 */
#include "platform/ComObj.h"

#include "platform/Registry.h"
#include "platform/SharedModule.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The leading backslash lets the result stand alone under HKEY_CLASSES_ROOT or be appended to
// UserClassesKey.
std::string ClassKey(const CLSID& clsid) { return "\\CLSID\\" + GUIDToString(clsid); }

// The classes of the user, which come before the machine's.
constexpr const char* UserClassesKey = "\\Software\\Classes";

// The default value of a class key, the user's before the machine's; empty
// when neither has it.
std::string DefaultValue(const std::string& key) {
    // The choice falls on whether the user's key opens, not on its value: an existing user key
    // with an empty default still hides the machine's.
    TRegistry user(HKEY_CURRENT_USER);
    if (user.OpenKeyReadOnly(UserClassesKey + key))
        return user.ReadString("");
    TRegistry machine(HKEY_CLASSES_ROOT);
    if (!machine.OpenKeyReadOnly(key))
        return {};
    return machine.ReadString("");
}

// Some class under the CLSID key of the root's classes key has the module as its server.
bool AnyClassServedBy(HKEY root, const std::string& classesKey, const std::string& modulePath) {
    TRegistry registry(root);
    if (!registry.OpenKeyReadOnly(classesKey + "\\CLSID"))
        return false;
    // The comparison is of exact strings, so another spelling of the same file, such as a relative
    // path or a symbolic link, does not match. Classes without an InprocServer32 key are passed
    // over.
    for (const std::string& clsid : registry.GetKeyNames()) {
        TRegistry server(root);
        if (server.OpenKeyReadOnly(classesKey + "\\CLSID\\" + clsid + "\\InprocServer32") &&
            server.ReadString("") == modulePath)
            return true;
    }
    return false;
}

[[noreturn]] void RefusedWrite(int error, const std::string& key, const std::string& reason) {
    throw EOleSysError(HResultFromRegistryError(error), "無法寫入元件登錄 " + key + ": " + reason);
}

// A class's keys and values in one change of the hive: a registration is
// written whole or not at all, and a first start writes each class once.
void WriteStrings(TRegistry& registry, const std::vector<TRegistryString>& strings) {
    // The list must not be empty, since a refusal is reported under its first key, whichever entry
    // was refused.
    if (!registry.WriteStrings(strings))
        RefusedWrite(registry.LastError(), strings.front().key, registry.LastErrorText());
}

std::atomic<long> liveObjects{0};
std::atomic<long> serverLocks{0};

// Works with a loader object of its own and leaves the Modules() map untouched. The export must
// take no arguments and return an HRESULT; its result is passed on unchanged.
HRESULT CallModuleExport(const std::string& path, const char* name) {
    TSharedModule module;
    if (!module.Load(path))
        return CO_E_DLLNOTFOUND;
    HRESULT (*proc)() = nullptr;
    if (!module.Bind(name, proc))
        return CO_E_ERRORINDLL;
    return proc();
}

// Modules stay loaded for the run: their objects may be held until exit.
struct LoadedModules {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<TSharedModule>> byPath;
};
LoadedModules& Modules() {
    // Allocated once and never deleted, so no static destructor drops the modules at exit while
    // other statics may still hold their objects.
    static auto* modules = new LoadedModules;
    return *modules;
}

DllGetClassObjectProc ClassObjectProc(const std::string& path) {
    LoadedModules& modules = Modules();
    // Held through the load as well, so two threads asking for the same path cannot both load it.
    std::lock_guard guard(modules.lock);
    // A first request inserts an empty slot. If the load fails the slot stays empty, and the next
    // request for that path tries again.
    auto& module = modules.byPath[path];
    if (!module) {
        auto loading = std::make_unique<TSharedModule>();
        if (!loading->Load(path))
            throw EOleSysError(CO_E_DLLNOTFOUND, OleErrorText(CO_E_DLLNOTFOUND) + ": " + loading->LastError());
        module = std::move(loading);
    }
    DllGetClassObjectProc proc = nullptr;
    // Looked up on each call, even for a module already loaded; one without the export stays in
    // the map.
    if (!module->Bind("DllGetClassObject", proc))
        throw EOleSysError(CO_E_ERRORINDLL, OleErrorText(CO_E_ERRORINDLL) + ": " + path);
    return proc;
}

} // namespace

std::string GUIDToString(const GUID& guid) {
    // 38 characters of GUID text plus the terminating zero.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1,
                  guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                  guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

bool StringToGUID(std::string_view text, GUID& guid) {
    try {
        // MakeGUID throws a string literal for malformed text, before the assignment, so guid
        // keeps its old value when the answer is false.
        guid = MakeGUID(text);
        return true;
    } catch (const char*) {
        return false;
    }
}

std::string OleErrorText(HRESULT hr) {
    // Codes without a case below keep this general text. REGDB_E_CLASSNOTREG, for example, gives
    // "類別未登錄 (0x80040154)".
    const char* text = "元件呼叫失敗";
    switch (hr) {
    case E_NOTIMPL: text = "未實作"; break;
    case E_NOINTERFACE: text = "不支援此介面"; break;
    case E_POINTER: text = "無效的指標"; break;
    case E_INVALIDARG: text = "參數錯誤"; break;
    case CLASS_E_NOAGGREGATION: text = "類別不支援彙總"; break;
    case CLASS_E_CLASSNOTAVAILABLE: text = "元件不提供此類別"; break;
    case REGDB_E_CLASSNOTREG: text = "類別未登錄"; break;
    case CO_E_DLLNOTFOUND: text = "找不到元件模組"; break;
    case CO_E_ERRORINDLL: text = "元件模組錯誤"; break;
    default: break;
    }
    char code[16];
    std::snprintf(code, sizeof code, "%08X", static_cast<uint32_t>(hr));
    return std::string(text) + " (0x" + code + ")";
}

void OleCheck(HRESULT hr) {
    if (Failed(hr))
        throw EOleSysError(hr, OleErrorText(hr));
}

bool ProgIDRegistered(const std::string& progID) {
    // The inner parentheses build a std::string first; two plain character pointers cannot be
    // added.
    return TRegistry(HKEY_CURRENT_USER).KeyExists(UserClassesKey + ("\\" + progID)) ||
           TRegistry(HKEY_CLASSES_ROOT).KeyExists("\\" + progID);
}

void RegisterComClass(const CLSID& clsid, const std::string& progID, const std::string& modulePath) {
    const std::string classes = UserClassesKey;
    std::vector<TRegistryString> strings = {{classes + ClassKey(clsid) + "\\InprocServer32", "", modulePath}};
    if (!progID.empty())
        strings.insert(strings.end(), {{classes + ClassKey(clsid) + "\\ProgID", "", progID},
                                       {classes + "\\" + progID + "\\CLSID", "", GUIDToString(clsid)}});
    TRegistry registry(HKEY_CURRENT_USER);
    WriteStrings(registry, strings);
}

HRESULT HResultFromRegistryError(int error) {
    // Zero is success and a negative value passes through as an HRESULT already. A positive code
    // goes into the low 16 bits: 5 becomes 0x80070005.
    if (error <= 0)
        return error == 0 ? S_OK : static_cast<HRESULT>(error);
    return static_cast<HRESULT>(0x80070000u | (static_cast<uint32_t>(error) & 0xFFFFu));
}

HRESULT RegistrationResult(const std::function<void()>& work) {
    try {
        work();
    } catch (const EOleSysError& e) {
        // Keeps the code the error carries; registry exceptions are converted below. Exceptions of
        // other types pass through to the caller.
        return e.ErrorCode();
    } catch (const ERegistryException& e) {
        return HResultFromRegistryError(e.ErrorCode());
    }
    return S_OK;
}

void RegisterComClass(const TComClassRegistration& entry, const std::string& modulePath) {
    TRegistry registry(HKEY_CURRENT_USER);
    const std::string classes = UserClassesKey;
    const std::string clsid = GUIDToString(entry.clsid);
    const std::string versioned = entry.progID + ".1";
    // The class key starts afresh; the names' keys lie elsewhere.
    const std::string key = classes + ClassKey(entry.clsid);
    // Clears values and subkeys of an earlier registration that the list below would not
    // overwrite. It is a separate change of the hive, made before the write.
    if (registry.KeyExists(key) && !registry.DeleteKey(key))
        RefusedWrite(registry.LastError(), key, registry.LastErrorText());
    WriteStrings(registry, {{classes + "\\" + versioned, "", entry.description},
                            {classes + "\\" + versioned + "\\CLSID", "", clsid},
                            {classes + "\\" + entry.progID, "", entry.description},
                            {classes + "\\" + entry.progID + "\\CLSID", "", clsid},
                            {classes + "\\" + entry.progID + "\\CurVer", "", versioned},
                            {key, "", entry.description},
                            {key + "\\ProgID", "", versioned},
                            {key + "\\VersionIndependentProgID", "", entry.progID},
                            {key + "\\Programmable", "", ""},
                            {key + "\\InprocServer32", "", modulePath},
                            {key + "\\InprocServer32", "ThreadingModel", entry.threadingModel},
                            {key + "\\TypeLib", "", GUIDToString(entry.typeLib)}});
}

void UnregisterComClass(const TComClassRegistration& entry) {
    TRegistry registry(HKEY_CURRENT_USER);
    // Only the versioned name is removed here; the overload called next removes the class key and
    // the plain ProgID.
    registry.DeleteKey(std::string(UserClassesKey) + "\\" + entry.progID + ".1");
    UnregisterComClass(entry.clsid, entry.progID);
}

HRESULT RegisterComModule(const std::string& modulePath) { return CallModuleExport(modulePath, "DllRegisterServer"); }

HRESULT UnregisterComModule(const std::string& modulePath) {
    return CallModuleExport(modulePath, "DllUnregisterServer");
}

void ComModuleAddObject() { ++liveObjects; }
void ComModuleReleaseObject() { --liveObjects; }
void ComModuleLock(bool lock) {
    if (lock)
        ++serverLocks;
    else
        --serverLocks;
}
// Both answers count as success for Succeeded(), so a caller has to compare with S_OK.
HRESULT ComModuleCanUnloadNow() { return liveObjects == 0 && serverLocks == 0 ? S_OK : S_FALSE; }

std::string ModulePathOf(const void* address) {
    // dladdr returns 0 when no loaded module contains the address; the answer is then empty.
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return {};
    return info.dli_fname;
}

void UnregisterComClass(const CLSID& clsid, const std::string& progID) {
    TRegistry registry(HKEY_CURRENT_USER);
    const std::string classes = UserClassesKey;
    registry.DeleteKey(classes + ClassKey(clsid));
    // Without this test an empty progID would name the classes key itself, and the deletion would
    // be aimed at every class of the user.
    if (!progID.empty())
        registry.DeleteKey(classes + "\\" + progID);
}

bool ModuleRegistered(const std::string& modulePath) {
    try {
        return AnyClassServedBy(HKEY_CURRENT_USER, UserClassesKey, modulePath) ||
               AnyClassServedBy(HKEY_CLASSES_ROOT, "", modulePath);
    } catch (const ERegistryException&) {
        // An unreadable registry counts as not registered, so RegisterProgramModules goes on to
        // try the module.
        return false;
    }
}

TModuleRegistration RegisterProgramModules(const std::string& folder) {
    TModuleRegistration outcome;
    std::error_code error;
    std::vector<std::filesystem::path> modules;
    // With the error code passed, a folder that cannot be opened yields no entries and so an empty
    // outcome instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("lib") && name.ends_with(".so") && entry.is_regular_file(error))
            modules.push_back(std::filesystem::absolute(entry.path(), error));
    }
    // Directory order is unspecified; sorting makes the order of registration and of the reported
    // names repeatable.
    std::sort(modules.begin(), modules.end());
    for (const std::filesystem::path& path : modules) {
        // Skips only when the registry holds this same absolute path.
        if (ModuleRegistered(path.string()))
            continue;
        TSharedModule module;
        DllRegisterServerProc registerServer = nullptr;
        if (!module.Load(path)) {
            outcome.failed.push_back(path.filename().string());
            continue;
        }
        if (!module.Bind("DllRegisterServer", registerServer))
            continue; // a library, no component module
        // Stays false when the export throws, so the module is listed as failed and the loop goes
        // on to the next.
        bool done = false;
        try {
            done = Succeeded(registerServer());
        } catch (...) { // a module's own exception types are not ours to name
        }
        (done ? outcome.registered : outcome.failed).push_back(path.filename().string());
    }
    return outcome;
}

bool CLSIDFromProgID(const std::string& progID, CLSID& clsid) {
    // An unknown ProgID yields empty text, which is not 38 characters long and so fails as a GUID.
    return StringToGUID(DefaultValue("\\" + progID + "\\CLSID"), clsid);
}

void* CreateComObjectRaw(const CLSID& clsid, const IID& iid) {
    std::string path;
    try {
        path = DefaultValue(ClassKey(clsid) + "\\InprocServer32");
    } catch (const ERegistryException& e) {
        // Recast so that a registry failure reaches the caller as the same error type as a missing
        // class.
        throw EOleSysError(REGDB_E_CLASSNOTREG, OleErrorText(REGDB_E_CLASSNOTREG) + ": " + e.what());
    }
    if (path.empty())
        throw EOleSysError(REGDB_E_CLASSNOTREG, OleErrorText(REGDB_E_CLASSNOTREG));
    DllGetClassObjectProc getClassObject = ClassObjectProc(path);

    ComPtr<IClassFactory> factory;
    OleCheck(getClassObject(clsid, IClassFactory::IID_, factory.PutVoid()));
    // A module may report success yet leave the pointer null; this stops the call below from going
    // through it.
    if (!factory)
        throw EOleSysError(E_POINTER, OleErrorText(E_POINTER));
    void* object = nullptr;
    // The null outer means no aggregation. The reference obtained here passes to the caller, while
    // the factory's own is released on return or throw.
    OleCheck(factory->CreateInstance(nullptr, iid, &object));
    if (!object)
        throw EOleSysError(E_NOINTERFACE, OleErrorText(E_NOINTERFACE));
    return object;
}
