#pragma once
// The PKCS#7 SignedData of the signing modules, one byte form for every
// road: content attached, digest SHA-1, no signed or unsigned attributes,
// the signer's certificate alone and exactly as given, no CRLs, versions 1,
// algorithm identifiers with explicit NULL parameters. The RSA signature is
// made over the SHA-1 DigestInfo of the content, either by a key in hand or
// outside (a card, a token) through a callback.
#include <openssl/evp.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The message cannot be built (a certificate that does not parse, an
// encoder failure).
inline constexpr uint32_t SignedMessageFailed = 0x80090020;

// The 15 bytes that stand before the SHA-1 digest in its DigestInfo.
inline constexpr std::string_view Sha1DigestInfoPrefix{
    "\x30\x21\x30\x09\x06\x05\x2B\x0E\x03\x02\x1A\x05\x00\x04\x14", 15};

// SHA-1 of the bytes (20 bytes).
std::string Sha1Digest(std::string_view bytes);
// The 35-byte DigestInfo of the SHA-1 digest of the content.
std::string Sha1DigestInfo(std::string_view content);

struct TDigestSignature {
    uint32_t code = 0;     // 0: `signature` holds the RSA signature
    std::string signature;
};
// Signs a DigestInfo (RSA PKCS#1 v1.5 over the given bytes).
using TDigestInfoSigner = std::function<TDigestSignature(std::string_view digestInfo)>;

// A signer over an RSA private key in hand (not owned; it must outlive the signer).
TDigestInfoSigner KeyDigestInfoSigner(EVP_PKEY* key);

struct TSignedMessage {
    uint32_t code = 0; // 0, the signer's code, or SignedMessageFailed
    std::string der;   // the ContentInfo
};

// The SignedData over the content, signed by the signer for the certificate
// (DER). The signer's code ends it unchanged.
TSignedMessage MakeSignedMessage(std::string_view certificateDer, std::string_view content,
                                 const TDigestInfoSigner& signer);

struct TVerifiedMessage {
    bool verified = false;
    std::string content;
    std::string certificateDer; // the certificate the message carries
    std::string problem;        // why it does not verify
};
// Verifies a SignedData with the certificate it carries (no chain check).
TVerifiedMessage VerifySignedMessage(std::string_view der);
