#pragma once
// Tests of the component front-ends: a registry of their own (the machine
// hive, where classes are registered, and the user hive) in a temporary
// folder for the scope, and the scripted signing modules registered in it.
#include "identity/tests/modules/ScriptedSigning.h"
#include "platform/ComObj.h"
#include "platform/SharedModule.h"
#include "platform/components/P7Client_TLB.h"
#include "platform/components/RuskTax3_TLB.h"
#include "platform/components/WLKSECURITYCLIENTLib_TLB.h"
#include "platform/components/WlkOvexCOM_TLB.h"
#include "platform/tests/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class ComTestHive {
public:
    ComTestHive()
        : machine_("ZVR_MACHINE_CONFIG", (root_ / "machine").string()),
          user_("XDG_CONFIG_HOME", (root_ / "user").string()) {}
    ComTestHive(const ComTestHive&) = delete;
    ComTestHive& operator=(const ComTestHive&) = delete;

    const std::filesystem::path& Root() const { return root_.path(); }

    // Registers the scripted modules' classes (the CA module and the P7
    // client with their ProgIDs) and gives their script, emptied.
    TScriptedSigning& RegisterScriptedSigning() {
        const std::string path = ZVR_SCRIPTED_SIGNING;
        for (const CLSID& clsid : {CLASS_SignedData, CLASS_CertTool, CLASS_Utility, CLASS_AuthUser, CLASS_Ovex})
            RegisterComClass(clsid, "", path);
        RegisterComClass(CLASS_CAPI, CAPIProgID, path);
        RegisterComClass(CLASS_P7, P7ProgID, path);
        static TSharedModule module;
        if (!module.Loaded() && !module.Load(path))
            ADD_FAILURE() << module.LastError();
        TScriptedSigning* (*script)() = nullptr;
        if (!module.Bind("ScriptedSigningScript", script))
            ADD_FAILURE() << module.LastError();
        *script() = TScriptedSigning{};
        return *script();
    }

    // Runs the registration export of a stand-in module.
    static void RegisterModule(const std::string& path) {
        static TSharedModule modules[4];
        for (TSharedModule& module : modules)
            if (!module.Loaded() || module.Path() == path) {
                if (!module.Loaded()) {
                    ASSERT_TRUE(module.Load(path)) << module.LastError();
                }
                DllRegisterServerProc registerServer = nullptr;
                ASSERT_TRUE(module.Bind("DllRegisterServer", registerServer));
                ASSERT_EQ(registerServer(), S_OK);
                return;
            }
        FAIL() << "too many modules";
    }

private:
    TemporaryFolder root_;
    ScopedEnvironment machine_;
    ScopedEnvironment user_;
};
