// Stand-in of the maker's signing library: the twelve exports with their
// arguments. Base64 works (standard alphabet with padding); the envelope is
// CMS: sealing signs the content with the own certificate and key
// (SignedData) and puts that into EnvelopedData for the recipient's
// certificate; unsealing opens it with the own key, verifies the signature
// and hands back content, the sender's certificate and the signature.
// Certificates are DER, private keys encrypted PKCS#8 (DER). The other
// certificate and signing operations answer MIVSEC_NOT_SUPPORTED.
//
// Outputs are allocated with malloc and released with QornFreeMem.
#include "platform/components/Mivsec.h"

#include "helpers/OpenSSLHandles.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

// C linkage keeps the export names unmangled, so a caller can look them up by their plain names,
// and default visibility exports them even when the library is built with hidden symbols.
#define MIVSEC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Set by QornGCAInitLib and never cleared again. Only sealing and unsealing test it; the Base64
// calls, QornFreeMem and the unsupported operations answer without it.
std::atomic<bool> initialised{false};

// Codes of the envelope operations.
enum SealCode : int32_t {
    // The numbers overlap with those of UnsealCode: -2 is missing memory here but a wrong password
    // there, so a code can be read only together with the call that returned it.
    SealWrongPassword = -5,
    SealSenderCertFormat = -4,
    SealReceiverCertFormat = -3,
    SealNoMemory = -2,
    SealOutputNotEmpty = -1,
};
// UnsealWrongPassword also stands for an unreadable own certificate or a key that does not belong
// to it. UnsealCannotOpen covers each failure from parsing the envelope to reading the signer.
enum UnsealCode : int32_t {
    UnsealOutputNotEmpty = -6,
    UnsealSenderCertMemory = -5,
    UnsealSignatureMemory = -4,
    UnsealContentMemory = -3,
    UnsealWrongPassword = -2,
    UnsealCannotOpen = -1,
};

#if defined(MIVSEC_COUNT_ALLOCATIONS)
std::atomic<int32_t> outstanding{0};
#endif

// A size of zero still asks for one byte, because malloc(0) may return null and Hand would take
// that for missing memory. Only successful allocations are counted.
uint8_t* Allocate(size_t size) {
    auto* data = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
#if defined(MIVSEC_COUNT_ALLOCATIONS)
    if (data)
        ++outstanding;
#endif
    return data;
}

// Null is accepted, as by free, and leaves the count alone, which mirrors Allocate.
void Release(void* data) {
#if defined(MIVSEC_COUNT_ALLOCATIONS)
    if (data)
        --outstanding;
#endif
    std::free(data);
}

// Serves inputs and also the Base64 outputs, which the caller allocates and whose length is their
// capacity.
bool IsValidBuffer(const MivsecBuffer* buffer) {
    return buffer != nullptr && buffer->data != nullptr && buffer->length > 0;
}

// Only the data pointer decides; a leftover length does not matter. A null buffer does not count
// as an empty output, so it is refused too.
bool IsEmptyOutput(const MivsecBuffer* buffer) { return buffer != nullptr && buffer->data == nullptr; }

// Base64 text length without its trailing "=" padding characters.
int32_t PaddingOf(const uint8_t* encoded, int32_t length) {
    // Counts the "=" signs at the end, two at most: "QUI=" gives 1 and "QQ==" gives 2. The length
    // test keeps the index from running before the start of the text.
    int32_t padding = 0;
    while (padding < 2 && length - padding > 0 && encoded[length - padding - 1] == '=')
        ++padding;
    return padding;
}

void FreeCertStack(STACK_OF(X509) * stack) { sk_X509_pop_free(stack, X509_free); }
using CertStackPtr = std::unique_ptr<STACK_OF(X509), OpenSSLDeleter<STACK_OF(X509), FreeCertStack>>;

// The size of the DER structure (a SEQUENCE) at `der`, read from its header;
// 0 when it is none. Certificates travel without their length.
long DerSize(const uint8_t* der) {
    // The limit of 1048576 bytes applies to header and content together.
    constexpr long limit = 1 << 20;
    if (der == nullptr || der[0] != 0x30)
        return 0;
    // Short form: the second byte is the content length itself, so 30 0A gives 2 + 10 = 12.
    if (der[1] < 0x80)
        return 2 + der[1];
    // Long form: the low seven bits say how many length bytes follow. For 30 82 03 10 these are
    // two, the length is 0x0310 = 784 and the size 2 + 2 + 784 = 788. The indefinite form, 0x80,
    // yields a count of 0 and is refused.
    int lengthBytes = der[1] & 0x7F;
    if (lengthBytes < 1 || lengthBytes > 3)
        return 0;
    long length = 0;
    for (int i = 0; i < lengthBytes; ++i)
        length = length << 8 | der[2 + i];
    long size = 2 + lengthBytes + length;
    return size <= limit ? size : 0;
}

// The header alone decides how many bytes are read, so the pointer must lead to a complete
// certificate.
X509Ptr ReadCertificate(const uint8_t* der) {
    long size = DerSize(der);
    if (size == 0)
        return nullptr;
    const unsigned char* p = der;
    X509Ptr cert(d2i_X509(nullptr, &p, size));
    // d2i_X509 moves p past what it parsed; the certificate is accepted only if that ends exactly
    // where the header said it would.
    return p == der + size ? std::move(cert) : nullptr;
}

// The private key of an encrypted PKCS#8 structure (DER), opened with the password.
KeyPtr ReadPrivateKey(const MivsecBuffer* pvk, const char* password) {
    // An empty password is refused before any decryption. Null is the one answer for all failures
    // here, so the callers report them all as a wrong password.
    if (!IsValidBuffer(pvk) || password == nullptr || *password == '\0')
        return nullptr;
    const unsigned char* p = pvk->data;
    X509_SIG* encrypted = d2i_X509_SIG(nullptr, &p, pvk->length);
    if (encrypted == nullptr)
        return nullptr;
    // Decryption creates a structure of its own, so the encrypted one can be freed before the
    // result is looked at.
    PKCS8_PRIV_KEY_INFO* info = PKCS8_decrypt(encrypted, password, static_cast<int>(std::strlen(password)));
    X509_SIG_free(encrypted);
    if (info == nullptr)
        return nullptr;
    // The key does not depend on info afterwards, which is why info is freed here while the key is
    // returned.
    KeyPtr key(EVP_PKCS82PKEY(info));
    PKCS8_PRIV_KEY_INFO_free(info);
    return key;
}

// The bytes in a new allocation of the library's own; false without memory.
bool Hand(MivsecBuffer* out, const unsigned char* bytes, size_t size) {
    // If this fails, data stays null and the output still counts as empty.
    out->data = Allocate(size);
    if (out->data == nullptr)
        return false;
    if (size)
        std::memcpy(out->data, bytes, size);
    out->length = static_cast<int32_t>(size);
    return true;
}

// The DER bytes of a CMS structure in a new allocation.
bool HandCms(MivsecBuffer* out, CMS_ContentInfo* cms) {
    // Starting from null makes OpenSSL allocate the DER buffer. It is copied by Hand and freed
    // with OPENSSL_free, because callers release their buffers through QornFreeMem, which uses
    // free.
    unsigned char* der = nullptr;
    int size = i2d_CMS_ContentInfo(cms, &der);
    if (size <= 0)
        return false;
    bool handed = Hand(out, der, static_cast<size_t>(size));
    OPENSSL_free(der);
    return handed;
}

// Undoes a Hand: the buffer passes IsEmptyOutput again, so the caller can neither release it twice
// nor have it refused at the next call.
void ReleaseOutput(MivsecBuffer* out) {
    Release(out->data);
    out->data = nullptr;
    out->length = 0;
}

// BIO_get_mem_data only lends a pointer into the BIO; the copy stays valid after the BIO is gone.
std::string MemoryBytes(BIO* bio) {
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

} // namespace

MIVSEC_EXPORT int32_t QornGCACheckVersion(void) { return MIVSEC_CLIENT_INTERFACE_VERSION; }

MIVSEC_EXPORT int32_t QornGCAInitLib(const char* initMessage) {
    (void)initMessage;
    initialised = true;
    return 0;
}

MIVSEC_EXPORT int32_t QornFreeMem(void* data) {
    Release(data);
    return 0;
}

#if defined(MIVSEC_COUNT_ALLOCATIONS)
// Buffers handed out and not yet released.
MIVSEC_EXPORT int32_t MivsecOutstandingBuffers(void) { return outstanding; }
#endif

MIVSEC_EXPORT int32_t QornGCACertOnlineCheck(const uint8_t*, const uint8_t*, const char*, int32_t,
                                             const char*) {
    return MIVSEC_NOT_SUPPORTED;
}

MIVSEC_EXPORT int32_t QornGCAGetCertInfo(const uint8_t*, MivsecBuffer*) { return MIVSEC_NOT_SUPPORTED; }

MIVSEC_EXPORT int32_t QornGCAVerifyKeypair(const char*, const uint8_t*, MivsecBuffer*) {
    return MIVSEC_NOT_SUPPORTED;
}

MIVSEC_EXPORT int32_t QornGCASignData(const char*, MivsecBuffer*, const uint8_t*, int32_t, MivsecBuffer*) {
    return MIVSEC_NOT_SUPPORTED;
}

MIVSEC_EXPORT int32_t QornGCAVerifySignData(const uint8_t*, int32_t, MivsecBuffer*, MivsecBuffer*) {
    return MIVSEC_NOT_SUPPORTED;
}

MIVSEC_EXPORT int32_t QornGCASealData(const char* password, const uint8_t* cert, MivsecBuffer* pvk,
                                      const uint8_t* receiverCert, const uint8_t* content,
                                      int32_t contentLength, MivsecBuffer* sealed) {
    if (!initialised)
        return MIVSEC_NOT_INITIALISED;
    if (cert == nullptr || !IsValidBuffer(pvk) || receiverCert == nullptr || content == nullptr ||
        contentLength <= 0 || sealed == nullptr)
        return MIVSEC_MISSING_INPUT;
    // A filled output is refused rather than overwritten, since its old memory would be lost.
    if (!IsEmptyOutput(sealed))
        return SealOutputNotEmpty;
    X509Ptr sender = ReadCertificate(cert);
    if (!sender)
        return SealSenderCertFormat;
    X509Ptr receiver = ReadCertificate(receiverCert);
    if (!receiver)
        return SealReceiverCertFormat;
    KeyPtr key = ReadPrivateKey(pvk, password);
    // The key must also match the sender's certificate; a readable key of another certificate gets
    // the same code as a wrong password.
    if (!key || X509_check_private_key(sender.get(), key.get()) != 1)
        return SealWrongPassword;

    BioPtr plain(BIO_new_mem_buf(content, contentLength));
    // Without the detached flag the content is stored inside the signed structure, and the
    // signer's certificate is added as well. Unsealing depends on both. CMS_BINARY prevents
    // line-end conversion of the content.
    CmsPtr signedData(CMS_sign(sender.get(), key.get(), nullptr, plain.get(), CMS_BINARY));
    if (!signedData)
        return SealSenderCertFormat;
    unsigned char* signedDer = nullptr;
    int signedSize = i2d_CMS_ContentInfo(signedData.get(), &signedDer);
    if (signedSize <= 0)
        return SealNoMemory;
    BioPtr inner(BIO_new_mem_buf(signedDer, signedSize));
    CertStackPtr recipients(sk_X509_new_null());
    if (!recipients || !sk_X509_push(recipients.get(), receiver.get())) {
        OPENSSL_free(signedDer);
        return SealNoMemory;
    }
    // The stack frees its certificates and receiver frees its own too, so the certificate needs a
    // second reference. It is taken only after the push has succeeded, as otherwise the stack
    // holds nothing to free.
    X509_up_ref(receiver.get());
    CmsPtr envelope(CMS_encrypt(recipients.get(), inner.get(), EVP_aes_256_cbc(), CMS_BINARY));
    // The signed structure contains the content in plain form, so it is wiped before its memory is
    // returned, whether or not the encryption succeeded.
    OPENSSL_cleanse(signedDer, static_cast<size_t>(signedSize));
    OPENSSL_free(signedDer);
    if (!envelope)
        return SealReceiverCertFormat;
    return HandCms(sealed, envelope.get()) ? 0 : SealNoMemory;
}

MIVSEC_EXPORT int32_t QornGCAUnsealData(const char* password, const uint8_t* cert, MivsecBuffer* pvk,
                                        const uint8_t* sealedData, int32_t sealedLength, MivsecBuffer* content,
                                        MivsecBuffer* senderCert, MivsecBuffer* signature) {
    if (!initialised)
        return MIVSEC_NOT_INITIALISED;
    if (cert == nullptr || !IsValidBuffer(pvk) || sealedData == nullptr || sealedLength <= 0)
        return MIVSEC_MISSING_INPUT;
    // A null output pointer ends here as well, with UnsealOutputNotEmpty and not
    // MIVSEC_MISSING_INPUT as in sealing.
    if (!IsEmptyOutput(content) || !IsEmptyOutput(senderCert) || !IsEmptyOutput(signature))
        return UnsealOutputNotEmpty;
    X509Ptr own = ReadCertificate(cert);
    KeyPtr key = ReadPrivateKey(pvk, password);
    if (!key || !own || X509_check_private_key(own.get(), key.get()) != 1)
        return UnsealWrongPassword;

    const unsigned char* p = sealedData;
    CmsPtr envelope(d2i_CMS_ContentInfo(nullptr, &p, sealedLength));
    // The type is tested before decrypting, so a bare SignedData is turned away here.
    if (!envelope || OBJ_obj2nid(CMS_get0_type(envelope.get())) != NID_pkcs7_enveloped)
        return UnsealCannotOpen;
    BioPtr inner(BIO_new(BIO_s_mem()));
    if (CMS_decrypt(envelope.get(), key.get(), own.get(), nullptr, inner.get(), CMS_BINARY) != 1)
        return UnsealCannotOpen;
    std::string signedDer = MemoryBytes(inner.get());
    p = reinterpret_cast<const unsigned char*>(signedDer.data());
    CmsPtr signedData(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(signedDer.size())));
    // The parsed structure has its own copies, so the decrypted bytes can be wiped even before the
    // result is checked.
    OPENSSL_cleanse(signedDer.data(), signedDer.size());
    if (!signedData || OBJ_obj2nid(CMS_get0_type(signedData.get())) != NID_pkcs7_signed)
        return UnsealCannotOpen;
    // The signature must hold; whose certificate it is, the caller judges.
    BioPtr plain(BIO_new(BIO_s_mem()));
    // No certificates are passed in, so the signer's is looked up among those inside the
    // structure. The content is written to plain during this call.
    if (CMS_verify(signedData.get(), nullptr, nullptr, nullptr, plain.get(),
                   CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1)
        return UnsealCannotOpen;
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(signedData.get());
    // Exactly one signer is accepted, because there is just one output each for certificate and
    // signature.
    CMS_SignerInfo* signer = sk_CMS_SignerInfo_num(signers) == 1 ? sk_CMS_SignerInfo_value(signers, 0) : nullptr;
    X509* signerCert = nullptr;
    if (signer == nullptr)
        return UnsealCannotOpen;
    // signerCert is borrowed from signedData and must not be freed; it is set because CMS_verify
    // has matched the signer to a certificate.
    CMS_SignerInfo_get0_algs(signer, nullptr, &signerCert, nullptr, nullptr);
    ASN1_OCTET_STRING* signatureBytes = CMS_SignerInfo_get0_signature(signer);
    if (signerCert == nullptr || signatureBytes == nullptr)
        return UnsealCannotOpen;

    unsigned char* certDer = nullptr;
    int certSize = i2d_X509(signerCert, &certDer);
    bool certHanded = certSize > 0 && Hand(senderCert, certDer, static_cast<size_t>(certSize));
    OPENSSL_free(certDer);
    if (!certHanded)
        return UnsealSenderCertMemory;
    // From here on each failure takes back the outputs already filled, so the caller gets either
    // all three buffers or none.
    if (!Hand(signature, ASN1_STRING_get0_data(signatureBytes),
              static_cast<size_t>(ASN1_STRING_length(signatureBytes)))) {
        ReleaseOutput(senderCert);
        return UnsealSignatureMemory;
    }
    std::string text = MemoryBytes(plain.get());
    bool contentHanded = Hand(content, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    // Wiped before the result is tested, so that the failure path is covered too.
    OPENSSL_cleanse(text.data(), text.size());
    if (!contentHanded) {
        ReleaseOutput(senderCert);
        ReleaseOutput(signature);
        return UnsealContentMemory;
    }
    return 0;
}

MIVSEC_EXPORT int32_t QornBase64Encode(const uint8_t* plain, int32_t plainLength, MivsecBuffer* encoded) {
    if (plain == nullptr || plainLength <= 0 || !IsValidBuffer(encoded))
        return MIVSEC_MISSING_INPUT;
    // Four characters for each started group of three bytes, plus the terminating zero: 5 bytes
    // need 4 * 2 + 1 = 9. Computing in 64 bits keeps a large plainLength from overflowing.
    int64_t needed = 4 * ((int64_t{plainLength} + 2) / 3) + 1;
    if (needed > encoded->length)
        return MIVSEC_FAILED;
    int written = EVP_EncodeBlock(encoded->data, plain, plainLength);
    encoded->data[written] = 0;
    // The length counts the terminating zero. QornBase64Decode takes only multiples of four, so
    // the text goes back to it without that zero.
    encoded->length = written + 1;
    return 0;
}

MIVSEC_EXPORT int32_t QornBase64Decode(const uint8_t* encoded, int32_t encodedLength, MivsecBuffer* decoded) {
    if (encoded == nullptr || encodedLength <= 0 || !IsValidBuffer(decoded))
        return MIVSEC_MISSING_INPUT;
    // The capacity is compared with the exact decoded size: 8 characters with one "=" need 8 / 4 *
    // 3 - 1 = 5 bytes. The scratch buffer lets the caller's buffer be that tight.
    if (encodedLength % 4 != 0 || decoded->length < encodedLength / 4 * 3 - PaddingOf(encoded, encodedLength))
        return MIVSEC_FAILED;
    // EVP_DecodeBlock writes whole groups of three bytes, padding included.
    auto* scratch = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(encodedLength / 4 * 3)));
    if (scratch == nullptr)
        return MIVSEC_FAILED;
    int written = EVP_DecodeBlock(scratch, encoded, encodedLength);
    if (written < 0) {
        std::free(scratch);
        return MIVSEC_FAILED;
    }
    // EVP_DecodeBlock counts padding as zero bytes, so for those 8 characters it reports 6 and 5
    // are kept.
    int32_t length = written - PaddingOf(encoded, encodedLength);
    std::memcpy(decoded->data, scratch, static_cast<size_t>(length));
    std::free(scratch);
    decoded->length = length;
    return 0;
}
