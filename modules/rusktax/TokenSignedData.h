#pragma once
// The SignedData of the token road: the SHA-1 digest of the signed bytes,
// the RSA modulus of the signer's certificate, and the message around the
// signature the token makes over the DigestInfo (platform/SignedMessage:
// the certificate exactly as the token holds it). Version-1 certificates and
// validity ends in GeneralizedTime (from 2050 on) are read like any other.
#include "modules/rusktax/ByteBuffer.h"
#include "platform/SignedMessage.h"

#include <optional>
#include <string>

// SHA-1 of the bytes (20 octets).
std::string TokenContentDigest(const ByteBuffer& content);

// The content octets of the certificate's RSA modulus INTEGER as DER holds
// them (with the 0x00 that keeps it positive); nullopt for a certificate
// that does not decode or has no RSA key.
std::optional<std::string> CertificateModulus(const ByteBuffer& certificate);

// The DER ContentInfo, or nullopt when the certificate does not decode or
// the signer fails (`signerCode` then holds the signer's code).
std::optional<ByteBuffer> BuildTokenSignedData(const ByteBuffer& certificate, const ByteBuffer& content,
                                               const TDigestInfoSigner& signer, uint32_t* signerCode = nullptr);
