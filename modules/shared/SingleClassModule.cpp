/*
 * Implements the COM exports on top of the module's ModuleClass and GetModuleClassObject.
 * ModuleFile finds the path to register from the address of ModuleClass, so that function must be
 * linked into the module itself.
 */
#include "modules/shared/SingleClassModule.h"

// ModuleClass is defined in the module itself.
std::string ModuleFile() { return ModulePathOf(reinterpret_cast<const void*>(&ModuleClass)); }

COM_MODULE_EXPORT HRESULT DllRegisterServer() {
    return RegistrationResult([] { RegisterComClass(ModuleClass(), ModuleFile()); });
}

COM_MODULE_EXPORT HRESULT DllUnregisterServer() {
    return RegistrationResult([] { UnregisterComClass(ModuleClass()); });
}

COM_MODULE_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
    // The caller's pointer is cleared before the lookup, so a failure does not leave an old value
    // in it.
    if (!object)
        return E_POINTER;
    *object = nullptr;
    return GetModuleClassObject(clsid, iid, object);
}

COM_MODULE_EXPORT HRESULT DllCanUnloadNow() { return ComModuleCanUnloadNow(); }
