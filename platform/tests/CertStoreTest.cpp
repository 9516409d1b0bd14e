/*
 * Exercises the certificate store from PFX import to signing, with real files in a temporary
 * folder. The fixture points the user's and the machine's store folders into that folder and
 * issues identities from a test authority. The tests import or add entries, then often open the
 * store a second time, so that what they check has come back from disk. Scripted prompts stand in
 * for the user, and signatures are made through an entry and then verified.
 */
#include "platform/CertStore.h"

#include "platform/CertNameToStr.h"
#include "helpers/FileIO.h"
#include "platform/tests/TestEnvironment.h"
#include "tools/taxserver/TestCertificates.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

KeyPtr ReadPemKey(const fs::path& path) {
    BioPtr in(BIO_new_file(path.c_str(), "r"));
    return KeyPtr(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr));
}

// d2i_X509 moves the pointer it is given, hence the local p. The result is null when the bytes do
// not parse.
X509Ptr ParseCertificate(const std::string& der) {
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    return X509Ptr(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

// Gives the DER bytes of the issuer name, the form FindByIssuerSerial is called with. OpenSSL
// allocates the buffer because name starts as null, so it is copied and then released with
// OPENSSL_free.
std::string IssuerOf(const std::string& der) {
    X509Ptr cert = ParseCertificate(der);
    unsigned char* name = nullptr;
    const int size = i2d_X509_NAME(X509_get_issuer_name(cert.get()), &name);
    std::string bytes(reinterpret_cast<char*>(name), static_cast<size_t>(size));
    OPENSSL_free(name);
    return bytes;
}

// The mask keeps the nine permission bits and drops the file type, so results compare directly
// with values such as 0700. A failed stat is reported as a test failure.
unsigned Mode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// A prompt that answers from a script and records what it was asked.
struct TScriptedPrompt {
    // Answers are used up from the front, one for each prompt; nullopt plays a user who cancels.
    std::vector<std::optional<std::string>> answers;
    std::vector<TPassphraseKind> asked;
    TPassphrasePrompt Prompt() {
        // The function captures this, so the scripted prompt must outlive it and stay where it is.
        return [this](const TPassphraseRequest& request) -> std::optional<TSecretText> {
            asked.push_back(request.kind);
            // A prompt beyond the script fails the test but is still answered as a cancel, so the
            // code under test can return.
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected prompt";
                return std::nullopt;
            }
            // Copied out first, since the erase destroys the front element.
            std::optional<std::string> answer = answers.front();
            answers.erase(answers.begin());
            if (!answer)
                return std::nullopt;
            return TSecretText(*answer);
        };
    }
};

// Members are built in the order declared and destroyed in reverse. The folder comes first because
// the others take their paths from it, and it therefore also outlives them. The two environment
// variables are set before a test body opens a store.
class CertStoreTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    ScopedEnvironment data{"XDG_DATA_HOME", (folder / "share").string()};
    ScopedEnvironment machine{"ZVR_MACHINE_CONFIG", (folder / "machine").string()};
    TTestCertificates ca = MakeTestCertificates(folder / "ca");

    // The stem goes into both the file names and the holder's text, so one test can issue several
    // identities side by side from the same authority.
    TSigningIdentity Issue(const std::string& stem, const TIdentityShape& shape = {}) {
        return IssueShapedIdentity(ca, folder / "ids", stem, "A123456789-" + stem, "secret", shape);
    }
    static std::string Der(const TSigningIdentity& identity) { return ReadFileBytes(identity.certificateDer.string()); }
    // Made from the certificate bytes alone, so the identity's private key is not handed over. The
    // result is dereferenced unchecked, which needs a certificate that parses.
    static TCertEntry Entry(const TSigningIdentity& identity) { return *MakeCertEntry(Der(identity)); }
};

// A file without a password and one with an empty password must import without a prompt, as their
// scripts hold no answers. The remaining rows ask once: a wrong answer and a cancel give different
// codes.
TEST_F(CertStoreTest, PfxFilesImportWithTheirPasswords) {
    TSigningIdentity holder = Issue("holder");
    struct Case {
        const char* name;
        const char* password;
        bool legacy;
        std::vector<std::optional<std::string>> answers;
        uint32_t code;
    } cases[] = {
        {"none", nullptr, false, {}, 0},
        {"empty", "", false, {}, 0},
        {"real", "pfx-pass", false, {"pfx-pass"}, 0},
        {"legacy", "old-pass", true, {"old-pass"}, 0},
        {"wrong", "pfx-pass", false, {"other"}, CertStorePfxWrongPassword},
        {"cancel", "pfx-pass", false, {std::nullopt}, CertStoreCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / (std::string(c.name) + ".pfx");
        ASSERT_TRUE(WritePkcs12(holder, file.string(), c.password, c.legacy));
        TScriptedPrompt prompt{c.answers, {}};
        std::unique_ptr<TCertStore> store = TCertStore::OpenMemory();
        EXPECT_EQ(store->ImportPfx(ReadFileBytes(file.string()), prompt.Prompt()), c.code);
        // An empty script proves the expected prompt was really made; TScriptedPrompt itself
        // catches a prompt too many.
        EXPECT_TRUE(prompt.answers.empty());
        // A failed import must leave nothing behind in the store.
        if (c.code != 0) {
            EXPECT_TRUE(store->Entries().empty());
            continue;
        }
        ASSERT_EQ(store->Entries().size(), 1u);
        const TCertEntry& entry = store->Entries()[0];
        EXPECT_EQ(entry.der, Der(holder));
        EXPECT_EQ(entry.key.location, TKeyLocation::Memory);
        // No prompt is supplied here: a key held in memory signs without a passphrase.
        TSignedMessage message = MakeSignedMessage(entry.der, "CREATE", EntryDigestInfoSigner(entry, {}));
        EXPECT_EQ(message.code, 0u);
        EXPECT_TRUE(VerifySignedMessage(message.der).verified);
    }
    EXPECT_EQ(TCertStore::OpenMemory()->ImportPfx("no PFX at all", {}), CertStoreBadData);
}

// Importing into the user's store asks twice, first for the password of the PFX, then for a new
// passphrase that enciphers the stored key. The two differ here, so the later opening with
// store-pass shows which one protects the key.
TEST_F(CertStoreTest, UserStoreKeepsKeysEncipheredInPrivateFiles) {
    TSigningIdentity holder = Issue("holder");
    const fs::path pfx = folder / "holder.pfx";
    ASSERT_TRUE(WritePkcs12(holder, pfx.string(), "pfx-pass"));
    {
        std::unique_ptr<TCertStore> store = TCertStore::OpenUser("MY");
        ASSERT_TRUE(store);
        TScriptedPrompt prompt{{"pfx-pass", "store-pass"}, {}};
        ASSERT_EQ(store->ImportPfx(ReadFileBytes(pfx.string()), prompt.Prompt()), 0u);
        EXPECT_EQ(prompt.asked, (std::vector{TPassphraseKind::PfxPassword, TPassphraseKind::NewKey}));
    }
    // The share part comes from XDG_DATA_HOME as the fixture sets it; the last part is the store's
    // name.
    const fs::path storeFolder = folder / "share" / "Ovex" / "CertStore" / "MY";
    EXPECT_EQ(Mode(storeFolder), 0700u);
    EXPECT_EQ(Mode(storeFolder.parent_path()), 0700u);
    int files = 0;
    const std::string plainKey = ReadFileBytes(holder.keyPem.string());
    for (const fs::directory_entry& file : fs::directory_iterator(storeFolder)) {
        EXPECT_EQ(Mode(file.path()), 0600u) << file.path();
        // The search would also match the PEM heading of an enciphered key, so no kind of PEM
        // private key text may appear in these files.
        EXPECT_EQ(ReadFileBytes(file.path().string()).find("PRIVATE KEY"), std::string::npos);
        ++files;
    }
    EXPECT_EQ(files, 3); // certificate, attributes, enciphered key

    // Opened anew, so the entry and its key reference are read from the files. The key is now a
    // PKCS#8 file, and opening it needs the passphrase.
    std::unique_ptr<TCertStore> reopened = TCertStore::OpenUser("MY");
    ASSERT_EQ(reopened->Entries().size(), 1u);
    const TCertEntry& entry = reopened->Entries()[0];
    EXPECT_EQ(entry.key.location, TKeyLocation::Pkcs8File);
    TScriptedPrompt wrong{{"nope"}, {}};
    EXPECT_EQ(OpenPrivateKey(entry, wrong.Prompt()).code, CertStoreWrongPassphrase);
    TScriptedPrompt cancel{{std::nullopt}, {}};
    // The cancel goes through SignDigestInfo, which must pass on the code of the prompt instead of
    // reporting a wrong passphrase.
    EXPECT_EQ(SignDigestInfo(entry, Sha1DigestInfo("x"), cancel.Prompt()).code, CertStoreCancelled);
    TScriptedPrompt right{{"store-pass"}, {}};
    TOpenedKey key = OpenPrivateKey(entry, right.Prompt());
    ASSERT_EQ(key.code, 0u);
    KeyPtr original = ReadPemKey(holder.keyPem);
    // EVP_PKEY_eq answers 1 for equal keys; other results, including negative ones, mean different
    // or not comparable.
    EXPECT_EQ(EVP_PKEY_eq(key.key.get(), original.get()), 1);
}

TEST_F(CertStoreTest, OrderIsStableAndLookupsFindTheirEntries) {
    TIdentityShape withSki;
    withSki.subjectKeyIdentifier = true;
    // The top bit of A1 is set, so DER stores this serial as 00 A1. That makes the leading zero
    // matter in the lookups below.
    withSki.serial = 0xA1;
    TIdentityShape customSki;
    customSki.customKeyIdentifier = std::string(20, '\x5A');
    TSigningIdentity first = Issue("first", withSki), second = Issue("second", customSki), third = Issue("third");
    {
        std::unique_ptr<TCertStore> store = TCertStore::OpenUser("MY");
        for (const TSigningIdentity* identity : {&first, &second, &third})
            ASSERT_EQ(store->Add(Entry(*identity), TCertStore::TAddMode::ReplaceExisting), 0u);
        // Has the same certificate as the second entry but new provider data. ReplaceExisting must
        // update that entry in place: three entries remain and this one keeps index 1.
        TCertEntry again = Entry(second);
        again.provider = "Microsoft Enhanced Cryptographic Provider v1.0";
        again.container = "holder";
        again.keySpec = AT_SIGNATURE;
        ASSERT_EQ(store->Add(again, TCertStore::TAddMode::ReplaceExisting), 0u);
    }
    std::unique_ptr<TCertStore> store = TCertStore::OpenUser("MY");
    ASSERT_EQ(store->Entries().size(), 3u);
    EXPECT_EQ(store->Entries()[0].der, Der(first));
    EXPECT_EQ(store->Entries()[1].der, Der(second));
    EXPECT_EQ(store->Entries()[1].container, "holder");
    EXPECT_EQ(store->Entries()[1].keySpec, AT_SIGNATURE);
    EXPECT_EQ(store->Entries()[2].der, Der(third));

    // Key identifiers: the SKI, a SKI that is no hash, the hash of the key bits.
    X509Ptr thirdCert = ParseCertificate(Der(third));
    unsigned char hash[20];
    unsigned int size = 0;
    ASSERT_EQ(X509_pubkey_digest(thirdCert.get(), EVP_sha1(), hash, &size), 1);
    // The third certificate was issued without asking for a key identifier, so the store has to
    // fall back on the SHA-1 hash of its public key bits.
    const std::string thirdKeyId(reinterpret_cast<char*>(hash), size);
    // Comparing addresses shows that the lookup returns the store's own element, not a copy.
    EXPECT_EQ(store->FindByKeyIdentifier(thirdKeyId), &store->Entries()[2]);
    EXPECT_EQ(store->FindByKeyIdentifier(std::string(20, '\x5A')), &store->Entries()[1]);
    X509Ptr firstCert = ParseCertificate(Der(first));
    const ASN1_OCTET_STRING* ski = X509_get0_subject_key_id(firstCert.get());
    EXPECT_EQ(store->FindByKeyIdentifier(std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(ski)),
                                                     static_cast<size_t>(ASN1_STRING_length(ski)))),
              &store->Entries()[0]);

    // Serials compare as integers, issuers byte for byte.
    const std::string issuer = IssuerOf(Der(first));
    // All three spellings mean 161. The lengths are given explicitly because a zero byte would
    // otherwise end the literal.
    for (const std::string& serial : {std::string("\x00\xA1", 2), std::string("\xA1"), std::string("\x00\x00\xA1", 3)})
        EXPECT_EQ(store->FindByIssuerSerial(issuer, serial), std::vector<const TCertEntry*>{&store->Entries()[0]});
    EXPECT_TRUE(store->FindByIssuerSerial(issuer, "\xA2").empty());
    EXPECT_TRUE(store->FindByIssuerSerial(issuer + "x", "\xA1").empty());

    // A key on a token is kept as its module, slot and CKA_ID.
    TCertEntry onToken = Entry(third);
    // The id begins with a zero byte and is six bytes long, so it survives the round trip only if
    // it is not treated as a zero-terminated text.
    onToken.key = TKeyReference::Token("/usr/lib/card/libVexosPKCS11.so", 7, std::string("\x00\x01SIGN", 6));
    ASSERT_EQ(store->Add(onToken, TCertStore::TAddMode::ReplaceExisting), 0u);
    std::unique_ptr<TCertStore> rereadStore = TCertStore::OpenUser("MY");
    const TCertEntry& reread = rereadStore->Entries()[2];
    EXPECT_EQ(reread.key.location, TKeyLocation::Pkcs11Token);
    EXPECT_EQ(reread.key.module, "/usr/lib/card/libVexosPKCS11.so");
    EXPECT_EQ(reread.key.slot, 7u);
    EXPECT_EQ(reread.key.id, std::string("\x00\x01SIGN", 6));
    TCertEntry badName = Entry(third);
    // A line break in a container name is refused, and the entry already stored stays as it was.
    badName.container = "two\nlines";
    EXPECT_EQ(store->Add(badName, TCertStore::TAddMode::ReplaceExisting), CertStoreBadData);

    // A memory store keeps a second copy only when asked.
    std::unique_ptr<TCertStore> memory = TCertStore::OpenMemory();
    // Always adds the same certificate twice; the ReplaceExisting call after it adds no third,
    // which leaves two.
    memory->Add(Entry(first), TCertStore::TAddMode::Always);
    memory->Add(Entry(first), TCertStore::TAddMode::Always);
    memory->Add(Entry(first), TCertStore::TAddMode::ReplaceExisting);
    EXPECT_EQ(memory->Entries().size(), 2u);
    // Three entries less the removed one leaves two, counted in a freshly opened store to show
    // that the files went too.
    EXPECT_EQ(store->Remove(store->Entries()[1].thumbprint), 0u);
    EXPECT_EQ(TCertStore::OpenUser("MY")->Entries().size(), 2u);
}

// Follows an enrolment: the key is created in a named container first, and the certificate is
// matched to it later. MakeContainerEntry refuses a certificate of another key and a container
// that does not exist, each with its own code.
TEST_F(CertStoreTest, KeyContainersWaitForTheirCertificate) {
    TSigningIdentity holder = Issue("holder"), other = Issue("other");
    KeyPtr key = ReadPemKey(holder.keyPem);
    const std::string provider = "Microsoft Enhanced Cryptographic Provider v1.0";
    TScriptedPrompt create{{"container-pass"}, {}};
    ASSERT_EQ(TKeyContainers::Create(provider, "enrol", key.get(), create.Prompt()), 0u);
    EXPECT_TRUE(TKeyContainers::Exists(provider, "enrol"));
    EXPECT_FALSE(TKeyContainers::Exists(provider, "other"));
    EXPECT_EQ(Mode(TKeyContainers::Folder()), 0700u);

    TCertEntry entry;
    EXPECT_EQ(MakeContainerEntry(Der(other), provider, "enrol", AT_SIGNATURE, entry), CertStoreKeyMismatch);
    EXPECT_EQ(MakeContainerEntry(Der(holder), provider, "missing", AT_SIGNATURE, entry), CertStoreNotFound);
    ASSERT_EQ(MakeContainerEntry(Der(holder), provider, "enrol", AT_SIGNATURE, entry), 0u);
    std::unique_ptr<TCertStore> store = TCertStore::OpenUser("MY");
    ASSERT_EQ(store->Add(entry, TCertStore::TAddMode::ReplaceExisting), 0u);

    std::unique_ptr<TCertStore> reopened = TCertStore::OpenUser("MY");
    const TCertEntry* found = reopened->FindByKeyIdentifier(CertKeyIdentifier(Der(holder)));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->container, "enrol");
    TScriptedPrompt open{{"container-pass"}, {}};
    // The passphrase given when the container was created is asked for again at signing, although
    // the entry has since been written to the store and read back.
    TSignedMessage message = MakeSignedMessage(found->der, "CREATE", EntryDigestInfoSigner(*found, open.Prompt()));
    ASSERT_EQ(message.code, 0u);
    EXPECT_TRUE(VerifySignedMessage(message.der).verified);

    // The machine's stores lie beside its registry hives.
    std::unique_ptr<TCertStore> machineStore = TCertStore::OpenMachine("CA");
    ASSERT_TRUE(machineStore);
    ASSERT_EQ(machineStore->Add(Entry(other), TCertStore::TAddMode::ReplaceExisting), 0u);
    EXPECT_TRUE(fs::is_directory(folder / "machine" / "CertStore" / "CA"));
    EXPECT_EQ(TCertStore::OpenMachine("CA")->Entries().size(), 1u);
}

} // namespace

namespace {

// Checks the test certificates themselves, so that other tests can rely on the names, string types
// and extensions they ask for in a shape.
TEST_F(CertStoreTest, ShapedCertificatesCarryTheirNamesAndExtensions) {
    TIdentityShape shape;
    shape.issuer = {{"C", "TW", V_ASN1_PRINTABLESTRING},
                    {"O", "Dalkon Co., Ltd.", V_ASN1_UTF8STRING},
                    {"OU", "Public Certification Authority", V_ASN1_UTF8STRING}};
    shape.subject = {{"C", "TW", V_ASN1_PRINTABLESTRING}, {"CN", "王小明", V_ASN1_UTF8STRING}};
    // An empty key usage must leave the extension out altogether, which the EXFLAG_KUSAGE check
    // below confirms.
    shape.keyUsage.clear();
    shape.subjectDirectoryAttributes = {{"2.16.886.1.100.2.51", "A123456789", V_ASN1_PRINTABLESTRING}};
    X509Ptr cert = ParseCertificate(Der(Issue("shaped", shape)));
    ASSERT_TRUE(cert);
    X509_NAME* issuer = X509_get_issuer_name(cert.get());
    EXPECT_EQ(CertNameToStr(issuer, CERT_X500_NAME_STR), "C=TW, O=\"Dalkon Co., Ltd.\", OU=Public Certification Authority");
    EXPECT_EQ(ASN1_STRING_type(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(issuer, 0))), V_ASN1_PRINTABLESTRING);
    EXPECT_EQ(ASN1_STRING_type(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(issuer, 1))), V_ASN1_UTF8STRING);
    EXPECT_EQ(CertNameToStr(X509_get_subject_name(cert.get()), CERT_X500_NAME_STR | CERT_NAME_STR_REVERSE_FLAG),
              "CN=王小明, C=TW");
    EXPECT_EQ(X509_get_extension_flags(cert.get()) & EXFLAG_KUSAGE, 0u);
    // The search starts before the first extension with -1 and gives an index, negative when the
    // extension is absent.
    const int at = X509_get_ext_by_NID(cert.get(), NID_subject_directory_attributes, -1);
    ASSERT_GE(at, 0);
    const ASN1_OCTET_STRING* value = X509_EXTENSION_get_data(X509_get_ext(cert.get(), at));
    const std::string der(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                          static_cast<size_t>(ASN1_STRING_length(value)));
    // SEQUENCE { SEQUENCE { OID 2.16.886.1.100.2.51, SET { PrintableString } } }
    EXPECT_EQ(der, std::string("\x30\x19\x30\x17\x06\x07\x60\x86\x76\x01\x64\x02\x33\x31\x0C\x13\x0A", 17) + "A123456789");
}

} // namespace
