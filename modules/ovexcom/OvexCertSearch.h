#pragma once
// The certificate searches of the e-tax signing object: the taxpayer's
// signing certificate among a store's entries by organisational unit and
// holder text, or by issuer and serial number. The issuer of a certificate is
// accepted by comparing its DER name byte for byte with the names below, so
// attribute order and string types count. This is a selection rule only: no
// chain and no revocation are checked.
#include "platform/CertStore.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// C "TW", O "Dalkon Co., Ltd.", OU "Public Certification Authority" (C printable, O and OU UTF-8)
inline constexpr std::string_view IssuerPublicCA{
    "\x30\x51\x31\x0B\x30\x09\x06\x03\x55\x04\x06\x13\x02\x54\x57\x31\x19\x30\x17\x06"
    "\x03\x55\x04\x0A\x0C\x10\x44\x61\x6C\x6B\x6F\x6E\x20\x43\x6F\x2E\x2C\x20\x4C\x74"
    "\x64\x2E\x31\x27\x30\x25\x06\x03\x55\x04\x0B\x0C\x1E\x50\x75\x62\x6C\x69\x63\x20"
    "\x43\x65\x72\x74\x69\x66\x69\x63\x61\x74\x69\x6F\x6E\x20\x41\x75\x74\x68\x6F\x72"
    "\x69\x74\x79"
    , 83};
// C "TW", O "Dalkon Co., Ltd.", OU "Public Certification Authority - G2" (as above)
inline constexpr std::string_view IssuerPublicCAG2{
    "\x30\x56\x31\x0B\x30\x09\x06\x03\x55\x04\x06\x13\x02\x54\x57\x31\x19\x30\x17\x06"
    "\x03\x55\x04\x0A\x0C\x10\x44\x61\x6C\x6B\x6F\x6E\x20\x43\x6F\x2E\x2C\x20\x4C\x74"
    "\x64\x2E\x31\x2C\x30\x2A\x06\x03\x55\x04\x0B\x0C\x23\x50\x75\x62\x6C\x69\x63\x20"
    "\x43\x65\x72\x74\x69\x66\x69\x63\x61\x74\x69\x6F\x6E\x20\x41\x75\x74\x68\x6F\x72"
    "\x69\x74\x79\x20\x2D\x20\x47\x32"
    , 88};
// C "TW", O "Dalkon Co., Ltd.", OU "PublicCA for Testing(software)" (as above)
inline constexpr std::string_view IssuerTestCA{
    "\x30\x51\x31\x0B\x30\x09\x06\x03\x55\x04\x06\x13\x02\x54\x57\x31\x19\x30\x17\x06"
    "\x03\x55\x04\x0A\x0C\x10\x44\x61\x6C\x6B\x6F\x6E\x20\x43\x6F\x2E\x2C\x20\x4C\x74"
    "\x64\x2E\x31\x27\x30\x25\x06\x03\x55\x04\x0B\x0C\x1E\x50\x75\x62\x6C\x69\x63\x43"
    "\x41\x20\x66\x6F\x72\x20\x54\x65\x73\x74\x69\x6E\x67\x28\x73\x6F\x66\x74\x77\x61"
    "\x72\x65\x29"
    , 83};
// C "TW", O "Dalkon Co., Ltd.", OU "(For Test Only)Public Certification Authority - G2" (as above)
inline constexpr std::string_view IssuerTestCAG2{
    "\x30\x65\x31\x0B\x30\x09\x06\x03\x55\x04\x06\x13\x02\x54\x57\x31\x19\x30\x17\x06"
    "\x03\x55\x04\x0A\x0C\x10\x44\x61\x6C\x6B\x6F\x6E\x20\x43\x6F\x2E\x2C\x20\x4C\x74"
    "\x64\x2E\x31\x3B\x30\x39\x06\x03\x55\x04\x0B\x0C\x32\x28\x46\x6F\x72\x20\x54\x65"
    "\x73\x74\x20\x4F\x6E\x6C\x79\x29\x50\x75\x62\x6C\x69\x63\x20\x43\x65\x72\x74\x69"
    "\x66\x69\x63\x61\x74\x69\x6F\x6E\x20\x41\x75\x74\x68\x6F\x72\x69\x74\x79\x20\x2D"
    "\x20\x47\x32"
    , 103};
// C "TW", O "Halvetra Inc.", OU "Certification Service Provider", CN "Pelca Secure CA" (all printable)
inline constexpr std::string_view IssuerPelcaCA{
    "\x30\x68\x31\x0B\x30\x09\x06\x03\x55\x04\x06\x13\x02\x54\x57\x31\x16\x30\x14\x06"
    "\x03\x55\x04\x0A\x13\x0D\x48\x61\x6C\x76\x65\x74\x72\x61\x20\x49\x6E\x63\x2E\x31"
    "\x27\x30\x25\x06\x03\x55\x04\x0B\x13\x1E\x43\x65\x72\x74\x69\x66\x69\x63\x61\x74"
    "\x69\x6F\x6E\x20\x53\x65\x72\x76\x69\x63\x65\x20\x50\x72\x6F\x76\x69\x64\x65\x72"
    "\x31\x18\x30\x16\x06\x03\x55\x04\x03\x13\x0F\x50\x65\x6C\x63\x61\x20\x53\x65\x63"
    "\x75\x72\x65\x20\x43\x41"
    , 106};

// Codes of a search that found nothing.
inline constexpr uint32_t OvexOtherIssuerOnly = 0xE0000005; // the holder's certificate only under another issuer
inline constexpr uint32_t OvexNoUserCert = 0xE0000006;      // nothing of the unit at all
inline constexpr uint32_t OvexOtherHolderOnly = 0xE000000F; // the unit's certificates, none of the holder

struct TSearchRules {
    bool debug = false;   // every issuer accepted
    bool extraCA = false; // IssuerPelcaCA accepted too
    time_t now = 0;
};

struct TUnitSearch {
    const TCertEntry* found = nullptr; // an entry of the searched list
    bool otherIssuerFound = false;
    bool otherHolderFound = false;
};

// The certificate that is valid now, has the digital-signature key usage,
// whose subject text holds "OU=" + unit + CR LF (any subject for an empty
// unit) and the holder text on its common-name line, from an accepted
// issuer; of several, the one whose validity starts latest (the first one
// on a tie).
TUnitSearch FindUserCertificate(const std::vector<TCertEntry>& entries, std::string_view unit,
                                std::string_view holder, const TSearchRules& rules);
// 0xE0000005 when another issuer was found, else 0xE000000F when another
// holder was, else 0xE0000006.
uint32_t NotFoundCode(const TUnitSearch& search);

// Of the store's certificates with this issuer (DER) and serial number
// (big-endian, compared as an integer) that are valid now and sign
// digitally, the one whose validity starts latest; nullptr when none.
const TCertEntry* FindCertificateBySerial(const TCertStore& store, std::string_view issuerDer,
                                          std::string_view serial, time_t now);

// The subject text: one attribute a line, the last-encoded first, lines
// joined by CR LF, values unquoted.
std::string SubjectText(const X509_NAME* name);
