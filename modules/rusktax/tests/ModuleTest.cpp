/*
 * Loads the built module as a shared library, registers it and signs through the ICAPI interface,
 * so that registration, class object, text conversion and object counting are tested together.
 * SetUp has to register the module and hand over the scripted prompts before the test creates an
 * object. The test then queues a passphrase for each signature that reaches the key, and at the
 * end checks that releasing the object lets the module unload.
 */
#include "modules/rusktax/tests/RuskTaxSupport.h"

#include "helpers/TextEncodings.h"
#include "platform/ComObj.h"
#include "platform/SharedModule.h"
#include "platform/components/RuskTax3_TLB.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* Id = "A123456789";

// The built module registered in a registry of the test's own and driven
// through the component layer, with scripted prompts handed to it.
class RuskTaxModuleTest : public RuskTaxFixture {
protected:
    // The two environment members are built before SetUp runs and after the base fixture's folder,
    // whose path they need, so the registration lands in the temporary folder.
    ScopedEnvironment machine{"ZVR_MACHINE_CONFIG", (folder / "machine").string()};
    ScopedEnvironment user{"XDG_CONFIG_HOME", (folder / "user").string()};
    const std::string modulePath = ZVR_RUSKTAX_MODULE;
    TScriptedPrompts* prompts = nullptr;

    void SetUp() override {
        std::filesystem::create_directories(folder / "machine");
        ASSERT_EQ(RegisterComModule(modulePath), S_OK);
        void (*usePrompts)(std::unique_ptr<IRuskTaxPrompts>) = nullptr;
        ASSERT_TRUE(Module().Bind("RuskTaxUseTestPrompts", usePrompts));
        auto scripted = std::make_unique<TScriptedPrompts>();
        // The raw pointer is taken before the move, since the module owns the prompts afterwards
        // and the test can only reach them this way.
        prompts = scripted.get();
        usePrompts(std::move(scripted));
    }
    void TearDown() override {
        // The scripted prompts are withdrawn here, and `prompts` must not be used after that. Bind
        // is tested first because SetUp may have stopped before the module was loaded.
        void (*usePrompts)(std::unique_ptr<IRuskTaxPrompts>) = nullptr;
        if (Module().Bind("RuskTaxUseTestPrompts", usePrompts))
            usePrompts(nullptr);
    }
    static HRESULT CanUnloadNow() {
        HRESULT (*canUnloadNow)() = nullptr;
        EXPECT_TRUE(Module().Bind("DllCanUnloadNow", canUnloadNow));
        // A missing entry point gives E_FAIL, which equals neither S_OK nor S_FALSE, so both
        // expectations of the test would notice it.
        return canUnloadNow ? canUnloadNow() : E_FAIL;
    }
    static TSharedModule& Module() {
        // One static handle serves the whole process: the library is loaded at the first call and
        // found loaded at later ones.
        static TSharedModule module;
        if (!module.Loaded()) {
            EXPECT_TRUE(module.Load(ZVR_RUSKTAX_MODULE)) << module.LastError();
        }
        return module;
    }
    static std::string Text(HRESULT (ICAPI::*getter)(std::u16string&), ICAPI& capi) {
        std::u16string text;
        EXPECT_EQ((capi.*getter)(text), S_OK);
        return Utf16ToUtf8(text);
    }
};

TEST_F(RuskTaxModuleTest, RegisteredClassSignsThroughItsInterface) {
    EXPECT_TRUE(ProgIDRegistered(CAPIProgID));
    EXPECT_TRUE(ProgIDRegistered(CAPIVersionProgID));
    CLSID clsid;
    ASSERT_TRUE(CLSIDFromProgID(CAPIProgID, clsid));
    EXPECT_EQ(clsid, CLASS_CAPI);
    ComPtr<ICAPI> capi = CreateComObject<ICAPI>(clsid);
    ASSERT_TRUE(capi);
    EXPECT_EQ(CanUnloadNow(), S_FALSE) << "an object is alive";

    EXPECT_EQ(Text(&ICAPI::GetVersion, *capi), "3.0.1.43");
    EXPECT_EQ(Text(&ICAPI::GetCertSubject, *capi), "") << "no certificate yet";
    const TSigningIdentity holder = Issue(Names({{"OU", "RA-JIHSUNGROUP"}, {"CN", "A123456789-00"}}), IssuerB());
    AddToMyStore(holder, true, "pw");
    prompts->secrets = {"pw"};
    std::u16string signature;
    ASSERT_EQ(capi->Sign(u"CREATE", u"0D007", Utf8ToUtf16Replacing(Id), signature), S_OK);
    // Starting from 1 shows that the 0 expected below was really written by the call.
    uint32_t code = 1;
    capi->GetErrorCode(code);
    EXPECT_EQ(code, 0u) << Text(&ICAPI::GetErrorMsg, *capi);
    EXPECT_EQ(OpenSslVerifiedContent(folder.path(), Utf16ToUtf8(signature)), "CREATE");
    EXPECT_EQ(Text(&ICAPI::GetCertSubject, *capi), "CN=A123456789-00, OU=RA-JIHSUNGROUP");
    EXPECT_EQ(Text(&ICAPI::GetCertFinger, *capi).size(), 40u);
    EXPECT_EQ(Text(&ICAPI::GetCertNotAfter, *capi).size(), 14u);
    EXPECT_EQ(Text(&ICAPI::GetSignerCertPath, *capi), "");

    // Big5 content is signed as its CP950 bytes.
    prompts->secrets = {"pw"};
    // The passphrase had to be queued again because the key asks at each signature. The two
    // characters become four octets, A5 D3 and B3 F8.
    ASSERT_EQ(capi->Sign(u"申報", u"0d007", Utf8ToUtf16Replacing(Id), signature), S_OK);
    EXPECT_EQ(OpenSslVerifiedContent(folder.path(), Utf16ToUtf8(signature)), std::string("\xA5\xD3\xB3\xF8"));

    // No answer is queued, since an unknown institution must fail before any prompt. `signature`
    // still holds the previous result, so the empty text below shows that it was overwritten.
    ASSERT_EQ(capi->Sign(u"CREATE", u"9Z999", Utf8ToUtf16Replacing(Id), signature), S_OK);
    EXPECT_EQ(signature, u"");
    capi->GetErrorCode(code);
    EXPECT_EQ(code, 3002u);
    EXPECT_EQ(Text(&ICAPI::GetErrorMsg, *capi), "該金融機構非今年網路報稅參加單位，請重新選擇(3002)");
    // This drops the last reference to the object, without which the module would go on answering
    // S_FALSE.
    capi.Reset();
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

} // namespace
