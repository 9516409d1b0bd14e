#pragma once
// The exports of a signing module that serves one class: DllRegisterServer,
// DllUnregisterServer, DllGetClassObject and DllCanUnloadNow. The module
// links this unit and defines the two functions below.
#include "platform/ComObj.h"

#include <string>

// The class the module serves and registers.
const TComClassRegistration& ModuleClass();
// The class object for `clsid` (GetKeptClassObjectOf of the module's class);
// `object` is not null and already cleared.
HRESULT GetModuleClassObject(const CLSID& clsid, const IID& iid, void** object);

// The absolute path of the module's own file.
std::string ModuleFile();
