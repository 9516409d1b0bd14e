#pragma once
// The PKCS#7 signature of the e-tax signing object: the UTF-8 content
// attached, the signer's certificate alone, SHA-1 with RSA, as 60-column
// Base64 text.
#include "platform/CertStore.h"

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr uint32_t OvexKeyMismatch = 0xE0000003;

// The SHA-1 of the key bits of the key pair's public key (DER
// SubjectPublicKeyInfo) is the certificate's key identifier, and the key is
// the certificate's.
bool KeyMatchesCertificate(std::string_view publicKeyInfo, std::string_view certKeyId,
                           std::string_view certificateDer);

struct TOvexSignature {
    uint32_t code = 0;  // 0, E_INVALIDARG for empty content, OvexKeyMismatch, or the store's code
    std::string base64; // Base64EncodeLines60 of the ContentInfo
};
// Signs the UTF-8 content with the entry's private key (its passphrase or
// PIN from the prompt) once the key matches the certificate's key
// identifier `certKeyId` (OvexKeyMismatch otherwise).
TOvexSignature SignWithCertificate(std::string_view utf8Content, const TCertEntry& entry, std::string_view certKeyId,
                                   const TPassphrasePrompt& prompt);
