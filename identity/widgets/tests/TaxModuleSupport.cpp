/*
 * Test support that answers the prompts of two signing modules and puts issued certificates into
 * the user's "MY" store. The prompt functions bind a module's test export by name and hand it a
 * prompt object made here, or null to take it away again. The certificate functions build on one
 * another: AddETaxCertificate composes the names and passes them to AddToMyStore, which issues an
 * identity into a folder, reads the certificate and key files back and stores them as one entry.
 */
#include "identity/widgets/tests/TaxModuleSupport.h"

#include "helpers/FileIO.h"
#include "modules/ovexcom/OvexPrompts.h"
#include "modules/rusktax/RuskTaxPrompts.h"
#include "platform/CertStore.h"

#include <openssl/pem.h>

#include <gtest/gtest.h>

namespace {

// Answers a passphrase request with the fixed text whatever the request says, making a new
// TSecretText each time. Choosing a file yields no value.
class TPassphraseAnswers : public IRuskTaxPrompts {
public:
    explicit TPassphraseAnswers(std::string passphrase) : passphrase_(std::move(passphrase)) {}
    std::optional<std::string> ChoosePfxFile(const std::string&) override { return std::nullopt; }
    std::optional<TSecretText> AskPassphrase(const TPassphraseRequest&) override { return TSecretText(passphrase_); }

private:
    std::string passphrase_;
};

using UsePrompts = void (*)(std::unique_ptr<IRuskTaxPrompts>);

// Answers every PIN; asks nothing else.
class TPinAnswers : public IOvexPrompts {
public:
    explicit TPinAnswers(std::string passphrase) : passphrase_(std::move(passphrase)) {}
    // File choices yield no value, and yes/no questions and import confirmations yield false, so a
    // step that needs one of these gets no consent here.
    std::optional<std::string> AskPfxFile(const std::string&, TPfxFileMode) override { return std::nullopt; }
    std::optional<TSecretText> AskPin(const TPassphraseRequest&) override { return TSecretText(passphrase_); }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void ShowMessage(const std::string&, const std::string&) override {}
    bool ConfirmImport(const std::vector<TImportItem>&) override { return false; }

private:
    std::string passphrase_;
};

using UseOvexPrompts = void (*)(std::unique_ptr<IOvexPrompts>);

} // namespace

bool AnswerTaxModulePassphrases(TSharedModule& module, const std::string& passphrase) {
    UsePrompts use = nullptr;
    if (!module.Bind("RuskTaxUseTestPrompts", use))
        return false;
    // The prompt object moves into the module's hands; nothing on this side keeps a pointer to it.
    use(std::make_unique<TPassphraseAnswers>(passphrase));
    return true;
}

// A module without the export is passed over silently, so this may be called even when
// AnswerTaxModulePassphrases returned false.
void QuietTaxModulePrompts(TSharedModule& module) {
    UsePrompts use = nullptr;
    if (module.Bind("RuskTaxUseTestPrompts", use))
        use(nullptr);
}

bool AnswerOvexModulePins(TSharedModule& module, const std::string& passphrase) {
    UseOvexPrompts use = nullptr;
    if (!module.Bind("OvexUseTestPrompts", use))
        return false;
    use(std::make_unique<TPinAnswers>(passphrase));
    return true;
}

void QuietOvexModulePrompts(TSharedModule& module) {
    UseOvexPrompts use = nullptr;
    if (module.Bind("OvexUseTestPrompts", use))
        use(nullptr);
}

std::vector<TNameAttribute> Utf8Names(std::initializer_list<std::pair<const char*, const char*>> parts) {
    std::vector<TNameAttribute> names;
    for (const auto& [type, value] : parts)
        names.push_back({type, value, V_ASN1_UTF8STRING});
    return names;
}

void AddToMyStore(const TTestCertificates& ca, const std::filesystem::path& folder,
                  const std::vector<TNameAttribute>& subject, const std::vector<TNameAttribute>& issuer,
                  const std::string& passphrase) {
    // Counts for the whole process, so two calls with the same folder get different names:
    // "holder1", then "holder2".
    static int issued = 0;
    TIdentityShape shape;
    shape.subject = subject;
    shape.issuer = issuer;
    shape.rsaBits = 1024;
    const TSigningIdentity holder =
        IssueShapedIdentity(ca, folder, "holder" + std::to_string(++issued), "unused", "unused", shape);
    TCertEntry entry = *MakeCertEntry(ReadFileBytes(holder.certificateDer.string()));
    BioPtr in(BIO_new_file(holder.keyPem.c_str(), "r"));
    // PEM_read_bio_PrivateKey gets no callback and no passphrase, so the key file has to be
    // unencrypted. The shared pointer frees the key with EVP_PKEY_free when its last owner goes.
    entry.key = TKeyReference::InMemory(
        std::shared_ptr<EVP_PKEY>(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr), EVP_PKEY_free));
    std::unique_ptr<TCertStore> store = TCertStore::OpenUser("MY");
    // A failed ASSERT returns from this function alone; the calling test runs on unless it checks
    // for the fatal failure itself.
    ASSERT_TRUE(store);
    ASSERT_EQ(store->Add(entry, TCertStore::TAddMode::ReplaceExisting,
                         [&](const TPassphraseRequest&) { return std::optional<TSecretText>(TSecretText(passphrase)); }),
              0u);
}

void AddETaxCertificate(const TTestCertificates& ca, const std::filesystem::path& folder, const std::string& unit,
                        const std::string& id, bool acceptedIssuer, const std::string& passphrase) {
    // The country is a PrintableString, as X.520 demands, and the other parts are UTF-8; the order
    // here is the order handed on for the encoded name.
    const std::vector<TNameAttribute> subject = {
        {"C", "TW", V_ASN1_PRINTABLESTRING}, {"OU", unit, V_ASN1_UTF8STRING}, {"CN", id, V_ASN1_UTF8STRING}};
    // Both cases use the same test CA; the flag changes just the issuer name, which stays empty
    // when it is false.
    std::vector<TNameAttribute> issuer;
    if (acceptedIssuer)
        issuer = {{"C", "TW", V_ASN1_PRINTABLESTRING},
                  {"O", "Dalkon Co., Ltd.", V_ASN1_UTF8STRING},
                  {"OU", "Public Certification Authority", V_ASN1_UTF8STRING}};
    AddToMyStore(ca, folder, subject, issuer, passphrase);
}
