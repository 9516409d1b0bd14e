#pragma once
// The front-end of the outside P7 signing client (issuer indexes 51 to
// 100). The client is created on first use and kept; texts are UTF-8.
#include <cstdint>
#include <string>

// The registration check of "P7Client.P7", then the object once. A failing
// creation raises EOleSysError.
void P7Create();
// Signs "CREATE"; the client's last error code. A signing that raises shows
// "讀取憑證錯誤" and the code is still returned.
uint32_t P7ProbeCertificate(const std::string& issuerCode, const std::string& idn);
// The Base64 PKCS#7 signed data; empty when the client failed.
std::string P7SignText(const std::string& content, const std::string& issuerCode, const std::string& idn);
std::string P7SignFile(const std::string& fileName, const std::string& issuerCode, const std::string& idn);
std::string P7GetErrorMsg();
// Drops the reference (program exit).
void P7Release();
