/*
 * Supplies the OpenSSL side of signing with a token: the content's SHA-1 digest, the RSA modulus
 * that identifies the key, and the signed message built around a signer callback.
 */
#include "modules/rusktax/TokenSignedData.h"

#include "helpers/OpenSSLHandles.h"

#include <openssl/core_names.h>

std::string TokenContentDigest(const ByteBuffer& content) { return Sha1Digest(content.View()); }

std::optional<std::string> CertificateModulus(const ByteBuffer& certificate) {
    const unsigned char* p = certificate.Data();
    X509Ptr cert(d2i_X509(nullptr, &p, static_cast<long>(certificate.Length())));
    EVP_PKEY* key = cert ? X509_get0_pubkey(cert.get()) : nullptr;
    BIGNUM* modulus = nullptr;
    if (!key || !EVP_PKEY_is_a(key, "RSA") || EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &modulus) != 1)
        return std::nullopt;
    std::string octets(static_cast<size_t>(BN_num_bytes(modulus)), '\0');
    BN_bn2bin(modulus, reinterpret_cast<unsigned char*>(octets.data()));
    BN_free(modulus);
    // Gives the octets of a DER INTEGER, where a set top bit would mean a negative number: a
    // 2048-bit modulus starting with C3 becomes 257 octets starting with 00 C3.
    if (!octets.empty() && (static_cast<unsigned char>(octets[0]) & 0x80))
        octets.insert(octets.begin(), '\0');
    return octets;
}

std::optional<ByteBuffer> BuildTokenSignedData(const ByteBuffer& certificate, const ByteBuffer& content,
                                               const TDigestInfoSigner& signer, uint32_t* signerCode) {
    uint32_t signerAnswer = 0;
    // Passes the signature through and notes the signer's code, which stays 0 if the signer is not
    // called.
    const TDigestInfoSigner watched = [&](std::string_view digestInfo) {
        TDigestSignature signature = signer(digestInfo);
        signerAnswer = signature.code;
        return signature;
    };
    TSignedMessage message = MakeSignedMessage(certificate.View(), content.View(), watched);
    // Written before the message is judged, so the caller learns the signer's code on failure too.
    if (signerCode)
        *signerCode = signerAnswer;
    if (message.code != 0)
        return std::nullopt;
    return ByteBuffer(message.der);
}
