/*
 * Reads certificates, keys and CMS messages with OpenSSL and uses them to check signatures and
 * envelopes independently. The helpers turn PEM files and Base64 text into owning handles, which
 * are null when the input cannot be read or parsed. The public functions report failure as false
 * or nullopt, and collect CMS output in a memory BIO that BioText copies out.
 */
#include "identity/tests/CryptoChecks.h"

#include "helpers/Base64.h"
#include "helpers/OpenSSLHandles.h"

#include <openssl/pem.h>

namespace {

X509Ptr ReadCertificate(const std::filesystem::path& pem) {
    BioPtr file(BIO_new_file(pem.c_str(), "r"));
    return X509Ptr(file ? PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr) : nullptr);
}

KeyPtr ReadKey(const std::filesystem::path& pem) {
    BioPtr file(BIO_new_file(pem.c_str(), "r"));
    return KeyPtr(file ? PEM_read_bio_PrivateKey(file.get(), nullptr, nullptr, nullptr) : nullptr);
}

// The pointer from BIO_get_mem_data belongs to the BIO, so the bytes are copied before it goes.
// The explicit size keeps zero bytes in the content.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(size));
}

// The memory BIO reads der in place without copying it, so der has to live until the parse is
// done.
CmsPtr ReadCms(const std::string& base64) {
    const std::string der = Base64Decode(base64);
    BioPtr in(BIO_new_mem_buf(der.data(), static_cast<int>(der.size())));
    return CmsPtr(d2i_CMS_bio(in.get(), nullptr));
}

} // namespace

bool SignatureHolds(const std::filesystem::path& certificatePem, const std::string& text,
                    const std::string& signatureBase64) {
    X509Ptr cert = ReadCertificate(certificatePem);
    if (!cert)
        return false;
    KeyPtr key(X509_get_pubkey(cert.get()));
    const std::string signature = Base64Decode(signatureBase64);
    std::unique_ptr<EVP_MD_CTX, OpenSSLDeleter<EVP_MD_CTX, EVP_MD_CTX_free>> context(EVP_MD_CTX_new());
    // OpenSSL answers 1 for a match, 0 for a mismatch and may answer negative on errors, so the
    // results are compared with 1 and not taken as truth values.
    return EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(text.data()),
                            text.size()) == 1;
}

std::optional<std::string> OpenEnvelope(const TSigningIdentity& recipient, const std::string& base64) {
    X509Ptr cert = ReadCertificate(recipient.certificatePem);
    KeyPtr key = ReadKey(recipient.keyPem);
    CmsPtr cms = ReadCms(base64);
    BioPtr out(BIO_new(BIO_s_mem()));
    if (!cms || !key || CMS_decrypt(cms.get(), key.get(), cert.get(), nullptr, out.get(), 0) != 1)
        return std::nullopt;
    return BioText(out.get());
}

std::optional<std::string> VerifiedContent(const std::string& signedBase64, const std::filesystem::path& caFile) {
    CmsPtr cms = ReadCms(signedBase64);
    X509StorePtr store(X509_STORE_new());
    BioPtr content(BIO_new(BIO_s_mem()));
    if (!cms || X509_STORE_load_file(store.get(), caFile.c_str()) != 1 ||
        CMS_verify(cms.get(), nullptr, store.get(), nullptr, content.get(), CMS_BINARY) != 1)
        return std::nullopt;
    return BioText(content.get());
}

// The signer certificate's chain is not checked, so no store is needed. The subject is cleared
// first and stays empty on failure or when there is not exactly one signer.
std::optional<std::string> ContentSignedByCarriedSigner(const std::string& signedBase64, std::string& signerSubject) {
    signerSubject.clear();
    CmsPtr cms = ReadCms(signedBase64);
    BioPtr content(BIO_new(BIO_s_mem()));
    if (!cms || CMS_verify(cms.get(), nullptr, nullptr, nullptr, content.get(),
                           CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1)
        return std::nullopt;
    STACK_OF(X509)* signers = CMS_get0_signers(cms.get());
    if (signers && sk_X509_num(signers) == 1) {
        char subject[512];
        X509_NAME_oneline(X509_get_subject_name(sk_X509_value(signers, 0)), subject, sizeof subject);
        signerSubject = subject;
    }
    // CMS_get0_signers gives a new stack over certificates that cms still owns: the stack is
    // freed, its elements are not.
    sk_X509_free(signers);
    return BioText(content.get());
}
