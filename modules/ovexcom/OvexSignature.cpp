#include "modules/ovexcom/OvexSignature.h"

#include "helpers/Base64.h"
#include "modules/ovexcom/OvexDer.h"
#include "platform/ComObj.h"
#include "platform/SignedMessage.h"

namespace {

TOvexSignature Signed(const TSignedMessage& message) {
    if (message.code != 0)
        return {message.code, {}};
    return {0, Base64EncodeLines60(message.der)};
}

} // namespace

bool KeyMatchesCertificate(EVP_PKEY* key, std::string_view certificateDer) {
    X509Ptr cert = ParseCertificate(certificateDer);
    return key && cert && EVP_PKEY_eq(key, X509_get0_pubkey(cert.get())) == 1;
}

TOvexSignature SignWithCertificate(std::string_view utf8Content, const TCertEntry& entry,
                                   const TPassphrasePrompt& prompt) {
    if (utf8Content.empty())
        return {static_cast<uint32_t>(E_INVALIDARG), {}};
    if (entry.key.location == TKeyLocation::Pkcs11Token)
        return Signed(MakeSignedMessage(entry.der, utf8Content, EntryDigestInfoSigner(entry, prompt)));
    TOpenedKey opened = OpenPrivateKey(entry, prompt);
    if (opened.code != 0)
        return {opened.code, {}};
    if (!KeyMatchesCertificate(opened.key.get(), entry.der))
        return {OvexKeyMismatch, {}};
    return Signed(MakeSignedMessage(entry.der, utf8Content, KeyDigestInfoSigner(opened.key.get())));
}
