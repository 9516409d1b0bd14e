/*
 * Makes PKCS#7 signed messages with a key on the card or in the user's "MY" store, and keeps the
 * last one that verified. TSignedData holds the content and the result; TSignerKey chooses between
 * card and store and does the signing. A message passes from the key through a verification before
 * it is kept. The methods of TSignedData return S_OK even when a step fails, so callers must look
 * at resultCode. Store signing needs InitializeCAPI first, and the content put after it.
 */
#include "modules/securityclient/SignedData.h"

#include "modules/securityclient/SecurityClientPrompts.h"
#include "modules/securityclient/vxlibP11.h"

#include "helpers/Base64.h"
#include "helpers/OpenSSLHandles.h"
#include "helpers/TextEncodings.h"
#include "platform/SignedMessage.h"

#include <openssl/x509.h>

namespace {

// Empty bytes become nullopt, so putting an empty text or array counts as no content and
// MakeSignedData answers SignedDataNoContent.
std::optional<std::string> HeldBytes(std::string bytes) {
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

// Gives 0 when the certificate or its key can't be read, a length SignOnCard then refuses like any
// unsupported one.
int KeyBits(const std::string& certificateDer) {
    const auto* p = reinterpret_cast<const unsigned char*>(certificateDer.data());
    X509Ptr certificate(d2i_X509(nullptr, &p, static_cast<long>(certificateDer.size())));
    if (!certificate)
        return 0;
    // The certificate still owns this key, so it must not be freed here.
    EVP_PKEY* key = X509_get0_pubkey(certificate.get());
    return key ? EVP_PKEY_get_bits(key) : 0;
}

// The message made, or the signer's code.
uint32_t Made(TSignedMessage made, std::string& message) {
    if (made.code == 0)
        message = std::move(made.der);
    return made.code;
}

// The message is kept only when the certificate it carries verifies it.
uint32_t Checked(std::string message, std::optional<std::string>& kept) {
    // On failure kept is left untouched, so a message made earlier survives a failed second
    // signing.
    if (!VerifySignedMessage(message).verified)
        return SignedDataSignFailed;
    kept = std::move(message);
    return 0;
}

} // namespace

std::string VariantToBytes(const std::u16string& text) { return Utf16ToUtf8(text); }
std::string VariantToBytes(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
std::vector<uint8_t> BytesVariant(const std::string& bytes) { return {bytes.begin(), bytes.end()}; }

HRESULT TSignedData::put_content(const std::u16string& text) {
    content_ = HeldBytes(VariantToBytes(text));
    return S_OK;
}

HRESULT TSignedData::put_content(const std::vector<uint8_t>& bytes) {
    content_ = HeldBytes(VariantToBytes(bytes));
    return S_OK;
}

HRESULT TSignedData::get_content(std::vector<uint8_t>& value) {
    value = BytesVariant(content_.value_or(""));
    return S_OK;
}

HRESULT TSignedData::get_SignedData(std::vector<uint8_t>& value) {
    value = BytesVariant(signed_.value_or(""));
    return S_OK;
}

HRESULT TSignedData::get_signedDataB64(std::u16string& value) {
    value = signed_ ? Utf8ToUtf16Replacing(Base64EncodeLines80(*signed_)) : u"";
    return S_OK;
}

HRESULT TSignedData::get_SignatureCert(std::vector<uint8_t>& certificate) {
    // In card mode this stays empty until ReadSignatureCert succeeds; signing on the card reads
    // the certificate but doesn't store it.
    certificate = BytesVariant(key_.Certificate().value_or(""));
    return S_OK;
}

// Dropping signed_ is what makes the next MakeSignedData sign content_ again. The key goes back to
// card mode.
HRESULT TSignedData::Reset() {
    content_.reset();
    signed_.reset();
    key_.Reset();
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
    // data only refers to signed_ or content_. Sign takes its own copy, so signed_ can be replaced
    // afterwards.
    resultCode = key_.Sign(*data, Utf16ToUtf8(pin), message);
    if (resultCode == 0)
        resultCode = Checked(std::move(message), signed_);
    return S_OK;
}

HRESULT TSignedData::InitializeCAPI(const std::u16string& providerName, const std::u16string& containerName,
                                    int32_t keySpec, const std::optional<std::vector<uint8_t>>& keyHash,
                                    uint32_t& resultCode) {
    // This clears the content too, so content put before InitializeCAPI is lost.
    Reset();
    resultCode = key_.InitializeCAPI(providerName, containerName, keySpec, keyHash);
    return S_OK;
}

HRESULT TSignedData::ReadSignatureCert(uint32_t& resultCode) {
    resultCode = key_.ReadSignatureCert();
    return S_OK;
}

// ---- the signer's key

void TSignerKey::Reset() {
    // lastError_ isn't cleared here, so the code of an earlier failed lookup stays readable.
    mode_ = 0;
    keySpec_ = 0;
    certificate_.reset();
    storeEntry_.reset();
}

uint32_t TSignerKey::Sign(std::string content, const std::string& pin, std::string& message,
                          const TCardContent& onCard) {
    // onCard runs in card mode only; a store signing ignores it.
    return mode_ == 1 ? SignWithStoreKey(content, pin, message) : SignOnCard(std::move(content), pin, message, onCard);
}

uint32_t TSignerKey::SignOnCard(std::string content, const std::string& pin, std::string& message,
                                const TCardContent& onCard) {
    TCardOperation operation;
    if (operation.code != 0)
        return operation.code;
    // Runs before the signing because it may change the content; a code other than 0 ends the
    // operation.
    if (onCard)
        if (const uint32_t code = onCard(operation, content); code != 0)
            return code;
    std::string certificate;
    if (const uint32_t code = operation.ReadCertificate(1, certificate); code != 0)
        return code;
    // The length is checked before the login, so a card with an unsupported key is refused before
    // the PIN is sent to it. A 4096-bit key, or the 0 of an unreadable certificate, ends here.
    const int bits = KeyBits(certificate);
    if (bits != 1024 && bits != 2048) {
        SecurityClientPrompts().ShowMessage("Fail to get fake key", "Error");
        return SignedDataKeyLengthUnsupported;
    }
    if (const uint32_t code = CardResult(operation.card.CardLogin(operation.session, pin)); code != 0)
        return code;
    return Made(MakeSignedMessage(certificate, content, CardDigestInfoSigner(operation.card, operation.session, pin)),
                message);
}

uint32_t TSignerKey::SignWithStoreKey(const std::string& content, const std::string& pin, std::string& message) {
    if (!certificate_ || !storeEntry_)
        return SignedDataNoStoreCertificate;
    // The entry was found by provider and container alone, so the key spec asked for in
    // InitializeCAPI is compared here.
    if (storeEntry_->keySpec != keySpec_)
        return CertStoreNotFound;
    // The PIN given is the key's passphrase, even an empty one.
    const TPassphrasePrompt givenPin = [&pin](const TPassphraseRequest&) { return std::optional(TSecretText(pin)); };
    // givenPin refers to the caller's pin and must not outlive this call.
    return Made(MakeSignedMessage(*certificate_, content, EntryDigestInfoSigner(*storeEntry_, givenPin)), message);
}

uint32_t TSignerKey::InitializeCAPI(const std::u16string& providerName, const std::u16string& containerName,
                                    int32_t keySpec, const std::optional<std::vector<uint8_t>>& keyHash) {
    // Reset comes first, so a call refused for an empty name leaves the object in card mode with
    // no certificate.
    Reset();
    if (providerName.empty())
        return SignedDataNoProviderName;
    if (containerName.empty())
        return SignedDataNoContainerName;
    // The mode is set before the lookup. If the lookup fails, a later Sign reports the missing
    // store certificate and doesn't turn to the card.
    mode_ = 1;
    keySpec_ = keySpec;
    return FindStoreCertificate(providerName, containerName, keyHash);
}

// Makes two separate lookups: the certificate by its key identifier, then the key by provider and
// container name. The object's own code is returned, while lastError_ takes the store's code or
// CertStoreNotFound.
uint32_t TSignerKey::FindStoreCertificate(const std::u16string& providerName, const std::u16string& containerName,
                                          const std::optional<std::vector<uint8_t>>& keyHash) {
    uint32_t code = 0;
    std::unique_ptr<TCertStore> store = TCertStore::OpenUser("MY", &code);
    if (!store) {
        lastError_ = code;
        return SignedDataStoreNotOpened;
    }
    // Without a key hash there is nothing to search by, and the call ends with
    // SignedDataNoStoreCertificate.
    const TCertEntry* found = keyHash ? store->FindByKeyIdentifier(VariantToBytes(*keyHash)) : nullptr;
    if (!found) {
        lastError_ = CertStoreNotFound;
        return SignedDataNoStoreCertificate;
    }
    // Copied because found points into the store, which is gone on return. It stays set when no
    // container matches: ReadSignatureCert then succeeds, but Sign fails for want of storeEntry_.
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

uint32_t TSignerKey::ReadSignatureCert() {
    // In store mode InitializeCAPI has already fetched the certificate, so this only reports
    // whether it is there.
    if (mode_ == 1)
        return certificate_ ? 0 : SignedDataNoStoreCertificate;
    return ReadCardCertificate();
}

uint32_t TSignerKey::ReadCardCertificate() {
    TCardOperation operation;
    if (operation.code != 0)
        return operation.code;
    std::string certificate;
    const uint32_t code = operation.ReadCertificate(1, certificate);
    // A failed read leaves the certificate of an earlier read in place.
    if (code == 0)
        certificate_ = std::move(certificate);
    return code;
}
