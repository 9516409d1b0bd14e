/*
 * Parses a DER certificate with OpenSSL and copies what is needed into plain strings and numbers,
 * so no OpenSSL object outlives TCertView::Of. Bytes that do not parse leave the fields at their
 * defaults, which MatchPattern recognises by the empty thumbprint. Times are kept as seconds since
 * the epoch and turned into local text on demand.
 */
#include "modules/rusktax/CertView.h"

#include "helpers/OpenSSLHandles.h"
#include "platform/CertNameToStr.h"

#include <openssl/x509v3.h>

#include "helpers/TextEncodings.h"

#include <cstdio>

namespace {

time_t UtcTimeOf(const ASN1_TIME* time) {
    struct tm parts {};
    // ASN1_TIME_to_tm takes a null time as the current moment, so null is caught before the call.
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1)
        return 0;
    return timegm(&parts);
}

// The content octets of the serial number INTEGER as the certificate holds them.
std::string SerialOctets(const ASN1_INTEGER* serial) {
    unsigned char* der = nullptr;
    const int size = i2d_ASN1_INTEGER(serial, &der);
    std::string octets;
    if (size > 2) {
        // Skips tag and length: 02 01 05 has a header of 2 and gives 05; a length octet of 81
        // means one more length octet, a header of 3.
        size_t header = 2;
        if (der[1] & 0x80)
            header += der[1] & 0x7F;
        if (header < static_cast<size_t>(size))
            octets.assign(reinterpret_cast<char*>(der) + header, static_cast<size_t>(size) - header);
    }
    OPENSSL_free(der);
    return octets;
}

} // namespace

TCertView TCertView::Of(std::string_view certificateDer) {
    TCertView view;
    const auto* input = reinterpret_cast<const unsigned char*>(certificateDer.data());
    X509Ptr cert(d2i_X509(nullptr, &input, static_cast<long>(certificateDer.size())));
    if (!cert)
        return view;
    view.notBefore = UtcTimeOf(X509_get0_notBefore(cert.get()));
    view.notAfter = UtcTimeOf(X509_get0_notAfter(cert.get()));
    constexpr unsigned flags = CERT_X500_NAME_STR | CERT_NAME_STR_REVERSE_FLAG | CERT_NAME_STR_NO_QUOTING_FLAG;
    view.subjectText = CertNameToStr(X509_get_subject_name(cert.get()), flags);
    view.issuerText = CertNameToStr(X509_get_issuer_name(cert.get()), flags);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (X509_digest(cert.get(), EVP_sha1(), digest, &digestSize) == 1)
        view.thumbprint = UpperHexText({reinterpret_cast<const char*>(digest), digestSize});
    const std::string serial = SerialOctets(X509_get0_serialNumber(cert.get()));
    view.serialText = UpperHexText(serial);
    // Without the extension X509_get_key_usage returns all bits set, which would read as every
    // usage.
    if (X509_get_extension_flags(cert.get()) & EXFLAG_KUSAGE)
        view.keyUsage = static_cast<uint8_t>(X509_get_key_usage(cert.get()) & 0xFF);
    return view;
}

std::string TCertView::LocalTimeText(time_t time) {
    if (time == 0)
        return {};
    struct tm local {};
    if (!localtime_r(&time, &local))
        return {};
    char text[32];
    // The fixed width lets these texts be ordered as strings: 7 March 2025, 09:05:03 (tm_year 125,
    // tm_mon 2) gives 20250307090503.
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}
