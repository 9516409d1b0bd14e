#pragma once
// The X.500 string form of a distinguished name as the signing modules show
// it: attributes by their short names ("CN=", "OU=", "O=", "C=", an unknown
// type as "OID." and its dotted number), values as UTF-8 text (a value that
// is no string as "#" and the hexadecimal of its DER), the attributes of one
// relative name joined by " + ".
#include <openssl/x509.h>

#include <string>
#include <string_view>

enum TCertNameFlags : unsigned {
    CERT_X500_NAME_STR = 3,
    CERT_NAME_STR_REVERSE_FLAG = 0x02000000,   // the last-encoded relative name first
    CERT_NAME_STR_CRLF_FLAG = 0x08000000,      // CR LF between relative names, not ", "
    CERT_NAME_STR_NO_QUOTING_FLAG = 0x10000000 // values never quoted
};

// Without CERT_NAME_STR_NO_QUOTING_FLAG a value is put in double quotes
// (inner quotes doubled) when it is empty, begins or ends with a blank, or
// holds one of , + = " CR LF < > # ;.
std::string CertNameToStr(const X509_NAME* name, unsigned flags);
// The same of a DER Name; empty when it does not parse.
std::string CertNameToStr(std::string_view nameDer, unsigned flags);
