/*
 * Checks what registering the built module writes to the registry, what unregistering takes away
 * again, and when the module says it can be unloaded. The fixture registers the module before a
 * test body runs, so a test that needs the classes absent unregisters first. Class keys are looked
 * up in the user's hive and card types in the machine's, which is why the two halves can be told
 * apart after an unregistering or a refused registration. The unload test asks the module's own
 * exports directly.
 */
#include "modules/securityclient/tests/SecurityClientModuleTest.h"

#include "modules/securityclient/vxlibP11.h"

namespace {

// A value of the user's classes, where the module registers.
std::string ClassesValue(const std::string& key, const std::string& name = "") {
    // A key that does not open gives "<missing>", which keeps a removed class apart from a key
    // whose value is empty, as Programmable's is.
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly("\\Software\\Classes" + key))
        return "<missing>";
    return registry.ReadString(name);
}

const std::string SignedDataKey = "\\CLSID\\" + GUIDToString(CLASS_SignedData);

TEST_F(SecurityClientModuleTest, RegistersItsClassesAndCardTypes) {
    CLSID clsid;
    ASSERT_TRUE(CLSIDFromProgID("WLKSecurityClient.SignedData", clsid));
    EXPECT_EQ(clsid, CLASS_SignedData);
    EXPECT_EQ(ClassesValue("\\WLKSecurityClient.SignedData"), "SignedData Class");
    EXPECT_EQ(ClassesValue("\\WLKSecurityClient.SignedData\\CurVer"), "WLKSecurityClient.SignedData.1");
    EXPECT_EQ(ClassesValue("\\WLKSecurityClient.SignedData.1\\CLSID"), GUIDToString(CLASS_SignedData));
    EXPECT_EQ(ClassesValue(SignedDataKey), "SignedData Class");
    EXPECT_EQ(ClassesValue(SignedDataKey + "\\ProgID"), "WLKSecurityClient.SignedData.1");
    EXPECT_EQ(ClassesValue(SignedDataKey + "\\VersionIndependentProgID"), "WLKSecurityClient.SignedData");
    EXPECT_EQ(ClassesValue(SignedDataKey + "\\Programmable"), "");
    EXPECT_EQ(ClassesValue(SignedDataKey + "\\InprocServer32"), modulePath);
    EXPECT_EQ(ClassesValue(SignedDataKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(ClassesValue(SignedDataKey + "\\TypeLib"), "{14BFB081-EBFE-4B74-9D1B-AAA1FFE5274B}");
    for (const char* progID : {EnvelopedDataProgID, AuthUserProgID, SecurityClientProgID})
        EXPECT_TRUE(ProgIDRegistered(progID)) << progID;
    EXPECT_EQ(ClassesValue("\\WLKSecurityClient.AuthUser"), "AuthUser Class");

    // The card types stay after unregistering; the classes go.
    ASSERT_EQ(UnregisterComModule(modulePath), S_OK);
    EXPECT_FALSE(ProgIDRegistered("WLKSecurityClient.SignedData"));
    EXPECT_FALSE(ProgIDRegistered("WLKSecurityClient.SignedData.1"));
    EXPECT_EQ(ClassesValue(SignedDataKey), "<missing>");
    // Read after the unregistering, so a card type removed along with the classes fails here.
    TRegistry machineKeys(HKEY_LOCAL_MACHINE);
    for (const TCardType& type : RegisteredCardTypes()) {
        ASSERT_TRUE(machineKeys.OpenKeyReadOnly(std::string("\\SOFTWARE\\Microsoft\\Cryptography\\Calais\\SmartCards\\") +
                                                type.name))
            << type.name;
        EXPECT_EQ(machineKeys.ReadBinaryData("ATR"), type.atr);
        EXPECT_EQ(machineKeys.ReadBinaryData("ATRMask"), type.atrMask);
        EXPECT_EQ(type.atr.size(), std::string(type.name) == "SafeSignCard" ? 16u : 17u);
    }
}

TEST_F(SecurityClientModuleTest, ReadOnlyMachineFolderRefusesRegistrationWithNoClassKeys) {
    // The fixture has already registered the classes; without this call the checks below would
    // find those keys and say nothing about the refused registration.
    ASSERT_EQ(UnregisterComModule(modulePath), S_OK);
    HRESULT hr = S_OK;
    {
        // The scope holds the folder read-only for the one registration call.
        ReadOnlyFolder readOnly(root / "machine");
        hr = RegisterComModule(modulePath);
    }
    // 0x80070005 is E_ACCESSDENIED; the cast is needed because HRESULT is signed. The class keys
    // belong to the user's hive, so their absence shows that a refusal on the machine side leaves
    // no half-made registration.
    EXPECT_EQ(static_cast<uint32_t>(hr), 0x80070005u);
    EXPECT_FALSE(ProgIDRegistered("WLKSecurityClient.SignedData"));
    EXPECT_EQ(ClassesValue(SignedDataKey), "<missing>");
}

TEST_F(SecurityClientModuleTest, CanUnloadOnlyWithoutLiveObjectsOrLocks) {
    HRESULT (*canUnloadNow)() = nullptr;
    ASSERT_TRUE(Module().Bind("DllCanUnloadNow", canUnloadNow));
    // The module stays loaded between tests of one process, so an object or a lock leaked by an
    // earlier test would already show here.
    ASSERT_EQ(canUnloadNow(), S_OK);
    {
        ComPtr<ISecurityClient> client = Create<ISecurityClient>(SecurityClientProgID);
        ASSERT_TRUE(client);
        EXPECT_TRUE(client.As<IUnknown>());
        EXPECT_EQ(canUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(canUnloadNow(), S_OK);

    DllGetClassObjectProc getClassObject = nullptr;
    ASSERT_TRUE(Module().Bind("DllGetClassObject", getClassObject));
    // Both factories are still held where S_OK is expected after the unlock: a held factory does
    // not keep the module in memory, a lock does.
    ComPtr<IClassFactory> first, second;
    ASSERT_EQ(getClassObject(CLASS_SignedData, IClassFactory::IID_, first.PutVoid()), S_OK);
    ASSERT_EQ(getClassObject(CLASS_SignedData, IClassFactory::IID_, second.PutVoid()), S_OK);
    EXPECT_EQ(first.Get(), second.Get()); // kept after the first request
    ASSERT_EQ(first->LockServer(true), S_OK);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    ASSERT_EQ(first->LockServer(false), S_OK);
    EXPECT_EQ(canUnloadNow(), S_OK);
    ComPtr<IClassFactory> none;
    EXPECT_EQ(getClassObject(MakeGUID("{00000000-0000-0000-0000-000000000001}"), IClassFactory::IID_,
                             none.PutVoid()),
              CLASS_E_CLASSNOTAVAILABLE);
}

} // namespace
