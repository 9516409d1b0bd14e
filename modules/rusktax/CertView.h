#pragma once
// The few texts and values of one X.509 certificate the tax signing module
// works with: subject and issuer ("CN=..., OU=...", last-encoded relative
// name first, values unquoted), thumbprint and serial number in upper-case
// hexadecimal, validity in local time and the first key-usage octet.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

inline constexpr uint8_t KeyUsageDigitalSignature = 0x80;

struct TCertView {
    std::string subjectText;
    std::string issuerText;
    std::string thumbprint; // SHA-1 of the DER, 40 digits
    std::string serialText; // every stored octet, most significant first
    time_t notBefore = 0;   // 0: not converted
    time_t notAfter = 0;
    uint8_t keyUsage = 0;   // 0 without the key-usage extension

    // The view of a DER certificate; an empty view for bytes that are none.
    static TCertView Of(std::string_view certificateDer);
    // "YYYYMMDDhhmmss" in local time; empty when the time is not known.
    std::string NotBeforeText() const { return LocalTimeText(notBefore); }
    std::string NotAfterText() const { return LocalTimeText(notAfter); }
    bool SignsDigitally() const { return (keyUsage & KeyUsageDigitalSignature) != 0; }

    static std::string LocalTimeText(time_t time);
};
