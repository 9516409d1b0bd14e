#pragma once
// The front-end of the e-tax certificate module (issuer indexes above 100).
// The module is created on first use and kept; texts are UTF-8.
#include <cstdint>
#include <string>

// The object once, without a registration check. A failing creation raises
// EOleSysError.
void OvexCreate();
// Signs "CREATE" (issuer code as OU, ID number as CN); the module's last
// error code. A signing that raises shows "讀取憑證錯誤".
uint32_t OvexProbeCertificate(const std::string& issuerCode, const std::string& idn, const std::string& arcId);
// The Base64 PKCS#7 signed data; empty when the module failed.
std::string OvexSignText(const std::string& content, const std::string& issuerCode, const std::string& idn,
                         const std::string& arcId);
std::string OvexSignFile(const std::string& fileName, const std::string& issuerCode, const std::string& idn,
                         const std::string& arcId);
std::string OvexGetErrorMsg();
// Drops the reference (program exit).
void OvexRelease();
