#pragma once
// In-process component objects: interface ids, an IUnknown-like base with
// reference counts, class factories that shared modules export through
// DllGetClassObject, and creation by class id or ProgID.
//
// A class is registered under a classes key like on Windows:
//   CLSID\{clsid}\InprocServer32  default value: the module's absolute path
//   CLSID\{clsid}\ProgID          default value: the ProgID
//   <ProgID>\CLSID                default value: {clsid}
// Two classes keys are read, the user's ("Software\Classes" of
// HKEY_CURRENT_USER) before the machine's (HKEY_CLASSES_ROOT), as the classes
// root of Windows merges them; registration writes the user's, so a
// per-user install needs no rights on the machine's hive. "Registered" means
// the ProgID key exists in either. A module is loaded once, the first time
// one of its classes is created, and stays loaded for the run.
//
// Interfaces are C++ classes with virtual members compiled by the same
// compiler as the program; their texts are UTF-16 (std::u16string) where the
// components take wide strings.
#include "helpers/Exception.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8u);
inline constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    std::array<uint8_t, 8> Data4{};

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;

namespace comdetail {
constexpr uint32_t HexValue(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<uint32_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<uint32_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<uint32_t>(c - 'a' + 10);
    throw "not a hexadecimal digit";
}
constexpr uint32_t HexRun(std::string_view text, size_t from, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = value * 16 + HexValue(text[from + i]);
    return value;
}
} // namespace comdetail

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"; anything else is refused (at
// compile time where the text is a constant).
constexpr GUID MakeGUID(std::string_view text) {
    if (text.size() != 38 || text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' ||
        text[24] != '-' || text[37] != '}')
        throw "not a GUID text";
    GUID guid;
    guid.Data1 = comdetail::HexRun(text, 1, 8);
    guid.Data2 = static_cast<uint16_t>(comdetail::HexRun(text, 10, 4));
    guid.Data3 = static_cast<uint16_t>(comdetail::HexRun(text, 15, 4));
    guid.Data4[0] = static_cast<uint8_t>(comdetail::HexRun(text, 20, 2));
    guid.Data4[1] = static_cast<uint8_t>(comdetail::HexRun(text, 22, 2));
    for (size_t i = 0; i < 6; ++i)
        guid.Data4[2 + i] = static_cast<uint8_t>(comdetail::HexRun(text, 25 + 2 * i, 2));
    return guid;
}
// The GUID in its registry form, upper-case digits in braces.
std::string GUIDToString(const GUID& guid);
// The GUID of a registry text; false for any other text.
bool StringToGUID(std::string_view text, GUID& guid);

class IUnknown {
public:
    static constexpr IID IID_ = MakeGUID("{00000000-0000-0000-C000-000000000046}");
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    static constexpr IID IID_ = MakeGUID("{00000001-0000-0000-C000-000000000046}");
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// The exports of a module of component classes.
extern "C" {
using DllGetClassObjectProc = HRESULT (*)(const CLSID& clsid, const IID& iid, void** object);
using DllRegisterServerProc = HRESULT (*)();
}

// A failed call of a component or of its creation: the HRESULT and a text
// that can be shown.
class EOleSysError : public Exception {
public:
    EOleSysError(HRESULT code, const std::string& message) : Exception(message), code_(code) {}
    HRESULT ErrorCode() const { return code_; }

private:
    HRESULT code_;
};

// The system's text of an HRESULT ("類別未登錄" for REGDB_E_CLASSNOTREG, ...),
// with the code in hexadecimal.
std::string OleErrorText(HRESULT hr);
// Raises EOleSysError for a failed result.
void OleCheck(HRESULT hr);

// An owning interface reference: AddRef on copy, Release when dropped.
template <class I> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes over a reference the caller already holds.
    static ComPtr Attach(I* raw) {
        ComPtr p;
        p.raw_ = raw;
        return p;
    }
    ComPtr(const ComPtr& other) : raw_(other.raw_) {
        if (raw_)
            raw_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(raw_, other.raw_);
        return *this;
    }
    ~ComPtr() { Reset(); }

    void Reset() {
        if (I* raw = std::exchange(raw_, nullptr))
            raw->Release();
    }
    I* Get() const { return raw_; }
    // Gives up the reference without releasing it.
    I* Detach() { return std::exchange(raw_, nullptr); }
    I* operator->() const { return raw_; }
    I& operator*() const { return *raw_; }
    explicit operator bool() const { return raw_ != nullptr; }
    // For out parameters: the reference is dropped first.
    void** PutVoid() {
        Reset();
        return reinterpret_cast<void**>(&raw_);
    }

    // The object's interface J; empty when it has none.
    template <class J> ComPtr<J> As() const {
        ComPtr<J> result;
        if (raw_)
            raw_->QueryInterface(J::IID_, result.PutVoid());
        return result;
    }

private:
    I* raw_ = nullptr;
};

// Base of a component class implementing the interfaces Is: counts its
// references and answers QueryInterface for IUnknown and each of Is; the
// object deletes itself when the last reference goes.
template <class... Is> class TComObject : public Is... {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        const bool found = iid == IUnknown::IID_
                               ? (*object = static_cast<IUnknown*>(static_cast<First*>(this)), true)
                               : ((iid == Is::IID_ ? (*object = static_cast<Is*>(this), true) : false) || ...);
        if (!found)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        const uint32_t left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~TComObject() = default;

private:
    using First = std::tuple_element_t<0, std::tuple<Is...>>;
    std::atomic<uint32_t> references_{0};
};

// The class factory of a component class T (default-constructible).
template <class T> class TClassFactory : public TComObject<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        T* instance = nullptr;
        try {
            instance = new T();
        } catch (...) {
            return E_FAIL;
        }
        instance->AddRef();
        const HRESULT hr = instance->QueryInterface(iid, object);
        instance->Release();
        return hr;
    }
    HRESULT LockServer(bool) override { return S_OK; }
};

// For a module's DllGetClassObject: the factory of T when clsid is T's.
template <class T> HRESULT GetClassObjectOf(const CLSID& wanted, const CLSID& clsid, const IID& iid,
                                            void** object) {
    if (!(wanted == clsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new TClassFactory<T>();
    factory->AddRef();
    const HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
}

// ---- a module's objects ----
// Each module links its own platform library with hidden symbols, so these
// counts are the module's: its live objects and the locks its class objects
// hold for their clients.
void ComModuleAddObject();
void ComModuleReleaseObject();
void ComModuleLock(bool lock);
// DllCanUnloadNow: S_OK when no object and no lock is alive, else S_FALSE.
HRESULT ComModuleCanUnloadNow();

// A component class whose objects the module counts.
template <class... Is> class TCountedComObject : public TComObject<Is...> {
public:
    TCountedComObject() { ComModuleAddObject(); }
    TCountedComObject(const TCountedComObject&) = delete;
    TCountedComObject& operator=(const TCountedComObject&) = delete;

protected:
    ~TCountedComObject() override { ComModuleReleaseObject(); }
};

// The class object of a module's class T: LockServer holds the module.
template <class T> class TModuleClassFactory : public TClassFactory<T> {
public:
    HRESULT LockServer(bool lock) override {
        ComModuleLock(lock);
        return S_OK;
    }
};

// For a module's DllGetClassObject: the class object of T when clsid is T's,
// made on the first request and kept while the module is loaded.
template <class T> HRESULT GetKeptClassObjectOf(const CLSID& wanted, const CLSID& clsid, const IID& iid,
                                                void** object) {
    if (!(wanted == clsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    static ComPtr<IClassFactory> kept = [] {
        auto* factory = new TModuleClassFactory<T>();
        factory->AddRef();
        return ComPtr<IClassFactory>::Attach(factory);
    }();
    return kept->QueryInterface(iid, object);
}

// The absolute path of the shared module that holds `address`.
std::string ModulePathOf(const void* address);
// Marks a module's export (DllRegisterServer, DllGetClassObject, ...).
#define COM_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

// ---- registration ----

// The key "\" + progID exists in the user's or the machine's classes.
bool ProgIDRegistered(const std::string& progID);
// Writes the class's keys into the user's classes (the ProgID ones only when
// progID is not empty).
void RegisterComClass(const CLSID& clsid, const std::string& progID, const std::string& modulePath);
// Removes the class's keys from the user's classes.
void UnregisterComClass(const CLSID& clsid, const std::string& progID);

// A class's full registration as a module's registry script writes it:
//   <ProgID>.1              "<description>", CLSID
//   <ProgID>                "<description>", CLSID, CurVer = <ProgID>.1
//   CLSID\{clsid}           "<description>" (replaced whole), ProgID = <ProgID>.1,
//                           VersionIndependentProgID, Programmable, TypeLib,
//                           InprocServer32 = the module's path, ThreadingModel
struct TComClassRegistration {
    CLSID clsid;
    std::string progID;      // version-independent
    std::string description; // "SignedData Class"
    GUID typeLib;
    std::string threadingModel = "Apartment";
};
// A refused write raises EOleSysError with 0x80070000 + the registry's error.
void RegisterComClass(const TComClassRegistration& entry, const std::string& modulePath);
void UnregisterComClass(const TComClassRegistration& entry);
// The HRESULT of a registry (Windows) error code.
HRESULT HResultFromRegistryError(int error);
// The work of a module's DllRegisterServer or DllUnregisterServer: runs it and
// answers S_OK, or the HRESULT of the EOleSysError or registry error it raised.
HRESULT RegistrationResult(const std::function<void()>& work);

using DllUnregisterServerProc = HRESULT (*)();
// Loads the module by its absolute path and runs its DllRegisterServer /
// DllUnregisterServer; CO_E_DLLNOTFOUND or CO_E_ERRORINDLL when it cannot.
HRESULT RegisterComModule(const std::string& modulePath);
HRESULT UnregisterComModule(const std::string& modulePath);
// Some class, the user's or the machine's, has the module as its server.
bool ModuleRegistered(const std::string& modulePath);
// What RegisterProgramModules did, by module file name.
struct TModuleRegistration {
    std::vector<std::string> registered;
    std::vector<std::string> failed;
};
// Registers the component modules of the folder ("lib*.so" exporting
// DllRegisterServer) that no class names as its server yet, as an installed
// system has them: the modules that ship beside the program are usable
// without a separate registration step. Modules without the export are
// libraries and are left alone.
TModuleRegistration RegisterProgramModules(const std::string& folder);
// The class id the ProgID names; false when it names none.
bool CLSIDFromProgID(const std::string& progID, CLSID& clsid);

// ---- creation ----

// Creates the object of the registered class and asks it for the interface
// (CoCreateInstance in process). Raises EOleSysError: class not registered,
// module missing or without DllGetClassObject, no such class or interface.
// The result holds one reference.
void* CreateComObjectRaw(const CLSID& clsid, const IID& iid);
template <class I> ComPtr<I> CreateComObject(const CLSID& clsid) {
    return ComPtr<I>::Attach(static_cast<I*>(CreateComObjectRaw(clsid, I::IID_)));
}
