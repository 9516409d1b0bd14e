/*
 * Signs content with a store entry's key and returns the message as Base64 text, or a code with no
 * text. Both paths, token and opened key, first compare the public key with the certificate and
 * only then build the message, so a key that does not belong to the certificate never signs.
 */
#include "modules/ovexcom/OvexSignature.h"

#include "helpers/Base64.h"
#include "modules/ovexcom/OvexDer.h"
#include "platform/ComObj.h"
#include "platform/SignedMessage.h"

namespace {

// A failed message passes its code on with empty text.
TOvexSignature Signed(const TSignedMessage& message) {
    if (message.code != 0)
        return {message.code, {}};
    return {0, Base64EncodeLines60(message.der)};
}

} // namespace

bool KeyMatchesCertificate(std::string_view publicKeyInfo, std::string_view certKeyId,
                           std::string_view certificateDer) {
    const std::string keyHash = PublicKeyHash(publicKeyInfo);
    // Without the test for empty, a hash that could not be made would equal an empty certKeyId.
    if (keyHash.empty() || keyHash != certKeyId)
        return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(publicKeyInfo.data());
    KeyPtr key(d2i_PUBKEY(nullptr, &p, static_cast<long>(publicKeyInfo.size())));
    X509Ptr cert = ParseCertificate(certificateDer);
    // The identifier is only a value handed in, so the key itself is also compared with the one in
    // the certificate.
    return key && cert && EVP_PKEY_eq(key.get(), X509_get0_pubkey(cert.get())) == 1;
}

TOvexSignature SignWithCertificate(std::string_view utf8Content, const TCertEntry& entry, std::string_view certKeyId,
                                   const TPassphrasePrompt& prompt) {
    if (utf8Content.empty())
        return {static_cast<uint32_t>(E_INVALIDARG), {}};
    // For a token only the public key is fetched; the signing goes through the entry's signer,
    // which gets the prompt after the match.
    if (entry.key.location == TKeyLocation::Pkcs11Token) {
        const TTokenPublicKey publicKey = TokenPublicKey(entry.key);
        if (publicKey.code != 0)
            return {publicKey.code, {}};
        if (!KeyMatchesCertificate(publicKey.info, certKeyId, entry.der))
            return {OvexKeyMismatch, {}};
        return Signed(MakeSignedMessage(entry.der, utf8Content, EntryDigestInfoSigner(entry, prompt)));
    }
    TOpenedKey opened = OpenPrivateKey(entry, prompt);
    if (opened.code != 0)
        return {opened.code, {}};
    if (!KeyMatchesCertificate(PublicKeyInfo(opened.key.get()), certKeyId, entry.der))
        return {OvexKeyMismatch, {}};
    // The signer is given a raw key pointer; opened owns the key and outlives this call.
    return Signed(MakeSignedMessage(entry.der, utf8Content, KeyDigestInfoSigner(opened.key.get())));
}
