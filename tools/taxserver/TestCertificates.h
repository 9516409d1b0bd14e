#pragma once
// Certificates for the local tax server, made when a test starts: a test CA
// and, signed by it, a certificate for 127.0.0.1 and "localhost", one for
// another host and one that has expired. Files are PEM.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct TCertificateFiles {
    std::filesystem::path certificate;
    std::filesystem::path key;
};

struct TTestCertificates {
    std::filesystem::path caFile; // the test CA's certificate
    std::filesystem::path caKey;  // and its key
    TCertificateFiles server;     // 127.0.0.1 and localhost, valid now
    TCertificateFiles otherHost;  // "other.example.tw" only
    TCertificateFiles expired;    // 127.0.0.1 and localhost, expired yesterday
};

// Writes a fresh CA and the three certificates into the folder (created when
// missing). Raises std::runtime_error when OpenSSL fails.
TTestCertificates MakeTestCertificates(const std::filesystem::path& folder);

// A signing and envelope identity (RSA) issued by the test CA: the
// certificate as DER and PEM, the private key as encrypted PKCS#8 DER
// (opened with the password) and as plain PEM.
struct TSigningIdentity {
    std::filesystem::path certificateDer;
    std::filesystem::path certificatePem;
    std::filesystem::path keyPkcs8; // encrypted with `password`
    std::filesystem::path keyPem;
    std::string password;
};

// Issues the identity with the common name into the folder. Raises
// std::runtime_error when OpenSSL fails.
TSigningIdentity IssueSigningIdentity(const TTestCertificates& ca, const std::filesystem::path& folder,
                                      const std::string& stem, const std::string& commonName,
                                      const std::string& password);

// One attribute of a name, in encoded order: short name ("C", "O", "OU",
// "CN") or dotted OID, value (UTF-8) and string type (V_ASN1_UTF8STRING,
// V_ASN1_PRINTABLESTRING, ...).
struct TNameAttribute {
    std::string type;
    std::string value;
    int stringType;
};

// The shape of a certificate the signing modules must meet; every shape is
// signed by the test CA's key.
struct TIdentityShape {
    std::vector<TNameAttribute> subject;  // empty: CN = the common name
    std::vector<TNameAttribute> issuer;   // empty: the CA's own subject (the chain then verifies)
    int version = 3;                      // 1: no extensions at all
    long fromDays = -1;                   // validity in days from now
    long toDays = 30;
    std::string notAfter;                 // "YYYYMMDDHHMMSSZ" in place of toDays (GeneralizedTime from 2050)
    std::string keyUsage = "critical,digitalSignature,keyEncipherment"; // empty: no key usage
    bool subjectKeyIdentifier = false;    // the SKI extension (SHA-1 of the key bits)
    std::string customKeyIdentifier;      // bytes of an SKI that is not the key hash
    std::vector<TNameAttribute> subjectDirectoryAttributes; // one single-valued attribute each
    std::vector<std::pair<std::string, std::string>> rawExtensions; // dotted OID, DER value
    int rsaBits = 2048;
    long serial = 0;                      // 0: the next serial
};

TSigningIdentity IssueShapedIdentity(const TTestCertificates& ca, const std::filesystem::path& folder,
                                     const std::string& stem, const std::string& commonName,
                                     const std::string& password, const TIdentityShape& shape);

// Writes the identity as a PKCS#12 file: with no password (nullptr), the
// empty one or a real one; `legacy` enciphers it as old files were (RC2 and
// triple DES with SHA-1 MACs, through OpenSSL's legacy provider).
bool WritePkcs12(const TSigningIdentity& identity, const std::string& path, const char* password = "",
                 bool legacy = false);
