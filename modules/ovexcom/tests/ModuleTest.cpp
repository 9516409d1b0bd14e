// The built module registered in a registry of the test's own and driven
// through the component layer, with scripted prompts handed to it.
#include "modules/ovexcom/tests/OvexSupport.h"

#include "helpers/TextEncodings.h"
#include "helpers/VerCtrls.h"
#include "platform/ComObj.h"
#include "platform/Registry.h"
#include "platform/SharedModule.h"
#include "platform/components/WlkOvexCOM_TLB.h"

namespace {

// Module() keeps the library loaded for the rest of the process, while SetUp registers it again
// and hands it fresh prompts for each test. The raw pointer prompts borrows its object: UsePrompts
// moves the ownership into the module, so the pointer must not be used once TearDown has handed
// over null.
class OvexModule : public OvexFixture {
protected:
    const std::string modulePath = ZVR_OVEXCOM_MODULE;
    TScriptedOvexPrompts* prompts = nullptr;

    void SetUp() override {
        std::filesystem::create_directories(folder / "machine");
        // Held first, so that the registration's unload leaves the module and
        // its Qt libraries in place (this program does not link Qt itself).
        ASSERT_TRUE(Module().Loaded());
        ASSERT_EQ(RegisterComModule(modulePath), S_OK);
        auto scripted = std::make_unique<TScriptedOvexPrompts>();
        prompts = scripted.get();
        UsePrompts(std::move(scripted));
    }
    void TearDown() override { UsePrompts(nullptr); }
    static void UsePrompts(std::unique_ptr<IOvexPrompts> prompts) {
        void (*use)(std::unique_ptr<IOvexPrompts>) = nullptr;
        // ASSERT leaves just this helper when the symbol is missing: the null pointer is not
        // called, but SetUp carries on.
        ASSERT_TRUE(Module().Bind("OvexUseTestPrompts", use));
        use(std::move(prompts));
    }
    static HRESULT CanUnloadNow() {
        HRESULT (*canUnloadNow)() = nullptr;
        // EXPECT, since ASSERT cannot stand in a function that returns a value; E_FAIL then
        // matches neither the S_OK nor the S_FALSE the test compares with.
        EXPECT_TRUE(Module().Bind("DllCanUnloadNow", canUnloadNow));
        return canUnloadNow ? canUnloadNow() : E_FAIL;
    }
    static TSharedModule& Module() {
        static TSharedModule module;
        // A failed load is tried again at the next call, as the static object stays unloaded.
        if (!module.Loaded()) {
            EXPECT_TRUE(module.Load(ZVR_OVEXCOM_MODULE)) << module.LastError();
        }
        return module;
    }
    static std::string Text(HRESULT (IOvex::*getter)(std::u16string&), IOvex& ovex) {
        std::u16string text;
        EXPECT_EQ((ovex.*getter)(text), S_OK);
        return Utf16ToUtf8(text);
    }
};

TEST_F(OvexModule, RegisteredClassIsCreatedByItsProgIDAndSigns) {
    EXPECT_TRUE(ProgIDRegistered("WlkOvexCOM.Ovex"));
    EXPECT_TRUE(ProgIDRegistered("WlkOvexCOM.Ovex.1"));
    TRegistry classes(HKEY_CURRENT_USER);
    ASSERT_TRUE(classes.OpenKeyReadOnly("\\Software\\Classes\\CLSID\\{1B6E47E1-F389-4BBA-9524-B96E0BA2CBDA}"));
    EXPECT_EQ(classes.ReadString(""), "Ovex Class");
    ASSERT_TRUE(classes.OpenKeyReadOnly(
        "\\Software\\Classes\\CLSID\\{1B6E47E1-F389-4BBA-9524-B96E0BA2CBDA}\\TypeLib"));
    EXPECT_EQ(classes.ReadString(""), "{B19C2237-3D60-4B46-A18A-74F5C22B5252}");
    const std::optional<TFixedVersionInfo> record = ReadVersionRecord(modulePath);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->versionMS, 0u);
    EXPECT_EQ(record->versionLS, (1u << 16) | 7u);
    EXPECT_EQ(std::filesystem::path(modulePath).filename(), "libWlkOvexCOM.so");

    CLSID clsid;
    ASSERT_TRUE(CLSIDFromProgID("WlkOvexCOM.Ovex", clsid));
    EXPECT_EQ(clsid, CLASS_Ovex);
    ComPtr<IOvex> ovex = CreateComObject<IOvex>(clsid);
    ASSERT_TRUE(ovex);
    EXPECT_EQ(CanUnloadNow(), S_FALSE) << "an object is alive";
    EXPECT_EQ(Text(&IOvex::GetVersion, *ovex), "0, 0, 1, 7");
    EXPECT_EQ(Text(&IOvex::GetCertSubject, *ovex), "") << "no certificate yet";

    AddToMyStore(Entry(Issue(Holder("TSS", "F123456784"), PublicCA(), Shape(-1, 30, 0x1234))));
    // One answer for one signature: a second prompt would find the queue empty and fail the test.
    prompts->pins = {"pw"};
    std::u16string signature;
    ASSERT_EQ(ovex->Sign(u"CREATE", u"TSS", u"F123456784", u"", signature), S_OK);
    // Starts at 1 so that a getter that writes nothing is not taken for success; debug and extra
    // below also start at a value other than the expected one.
    uint32_t code = 1;
    ovex->GetErrorCode(code);
    EXPECT_EQ(code, 0u) << Text(&IOvex::GetErrorMsg, *ovex);
    EXPECT_EQ(VerifiedContent(Utf16ToUtf8(signature)), "CREATE");
    EXPECT_EQ(Text(&IOvex::GetCertSerial, *ovex), "1234");
    // Holder lists C, O, OU, CN; this form runs the other way, CN first, with CR LF between the
    // parts.
    EXPECT_EQ(Text(&IOvex::GetCertSubject, *ovex), "CN=F123456784\r\nOU=TSS\r\nO=Finance\r\nC=TW");
    EXPECT_EQ(Text(&IOvex::GetCertFinger, *ovex).size(), 40u);

    int32_t debug = 1;
    ovex->get_DEBUG(debug);
    EXPECT_EQ(debug, 0);
    ovex->put_ExtraCA(1);
    int32_t extra = 0;
    ovex->get_ExtraCA(extra);
    EXPECT_EQ(extra, 1);
    ovex->put_ServiceNumber(u"0800-000-000");
    ovex->SetDisplayLang(1);
    // G is no hex digit. The call itself still returns S_OK: the failure shows in the error
    // message, the emptied signature and the cleared subject.
    ASSERT_EQ(ovex->SignBySN(u"CREATE", u"0G", signature), S_OK);
    EXPECT_EQ(signature, u"");
    EXPECT_EQ(Text(&IOvex::GetErrorMsg, *ovex), "HEX string format error\nPlease call service number 0800-000-000");
    EXPECT_EQ(Text(&IOvex::GetCertSubject, *ovex), "");
    // The object has to go before the last check, or the module would still answer S_FALSE.
    ovex.Reset();
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

} // namespace
