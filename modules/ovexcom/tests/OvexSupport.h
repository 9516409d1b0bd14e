/*
 * Issues certificates with chosen names, validity and serials, stores them with their keys, and
 * checks the signatures made with them. The usual path is Holder and an issuer such as PublicCA
 * into Issue, the identity into Entry, the entry into AddToMyStore, then the signature under test
 * into VerifiedContent. The fixture's temporary folder holds the stores, the issued files and the
 * check's working files, and environment variables point the program there. TScriptedOvexPrompts
 * stands in for the user: a test queues answers before a call and reads what was asked after it.
 */
#pragma once
// What the e-tax module's tests share: certificates shaped for the searches,
// the current user's stores and the registry in a temporary folder,
// scripted prompts and the OpenSSL check of a signature.
#include "modules/ovexcom/OvexCertSearch.h"
#include "modules/ovexcom/OvexPrompts.h"

#include "helpers/Base64.h"
#include "helpers/FileIO.h"
#include "platform/CertStore.h"
#include "platform/tests/TestEnvironment.h"
#include "tools/taxserver/TestCertificates.h"

#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

using TNames = std::vector<TNameAttribute>;

// The unit becomes OU and the holder's text CN, the two values the sign operations search by. The
// country is a PrintableString, as X.520 requires.
inline TNames Holder(const char* unit, const char* commonName) {
    return {{"C", "TW", V_ASN1_PRINTABLESTRING},
            {"O", "Finance", V_ASN1_UTF8STRING},
            {"OU", unit, V_ASN1_UTF8STRING},
            {"CN", commonName, V_ASN1_UTF8STRING}};
}
inline TNames Dalkon(const char* unit) {
    return {{"C", "TW", V_ASN1_PRINTABLESTRING},
            {"O", "Dalkon Co., Ltd.", V_ASN1_UTF8STRING},
            {"OU", unit, V_ASN1_UTF8STRING}};
}
inline TNames PublicCA() { return Dalkon("Public Certification Authority"); }
// In the sign tests a certificate of this issuer is found by its serial only with debug set, one
// of PublicCA without it.
inline TNames TestCA() { return Dalkon("PublicCA for Testing(software)"); }
inline TNames PelcaCA() {
    return {{"C", "TW", V_ASN1_PRINTABLESTRING},
            {"O", "Halvetra Inc.", V_ASN1_PRINTABLESTRING},
            {"OU", "Certification Service Provider", V_ASN1_PRINTABLESTRING},
            {"CN", "Pelca Secure CA", V_ASN1_PRINTABLESTRING}};
}

// Validity in days from now, serial (0: the next one), key usage and an end
// of validity in place of `to`.
inline TIdentityShape Shape(long from, long to, long serial = 0,
                            const std::string& keyUsage = "critical,digitalSignature,keyEncipherment",
                            const std::string& notAfter = "") {
    // Shape(-2, 30) starts a day before Shape(-1, 30), which makes the older of two certificates.
    // Subject and issuer stay unset here, as Issue fills them in.
    TIdentityShape shape;
    shape.fromDays = from;
    shape.toDays = to;
    shape.serial = serial;
    shape.keyUsage = keyUsage;
    shape.notAfter = notAfter;
    return shape;
}

// Scripted answers, and what was asked.
class TScriptedOvexPrompts : public IOvexPrompts {
public:
    // A nullopt in the queue is a prompt the user cancels, which is not the same as an empty
    // queue: that one fails the test.
    std::deque<std::optional<std::string>> files;
    std::deque<std::optional<std::string>> pins;
    std::deque<bool> yesNo;
    std::deque<bool> imports;
    std::vector<std::string> asked; // "file:<proposed>", "pin", "yesno:<caption>", "box:<text>", "import:<n>"
    // One element for each ConfirmImport call, with the items it was shown.
    std::vector<std::vector<TImportItem>> importItems;

    std::optional<std::string> AskPfxFile(const std::string& proposed, TPfxFileMode) override {
        asked.push_back("file:" + proposed);
        return Next(files, std::optional<std::string>());
    }
    std::optional<TSecretText> AskPin(const TPassphraseRequest&) override {
        asked.push_back("pin");
        std::optional<std::string> pin = Next(pins, std::optional<std::string>());
        return pin ? std::optional<TSecretText>(TSecretText(*pin)) : std::nullopt;
    }
    bool AskYesNo(const std::string&, const std::string& caption) override {
        // Just the caption is recorded; the question's text goes unchecked.
        asked.push_back("yesno:" + caption);
        return Next(yesNo, false);
    }
    void ShowMessage(const std::string& text, const std::string&) override { asked.push_back("box:" + text); }
    bool ConfirmImport(const std::vector<TImportItem>& items) override {
        asked.push_back("import:" + std::to_string(items.size()));
        importItems.push_back(items);
        return Next(imports, false);
    }

private:
    // Answers are taken from the front, one for each prompt. An empty queue records a failure
    // without stopping the test and returns the caller's otherwise, a cancel or a no, so that the
    // code under test can still finish. Answers left over are not reported.
    template <class T> static T Next(std::deque<T>& answers, T otherwise) {
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected prompt";
            return otherwise;
        }
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

inline TPassphrasePrompt Passphrase(const std::string& text) {
    // The text is captured by value, so the prompt outlives the caller's string and gives the same
    // answer however often it is called.
    return [text](const TPassphraseRequest&) { return std::optional<TSecretText>(TSecretText(text)); };
}

// The order of the members matters: folder comes first because the environment variables and the
// certificate authority take their paths from it while they are built, and it is destroyed after
// them. The variables are set before a test's own members and SetUp run, so a store opened there
// already lies in the folder.
class OvexFixture : public ::testing::Test {
protected:
    TemporaryFolder folder;
    ScopedEnvironment data{"XDG_DATA_HOME", (folder / "share").string()};
    ScopedEnvironment machine{"ZVR_MACHINE_CONFIG", (folder / "machine").string()};
    ScopedEnvironment user{"XDG_CONFIG_HOME", (folder / "user").string()};
    TTestCertificates ca = MakeTestCertificates(folder / "ca");
    int issued = 0;

    // The shape is taken by value, so the caller's copy keeps its own names. A size of 2048 bits
    // is replaced by 1024, whose keys are generated faster; a test cannot get a 2048-bit key
    // through here, while other sizes pass unchanged.
    TSigningIdentity Issue(const TNames& subject, const TNames& issuer, TIdentityShape shape = {}) {
        shape.subject = subject;
        shape.issuer = issuer;
        if (shape.rsaBits == 2048)
            shape.rsaBits = 1024;
        return IssueShapedIdentity(ca, folder / "ids", "id" + std::to_string(++issued), "unused", "pfx", shape);
    }
    static std::string Der(const TSigningIdentity& identity) { return ReadFileBytes(identity.certificateDer.string()); }
    static std::shared_ptr<EVP_PKEY> Key(const TSigningIdentity& identity) {
        BioPtr in(BIO_new_file(identity.keyPem.c_str(), "r"));
        // No passphrase callback is given, so the file has to hold an unencrypted key.
        return std::shared_ptr<EVP_PKEY>(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    }
    // An entry of the certificate with the key (another identity's key when given).
    static TCertEntry Entry(const TSigningIdentity& identity, const TSigningIdentity* keyOf = nullptr) {
        TCertEntry entry = *MakeCertEntry(Der(identity));
        // Giving keyOf makes a certificate whose key does not belong to it, for the tests of a
        // mismatch.
        entry.key = TKeyReference::InMemory(Key(keyOf ? *keyOf : identity));
        return entry;
    }
    // Into the current user's "MY" store, the key enciphered with "pw".
    static void AddToMyStore(const TCertEntry& entry) {
        std::unique_ptr<TCertStore> store = TCertStore::OpenUser("MY");
        ASSERT_TRUE(store);
        // The tests answer the passphrase prompt with the same "pw". A failed ASSERT leaves this
        // helper but not the test that called it.
        ASSERT_EQ(store->Add(entry, TCertStore::TAddMode::ReplaceExisting, Passphrase("pw")), 0u);
    }
    // The content a Base64 SignedData carries when `openssl cms -verify`
    // accepts it (the certificate it carries, no chain); nullopt otherwise.
    std::optional<std::string> VerifiedContent(const std::string& base64) const {
        const std::optional<std::string> der = Base64DecodeLenient(base64);
        if (!der)
            return std::nullopt;
        const std::string in = (folder / "signed.p7").string(), out = (folder / "content.bin").string();
        WriteFileAtomically(in, *der);
        // The option -binary keeps openssl from converting line ends, so the content can be
        // compared byte for byte.
        const std::string command = "openssl cms -verify -binary -noverify -inform DER -in '" + in + "' -out '" +
                                    out + "' 2>/dev/null";
        // Both file names are used again by each call, so the content is read only after a
        // success; otherwise an earlier signature's content could be returned.
        if (std::system(command.c_str()) != 0)
            return std::nullopt;
        return ReadFileBytes(out);
    }
};
