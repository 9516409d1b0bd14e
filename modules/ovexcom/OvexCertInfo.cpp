/*
 * Turns a certificate into the text forms kept for display, and the text of a serial number into
 * bytes for searching. LoadCertificateInfo parses the entry's DER once and reads the fields from
 * that object, so a failed parse leaves them all empty. HexToSerial stands apart and shares no
 * state with it.
 */
#include "modules/ovexcom/OvexCertInfo.h"

#include "helpers/TextEncodings.h"
#include "modules/ovexcom/OvexCertSearch.h"
#include "modules/ovexcom/OvexDer.h"

#include <cstdio>
#include <ctime>

namespace {

std::string UtcText(const ASN1_TIME* time) {
    struct tm parts {};
    // A null time is refused first, because ASN1_TIME_to_tm would take it as the current time.
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

// The content octets of the DER INTEGER, as the certificate holds them.
std::string SerialBytes(const ASN1_INTEGER* serial) {
    const std::string bytes = DerOf<ASN1_INTEGER, i2d_ASN1_INTEGER>(serial);
    if (bytes.size() <= 2)
        return {};
    // A length byte with its top bit set counts further length bytes: 02 81 80 is a header of 3
    // bytes. In 02 02 00 9A the header is 2, leaving 00 9A with its sign byte.
    const size_t header = (static_cast<unsigned char>(bytes[1]) & 0x80) ? 2 + (bytes[1] & 0x7F) : 2;
    return bytes.substr(header);
}

} // namespace

TCertInfo LoadCertificateInfo(const TCertEntry& entry) {
    TCertInfo info;
    X509Ptr cert = ParseCertificate(entry.der);
    if (!cert)
        return info;
    info.subject = SubjectText(X509_get_subject_name(cert.get()));
    info.issuer = SubjectText(X509_get_issuer_name(cert.get()));
    info.notBefore = UtcText(X509_get0_notBefore(cert.get()));
    info.notAfter = UtcText(X509_get0_notAfter(cert.get()));
    info.serialHex = UpperHexText(SerialBytes(X509_get0_serialNumber(cert.get())));
    info.fingerHex = UpperHexText(entry.thumbprint.empty() ? Sha1Digest(entry.der) : entry.thumbprint);
    info.keyId = entry.keyIdentifier.empty() ? CertKeyIdentifier(entry.der) : entry.keyIdentifier;
    return info;
}

TSerialBytes HexToSerial(std::string_view text) {
    TSerialBytes serial;
    if (text.size() % 2 != 0)
        return {OvexHexLengthError, {}};
    // Zero is even, so an empty text passes the length check and is refused here.
    if (text.empty())
        return {OvexHexFormatError, {}};
    serial.bytes.assign(text.size() / 2, '\0');
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return {OvexHexFormatError, {}};
        // For "01A2", 01 goes to index 1 and A2 to index 0, giving A2 01.
        serial.bytes[serial.bytes.size() - 1 - i / 2] = static_cast<char>(high * 16 + low);
    }
    return serial;
}
