#include "identity/widgets/tests/TaxModuleSupport.h"

#include "helpers/FileIO.h"
#include "modules/rusktax/RuskTaxPrompts.h"
#include "platform/CertStore.h"

#include <openssl/pem.h>

#include <gtest/gtest.h>

namespace {

class TPassphraseAnswers : public IRuskTaxPrompts {
public:
    explicit TPassphraseAnswers(std::string passphrase) : passphrase_(std::move(passphrase)) {}
    std::optional<std::string> ChoosePfxFile(const std::string&) override { return std::nullopt; }
    std::optional<TSecretText> AskPassphrase(const TPassphraseRequest&) override { return TSecretText(passphrase_); }

private:
    std::string passphrase_;
};

using UsePrompts = void (*)(std::unique_ptr<IRuskTaxPrompts>);

} // namespace

bool AnswerTaxModulePassphrases(TSharedModule& module, const std::string& passphrase) {
    UsePrompts use = nullptr;
    if (!module.Bind("RuskTaxUseTestPrompts", use))
        return false;
    use(std::make_unique<TPassphraseAnswers>(passphrase));
    return true;
}

void QuietTaxModulePrompts(TSharedModule& module) {
    UsePrompts use = nullptr;
    if (module.Bind("RuskTaxUseTestPrompts", use))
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
    static int issued = 0;
    TIdentityShape shape;
    shape.subject = subject;
    shape.issuer = issuer;
    shape.rsaBits = 1024;
    const TSigningIdentity holder =
        IssueShapedIdentity(ca, folder, "holder" + std::to_string(++issued), "unused", "unused", shape);
    TCertEntry entry = *MakeCertEntry(ReadFileBytes(holder.certificateDer.string()));
    BioPtr in(BIO_new_file(holder.keyPem.c_str(), "r"));
    entry.key = TKeyReference::InMemory(
        std::shared_ptr<EVP_PKEY>(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr), EVP_PKEY_free));
    std::unique_ptr<TCertStore> store = TCertStore::OpenUser("MY");
    ASSERT_TRUE(store);
    ASSERT_EQ(store->Add(entry, TCertStore::TAddMode::ReplaceExisting,
                         [&](const TPassphraseRequest&) { return std::optional<TSecretText>(TSecretText(passphrase)); }),
              0u);
}
