#pragma once
// The front-end of the certificate authority's tax module (issuer indexes
// 1 to 50). The module is created on first use and kept until
// PelcaRelease; texts are UTF-8.
#include <cstdint>
#include <string>

// The registration check of "RuskTax3.CAPI", then the object once. A
// failing creation raises EOleSysError.
void PelcaCreate();
void PelcaRelease();
// Signs "CREATE" with the certificate folder of "SetPath.ini" ([SetPath]
// PelcaPath, written back with the folder the module used); the module's
// last error code (0: the certificate was found and signed).
uint32_t PelcaProbeCertificate(const std::string& issuerCode, const std::string& idn);
// The Base64 PKCS#7 signed data; empty when the module failed.
std::string PelcaSignText(const std::string& content, const std::string& issuerCode, const std::string& idn);
std::string PelcaSignFile(const std::string& fileName, const std::string& issuerCode, const std::string& idn);
std::string PelcaGetErrorMsg();
