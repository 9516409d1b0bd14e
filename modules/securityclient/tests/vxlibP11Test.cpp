/*
 * Runs the card layer, TCardAccess, against a scripted PKCS#11 module, a scripted reader service
 * and, where installed, SoftHSM2, then checks the reader choice rule, the library path setting,
 * the card type table and the prompts on their own. A card test writes the token script and the
 * reader list first, since the module reads the script at C_Initialize, then builds a layer,
 * selects a slot and opens a session. Results are judged by the returned codes and by the log of
 * calls the module wrote.
 */
#include "modules/securityclient/vxlibP11.h"

#include "modules/securityclient/SecurityClientPrompts.h"
#include "modules/securityclient/widgets/SecurityClientDialogs.h"

#include "helpers/Base64.h"
#include "helpers/FileIO.h"
#include "helpers/ZVRFolders.h"
#include "platform/CertStore.h"
#include "platform/Registry.h"
#include "platform/SignedMessage.h"
#include "platform/tests/SoftHsmToken.h"
#include "platform/tests/TestEnvironment.h"
#include "tools/taxserver/SealCheck.h"

#include <PCSC/pcsclite.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The fixture keeps a shared pointer to the same object that the layer gets, so a test can change
// the codes and readers between cases.
class TScriptedReaders : public ICardReaderService {
public:
    uint32_t establishCode = 0;
    uint32_t listCode = 0;
    std::vector<TCardReader> readers;

    uint32_t EstablishContext() override { return establishCode; }
    void ReleaseContext() override {}
    uint32_t ListReaders(std::vector<TCardReader>& listed) override {
        // A failing list call hands back no readers, whatever the test has set.
        listed = listCode == 0 ? readers : std::vector<TCardReader>{};
        return listCode;
    }
};

// Turns the log into one line such as "load,C_Initialize,", so that a sequence of calls can be
// compared or searched as text. A log that can't be read gives an empty string, which is how a
// library that was not loaded shows.
std::string Lines(const fs::path& file) {
    std::string lines = TryReadFileBytes(file.string()).value_or("");
    std::replace(lines.begin(), lines.end(), '\n', ',');
    return lines;
}

// Counts whole log entries. In "load,C_Initialize,unload," the text "load," occurs twice, but the
// second follows an "n" instead of a comma, so the count for "load" is 1. The comma at the end
// likewise keeps "C_SignInit 6" from matching a handle such as 61.
size_t Count(const std::string& log, const std::string& call) {
    size_t count = 0;
    for (size_t at = log.find(call + ","); at != std::string::npos; at = log.find(call + ",", at + 1))
        if (at == 0 || log[at - 1] == ',')
            ++count;
    return count;
}

KeyPtr ReadPemKey(const fs::path& path) {
    BioPtr in(BIO_new_file(path.c_str(), "r"));
    return KeyPtr(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr));
}

// The members depend on their order: the folder must exist before the certificates and paths
// inside it, and the paths before the environment variables that name them. Destruction runs the
// other way, so the folder goes after its users.
class CardLayerTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    TTestCertificates ca = MakeTestCertificates(folder / "ca");
    TSigningIdentity signing = IssueSigningIdentity(ca, folder / "ids", "sign", "A123456789", "x");
    TSigningIdentity enveloping = IssueSigningIdentity(ca, folder / "ids", "envelope", "A123456789", "x");
    fs::path log = folder / "calls.log";
    fs::path script = folder / "token.txt";
    ScopedEnvironment logEnv{"FAKE_PKCS11_LOG", log.string()};
    ScopedEnvironment scriptEnv{"FAKE_PKCS11_SCRIPT", script.string()};
    std::shared_ptr<TScriptedReaders> readers = std::make_shared<TScriptedReaders>();
    // One entry for each time the chooser was asked, holding the reader names it was given.
    std::vector<std::vector<std::string>> offered;
    // The answer the chooser gives; without a value it stands for a cancelled question.
    std::optional<std::string> chosen;
    fs::path library = ZVR_FAKE_PKCS11;

    // A card in "Reader A" whose encryption key comes before its signature key.
    void WriteCard() {
        // The temporary stream closes at the end of the statement, so the script is complete
        // before the module reads it. The handles follow the lines: public keys S1 and E1 are 1
        // and 2, certificates E1 and S1 are 3 and 4, private keys E1 and S1 are 5 and 6.
        std::ofstream(script) << "slot Reader A\n"
                              << "pin 1234 63C2\npublic S1\npublic E1\n"
                              << "certificate E1 " << enveloping.certificateDer.string() << "\n"
                              << "certificate S1 " << signing.certificateDer.string() << "\n"
                              << "private E1 " << enveloping.keyPem.string() << "\n"
                              << "private S1 " << signing.keyPem.string() << "\n";
        readers->readers = {{"Reader A", true}, {"Reader B", false}};
    }

    // The lambdas capture the fixture and read library and chosen when they are called, so the
    // layer must not outlive the test.
    TCardAccess Layer() {
        TCardLayerSetup setup;
        setup.libraryPath = [this] { return library; };
        setup.readers = readers;
        setup.chooseReader = [this](const std::vector<std::string>& names) {
            offered.push_back(names);
            return chosen;
        };
        return TCardAccess(std::move(setup));
    }

    std::string Certificate(const TSigningIdentity& identity) { return ReadFileBytes(identity.certificateDer.string()); }
};

TEST_F(CardLayerTest, CardOperationSignsWithTheKeyPairedByIdAndLoadsOnce) {
    WriteCard();
    TCardAccess layer = Layer();
    uint32_t code = 0;
    // The layer counts slots from 1 and the module from 0, so "Reader A", the module's slot 0, is
    // slot 1 here. A result of 0 means that no slot was found.
    const int slot = layer.SelectCardSlot(code);
    ASSERT_EQ(code, CardOk);
    EXPECT_EQ(slot, 1);
    EXPECT_TRUE(offered.empty()); // one card: nothing asked
    TCardSession session;
    ASSERT_EQ(layer.OpenCardSession(slot, session), CardOk);

    // The size protocol.
    const std::string certificate = Certificate(signing);
    size_t size = 0;
    ASSERT_EQ(layer.ReadCardCertificate(session, 1, nullptr, size), CardOk);
    EXPECT_EQ(size, certificate.size());
    // Ten bytes too many, to show that a successful read sets size down to the real length.
    std::vector<uint8_t> buffer(certificate.size() + 10);
    // One byte short: the call must fail and still report the full length, so that the caller can
    // allocate and repeat.
    size = certificate.size() - 1;
    EXPECT_EQ(layer.ReadCardCertificate(session, 1, buffer.data(), size), CardBufferTooSmall);
    EXPECT_EQ(size, certificate.size());
    size = buffer.size();
    ASSERT_EQ(layer.ReadCardCertificate(session, 1, buffer.data(), size), CardOk);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(size)), certificate);

    // The message around the card's signature verifies: the key of S1 signed,
    // although the key of E1 comes first.
    ASSERT_EQ(layer.CardLogin(session, "1234"), CardOk);
    TSignedMessage message = MakeSignedMessage(certificate, "upload archive", CardDigestInfoSigner(layer, session, "1234"));
    ASSERT_EQ(message.code, 0u);
    std::string problem;
    EXPECT_EQ(VerifiedContent(Base64Encode(message.der), ca.caFile, problem), "upload archive") << problem;

    // The second certificate's key unwraps what its certificate's key wrapped.
    KeyPtr envelopeKey = ReadPemKey(enveloping.keyPem);
    // The PEM file holds the private key, which includes the public half that encryption needs.
    KeyContextPtr encrypt(EVP_PKEY_CTX_new(envelopeKey.get(), nullptr));
    const std::string secret = "0123456789abcdef0123456789abcdef";
    std::string wrapped(256, '\0');
    size_t wrappedSize = wrapped.size();
    ASSERT_EQ(EVP_PKEY_encrypt_init(encrypt.get()), 1);
    ASSERT_EQ(EVP_PKEY_CTX_set_rsa_padding(encrypt.get(), RSA_PKCS1_PADDING), 1);
    ASSERT_EQ(EVP_PKEY_encrypt(encrypt.get(), reinterpret_cast<unsigned char*>(wrapped.data()), &wrappedSize,
                               reinterpret_cast<const unsigned char*>(secret.data()), secret.size()),
              1);
    // The 32-byte secret would fit in less, but the module refuses a decrypt buffer shorter than
    // the RSA modulus.
    std::vector<uint8_t> unwrapped(256);
    size = unwrapped.size();
    ASSERT_EQ(layer.DecryptOnCard(session, 2, wrapped, unwrapped.data(), size, "1234"), CardOk);
    EXPECT_EQ(std::string(unwrapped.begin(), unwrapped.begin() + static_cast<long>(size)), secret);

    EXPECT_EQ(layer.CloseCardSession(session), CardOk);
    // The first close has ended the session, so the second must report that there is none instead
    // of closing again.
    EXPECT_EQ(layer.CloseCardSession(session), CardNoSession);
    EXPECT_EQ(layer.UnloadCardLibrary(), CardOk);
    EXPECT_EQ(layer.UnloadCardLibrary(), CardLibraryNotLoadable);
    // Read after the unload, because the module's destructor writes the "unload" line. The counts
    // of one show that reading, signing and decrypting shared a single load and a single
    // C_Initialize.
    const std::string calls = Lines(log);
    EXPECT_EQ(Count(calls, "load"), 1u) << calls;
    EXPECT_EQ(Count(calls, "unload"), 1u) << calls;
    EXPECT_EQ(Count(calls, "C_Initialize"), 1u) << calls;
    EXPECT_EQ(Count(calls, "C_Finalize"), 1u) << calls;
    // Objects 5 and 6 are the keys of E1 and S1.
    EXPECT_EQ(Count(calls, "C_SignInit 6"), 1u) << calls;
    EXPECT_EQ(Count(calls, "C_SignInit 5"), 0u) << calls;
    EXPECT_EQ(Count(calls, "C_DecryptInit 5"), 1u) << calls;
}

TEST_F(CardLayerTest, ReadersDecideTheSlotOrTheCode) {
    // The layer sees these as slots 1, 2 and 3 in script order, whatever order the reader service
    // lists the readers in.
    std::ofstream(script) << "slot Reader A\npublic S1\nslot Reader B\npublic S1\nslot Reader C\nrefuse-session\n";
    // In each row, asked is how often the chooser is called and loads is whether the module gets
    // loaded. The reader is settled before the load, so cancelling or having no card leaves the
    // library alone. The "other naming" row does load it, since only the slot descriptions can
    // show that none equals the reader's name.
    struct Case {
        const char* name;
        uint32_t establish, list;
        std::vector<TCardReader> readers;
        std::optional<std::string> chosen;
        int slot;
        // When the reader service fails, its own code comes back unchanged, as 0x8010002E does in
        // the "no reader" row.
        uint32_t code;
        size_t asked;
        bool loads;
    } cases[] = {
        {"one card", 0, 0, {{"Reader B", true}, {"Reader A", false}}, {}, 2, CardOk, 0, true},
        {"two cards", 0, 0, {{"Reader A", true}, {"Reader B", true}}, "Reader B", 2, CardOk, 1, true},
        {"cancelled", 0, 0, {{"Reader A", true}, {"Reader B", true}}, std::nullopt, 0, 0x8010006E, 1, false},
        {"other naming", 0, 0, {{"OMNIKEY 3121 00 00", true}}, {}, 0, CardNoSlot, 0, true},
        {"no card", 0, 0, {{"Reader A", false}}, {}, 0, 0x8010000C, 0, false},
        {"no reader", 0, 0x8010002E, {}, {}, 0, 0x8010002E, 0, false},
        {"no context", 0x8010001D, 0, {}, {}, 0, 0x8010001D, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts an empty log, so that the load count below belongs to this case alone.
        fs::remove(log);
        offered.clear();
        readers->establishCode = c.establish;
        readers->listCode = c.list;
        readers->readers = c.readers;
        chosen = c.chosen;
        TCardAccess layer = Layer();
        uint32_t code = 0;
        EXPECT_EQ(layer.SelectCardSlot(code), c.slot);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(offered.size(), c.asked);
        if (c.asked) {
            EXPECT_EQ(offered[0], (std::vector<std::string>{"Reader A", "Reader B"}));
        }
        EXPECT_EQ(Count(Lines(log), "load"), c.loads ? 1u : 0u);
        // While the library stays mapped a new load writes no "load" line, so without this the
        // next case would count 0.
        layer.UnloadCardLibrary();
    }
    // The slot that refuses a session, and the slot numbers outside the table.
    readers->establishCode = readers->listCode = 0;
    // The last case above left an error in the reader service, so its codes are reset before this
    // reader can be found.
    readers->readers = {{"Reader C", true}};
    TCardAccess layer = Layer();
    uint32_t code = 0;
    const int slot = layer.SelectCardSlot(code);
    EXPECT_EQ(slot, 3);
    TCardSession session;
    EXPECT_EQ(layer.OpenCardSession(slot, session), CardSessionNotOpened);
    // The table has an upper limit that 41 exceeds. Number 4 is within it, but the script has
    // three slots, so that call gets as far as opening a session and fails there.
    EXPECT_EQ(layer.OpenCardSession(41, session), CardSlotNumberTooHigh);
    EXPECT_EQ(layer.OpenCardSession(4, session), CardSessionNotOpened);
}

// Without a chooser of its own the layer asks the module's installed prompts.
TEST_F(CardLayerTest, InstalledPromptsChooseTheReader) {
    // Holds a plain pointer to the test's vector, because the prompts object itself is handed over
    // to the module. The vector must therefore outlive the installed prompts.
    struct TScriptedPrompts : ISecurityClientPrompts {
        std::vector<std::string>* offered;
        explicit TScriptedPrompts(std::vector<std::string>* o) : offered(o) {}
        std::optional<std::string> ChooseCardReader(const std::vector<std::string>& readers) override {
            *offered = readers;
            // Takes the last reader, so that the expected slot 2 can't come from a layer that
            // simply uses the first card.
            return readers.back();
        }
        std::optional<TSecretText> AskPassphrase(const TPassphraseRequest&) override { return std::nullopt; }
        void ShowMessage(const std::string&, const std::string&) override {}
    };
    std::ofstream(script) << "slot Reader A\nslot Reader B\n";
    readers->readers = {{"Reader A", true}, {"Reader B", true}};
    std::vector<std::string> asked;
    SetSecurityClientPrompts(std::make_unique<TScriptedPrompts>(&asked));
    TCardLayerSetup setup;
    setup.libraryPath = [this] { return library; };
    setup.readers = readers;
    TCardAccess layer(std::move(setup));
    uint32_t code = 0;
    EXPECT_EQ(layer.SelectCardSlot(code), 2);
    EXPECT_EQ(code, CardOk);
    EXPECT_EQ(asked, (std::vector<std::string>{"Reader A", "Reader B"}));
    // The installed prompts are shared by the whole program, so they are removed before the vector
    // they point to goes away and before another test runs.
    SetSecurityClientPrompts(nullptr);
}

// These direct calls give the layer's own codes for reader trouble, unlike SelectCardSlot, which
// passes on the service's code.
TEST_F(CardLayerTest, ReaderServiceIsCheckedBeforeTheLibraryLoads) {
    WriteCard();
    struct Case {
        uint32_t establish, list;
        std::vector<TCardReader> readers;
        uint32_t code;
    } cases[] = {
        {0x8010001D, 0, {}, CardNoReaderContext},
        {0, 0x8010002E, {}, CardReaderListFailed},
        {0, 0, {}, CardNoReader},
    };
    for (const Case& c : cases) {
        fs::remove(log);
        readers->establishCode = c.establish;
        readers->listCode = c.list;
        readers->readers = c.readers;
        TCardAccess layer = Layer();
        EXPECT_EQ(layer.CheckReaderService(), c.code);
        uint32_t code = 0;
        // The script does have a slot "Reader A", so a result of 0 can only come from the reader
        // check made before it.
        EXPECT_EQ(layer.FindSlotByReader("Reader A", code), 0);
        EXPECT_EQ(code, c.code);
        EXPECT_FALSE(layer.Loaded());
        EXPECT_EQ(Lines(log), "");
    }
}

TEST_F(CardLayerTest, LoginAnswersTheCardsStatusWord) {
    // A wrong PIN gives the card's status word if there is one: 63C2 in the script comes back as
    // 0x63C2, while 0 falls back to CKR_PIN_INCORRECT. In the last row the first C_Login finds a
    // login left over, so the layer logs out and in again, which makes two logins.
    struct Case {
        const char* token; // the PIN line, and whether a login is left over
        const char* pin;
        uint32_t code;
        size_t logins;
    } cases[] = {
        {"pin 1234 63C2\n", "1234", CardOk, 1},
        {"pin 1234 63C2\n", "9999", 0x63C2, 1},
        {"pin 1234 0\n", "9999", CKR_PIN_INCORRECT, 1},
        {"pin 1234 63C2\nalready-logged-in\n", "1234", CardOk, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        std::ofstream(script) << "slot Reader A\n"
                              << c.token << "public S1\ncertificate S1 " << signing.certificateDer.string() << "\n"
                              << "private S1 " << signing.keyPem.string() << "\n";
        readers->readers = {{"Reader A", true}};
        fs::remove(log);
        TCardAccess layer = Layer();
        uint32_t code = 0;
        TCardSession session;
        ASSERT_EQ(layer.OpenCardSession(layer.SelectCardSlot(code), session), CardOk);
        EXPECT_EQ(layer.CardLogin(session, c.pin), c.code);
        // Taken before the signing call below, which gets the PIN too and could add logins of its
        // own.
        const std::string calls = Lines(log);
        EXPECT_EQ(Count(calls, "C_Login"), c.logins) << calls;
        if (c.logins == 2) {
            EXPECT_NE(calls.find("C_Login,C_Logout,C_Login"), std::string::npos) << calls;
        }
        size_t size = 0;
        // With a null buffer this asks for the signature's size, and a wrong PIN must be reported
        // even then, with the same code as CardLogin gave.
        EXPECT_EQ(layer.SignDigestOnCard(session, 1, std::string(20, 'd'), nullptr, size, c.pin), c.code);
        layer.CloseCardSession(session);
        layer.UnloadCardLibrary();
    }
}

TEST_F(CardLayerTest, IndexesSerialAndPinChange) {
    // Certificate indexes count the public keys from 1: S1 is complete, and NOCERT has neither a
    // certificate nor a private key. The private key of S1 can sign but refuses to decrypt.
    std::ofstream(script) << "slot Reader A\nserial 0042\npin 1234 63C3\npublic S1\npublic NOCERT\n"
                          << "certificate S1 " << signing.certificateDer.string() << "\n"
                          << "private S1 " << signing.keyPem.string() << " no-decrypt\n";
    readers->readers = {{"Reader A", true}};
    TCardAccess layer = Layer();
    uint32_t code = 0;
    TCardSession session;
    ASSERT_EQ(layer.OpenCardSession(layer.SelectCardSlot(code), session), CardOk);
    size_t size = 0;
    // Index 7 is rejected as a number, while 3 is valid but finds no third public key. Index 10 is
    // accepted as well, so the valid indexes are not one unbroken range.
    EXPECT_EQ(layer.ReadCardCertificate(session, 7, nullptr, size), CardIndexOutOfRange);
    EXPECT_EQ(layer.ReadCardCertificate(session, 3, nullptr, size), CardNoObject);
    EXPECT_EQ(layer.ReadCardCertificate(session, 2, nullptr, size), CardNoCertificateWithId);
    EXPECT_EQ(layer.ReadCardCertificate(session, 10, nullptr, size), CardNoCertificateWithId);
    EXPECT_EQ(layer.SignDigestOnCard(session, 0, "", nullptr, size, "1234"), CardIndexOutOfRange);
    // NOCERT has a public key, so the index is good, but no private key with that ID exists to
    // sign with.
    EXPECT_EQ(layer.SignDigestOnCard(session, 2, std::string(20, 'd'), nullptr, size, "1234"), CardNoObject);
    std::vector<uint8_t> buffer(512);
    size = buffer.size();
    // The module's refusal comes back as its own PKCS#11 code, not as one of the layer's.
    EXPECT_EQ(layer.DecryptOnCard(session, 1, std::string(256, 'w'), buffer.data(), size, "1234"),
              CKR_KEY_FUNCTION_NOT_PERMITTED);

    size = 0;
    EXPECT_EQ(layer.GetTokenSerial(session, nullptr, size), CardOk);
    // The size asked for is the full width of the token's serial field, so 15 bytes are too few
    // even for the four characters of "0042". After the read, size is 4, because the padding
    // blanks are dropped.
    EXPECT_EQ(size, 16u);
    size = 15;
    EXPECT_EQ(layer.GetTokenSerial(session, buffer.data(), size), CardBufferTooSmall);
    EXPECT_EQ(size, 16u);
    size = 16;
    ASSERT_EQ(layer.GetTokenSerial(session, buffer.data(), size), CardOk);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(size)), "0042");

    // A wrong old PIN is reported like a failed login, with the status word from the script, and
    // the PIN stays 1234 for the next call.
    EXPECT_EQ(layer.CardSetPin(session, "0000", "5678"), 0x63C3u);
    EXPECT_EQ(layer.CardSetPin(session, "1234", "5678"), CardOk);
    EXPECT_EQ(layer.CardLogin(session, "5678"), CardOk);
    layer.CloseCardSession(session);
    EXPECT_EQ(layer.ReadCardCertificate(session, 1, nullptr, size), CardNoSession);
}

TEST_F(CardLayerTest, LibraryTroubleIsReported) {
    WriteCard();
    readers->readers = {{"Reader A", true}};
    uint32_t code = 0;
    // A bare file name and a full path to a file that doesn't exist must both end in the same
    // code.
    for (const fs::path& path : {fs::path("libFakePkcs11.so"), folder / "missing.so"}) {
        library = path;
        TCardAccess layer = Layer();
        EXPECT_EQ(layer.SelectCardSlot(code), 0);
        EXPECT_EQ(code, CardLibraryNotLoadable);
    }
    // C_Initialize fails without its script: the line goes to stderr and the
    // library stays loaded until it is unloaded.
    library = ZVR_FAKE_PKCS11;
    // The variable has to be unset, as the next line does. If it named a file that doesn't exist,
    // the module would start with no slots and C_Initialize would succeed.
    ScopedEnvironment noScript("FAKE_PKCS11_SCRIPT", (folder / "none").string());
    ::unsetenv("FAKE_PKCS11_SCRIPT");
    fs::remove(log);
    TCardAccess layer = Layer();
    testing::internal::CaptureStderr();
    EXPECT_EQ(layer.SelectCardSlot(code), 0);
    // The module's CKR_GENERAL_ERROR is 5, printed as eight hexadecimal digits. The whole text is
    // compared, so any other output to stderr during the call fails the test.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vxlibP11::C_Initialize FAILE(00000005)\n");
    EXPECT_EQ(code, CardLibraryFailed);
    EXPECT_TRUE(layer.Loaded());
    EXPECT_EQ(layer.UnloadCardLibrary(), CardOk);
    // Compares the complete sequence: C_Finalize is called before the unload although C_Initialize
    // failed. The comma at the end comes from the last line break.
    EXPECT_EQ(Lines(log), "load,C_Initialize,C_Finalize,unload,");
}

TEST_F(CardLayerTest, SoftHsmTokenSignsAndCountsWrongPins) {
    if (SoftHsmModule().empty())
        GTEST_SKIP() << "SoftHSM2 is not installed";
    TSoftHsmToken token(folder / "hsm", "citizen card", "246810");
    KeyPtr key = ReadPemKey(signing.keyPem);
    token.AddKeyPair(key.get(), "SIGN", "sign");
    const std::string certificate = Certificate(signing);
    token.AddCertificate(certificate, "SIGN", "sign");
    std::ostringstream description;
    // SoftHSM2 names its slots by their ID in hexadecimal, and the layer finds a slot by comparing
    // its description with the reader name, so the scripted reader must carry that name.
    description << "SoftHSM slot ID 0x" << std::hex << token.Slot();
    readers->readers = {{description.str(), true}};
    library = SoftHsmModule();

    TCardAccess layer = Layer();
    uint32_t code = 0;
    const int slot = layer.SelectCardSlot(code);
    ASSERT_EQ(code, CardOk);
    TCardSession session;
    ASSERT_EQ(layer.OpenCardSession(slot, session), CardOk);
    std::vector<uint8_t> buffer(certificate.size());
    size_t size = certificate.size() - 1;
    EXPECT_EQ(layer.ReadCardCertificate(session, 1, buffer.data(), size), CardBufferTooSmall);
    EXPECT_EQ(size, certificate.size());
    ASSERT_EQ(layer.ReadCardCertificate(session, 1, buffer.data(), size), CardOk);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), certificate);
    // No card status word is available from SoftHSM2, so the plain PKCS#11 code is expected here.
    EXPECT_EQ(layer.CardLogin(session, "000000"), CKR_PIN_INCORRECT);

    // The login just before failed, so the signer has to log in itself with the PIN it is given.
    TSignedMessage message = MakeSignedMessage(certificate, "CREATE", CardDigestInfoSigner(layer, session, "246810"));
    ASSERT_EQ(message.code, 0u);
    std::string problem;
    EXPECT_EQ(VerifiedContent(Base64Encode(message.der), ca.caFile, problem), "CREATE") << problem;
    EXPECT_EQ(layer.CloseCardSession(session), CardOk);
    EXPECT_EQ(layer.UnloadCardLibrary(), CardOk);
}

TEST(CardChoiceTest, UserIsAskedOnlyAmongSeveralCards) {
    // A reader name is set only when exactly one reader holds a card. With several, the name stays
    // empty and the list offers just the readers with a card, in their order: A, B and C with B
    // empty gives A and C.
    struct Case {
        std::vector<TCardReader> readers;
        TCardChoiceKind kind;
        std::string reader;
        std::vector<std::string> offered;
    } cases[] = {
        {{}, TCardChoiceKind::NoCard, "", {}},
        {{{"A", false}, {"B", false}}, TCardChoiceKind::NoCard, "", {}},
        {{{"A", false}, {"B", true}}, TCardChoiceKind::Obvious, "B", {}},
        {{{"A", true}, {"B", false}, {"C", true}}, TCardChoiceKind::AskUser, "", {"A", "C"}},
    };
    for (const Case& c : cases) {
        const TCardChoice choice = ChooseCardReaderRule(c.readers);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.reader, c.reader);
        EXPECT_EQ(choice.offered, c.offered);
    }
}

TEST(CardLibraryPathTest, SettingNamesTheModule) {
    TemporaryFolder folder;
    // Points the settings at an empty folder, so the default path is seen first and the user's own
    // settings are not touched.
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.path().string());
    EXPECT_EQ(CardLibraryPath(), fs::path(GetSpecialFolder(SpecialFolderSystem) + "/libVexosPKCS11.so"));
    TRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(CardLibraryKey, true));
    registry.WriteString(CardLibraryValue, "/opt/card/libVexosPKCS11.so");
    // The same call gives the new path at once, so the setting must not be cached after the first
    // read.
    EXPECT_EQ(CardLibraryPath(), fs::path("/opt/card/libVexosPKCS11.so"));
}

TEST(CardTypesTest, MaskedBytesAreZero) {
    ASSERT_EQ(CardTypes().size(), 5u);
    for (const TCardType& type : CardTypes()) {
        ASSERT_EQ(type.atr.size(), type.atrMask.size()) << type.name;
        // A card's ATR is matched by masking it and comparing the result with atr, so a bit set in
        // atr but not in the mask could not match any card. A byte 0x3B under mask 0x00 becomes 0
        // and fails here. The size check above keeps the index within both arrays.
        for (size_t i = 0; i < type.atr.size(); ++i)
            EXPECT_EQ(type.atr[i] & type.atrMask[i], type.atr[i]) << type.name << " byte " << i;
    }
    EXPECT_STREQ(CardTypes()[0].name, "CIVCA GP Card");
}

} // namespace

namespace {

// No Qt application exists here, so a dialog can't be shown; the prompts must answer as if the
// user had cancelled, both directly and when installed.
TEST(SecurityClientPromptsTest, WithoutAnApplicationEveryQuestionIsCancelled) {
    TQtSecurityClientPrompts dialogs;
    EXPECT_EQ(dialogs.ChooseCardReader({"Reader A", "Reader B"}), std::nullopt);
    EXPECT_FALSE(dialogs.AskPassphrase({TPassphraseKind::OpenKey, "key"}));
    InstallSecurityClientDialogs();
    EXPECT_EQ(SecurityClientPrompts().ChooseCardReader({"Reader A", "Reader B"}), std::nullopt);
    SetSecurityClientPrompts(nullptr);
    // Asks after the prompts have been removed: the passphrase function must still be callable and
    // give no passphrase.
    EXPECT_FALSE(SecurityClientPassphrasePrompt()({TPassphraseKind::NewKey, "key"}));
}

} // namespace
