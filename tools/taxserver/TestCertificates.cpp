/*
 * Makes short-lived certificates and keys with OpenSSL and leaves them as files.
 * MakeTestCertificates builds a self-signed CA and at once issues three server certificates from
 * it. IssueShapedIdentity reads that CA back from its two PEM files and signs an RSA identity with
 * it, so the CA files must exist first. A certificate takes shape in a fixed order: key, bare
 * certificate, issuer name, extensions, signature, files. WritePkcs12 repacks an identity from its
 * PEM files and reports failed packing or writing by its result, where the other steps throw
 * through Check.
 */
#include "tools/taxserver/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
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

// Serves the CA and the server certificates; signing identities get an RSA key from
// IssueShapedIdentity instead.
Key NewKey() {
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    Check(key != nullptr, "key");
    return key;
}

// The value is in OpenSSL's configuration syntax, where a leading "critical," marks the extension
// critical. The context hands the parser both certificates: "hash" for a key identifier is
// computed from the public key of `cert`, so that key must be set before this call.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr, "extension");
    Check(X509_add_ext(cert, ext, -1) == 1, "add extension");
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
}

// A certificate for `name` valid from `fromDays` to `toDays` (days from now).
Cert NewCertificate(EVP_PKEY* key, const char* name, long serial, long fromDays, long toDays) {
    // The result has no issuer and no signature yet. Callers set the issuer, add the extensions
    // and sign last.
    Cert cert(X509_new(), X509_free);
    Check(cert != nullptr, "certificate");
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Offsets are in seconds from now, so -1 day becomes -86400 and lies in the past.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), fromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), toDays * 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* subject = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1,
                               -1, 0);
    return cert;
}

// `size` comes straight from an i2d call, which gives zero or less when encoding fails; the check
// on it turns that into an exception.
void WriteBytes(const std::filesystem::path& path, const unsigned char* data, int size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    Check(f != nullptr && size > 0, "open file");
    bool ok = std::fwrite(data, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
    // fclose stands first in the condition so that the file is closed even after a short write,
    // and so that an error on the final flush counts as well.
    Check(std::fclose(f) == 0 && ok, "write file");
}

Key ReadKey(const std::filesystem::path& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    Check(f != nullptr, "open key");
    // Without a password callback this suits the unencrypted PEM that WritePem makes. The file is
    // closed before the result is checked, so a failed parse does not leave it open.
    Key key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr), EVP_PKEY_free);
    std::fclose(f);
    Check(key != nullptr, "read key");
    return key;
}

Cert ReadCert(const std::filesystem::path& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    Check(f != nullptr, "open certificate");
    Cert cert(PEM_read_X509(f, nullptr, nullptr, nullptr), X509_free);
    std::fclose(f);
    Check(cert != nullptr, "read certificate");
    return cert;
}

// X509_sign returns the signature's length, hence the test for more than zero. The signature
// covers the whole certificate body, so a change made after this call would invalidate it.
void Sign(X509* cert, EVP_PKEY* key) { Check(X509_sign(cert, key, EVP_sha256()) > 0, "sign"); }

// Writes the certificate when `cert` is given and otherwise the key, so callers pass nullptr for
// the other one. No cipher is named, which leaves the key in plain text.
void WritePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
    FILE* f = std::fopen(path.c_str(), "wb");
    Check(f != nullptr, "open file");
    bool ok = cert ? PEM_write_X509(f, cert) == 1
                   : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    Check(std::fclose(f) == 0 && ok, "write file");
}

// `stem` serves both as the common name and as the base of the file names: "server" gives
// server.crt and server.key. The issuer name must equal the CA's subject, since verification finds
// the issuer by it.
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
    // The CA starts two days back, as early as the expired certificate below, so that one fails
    // for its own end date and not for predating its issuer.
    Cert ca = NewCertificate(caKey.get(), "ZvrWin Test CA", 1, -2, 30);
    // Subject and issuer are the same and the CA's own key signs, which makes this the self-signed
    // root.
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    Sign(ca.get(), caKey.get());

    TTestCertificates result;
    result.caFile = folder / "test-ca.crt";
    WritePem(result.caFile, ca.get(), nullptr);
    result.caKey = folder / "test-ca.key";
    WritePem(result.caKey, nullptr, caKey.get());
    const char* local = "IP:127.0.0.1,DNS:localhost";
    result.server = Issue(folder, "server", local, 2, -1, 30, ca.get(), caKey.get());
    result.otherHost = Issue(folder, "other-host", "DNS:other.example.tw", 3, -1, 30, ca.get(), caKey.get());
    // Valid from two days ago until one day ago, with the same names as the server certificate, so
    // expiry is the difference a client meets.
    result.expired = Issue(folder, "expired", local, 4, -2, -1, ca.get(), caKey.get());
    return result;
}

TSigningIdentity IssueSigningIdentity(const TTestCertificates& ca, const std::filesystem::path& folder,
                                      const std::string& stem, const std::string& commonName,
                                      const std::string& password) {
    return IssueShapedIdentity(ca, folder, stem, commonName, password, TIdentityShape{});
}

namespace {

void AddNameAttributes(X509_NAME* name, const std::vector<TNameAttribute>& attributes) {
    for (const TNameAttribute& a : attributes) {
        // The 0 lets both short names such as "CN" and dotted OIDs through.
        ASN1_OBJECT* type = OBJ_txt2obj(a.type.c_str(), 0);
        Check(type != nullptr, "name attribute type");
        // Position -1 with set 0 appends each attribute as a separate name component, which keeps
        // the order of the list.
        const int ok = X509_NAME_add_entry_by_OBJ(name, type, a.stringType,
                                                  reinterpret_cast<const unsigned char*>(a.value.data()),
                                                  static_cast<int>(a.value.size()), -1, 0);
        ASN1_OBJECT_free(type);
        Check(ok == 1, "name attribute");
    }
}

// Replaces the whole subject or issuer name. The certificate takes a copy, so the name built here
// is freed either way.
void SetName(X509* cert, bool subject, const std::vector<TNameAttribute>& attributes) {
    X509_NAME* name = X509_NAME_new();
    Check(name != nullptr, "name");
    AddNameAttributes(name, attributes);
    const int ok = subject ? X509_set_subject_name(cert, name) : X509_set_issuer_name(cert, name);
    X509_NAME_free(name);
    Check(ok == 1, "set name");
}

// Puts `der` into the extension as it stands, unparsed and non-critical, so shapes can carry
// values that OpenSSL's text syntax does not offer. The 1 admits dotted OIDs alone.
void AddRawExtension(X509* cert, const std::string& oid, const std::string& der) {
    ASN1_OBJECT* type = OBJ_txt2obj(oid.c_str(), 1);
    ASN1_OCTET_STRING* value = ASN1_OCTET_STRING_new();
    Check(type && value &&
              ASN1_OCTET_STRING_set(value, reinterpret_cast<const unsigned char*>(der.data()),
                                    static_cast<int>(der.size())) == 1,
          "raw extension");
    X509_EXTENSION* ext = X509_EXTENSION_create_by_OBJ(nullptr, type, 0, value);
    ASN1_OBJECT_free(type);
    ASN1_OCTET_STRING_free(value);
    Check(ext != nullptr && X509_add_ext(cert, ext, -1) == 1, "add raw extension");
    X509_EXTENSION_free(ext);
}

// The extension value of subject directory attributes: SEQUENCE OF Attribute.
std::string DirectoryAttributesDer(const std::vector<TNameAttribute>& attributes) {
    std::string content;
    for (const TNameAttribute& a : attributes) {
        X509_ATTRIBUTE* attribute = X509_ATTRIBUTE_create_by_txt(
            nullptr, a.type.c_str(), a.stringType, reinterpret_cast<const unsigned char*>(a.value.data()),
            static_cast<int>(a.value.size()));
        Check(attribute != nullptr, "directory attribute");
        // A null pointer makes i2d allocate the buffer, which OPENSSL_free releases below.
        unsigned char* der = nullptr;
        const int size = i2d_X509_ATTRIBUTE(attribute, &der);
        X509_ATTRIBUTE_free(attribute);
        Check(size > 0, "encode directory attribute");
        content.append(reinterpret_cast<char*>(der), static_cast<size_t>(size));
        OPENSSL_free(der);
    }
    // Eight bytes leave room for the tag and the longest length an int needs. ASN1_put_object
    // moves `p` past what it wrote, and the header is cut there: 20 bytes of content give 30 14,
    // while 200 bytes give 30 81 C8.
    std::string header(8, '\0');
    unsigned char* p = reinterpret_cast<unsigned char*>(header.data());
    ASN1_put_object(&p, 1, static_cast<int>(content.size()), V_ASN1_SEQUENCE, V_ASN1_UNIVERSAL);
    header.resize(static_cast<size_t>(p - reinterpret_cast<unsigned char*>(header.data())));
    return header + content;
}

void AddShapedExtensions(X509* cert, X509* caCert, const TIdentityShape& shape) {
    // X.509 version 1 has no place for extensions, so every other extension setting of the shape
    // is ignored.
    if (shape.version == 1)
        return;
    AddExtension(cert, caCert, NID_basic_constraints, "critical,CA:FALSE");
    if (!shape.keyUsage.empty())
        AddExtension(cert, caCert, NID_key_usage, shape.keyUsage.c_str());
    if (shape.subjectKeyIdentifier)
        AddExtension(cert, caCert, NID_subject_key_identifier, "hash");
    if (!shape.customKeyIdentifier.empty()) {
        // The extension's value is itself an OCTET STRING: tag 04, one length byte, then the
        // bytes, so "abc" becomes 04 03 61 62 63. A single length byte holds up to 127, the limit
        // for a custom identifier.
        const std::string der = std::string(1, '\x04') + std::string(1, static_cast<char>(shape.customKeyIdentifier.size())) +
              shape.customKeyIdentifier;
        AddRawExtension(cert, "2.5.29.14", der);
    }
    if (!shape.subjectDirectoryAttributes.empty())
        AddRawExtension(cert, "2.5.29.9", DirectoryAttributesDer(shape.subjectDirectoryAttributes));
    for (const auto& [oid, der] : shape.rawExtensions)
        AddRawExtension(cert, oid, der);
}

// Overwrites the dates NewCertificate set. A given `notAfter` wins over `toDays`, and one that
// OpenSSL cannot read raises an error.
void SetValidity(X509* cert, const TIdentityShape& shape) {
    X509_gmtime_adj(X509_getm_notBefore(cert), shape.fromDays * 86400);
    if (shape.notAfter.empty())
        X509_gmtime_adj(X509_getm_notAfter(cert), shape.toDays * 86400);
    else
        Check(ASN1_TIME_set_string_X509(X509_getm_notAfter(cert), shape.notAfter.c_str()) == 1, "validity end");
}

} // namespace

TSigningIdentity IssueShapedIdentity(const TTestCertificates& ca, const std::filesystem::path& folder,
                                     const std::string& stem, const std::string& commonName,
                                     const std::string& password, const TIdentityShape& shape) {
    std::filesystem::create_directories(folder);
    Cert caCert = ReadCert(ca.caFile);
    Key caKey = ReadKey(ca.caKey);
    Key key(EVP_RSA_gen(static_cast<unsigned int>(shape.rsaBits)), EVP_PKEY_free);
    Check(key != nullptr, "RSA key");
    // Counts on across calls for the life of the process. The first automatic serial is 101, clear
    // of the 1 to 4 used by MakeTestCertificates; a serial given by the shape does not advance the
    // counter.
    static long serial = 100;
    Cert cert = NewCertificate(key.get(), commonName.c_str(), shape.serial ? shape.serial : ++serial, -1, 30);
    // Stored counting from zero, so version 3 is written as 2 and version 1 as 0.
    X509_set_version(cert.get(), shape.version - 1);
    SetValidity(cert.get(), shape);
    if (!shape.subject.empty())
        SetName(cert.get(), true, shape.subject);
    // A foreign issuer name changes the name alone: the test CA's key still signs below, but a
    // lookup by issuer name no longer leads to that CA.
    if (shape.issuer.empty())
        X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert.get()));
    else
        SetName(cert.get(), false, shape.issuer);
    AddShapedExtensions(cert.get(), caCert.get(), shape);
    Sign(cert.get(), caKey.get());
    TSigningIdentity identity;
    identity.password = password;
    identity.certificatePem = folder / (stem + ".pem");
    identity.certificateDer = folder / (stem + ".cer");
    identity.keyPem = folder / (stem + "-key.pem");
    identity.keyPkcs8 = folder / (stem + ".p8");
    WritePem(identity.certificatePem, cert.get(), nullptr);
    WritePem(identity.keyPem, nullptr, key.get());
    unsigned char* der = nullptr;
    int size = i2d_X509(cert.get(), &der);
    WriteBytes(identity.certificateDer, der, size);
    OPENSSL_free(der);

    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key.get());
    Check(info != nullptr, "PKCS#8");
    // With -1 the cipher argument decides, giving PBES2 with AES-256-CBC. The null salt makes
    // OpenSSL draw a random one; 2048 is the iteration count.
    X509_SIG* encrypted = PKCS8_encrypt(-1, EVP_aes_256_cbc(), password.c_str(),
                                        static_cast<int>(password.size()), nullptr, 0, 2048, info);
    PKCS8_PRIV_KEY_INFO_free(info);
    Check(encrypted != nullptr, "encrypt PKCS#8");
    // Must be null again: i2d would otherwise write through the pointer to the buffer just freed.
    der = nullptr;
    size = i2d_X509_SIG(encrypted, &der);
    X509_SIG_free(encrypted);
    WriteBytes(identity.keyPkcs8, der, size);
    OPENSSL_free(der);
    return identity;
}

bool WritePkcs12(const TSigningIdentity& identity, const std::string& path, const char* password, bool legacy) {
    Cert cert = ReadCert(identity.certificatePem);
    Key key = ReadKey(identity.keyPem);
    // A separate library context keeps the legacy provider out of the process-wide one. Loading a
    // provider by hand turns off the automatic default provider in that context, so both are
    // loaded.
    OSSL_LIB_CTX* context = legacy ? OSSL_LIB_CTX_new() : nullptr;
    OSSL_PROVIDER* legacyProvider = context ? OSSL_PROVIDER_load(context, "legacy") : nullptr;
    OSSL_PROVIDER* defaultProvider = context ? OSSL_PROVIDER_load(context, "default") : nullptr;
    const bool plain = password == nullptr;
    // For keyNid and certNid, -1 means no encryption and 0 OpenSSL's own choice. A null password
    // selects -1 even with `legacy`, and the MAC count of -1 below drops the MAC too; an empty
    // password still encrypts.
    const int keyNid = plain ? -1 : legacy ? NID_pbe_WithSHA1And3_Key_TripleDES_CBC : 0;
    const int certNid = plain ? -1 : legacy ? NID_pbe_WithSHA1And40BitRC2_CBC : 0;
    PKCS12* p12 = PKCS12_create_ex(password, "holder", key.get(), cert.get(), nullptr, keyNid, certNid, 0,
                                   plain ? -1 : 0, 0, context, nullptr);
    bool ok = false;
    if (p12) {
        BIO* out = BIO_new_file(path.c_str(), "wb");
        ok = out && i2d_PKCS12_bio(out, p12) == 1;
        BIO_free(out);
        PKCS12_free(p12);
    }
    if (defaultProvider)
        OSSL_PROVIDER_unload(defaultProvider);
    if (legacyProvider)
        OSSL_PROVIDER_unload(legacyProvider);
    OSSL_LIB_CTX_free(context);
    // A legacy file counts as written only if the legacy provider was loaded.
    return ok && (!legacy || legacyProvider);
}
