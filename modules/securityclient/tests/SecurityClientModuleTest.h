#pragma once
// Tests of the built module "WLKSecurityClient": a registry and a user data
// folder of their own, the module registered there through its export and
// driven through the component layer, with a scripted reader list and
// scripted prompts handed to the module.
#include "modules/securityclient/CardReaderService.h"
#include "modules/securityclient/SecurityClientPrompts.h"

#include "helpers/FileIO.h"
#include "helpers/OpenSSLHandles.h"
#include "platform/CertStore.h"
#include "platform/ComObj.h"
#include "platform/Registry.h"
#include "platform/SharedModule.h"
#include "platform/components/WLKSECURITYCLIENTLib_TLB.h"
#include "platform/tests/SoftHsmToken.h"
#include "platform/tests/TestEnvironment.h"
#include "tools/taxserver/TestCertificates.h"

#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class TScriptedReaders : public ICardReaderService {
public:
    std::vector<TCardReader> readers;
    uint32_t listCode = 0;

    uint32_t EstablishContext() override { return 0; }
    void ReleaseContext() override {}
    uint32_t ListReaders(std::vector<TCardReader>& listed) override {
        listed = listCode == 0 ? readers : std::vector<TCardReader>{};
        return listCode;
    }
};

// What the scripted prompts answer and what they were asked.
struct TPromptScript {
    std::optional<std::string> reader;
    std::vector<std::vector<std::string>> offered;
    std::vector<std::string> messages; // "title: text"
    std::optional<std::string> certificate; // the one to choose (DER)
    std::vector<std::vector<std::string>> certificatesOffered;
};

class TScriptedPrompts : public ISecurityClientPrompts {
public:
    explicit TScriptedPrompts(std::shared_ptr<TPromptScript> script) : script_(std::move(script)) {}
    std::optional<std::string> ChooseCardReader(const std::vector<std::string>& readers) override {
        script_->offered.push_back(readers);
        return script_->reader;
    }
    std::optional<TSecretText> AskPassphrase(const TPassphraseRequest&) override { return std::nullopt; }
    std::optional<size_t> ChooseCertificate(const std::vector<std::string>& certificates, const std::string&) override {
        script_->certificatesOffered.push_back(certificates);
        for (size_t i = 0; i < certificates.size(); ++i)
            if (script_->certificate == certificates[i])
                return i;
        return std::nullopt;
    }
    void ShowMessage(const std::string& text, const std::string& title) override {
        script_->messages.push_back(title + ": " + text);
    }

private:
    std::shared_ptr<TPromptScript> script_;
};

// The module, loaded for the whole run as the component layer keeps it.
inline TSharedModule& SecurityClientModule() {
    static TSharedModule module;
    if (!module.Loaded()) {
        EXPECT_TRUE(module.Load(ZVR_SECURITYCLIENT_MODULE)) << module.LastError();
    }
    return module;
}

// Registers the module in the current registry and hands it the reader
// list and the prompts.
inline void RegisterSecurityClientModule(std::shared_ptr<ICardReaderService> readers,
                                         std::shared_ptr<TPromptScript> prompts) {
    // Loaded first, so that the registration's unload does not take Qt out
    // of a process that did not link it.
    SecurityClientModule();
    ASSERT_EQ(RegisterComModule(ZVR_SECURITYCLIENT_MODULE), S_OK);
    using Seams = void (*)(std::shared_ptr<ICardReaderService>, std::unique_ptr<ISecurityClientPrompts>);
    Seams seams = nullptr;
    ASSERT_TRUE(SecurityClientModule().Bind("SecurityClientUseTestSeams", seams));
    seams(std::move(readers), std::make_unique<TScriptedPrompts>(std::move(prompts)));
}

// The card maker's PKCS#11 module the card operations load.
inline void SetCardLibrary(const std::filesystem::path& library) {
    TRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Ovex\\WLKSecurityClient", true));
    registry.WriteString("CardLibrary", library.string());
}

class SecurityClientModuleTest : public ::testing::Test {
protected:
    TemporaryFolder root;
    ScopedEnvironment machine{"ZVR_MACHINE_CONFIG", (root / "machine").string()};
    ScopedEnvironment user{"XDG_CONFIG_HOME", (root / "user").string()};
    ScopedEnvironment data{"XDG_DATA_HOME", (root / "data").string()};
    const std::string modulePath = ZVR_SECURITYCLIENT_MODULE;
    std::shared_ptr<TScriptedReaders> readers = std::make_shared<TScriptedReaders>();
    std::shared_ptr<TPromptScript> prompts = std::make_shared<TPromptScript>();

    void SetUp() override {
        std::filesystem::create_directories(root / "machine");
        RegisterSecurityClientModule(readers, prompts);
    }

    TSharedModule& Module() { return SecurityClientModule(); }

    template <class I> static ComPtr<I> Create(const char* progID) {
        CLSID clsid;
        EXPECT_TRUE(CLSIDFromProgID(progID, clsid)) << progID;
        return CreateComObject<I>(clsid);
    }
};

inline KeyPtr ReadPemKey(const std::filesystem::path& path) {
    BioPtr in(BIO_new_file(path.c_str(), "r"));
    return KeyPtr(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr));
}

inline std::string Der(const TSigningIdentity& identity) { return ReadFileBytes(identity.certificateDer.string()); }

// One key pair and certificate of a card, paired by the ID.
struct TCardObject {
    std::string id;
    const TSigningIdentity* certificate;
    const TSigningIdentity* key; // the private key's identity (the certificate's own unless tampered)
};

// Tests of the module over cards and store keys of identities issued by a
// test CA.
class SecurityClientCardTest : public SecurityClientModuleTest {
protected:
    // The CA and the identities are made once for the test program: key
    // generation is what takes the time.
    struct TIssued {
        TemporaryFolder folder;
        TTestCertificates ca = MakeTestCertificates(folder / "ca");
        std::map<std::string, TSigningIdentity> identities;
    };
    static TIssued& Issued() {
        static TIssued issued;
        return issued;
    }

    const TTestCertificates& ca = Issued().ca;
    std::optional<ScopedEnvironment> fakeScript, fakeLog;

    static TSigningIdentity Issue(const std::string& stem) {
        auto [at, added] = Issued().identities.try_emplace(stem);
        if (added)
            at->second = IssueSigningIdentity(Issued().ca, Issued().folder / "ids", stem, "A123456789", "secret");
        return at->second;
    }

    // A SoftHSM2 token as the citizen card, in the one reader that holds a
    // card; the objects in their order (the card layer counts the public keys).
    std::unique_ptr<TSoftHsmToken> InsertCard(const std::vector<TCardObject>& objects) {
        auto token = std::make_unique<TSoftHsmToken>(root / "hsm", "citizen card", "246810");
        for (const TCardObject& object : objects) {
            KeyPtr key = ReadPemKey(object.key->keyPem);
            token->AddKeyPair(key.get(), object.id, object.id);
            token->AddCertificate(Der(*object.certificate), object.id, object.id);
        }
        std::ostringstream description;
        description << "SoftHSM slot ID 0x" << std::hex << token->Slot();
        readers->readers = {{"Empty reader", false}, {description.str(), true}};
        SetCardLibrary(SoftHsmModule());
        return token;
    }

    // The fake PKCS#11 module as the card maker's, over the script (its lines
    // are those of tests/modules/FakePkcs11.cpp); its calls go to calls.log.
    void UseFakeCard(const std::string& script) {
        std::ofstream(root / "token.txt") << script;
        fakeScript.emplace("FAKE_PKCS11_SCRIPT", (root / "token.txt").string());
        fakeLog.emplace("FAKE_PKCS11_LOG", (root / "calls.log").string());
        SetCardLibrary(ZVR_FAKE_PKCS11);
    }
    std::string FakeCalls() { return TryReadFileBytes((root / "calls.log").string()).value_or(""); }

    // The identity's key in a key container of the user's "MY" store, opened
    // with the passphrase.
    void AddStoreKey(const TSigningIdentity& identity, const std::string& container, const std::string& passphrase,
                     int keySpec = AT_SIGNATURE) {
        KeyPtr key = ReadPemKey(identity.keyPem);
        const TPassphrasePrompt newKey = [&](const TPassphraseRequest&) { return std::optional(TSecretText(passphrase)); };
        ASSERT_EQ(TKeyContainers::Create(StoreProvider, container, key.get(), newKey), 0u);
        TCertEntry entry;
        ASSERT_EQ(MakeContainerEntry(Der(identity), StoreProvider, container, keySpec, entry), 0u);
        ASSERT_EQ(TCertStore::OpenUser("MY")->Add(entry, TCertStore::TAddMode::ReplaceExisting), 0u);
    }
    static constexpr const char* StoreProvider = "Microsoft Enhanced Cryptographic Provider v1.0";

    // The content of a signed message that `openssl cms -verify` accepts.
    std::string OpensslVerified(const std::string& der) {
        WriteFileAtomically((root / "message.p7").string(), der);
        const std::string command = "openssl cms -verify -binary -noverify -inform DER -in " +
                                    (root / "message.p7").string() + " -out " + (root / "content.bin").string() +
                                    " 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            return "<not verified>";
        return ReadFileBytes((root / "content.bin").string());
    }
};
