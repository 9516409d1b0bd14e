/*
 * Builds and checks PKCS#7 signed messages with one certificate and one signer. MakeSignedMessage
 * parses the certificate, lays out the whole structure without a signature, has the callback sign
 * the DigestInfo of the content, puts the result into the structure and encodes it.
 * KeyDigestInfoSigner supplies such a callback for a key in memory. VerifySignedMessage goes the
 * other way and hands back the content and certificate it found. Failures are reported in the
 * returned structs, not by exceptions of this code's own.
 */
#include "platform/SignedMessage.h"

#include "helpers/OpenSSLHandles.h"

#include <openssl/err.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>

namespace {

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// d2i_X509 moves p past what it parsed. If p does not end exactly at the end of the input, bytes
// follow the certificate and the result is null, as for a failed parse.
X509Ptr ParseCertificate(std::string_view der) {
    const unsigned char* p = Bytes(der);
    X509Ptr cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    if (cert && p != Bytes(der) + der.size())
        cert.reset();
    return cert;
}

std::string EncodedCertificate(X509* cert) {
    unsigned char* der = nullptr;
    // With a null der, i2d_X509 allocates the buffer itself, so it is copied and then released
    // with OPENSSL_free.
    const int size = i2d_X509(cert, &der);
    if (size <= 0)
        return {};
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(size));
    OPENSSL_free(der);
    return bytes;
}

// The SignedData skeleton: attached data content, the certificate, one
// SignerInfo whose encrypted digest is still empty.
PKCS7_SIGNER_INFO* BuildSkeleton(PKCS7* p7, X509* cert, std::string_view content) {
    if (PKCS7_set_type(p7, NID_pkcs7_signed) != 1 || PKCS7_content_new(p7, NID_pkcs7_data) != 1)
        return nullptr;
    ASN1_OCTET_STRING* data = p7->d.sign->contents->d.data;
    if (ASN1_OCTET_STRING_set(data, Bytes(content), static_cast<int>(content.size())) != 1)
        return nullptr;
    PKCS7_SIGNER_INFO* info = PKCS7_SIGNER_INFO_new();
    // The public key only chooses the signature algorithm (rsaEncryption).
    if (!info || PKCS7_SIGNER_INFO_set(info, cert, X509_get0_pubkey(cert), EVP_sha1()) != 1 ||
        PKCS7_add_signer(p7, info) != 1) {
        // Until PKCS7_add_signer succeeds, info belongs to this function and has to be freed here;
        // a null info is accepted. Afterwards p7 owns it, and the pointer returned below is only
        // borrowed and lives no longer than p7.
        PKCS7_SIGNER_INFO_free(info);
        return nullptr;
    }
    if (PKCS7_add_certificate(p7, cert) != 1)
        return nullptr;
    return info;
}

std::string EncodeMessage(PKCS7* p7) {
    unsigned char* der = nullptr;
    const int size = i2d_PKCS7(p7, &der);
    if (size <= 0)
        return {};
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(size));
    OPENSSL_free(der);
    return bytes;
}

} // namespace

std::string Sha1Digest(std::string_view bytes) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(Bytes(bytes), bytes.size(), digest);
    return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

// 15 prefix bytes and 20 digest bytes make the 35 bytes that get signed.
std::string Sha1DigestInfo(std::string_view content) { return std::string(Sha1DigestInfoPrefix) + Sha1Digest(content); }

TDigestInfoSigner KeyDigestInfoSigner(EVP_PKEY* key) {
    return [key](std::string_view digestInfo) {
        TDigestSignature answer;
        KeyContextPtr context(EVP_PKEY_CTX_new(key, nullptr));
        size_t size = 0;
        // No digest is set on the context, so the padding goes around the given bytes as they are;
        // the caller must already have put the DigestInfo prefix in front. The call with a null
        // output only asks for the buffer size, 256 for a 2048-bit key.
        if (!context || EVP_PKEY_sign_init(context.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
            EVP_PKEY_sign(context.get(), nullptr, &size, Bytes(digestInfo), digestInfo.size()) != 1) {
            answer.code = SignedMessageFailed;
            return answer;
        }
        answer.signature.resize(size);
        if (EVP_PKEY_sign(context.get(), reinterpret_cast<unsigned char*>(answer.signature.data()), &size,
                          Bytes(digestInfo), digestInfo.size()) != 1) {
            answer.code = SignedMessageFailed;
            answer.signature.clear();
            return answer;
        }
        // The first size was an upper bound; the second call stored the real length.
        answer.signature.resize(size);
        return answer;
    };
}

TSignedMessage MakeSignedMessage(std::string_view certificateDer, std::string_view content,
                                 const TDigestInfoSigner& signer) {
    TSignedMessage message;
    // Failure is the starting value, so each early return below reports it unless the signer's own
    // code replaces it.
    message.code = SignedMessageFailed;
    X509Ptr cert = ParseCertificate(certificateDer);
    // The message carries the certificate's own bytes; one whose encoding
    // OpenSSL would change (not DER) cannot be carried as given.
    if (!cert || EncodedCertificate(cert.get()) != certificateDer)
        return message;
    Pkcs7Ptr p7(PKCS7_new());
    // The structure is built before the signer runs, so a card or token is not asked to sign when
    // the message could not be built anyway.
    PKCS7_SIGNER_INFO* info = p7 ? BuildSkeleton(p7.get(), cert.get(), content) : nullptr;
    if (!info)
        return message;
    // There are no signed attributes, so the signature covers the digest of the content itself
    // rather than that of an attribute set.
    TDigestSignature signature = signer(Sha1DigestInfo(content));
    if (signature.code != 0) {
        message.code = signature.code;
        return message;
    }
    // A signer that reports 0 but returns no bytes counts as failed. Otherwise the signature is
    // copied into the signer info inside p7, which must happen before p7 is encoded.
    if (signature.signature.empty() ||
        ASN1_OCTET_STRING_set(info->enc_digest, Bytes(signature.signature),
                              static_cast<int>(signature.signature.size())) != 1)
        return message;
    message.der = EncodeMessage(p7.get());
    if (!message.der.empty())
        message.code = 0;
    return message;
}

TVerifiedMessage VerifySignedMessage(std::string_view der) {
    TVerifiedMessage result;
    const unsigned char* p = Bytes(der);
    Pkcs7Ptr p7(d2i_PKCS7(nullptr, &p, static_cast<long>(der.size())));
    if (!p7 || PKCS7_type_is_signed(p7.get()) == 0) {
        result.problem = "no PKCS#7 signed data";
        return result;
    }
    STACK_OF(X509)* certs = p7->d.sign->cert;
    if (!certs || sk_X509_num(certs) != 1) {
        result.problem = "the message does not carry exactly one certificate";
        return result;
    }
    // Filled before the signature check, so the caller also gets the certificate of a message that
    // fails it.
    result.certificateDer = EncodedCertificate(sk_X509_value(certs, 0));
    BioPtr out(BIO_new(BIO_s_mem()));
    // ERR_get_error returns the oldest queued error; without clearing, a leftover from an earlier
    // call could be reported as the problem.
    ERR_clear_error();
    // PKCS7_NOVERIFY skips only the certificate chain; the digest and signature are still checked.
    // PKCS7_BINARY keeps the content from being treated as text, and the content is written to
    // out.
    if (PKCS7_verify(p7.get(), nullptr, nullptr, nullptr, out.get(), PKCS7_NOVERIFY | PKCS7_BINARY) != 1) {
        char text[256];
        ERR_error_string_n(ERR_get_error(), text, sizeof text);
        result.problem = text;
        return result;
    }
    char* data = nullptr;
    // The pointer refers to memory owned by out, so the content is copied before out goes away.
    const long size = BIO_get_mem_data(out.get(), &data);
    result.content.assign(data, static_cast<size_t>(size));
    result.verified = true;
    return result;
}
