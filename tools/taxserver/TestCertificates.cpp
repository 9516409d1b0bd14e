#include "tools/taxserver/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

void Check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

Key NewKey() {
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    Check(key != nullptr, "key");
    return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr, "extension");
    Check(X509_add_ext(cert, ext, -1) == 1, "add extension");
    X509_EXTENSION_free(ext);
}

// A certificate for `name` valid from `fromDays` to `toDays` (days from now).
Cert NewCertificate(EVP_PKEY* key, const char* name, long serial, long fromDays, long toDays) {
    Cert cert(X509_new(), X509_free);
    Check(cert != nullptr, "certificate");
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), fromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), toDays * 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* subject = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1,
                               -1, 0);
    return cert;
}

void Sign(X509* cert, EVP_PKEY* key) { Check(X509_sign(cert, key, EVP_sha256()) > 0, "sign"); }

void WritePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
    FILE* f = std::fopen(path.c_str(), "wb");
    Check(f != nullptr, "open file");
    bool ok = cert ? PEM_write_X509(f, cert) == 1
                   : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    Check(std::fclose(f) == 0 && ok, "write file");
}

TCertificateFiles Issue(const std::filesystem::path& folder, const char* stem, const char* altNames,
                        long serial, long fromDays, long toDays, X509* ca, EVP_PKEY* caKey) {
    Key key = NewKey();
    Cert cert = NewCertificate(key.get(), stem, serial, fromDays, toDays);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(ca));
    AddExtension(cert.get(), ca, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), ca, NID_subject_alt_name, altNames);
    AddExtension(cert.get(), ca, NID_ext_key_usage, "serverAuth");
    Sign(cert.get(), caKey);
    TCertificateFiles files{folder / (std::string(stem) + ".crt"), folder / (std::string(stem) + ".key")};
    WritePem(files.certificate, cert.get(), nullptr);
    WritePem(files.key, nullptr, key.get());
    return files;
}

} // namespace

TTestCertificates MakeTestCertificates(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    Key caKey = NewKey();
    Cert ca = NewCertificate(caKey.get(), "ZvrWin Test CA", 1, -2, 30);
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    Sign(ca.get(), caKey.get());

    TTestCertificates result;
    result.caFile = folder / "test-ca.crt";
    WritePem(result.caFile, ca.get(), nullptr);
    const char* local = "IP:127.0.0.1,DNS:localhost";
    result.server = Issue(folder, "server", local, 2, -1, 30, ca.get(), caKey.get());
    result.otherHost = Issue(folder, "other-host", "DNS:other.example.tw", 3, -1, 30, ca.get(), caKey.get());
    result.expired = Issue(folder, "expired", local, 4, -2, -1, ca.get(), caKey.get());
    return result;
}
