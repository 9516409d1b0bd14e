#include "modules/securityclient/SignedData.h"

#include "modules/securityclient/SecurityClientPrompts.h"
#include "modules/securityclient/vxlibP11.h"

#include "helpers/Base64.h"
#include "helpers/OpenSSLHandles.h"
#include "helpers/TextEncodings.h"
#include "platform/SignedMessage.h"

#include <openssl/x509.h>

namespace {

std::vector<uint8_t> AsBytes(const std::string& bytes) { return {bytes.begin(), bytes.end()}; }

std::optional<std::string> HeldBytes(std::string bytes) {
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

int KeyBits(const std::string& certificateDer) {
    const auto* p = reinterpret_cast<const unsigned char*>(certificateDer.data());
    X509Ptr certificate(d2i_X509(nullptr, &p, static_cast<long>(certificateDer.size())));
    if (!certificate)
        return 0;
    EVP_PKEY* key = X509_get0_pubkey(certificate.get());
    return key ? EVP_PKEY_get_bits(key) : 0;
}

uint32_t Result(uint32_t cardCode) { return cardCode == CardOk ? 0 : cardCode; }

// One card operation: the session opened on the chosen card, closed and the
// card library unloaded whatever happens.
class TCardOperation {
public:
    TCardOperation() {
        const int slot = card.SelectCardSlot(code);
        if (slot != 0)
            code = card.OpenCardSession(slot, session);
        code = Result(code);
    }
    ~TCardOperation() {
        if (session.valid)
            card.CloseCardSession(session);
        card.UnloadCardLibrary();
    }
    TCardOperation(const TCardOperation&) = delete;
    TCardOperation& operator=(const TCardOperation&) = delete;

    // The signature certificate (index 1) by the size protocol.
    uint32_t ReadCertificate(std::string& der) {
        size_t size = 0;
        uint32_t result = card.ReadCardCertificate(session, 1, nullptr, size);
        der.assign(size, '\0');
        if (result == CardOk)
            result = card.ReadCardCertificate(session, 1, reinterpret_cast<uint8_t*>(der.data()), size);
        der.resize(size);
        return Result(result);
    }

    TCardAccess& card = vxlibP11();
    TCardSession session;
    uint32_t code = 0;
};

// The message is kept only when the certificate it carries verifies it.
uint32_t Checked(TSignedMessage message, std::string& kept) {
    if (message.code != 0)
        return message.code;
    if (!VerifySignedMessage(message.der).verified)
        return SignedDataSignFailed;
    kept = std::move(message.der);
    return 0;
}

} // namespace

std::string VariantToBytes(const std::u16string& text) { return Utf16ToUtf8(text); }
std::string VariantToBytes(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

HRESULT TSignedData::put_content(const std::u16string& text) {
    content_ = HeldBytes(VariantToBytes(text));
    return S_OK;
}

HRESULT TSignedData::put_content(const std::vector<uint8_t>& bytes) {
    content_ = HeldBytes(VariantToBytes(bytes));
    return S_OK;
}

HRESULT TSignedData::get_content(std::vector<uint8_t>& value) {
    value = AsBytes(content_.value_or(""));
    return S_OK;
}

HRESULT TSignedData::get_SignedData(std::vector<uint8_t>& value) {
    value = AsBytes(signed_.value_or(""));
    return S_OK;
}

HRESULT TSignedData::get_signedDataB64(std::u16string& value) {
    value = signed_ ? Utf8ToUtf16Replacing(Base64EncodeLines80(*signed_)) : u"";
    return S_OK;
}

HRESULT TSignedData::get_SignatureCert(std::vector<uint8_t>& certificate) {
    certificate = AsBytes(certificate_.value_or(""));
    return S_OK;
}

HRESULT TSignedData::Reset() {
    content_.reset();
    signed_.reset();
    mode_ = 0;
    keySpec_ = 0;
    certificate_.reset();
    storeEntry_.reset();
    return S_OK;
}

HRESULT TSignedData::MakeSignedData(const std::u16string& pin, uint32_t& resultCode) {
    // A message already made is what a second call signs.
    const std::optional<std::string>& data = signed_ ? signed_ : content_;
    if (!data) {
        resultCode = SignedDataNoContent;
        return S_OK;
    }
    std::string message;
    const std::string pinBytes = Utf16ToUtf8(pin);
    resultCode = mode_ == 1 ? SignWithStoreKey(*data, pinBytes, message) : SignOnCard(*data, pinBytes, message);
    if (resultCode == 0)
        signed_ = std::move(message);
    return S_OK;
}

uint32_t TSignedData::SignOnCard(const std::string& data, const std::string& pin, std::string& message) {
    TCardOperation operation;
    if (operation.code != 0)
        return operation.code;
    std::string certificate;
    if (const uint32_t code = operation.ReadCertificate(certificate); code != 0)
        return code;
    const int bits = KeyBits(certificate);
    if (bits != 1024 && bits != 2048) {
        SecurityClientPrompts().ShowMessage("Fail to get fake key", "Error");
        return SignedDataKeyLengthUnsupported;
    }
    if (const uint32_t code = Result(operation.card.CardLogin(operation.session, pin)); code != 0)
        return code;
    return Checked(MakeSignedMessage(certificate, data, CardDigestInfoSigner(operation.card, operation.session, pin)),
                   message);
}

uint32_t TSignedData::SignWithStoreKey(const std::string& data, const std::string& pin, std::string& message) {
    if (!certificate_ || !storeEntry_)
        return SignedDataNoStoreCertificate;
    if (storeEntry_->keySpec != keySpec_)
        return CertStoreNotFound;
    // The PIN given is the key's passphrase, even an empty one.
    const TPassphrasePrompt givenPin = [&pin](const TPassphraseRequest&) { return std::optional(TSecretText(pin)); };
    return Checked(MakeSignedMessage(*certificate_, data, EntryDigestInfoSigner(*storeEntry_, givenPin)), message);
}

HRESULT TSignedData::InitializeCAPI(const std::u16string& providerName, const std::u16string& containerName,
                                    int32_t keySpec, const std::optional<std::vector<uint8_t>>& keyHash,
                                    uint32_t& resultCode) {
    Reset();
    if (providerName.empty())
        resultCode = SignedDataNoProviderName;
    else if (containerName.empty())
        resultCode = SignedDataNoContainerName;
    else {
        mode_ = 1;
        keySpec_ = keySpec;
        resultCode = FindStoreCertificate(providerName, containerName, keyHash);
    }
    return S_OK;
}

uint32_t TSignedData::FindStoreCertificate(const std::u16string& providerName, const std::u16string& containerName,
                                           const std::optional<std::vector<uint8_t>>& keyHash) {
    uint32_t code = 0;
    std::unique_ptr<TCertStore> store = TCertStore::OpenUser("MY", &code);
    if (!store) {
        lastError_ = code;
        return SignedDataStoreNotOpened;
    }
    const TCertEntry* found = keyHash ? store->FindByKeyIdentifier(VariantToBytes(*keyHash)) : nullptr;
    if (!found) {
        lastError_ = CertStoreNotFound;
        return SignedDataNoStoreCertificate;
    }
    certificate_ = found->der;
    // The provider's key container: the entry that links it to its key.
    const std::string provider = Utf16ToUtf8(providerName), container = Utf16ToUtf8(containerName);
    for (const TCertEntry& entry : store->Entries())
        if (entry.provider == provider && entry.container == container && entry.key.location != TKeyLocation::None) {
            storeEntry_ = entry;
            return 0;
        }
    lastError_ = CertStoreNotFound;
    return SignedDataNoProviderContext;
}

HRESULT TSignedData::ReadSignatureCert(uint32_t& resultCode) {
    resultCode = mode_ == 1 ? (certificate_ ? 0 : SignedDataNoStoreCertificate) : ReadCardCertificate();
    return S_OK;
}

uint32_t TSignedData::ReadCardCertificate() {
    TCardOperation operation;
    if (operation.code != 0)
        return operation.code;
    std::string certificate;
    const uint32_t code = operation.ReadCertificate(certificate);
    if (code == 0)
        certificate_ = std::move(certificate);
    return code;
}
