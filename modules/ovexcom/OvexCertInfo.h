#pragma once
// The text forms of a certificate that the e-tax signing object keeps for
// its getters, and the serial-number text of its serial search.
#include "platform/CertStore.h"

#include <cstdint>
#include <string>
#include <string_view>

struct TCertInfo {
    std::string subject;   // the subject text (OvexCertSearch.h)
    std::string issuer;    // the issuer, rendered alike
    std::string notBefore; // UTC, "YYYYMMDDHHMMSSZ"
    std::string notAfter;
    std::string serialHex; // the serial number's bytes, most significant first, "%02X" each
    std::string fingerHex; // SHA-1 of the DER, "%02X" each
    std::string keyId;     // the key identifier (20 bytes)
};

// Empty forms for a certificate that does not parse.
TCertInfo LoadCertificateInfo(const TCertEntry& entry);

inline constexpr uint32_t OvexHexLengthError = 0xE000000C;
inline constexpr uint32_t OvexHexFormatError = 0xE000000D;

struct TSerialBytes {
    uint32_t code = 0;  // 0, OvexHexLengthError or OvexHexFormatError
    std::string bytes;  // little-endian: the text's first pair in the last byte
};
TSerialBytes HexToSerial(std::string_view text);
