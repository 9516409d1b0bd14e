// A module as the update list's "R" items name them: its DllRegisterServer
// registers one class under its own path.
#include "platform/ComObj.h"

#include <dlfcn.h>

#include <string>

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
constexpr CLSID CLASS_UpdateTest = MakeGUID("{5B1C7A52-3E0F-4D8C-9A61-2F7E4B0D9C13}");

std::string OwnPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&OwnPath), &info) == 0 || !info.dli_fname)
        return {};
    return info.dli_fname;
}
} // namespace

MODULE_EXPORT HRESULT DllRegisterServer() {
    try {
        RegisterComClass(CLASS_UpdateTest, "UpdateTest.Module", OwnPath());
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

MODULE_EXPORT HRESULT DllUnregisterServer() {
    try {
        UnregisterComClass(CLASS_UpdateTest, "UpdateTest.Module");
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}
