/*
 * Gives the tests a private world: a temporary folder, a small certificate authority, a "MY" store
 * below that folder, and prompts answered from a script. A test usually builds names, has Issue
 * make a certificate and key from them, puts the pair into the store or a PFX file, queues answers
 * and signs. OpenSslVerifiedContent closes the circle by having the openssl program check the
 * result and give back the content.
 */
#pragma once
// What the tax signing module's tests share: certificates shaped for the
// participant rows, the current user's "MY" store in a temporary folder,
// scripted prompts and the OpenSSL check of a signature.
#include "modules/rusktax/RuskTaxPrompts.h"

#include "helpers/Base64.h"
#include "helpers/FileIO.h"
#include "platform/CertStore.h"
#include "platform/tests/TestEnvironment.h"
#include "tools/taxserver/TestCertificates.h"

#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using TNames = std::vector<TNameAttribute>;

// The attributes keep the order of the list, which matters because the subject text is later
// compared in a fixed order.
inline TNames Names(std::initializer_list<std::pair<const char*, const char*>> parts) {
    TNames names;
    for (const auto& [type, value] : parts)
        names.push_back({type, value, V_ASN1_UTF8STRING});
    return names;
}

// Row 1: "CN=%s,OU=FXML,OU=0170000-ICBC" under issuer A.
inline TNames IcbcSubject(const char* commonName) {
    return Names({{"OU", "0170000-ICBC"}, {"OU", "FXML"}, {"CN", commonName}});
}
inline TNames IssuerA() {
    return Names({{"C", "TW"}, {"O", "RUSK"}, {"OU", "User CA"}, {"CN", "RUSK Financial User CA"}});
}
inline TNames IssuerB() {
    return Names({{"C", "TW"}, {"O", "Halvetra Inc."}, {"OU", "Certification Service Provider"},
                  {"CN", "Pelca Secure CA"}});
}
inline TNames IssuerC() {
    return Names({{"C", "TW"}, {"O", "Dalkon Co., Ltd."}, {"OU", "Public Certification Authority"}});
}

// Scripted answers, and what was asked.
class TScriptedPrompts : public IRuskTaxPrompts {
public:
    // An empty optional in either queue plays a user who cancels the dialog.
    std::deque<std::optional<std::string>> files;
    std::deque<std::optional<std::string>> secrets;
    std::vector<std::string> fileStarts;
    std::vector<TPassphraseKind> asked;

    std::optional<std::string> ChoosePfxFile(const std::string& startFolder) override {
        fileStarts.push_back(startFolder);
        return Next(files);
    }
    std::optional<TSecretText> AskPassphrase(const TPassphraseRequest& request) override {
        // The kind is noted before the answer is looked up, so a cancelled question counts as
        // asked too.
        asked.push_back(request.kind);
        std::optional<std::string> answer = Next(secrets);
        return answer ? std::optional<TSecretText>(TSecretText(*answer)) : std::nullopt;
    }

private:
    static std::optional<std::string> Next(std::deque<std::optional<std::string>>& answers) {
        // A dialog the test did not expect fails the test at once and is then treated as
        // cancelled, so the code under test can finish its call.
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected prompt";
            return std::nullopt;
        }
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class RuskTaxFixture : public ::testing::Test {
protected:
    // The order of these members matters: the folder comes first because the others take paths
    // from it, and it is destroyed last. XDG_DATA_HOME points into it, which keeps the real user's
    // store out of the tests.
    TemporaryFolder folder;
    ScopedEnvironment data{"XDG_DATA_HOME", (folder / "share").string()};
    TTestCertificates ca = MakeTestCertificates(folder / "ca");
    int issued = 0;

    TSigningIdentity Issue(const TNames& subject, const TNames& issuer, TIdentityShape shape = {}) {
        shape.subject = subject;
        shape.issuer = issuer;
        // 2048 bits is lowered to 1024 because smaller keys are much quicker to make. A test that
        // asks for 2048 explicitly gets 1024 too; other sizes are kept.
        if (shape.rsaBits == 2048)
            shape.rsaBits = 1024;
        // The counter gives "id1", "id2" and so on, so certificates issued in one test do not
        // share file names.
        return IssueShapedIdentity(ca, folder / "ids", "id" + std::to_string(++issued), "unused", "secret", shape);
    }
    static std::string Der(const TSigningIdentity& identity) {
        return ReadFileBytes(identity.certificateDer.string());
    }
    static std::shared_ptr<EVP_PKEY> Key(const TSigningIdentity& identity) {
        BioPtr in(BIO_new_file(identity.keyPem.c_str(), "r"));
        // The deleter is passed along because the key comes from OpenSSL and has to be released
        // with EVP_PKEY_free, not delete.
        return std::shared_ptr<EVP_PKEY>(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr),
                                         EVP_PKEY_free);
    }
    // Into the current user's "MY" store, the key enciphered with `passphrase`.
    void AddToMyStore(const TSigningIdentity& identity, bool withKey = true, const std::string& passphrase = "pw") {
        std::unique_ptr<TCertStore> store = TCertStore::OpenUser("MY");
        // A failed ASSERT leaves only this helper, not the test that called it, which then goes on
        // without the certificate.
        ASSERT_TRUE(store);
        TCertEntry entry = *MakeCertEntry(Der(identity));
        // Without a key the entry is a bare certificate, enough for cases that fail before
        // anything is signed.
        if (withKey)
            entry.key = TKeyReference::InMemory(Key(identity));
        ASSERT_EQ(store->Add(entry, TCertStore::TAddMode::ReplaceExisting,
                             [&](const TPassphraseRequest&) { return std::optional<TSecretText>(TSecretText(passphrase)); }),
                  0u);
    }
};

// The content a Base64 SignedData carries when `openssl cms -verify` accepts
// it (the certificate it carries, no chain); nullopt when it does not verify.
inline std::optional<std::string> OpenSslVerifiedContent(const std::filesystem::path& folder, const std::string& base64) {
    const std::optional<std::string> der = Base64DecodeLenient(base64);
    if (!der)
        return std::nullopt;
    const std::string in = (folder / "signed.p7").string(), out = (folder / "content.bin").string();
    WriteFileAtomically(in, *der);
    // "-binary" keeps openssl from converting line ends, so the content can be compared octet for
    // octet. "-noverify" leaves out the chain only; the signature itself is still checked.
    const std::string command = "openssl cms -verify -binary -noverify -inform DER -in '" + in + "' -out '" + out +
                                "' 2>/dev/null";
    // A non-zero exit status means that openssl refused the message. Testing it first also keeps
    // content left by an earlier call in the same folder from being returned.
    if (std::system(command.c_str()) != 0)
        return std::nullopt;
    return ReadFileBytes(out);
}
