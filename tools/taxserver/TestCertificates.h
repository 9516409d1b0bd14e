#pragma once
// Certificates for the local tax server, made when a test starts: a test CA
// and, signed by it, a certificate for 127.0.0.1 and "localhost", one for
// another host and one that has expired. Files are PEM.
#include <filesystem>
#include <string>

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
