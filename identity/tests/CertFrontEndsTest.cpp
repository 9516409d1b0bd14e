// The front-ends of the certificate authority's module, the P7 client and
// the e-tax module over the scripted modules, and the P7 stand-in.
#include "identity/CertIssuers.h"
#include "identity/FrontEndSigner.h"
#include "identity/P7Interface.h"
#include "identity/PelcaInterFace.h"
#include "identity/TAXWLKOVEXCOM.h"
#include "identity/tests/ComTestHive.h"

#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRFolders.h"
#include "helpers/tests/TestFolder.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "identity/tests/CryptoChecks.h"

namespace {

// Runs the front-ends of three signing modules and the signer that chooses between them by issuer
// index. Most tests put result codes, texts or exceptions into the script, call a front-end and
// compare the arguments the module received; the last two load component libraries through the
// registry instead. The front-ends keep their module objects between calls, so the tests that
// create modules begin and end with FinalizeFrontEnds, and the fixture points ExeDir at a
// temporary folder and restores it afterwards.
class CertModules : public ::testing::Test {
protected:
    void SetUp() override {
        savedExeDir_ = ExeDir;
        ExeDir = program_.Dir();
        // An object kept from an earlier test would be reused, and the creation counts of this
        // test would be wrong.
        FinalizeFrontEnds();
    }
    // The modules are released first, while ExeDir and the hive are still those of the test.
    void TearDown() override {
        FinalizeFrontEnds();
        ExeDir = savedExeDir_;
    }
    // A missing log reads as empty text, so a search in it fails as an expectation and does not
    // throw.
    std::string Log() const { return TryReadFileBytes(ActionLogPath()).value_or(""); }

    TestFolder program_;
    std::string savedExeDir_;
    ComTestHive hive_;
    TScriptedSigning& script_ = hive_.RegisterScriptedSigning();
    ScopedScriptedUserInterface ui_;
};

TEST_F(CertModules, TheCAModuleIsCreatedOnceUntilReleased) {
    PelcaCreate();
    // The second call finds the object already held and creates nothing; only the release below
    // makes room for a new one.
    PelcaCreate();
    EXPECT_EQ(script_.ca.created, 1);
    PelcaRelease();
    PelcaCreate();
    EXPECT_EQ(script_.ca.created, 2);
    EXPECT_TRUE(ui_->messages.empty()) << "a registered module gives no message";
}

TEST_F(CertModules, AnUnregisteredModuleIsReportedAndStillCreated) {
    // Registers the class id without a name. Together with the deleted name keys this gives a
    // module that can be created by id while the check by name reports it as unregistered.
    RegisterComClass(CLASS_CAPI, "", ZVR_SCRIPTED_SIGNING);
    TRegistry(HKEY_CURRENT_USER).DeleteKey("\\Software\\Classes\\RuskTax3.CAPI");
    TRegistry(HKEY_CURRENT_USER).DeleteKey("\\Software\\Classes\\P7Client.P7");
    PelcaCreate();
    P7Create();
    EXPECT_EQ(script_.ca.created, 1);
    ASSERT_EQ(ui_->messages.size(), 2u);
    EXPECT_EQ(ui_->messages[0].text, "金融憑證元件未註冊，請用最大權限登入系統，重新安裝申報程式");
    const std::string log = Log();
    EXPECT_NE(log.find("金融憑證元件(RuskTax3.CAPI)未註冊"), std::string::npos);
    EXPECT_NE(log.find("金融憑證元件(P7Client.P7)未註冊"), std::string::npos);

    // Unregistered with no class at all: the user hears it once, never as a class id.
    UnregisterComClass(CLASS_CAPI, "");
    // The object held since the first PelcaCreate has to go, otherwise the next call would reuse
    // it and never notice that the class is gone.
    PelcaRelease();
    ui_->messages.clear();
    // The message has already been shown, so the creation ends with EAbort, by convention the
    // silent exception, and the user is not told twice.
    EXPECT_THROW(PelcaCreate(), EAbort);
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].text, "金融憑證元件未註冊，請用最大權限登入系統，重新安裝申報程式");
    // The e-tax module has no check of its own: its creation says the same.
    UnregisterComClass(CLASS_Ovex, "");
    // Released for the same reason as above: OvexCreate must really try to create the object.
    OvexRelease();
    try {
        OvexCreate();
        ADD_FAILURE() << "created";
    } catch (const EOleSysError& error) {
        EXPECT_STREQ(error.what(), "金融憑證元件未註冊，請用最大權限登入系統，重新安裝申報程式");
    }
    // Still the single message of the CA module: the e-tax front-end puts the text into the
    // exception and shows no box itself.
    EXPECT_EQ(ui_->messages.size(), 1u);
}

TEST_F(CertModules, TheCAProbeKeepsTheCertificateFolderInSetPathIni) {
    const std::string setPath = program_.Path("SetPath.ini");
    script_.ca.codes = {3017};
    script_.ca.signerPath = u"/home/user/憑證";
    // The probe returns the module's code unchanged, and the folder is stored although that code
    // is not 0.
    EXPECT_EQ(PelcaProbeCertificate("0D009", "A123456789"), 3017u);
    ASSERT_TRUE(std::filesystem::exists(setPath)) << "created when missing";
    EXPECT_EQ(TIniFile(setPath).ReadString("SetPath", "PelcaPath", ""), "/home/user/憑證");
    ASSERT_EQ(script_.ca.signs.size(), 1u);
    // The probe signs the fixed text "CREATE" with the issuer code and the holder's ID.
    EXPECT_EQ(script_.ca.signs[0], (std::vector<std::u16string>{u"CREATE", u"0D009", u"A123456789"}));
    ASSERT_EQ(script_.ca.defaultPaths.size(), 1u);
    EXPECT_EQ(script_.ca.defaultPaths[0], u"") << "nothing stored yet";

    // The next probe starts from the folder found; a probe that names no
    // folder (a store certificate) keeps it.
    script_.ca.signerPath = u"";
    PelcaProbeCertificate("0D009", "A123456789");
    // The folder stored by the first probe is handed to the module as its default path, although
    // the module now reports none.
    EXPECT_EQ(script_.ca.defaultPaths[1], u"/home/user/憑證");
    // An empty folder must not be written, or it would erase the one found before.
    EXPECT_EQ(TIniFile(setPath).ReadString("SetPath", "PelcaPath", ""), "/home/user/憑證");
}

// The script raises an exception from signing and still holds a code, so each probe must catch the
// exception, show the message and then ask for the code.
TEST_F(CertModules, AProbeWhoseSigningRaisesStillGivesTheCode) {
    script_.ca.codes = {3001};
    script_.ca.raises = {true};
    script_.ovex.codes = {0xE0000005};
    script_.ovex.raises = {true};
    script_.p7.codes = {77};
    script_.p7.raises = {true};
    EXPECT_EQ(PelcaProbeCertificate("0B013", "A123456789"), 3001u);
    EXPECT_EQ(OvexProbeCertificate("YUANTA-CA", "A123456789", ""), 0xE0000005u);
    EXPECT_EQ(P7ProbeCertificate("01", "A123456789"), 77u);
    ASSERT_EQ(ui_->messages.size(), 3u);
    for (const MessageRequest& shown : ui_->messages)
        EXPECT_EQ(shown.text, "讀取憑證錯誤");
    EXPECT_EQ(ui_->messages[0].style, MessageStyle::SystemBox);
    EXPECT_EQ(ui_->messages[2].style, MessageStyle::Painted) << "the P7 client's goes through ShowMsgInfo";
    ASSERT_EQ(script_.ovex.signs.size(), 1u);
    EXPECT_EQ(script_.ovex.signs[0], (std::vector<std::u16string>{u"CREATE", u"YUANTA-CA", u"A123456789", u""}));
    ASSERT_EQ(script_.p7.signs.size(), 1u);
    // The P7 module takes the holder's ID before the issuer, the reverse of the probe's own
    // parameters; swapping them would go unnoticed by the compiler, as both are texts.
    EXPECT_EQ(script_.p7.signs[0], (std::vector<std::u16string>{u"CREATE", u"A123456789", u"01"}));
}

TEST_F(CertModules, SigningAFileStopsAtAZeroByte) {
    // The first ten characters, two groups of four around a line break, are what gets signed; the
    // zero byte and "tail" after it are dropped. The citizen-card client differs: it signs every
    // byte of a file.
    const std::string file = program_.Write("upload.b64", std::string("QUJD\r\nREVG", 10) + std::string(1, '\0') + "tail");
    EXPECT_EQ(PelcaSignFile(file, "0B013", "A123456789"), "U0lHTkVE");
    EXPECT_EQ(OvexSignFile(file, "TSS", "A123456789", ""), "U0lHTkVE");
    EXPECT_EQ(script_.ca.signs.at(0).at(0), u"QUJD\r\nREVG");
    EXPECT_EQ(script_.ovex.signs.at(0).at(0), u"QUJD\r\nREVG");
    // An unreadable file raises an exception, whereas a failed signing returns an empty text.
    EXPECT_THROW(PelcaSignFile(program_.Path("missing"), "0B013", "A"), std::exception);

    // A failed signing gives an empty text and the module's error.
    script_.ca.codes = {3005};
    script_.ca.messages[3005] = u"憑證已過期";
    EXPECT_EQ(PelcaSignText("A123456789", "0B013", "A123456789"), "");
    EXPECT_EQ(PelcaGetErrorMsg(), "憑證已過期");
}

TEST_F(CertModules, TheLoginSignerSignsWithTheModuleOfTheIssuer) {
    TFrontEndSigner signer;
    // The index selects the module: 8 goes to the certificate authority's, 51 to the P7 client and
    // 102 to the e-tax module. The error text is asked with the same index, so that it comes from
    // the module that failed.
    EXPECT_EQ(signer.CertSignText(8, "0B013", "A123456789", "A123456789"), "U0lHTkVE");
    EXPECT_EQ(signer.CertSignText(51, "01", "A123456789", "A123456789"), "U0lHTkVE");
    script_.ovex.codes = {7};
    script_.ovex.messages[7] = u"找不到憑證";
    EXPECT_EQ(signer.CertSignText(102, "MegaSecurities", "A123456789", "A123456789"), "");
    EXPECT_EQ(signer.CertErrorText(102), "找不到憑證");
    ASSERT_EQ(script_.ca.signs.size(), 1u);
    EXPECT_EQ(script_.ca.signs[0], (std::vector<std::u16string>{u"A123456789", u"0B013", u"A123456789"}));
    ASSERT_EQ(script_.p7.signs.size(), 1u);
    EXPECT_EQ(script_.p7.signs[0], (std::vector<std::u16string>{u"A123456789", u"A123456789", u"01"}));
    ASSERT_EQ(script_.ovex.signs.size(), 1u);
    EXPECT_EQ(script_.ovex.signs[0][1], u"MegaSecurities");

    // Without the card's client: no signature, and no crash.
    UnregisterComClass(CLASS_SignedData, "");
    // The PIN is asked before the client is created, so one prompt is expected even though no PIN
    // ever reaches a client.
    ui_->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("1234"));
    // The creation error of the missing client stays inside the signer, which returns an empty
    // text.
    EXPECT_EQ(signer.SecClientSignTextAskPIN("A123456789"), "");
    EXPECT_EQ(ui_->cardPrompts.size(), 1u);
    EXPECT_TRUE(script_.pins.empty());
}

TEST(CertIssuerTable, IndexesCodesAndModules) {
    // The arguments are the box and the position in it, counted from 1; the result is the issuer's
    // index, or 0 when there is no such item, as for position 2 of box 3.
    EXPECT_EQ(CertIssuerIndexOf(1, 1), 8);
    EXPECT_EQ(CertIssuerCodeOf(8), "0B013");
    EXPECT_EQ(CertIssuerIndexOf(2, 6), 102);
    EXPECT_EQ(CertIssuerCodeOf(102), "MegaSecurities");
    EXPECT_EQ(CertIssuerIndexOf(2, 23), 108);
    EXPECT_EQ(CertIssuerCodeOf(108), "Dah Chang Security Co., Ltd.");
    EXPECT_EQ(CertIssuerIndexOf(3, 1), 17);
    EXPECT_EQ(CertIssuerIndexOf(3, 2), 0);
    EXPECT_EQ(CertIssuerIndexOf(0, 0), 0) << "fall-backs are no box item";
    EXPECT_EQ(CertIssuerCodeOf(101), "YUANTA");
    EXPECT_EQ(CertIssuerCodeOf(0), "");
    // The four checks sit on both sides of the borders between the modules: 50 and 51, 100 and
    // 101.
    EXPECT_EQ(CertModuleOf(50), TCertModule::CertAuthority);
    EXPECT_EQ(CertModuleOf(51), TCertModule::P7Client);
    EXPECT_EQ(CertModuleOf(100), TCertModule::P7Client);
    EXPECT_EQ(CertModuleOf(101), TCertModule::ETax);
    int items = 0;
    for (const TCertIssuer& issuer : CertIssuers())
        items += issuer.combo != 0;
    // Box 1 has 6 issuers, box 2 has 23 and box 3 has 1, together 30; entries with box 0 are not
    // counted.
    EXPECT_EQ(items, 6 + 23 + 1);
}

// The component stand-ins that lie beside the program register themselves
// as an installed system's do, once for their place; the library beside
// them, with no registration of its own, is left alone.
TEST(ShippedModules, AreRegisteredOnceForTheirFolderAndThenCreated) {
    ComTestHive hive;
    FinalizeFrontEnds();
    ScopedScriptedUserInterface ui;
    namespace fs = std::filesystem;
    TestFolder program, moved;
    // Copied, not used in place, because a registration is tied to the path of the library and the
    // test needs two places.
    fs::copy_file(ZVR_P7CLIENT_MODULE, program.Path("libP7Client.so"));
    fs::copy_file(ZVR_NHIICC_MODULE, program.Path("libNHIICC.so"));
    fs::copy_file(fs::path(ZVR_BIN_DIR) / "libMivsec.so", program.Path("libMivsec.so"));
    EXPECT_FALSE(ProgIDRegistered(P7ProgID));

    const TModuleRegistration first = RegisterProgramModules(program.Dir());
    // The names are expected in alphabetical order, not in the order of copying. libMivsec.so
    // appears in neither list, as having no registration is not a failure.
    EXPECT_EQ(first.registered, (std::vector<std::string>{"libNHIICC.so", "libP7Client.so"}));
    EXPECT_TRUE(first.failed.empty());
    EXPECT_TRUE(ProgIDRegistered(P7ProgID));
    EXPECT_TRUE(ModuleRegistered(program.Path("libP7Client.so")));
    EXPECT_TRUE(RegisterProgramModules(program.Dir()).registered.empty()) << "registered already";
    P7Create();
    EXPECT_TRUE(ui->messages.empty());

    // A copy of the program elsewhere takes the classes over.
    fs::copy_file(ZVR_P7CLIENT_MODULE, moved.Path("libP7Client.so"));
    // The class is registered already, but for the other folder; the comparison is by path, so the
    // library is registered again.
    EXPECT_EQ(RegisterProgramModules(moved.Dir()).registered, std::vector<std::string>{"libP7Client.so"});
    EXPECT_TRUE(ModuleRegistered(moved.Path("libP7Client.so")));
    // A class points to one library at a time, so the registration for the new folder ends the old
    // one.
    EXPECT_FALSE(ModuleRegistered(program.Path("libP7Client.so")));
    // Releases the P7 object before the hive it was created through is destroyed.
    FinalizeFrontEnds();
}

// The P7 stand-in signs with the PKCS#12 file of its settings.
TEST(P7Client, TheSignatureVerifiesAndHoldsTheContent) {
    ComTestHive hive;
    ComTestHive::RegisterModule(ZVR_P7CLIENT_MODULE);
    FinalizeFrontEnds();
    ScopedScriptedUserInterface ui;
    TestFolder folder;
    const TTestCertificates ca = MakeTestCertificates(folder.Path("pki"));
    // The certificate is issued for this ID, which is the holder the signing calls below must name
    // to find it.
    const TSigningIdentity holder = IssueSigningIdentity(ca, folder.Path("pki"), "holder", "A123456789", "pw");

    const std::string p12Path = folder.Path("holder.p12");
    ASSERT_TRUE(WritePkcs12(holder, p12Path));

    // Without its setting the client says so.
    EXPECT_EQ(P7SignText("A123456789", "01", "A123456789"), "");
    EXPECT_EQ(P7GetErrorMsg(), "未設定憑證檔 (PKCS12File)");

    TRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey("\\Software\\P7Client", true));
    // Written without releasing the module after the failed attempt, so the next signing has to
    // pick the setting up by itself.
    registry.WriteString("PKCS12File", p12Path);
    EXPECT_EQ(P7SignText("A123456789", "01", "B223456789"), "") << "no certificate of another holder";
    // The probe tells the cause that the empty signature hides: 5001 for a holder without a
    // certificate, 0 once the ID matches.
    EXPECT_EQ(P7ProbeCertificate("01", "B223456789"), 5001u);

    const std::string signedData = P7SignText("A123456789", "01", "A123456789");
    ASSERT_FALSE(signedData.empty()) << P7GetErrorMsg();
    EXPECT_EQ(P7ProbeCertificate("01", "A123456789"), 0u);

    // Checks the signature up to the test authority and takes the content out of the signed data,
    // which shows that the text is embedded in it.
    EXPECT_EQ(VerifiedContent(signedData, ca.caFile), "A123456789");
    FinalizeFrontEnds();
}

} // namespace
