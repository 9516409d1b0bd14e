// The citizen-card security client "WLKSecurityClient": its exports, its
// class objects and its registration.
#include "modules/securityclient/AuthUser.h"
#include "modules/securityclient/CertTool.h"
#include "modules/securityclient/EnvelopedData.h"
#include "modules/securityclient/SecurityClientPrompts.h"
#include "modules/securityclient/SignedData.h"
#include "modules/securityclient/Utility.h"
#include "modules/securityclient/vxlibP11.h"
#include "modules/securityclient/widgets/SecurityClientDialogs.h"

#include "platform/ComObj.h"
#include "platform/Registry.h"
#include "platform/components/WLKSECURITYCLIENTLib_TLB.h"

#include <vector>

namespace {

// No members of its own.
class TSecurityClient : public TCountedComObject<ISecurityClient> {};

// Pairs what the registry needs with the function that hands out the class object, so
// registration, removal and DllGetClassObject read one table and cannot disagree about which
// classes exist.
struct TModuleClass {
    TComClassRegistration registration;
    HRESULT (*classObject)(const CLSID& wanted, const CLSID& clsid, const IID& iid, void** object);
};

// The library id is the same for each class, and the description is derived from the name:
// "Utility" gives "Utility Class".
TComClassRegistration Registration(const CLSID& clsid, const char* progID, const char* name) {
    return {clsid, progID, std::string(name) + " Class", LIBID_WLKSECURITYCLIENTLib};
}

// The table is built on the first call, not while the module loads, so it does not depend on the
// order in which static objects are initialized. A new class needs just one more row here to be
// registered, unregistered and created.
const std::vector<TModuleClass>& ModuleClasses() {
    static const std::vector<TModuleClass> classes = {
        {Registration(CLASS_SignedData, SignedDataProgID, "SignedData"), GetKeptClassObjectOf<TSignedData>},
        {Registration(CLASS_EnvelopedData, EnvelopedDataProgID, "EnvelopedData"), GetKeptClassObjectOf<TEnvelopedData>},
        {Registration(CLASS_AuthUser, AuthUserProgID, "AuthUser"), GetKeptClassObjectOf<TAuthUser>},
        {Registration(CLASS_SecurityClient, SecurityClientProgID, "SecurityClient"),
         GetKeptClassObjectOf<TSecurityClient>},
        {Registration(CLASS_Utility, UtilityProgID, "Utility"), GetKeptClassObjectOf<TUtility>},
        {Registration(CLASS_CertTool, CertToolProgID, "CertTool"), GetKeptClassObjectOf<TCertTool>},
    };
    return classes;
}

// The trailing backslash lets a card type's name be appended directly to form its own key.
constexpr const char* SmartCardsKey = "\\SOFTWARE\\Microsoft\\Cryptography\\Calais\\SmartCards\\";

// Writes one key per card type and stops at the first failure by throwing; the keys written before
// it stay.
void RegisterCardTypes() {
    TRegistry registry(HKEY_LOCAL_MACHINE);
    for (const TCardType& type : RegisteredCardTypes()) {
        // The second argument asks for a missing key to be created, so a false result is a real
        // registry failure.
        if (!registry.OpenKey(SmartCardsKey + std::string(type.name), true))
            throw EOleSysError(HResultFromRegistryError(registry.LastError()), registry.LastErrorText());
        // OpenKey reports failure by its result, but the writes report it by exception. Both
        // become an EOleSysError that carries an HRESULT, so the caller sees one kind of error.
        try {
            registry.WriteBinaryData("ATR", type.atr);
            registry.WriteBinaryData("ATRMask", type.atrMask);
        } catch (const ERegistryException& e) {
            throw EOleSysError(HResultFromRegistryError(e.ErrorCode()), e.what());
        }
        registry.CloseKey();
    }
}

// The address of a function defined here identifies this module, so the path is that of the
// library and not of the program that loaded it.
std::string ThisModule() { return ModulePathOf(reinterpret_cast<const void*>(&RegisterCardTypes)); }

// Runs while the library is being loaded, before a caller can reach an export, so
// SecurityClientUseTestSeams replaces these dialogs and is not itself overwritten by them.
__attribute__((constructor)) void ModuleLoaded() { InstallSecurityClientDialogs(); }

} // namespace

COM_MODULE_EXPORT HRESULT DllRegisterServer() {
    return RegistrationResult([] {
        // Card types come first: if one cannot be written, the exception leaves the lambda before
        // a class is registered.
        RegisterCardTypes();
        const std::string path = ThisModule();
        for (const TModuleClass& moduleClass : ModuleClasses())
            RegisterComClass(moduleClass.registration, path);
    });
}

COM_MODULE_EXPORT HRESULT DllUnregisterServer() {
    return RegistrationResult([] {
        for (const TModuleClass& moduleClass : ModuleClasses())
            UnregisterComClass(moduleClass.registration);
    });
}

COM_MODULE_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
    // The pointer is cleared before the search, so a caller that asks for an unknown class gets
    // null along with the error code.
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The id is passed as both the wanted and the offered class, because the comparison has
    // already shown that the two are equal.
    for (const TModuleClass& moduleClass : ModuleClasses())
        if (moduleClass.registration.clsid == clsid)
            return moduleClass.classObject(clsid, clsid, iid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}

COM_MODULE_EXPORT HRESULT DllCanUnloadNow() { return ComModuleCanUnloadNow(); }

// For tests that drive the module without a reader daemon or a user: the
// reader list and the prompts of the module's card operations. Without
// prompts the module keeps its own dialogs, for tests where a user answers them.
COM_MODULE_EXPORT void SecurityClientUseTestSeams(std::shared_ptr<ICardReaderService> readers,
                                                  std::unique_ptr<ISecurityClientPrompts> prompts) {
    // The reader service is replaced on each call, whereas the prompts change only when some are
    // given.
    vxlibP11().UseReaderService(std::move(readers));
    if (prompts)
        SetSecurityClientPrompts(std::move(prompts));
}

// For tests that change a PIN without waiting: the pause between the tries
// of opening the card session.
COM_MODULE_EXPORT void SecurityClientUseRetryPause(TCardRetryPause pause) { SetCardRetryPause(std::move(pause)); }
