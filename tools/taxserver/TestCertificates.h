#pragma once
// Certificates for the local tax server, made when a test starts: a test CA
// and, signed by it, a certificate for 127.0.0.1 and "localhost", one for
// another host and one that has expired. Files are PEM.
#include <filesystem>

struct TCertificateFiles {
    std::filesystem::path certificate;
    std::filesystem::path key;
};

struct TTestCertificates {
    std::filesystem::path caFile; // the test CA's certificate
    TCertificateFiles server;     // 127.0.0.1 and localhost, valid now
    TCertificateFiles otherHost;  // "other.example.tw" only
    TCertificateFiles expired;    // 127.0.0.1 and localhost, expired yesterday
};

// Writes a fresh CA and the three certificates into the folder (created when
// missing). Raises std::runtime_error when OpenSSL fails.
TTestCertificates MakeTestCertificates(const std::filesystem::path& folder);
