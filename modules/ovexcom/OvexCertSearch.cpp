/*
 * Picks one signing certificate by testing each entry in turn and offering those that pass to
 * TLatestStart, which keeps the one whose validity starts last. FindUserCertificate matches unit
 * and holder on the text that SubjectText renders, so its line layout is part of the matching
 * rule. Near misses become two flags, which NotFoundCode turns into a code. Results point into the
 * caller's entries or store and must not outlive them.
 */
#include "modules/ovexcom/OvexCertSearch.h"

#include "modules/ovexcom/OvexDer.h"
#include "platform/CertNameToStr.h"

#include <openssl/x509v3.h>

namespace {

bool ValidAt(X509* cert, time_t now) {
    time_t at = now;
    // X509_cmp_time gives -1 for an earlier or equal time and 0 on error. So a certificate is
    // valid from the very second of notBefore, no longer valid at notAfter, and refused if either
    // time cannot be read.
    return X509_cmp_time(X509_get0_notBefore(cert), &at) < 0 && X509_cmp_time(X509_get0_notAfter(cert), &at) > 0;
}

bool SignsDigitally(X509* cert) {
    const uint32_t usage = X509_get_key_usage(cert);
    // UINT32_MAX means the certificate has no key usage extension; without this test its set bits
    // would pass the mask.
    return usage != UINT32_MAX && (usage & KU_DIGITAL_SIGNATURE) != 0;
}

bool IssuerAccepted(X509* cert, const TSearchRules& rules) {
    if (rules.debug)
        return true;
    const std::string issuer = DerOf<X509_NAME, i2d_X509_NAME>(X509_get_issuer_name(cert));
    return issuer == IssuerPublicCA || issuer == IssuerPublicCAG2 || (rules.extraCA && issuer == IssuerPelcaCA);
}

// Keeps the first certificate, then any whose validity starts later.
class TLatestStart {
public:
    void Offer(const TCertEntry& entry, X509Ptr cert) {
        // A tie keeps the held certificate, and so does a failed comparison, which gives -2.
        if (held_ && ASN1_TIME_compare(X509_get0_notBefore(cert.get()), X509_get0_notBefore(held_.get())) <= 0)
            return;
        entry_ = &entry;
        held_ = std::move(cert);
    }
    const TCertEntry* Held() const { return entry_; }

private:
    const TCertEntry* entry_ = nullptr;
    X509Ptr held_;
};

enum class THolderFit { OnNameLine, Elsewhere, Missing, NoCommonName };

// Looks for the holder from the first "CN=" onwards, as a substring. In "CN=Lin CR LF OU=Ann" the
// line ends at 6: "Lin" at 3 is OnNameLine, "Ann" at 11 is Elsewhere. An empty holder fits any
// subject with a common name.
THolderFit FitHolder(const std::string& subject, std::string_view holder) {
    const size_t cn = subject.find("CN=");
    if (cn == std::string::npos)
        return THolderFit::NoCommonName;
    const size_t at = subject.find(holder, cn);
    if (at == std::string::npos)
        return THolderFit::Missing;
    const size_t lineEnd = subject.find("\r\n", cn);
    return lineEnd != std::string::npos && at >= lineEnd ? THolderFit::Elsewhere : THolderFit::OnNameLine;
}

} // namespace

std::string SubjectText(const X509_NAME* name) {
    // Quoting is off because a value with a comma would otherwise gain quotation marks and no
    // longer match the "OU=" pattern.
    return CertNameToStr(name, CERT_X500_NAME_STR | CERT_NAME_STR_CRLF_FLAG | CERT_NAME_STR_NO_QUOTING_FLAG |
                                   CERT_NAME_STR_REVERSE_FLAG);
}

TUnitSearch FindUserCertificate(const std::vector<TCertEntry>& entries, std::string_view unit,
                                std::string_view holder, const TSearchRules& rules) {
    TUnitSearch search;
    // The closing CR LF makes the unit match to the end of its line, so "Unit" does not match
    // "Unit 2". An empty pattern is found in every subject.
    const std::string pattern = unit.empty() ? std::string() : "OU=" + std::string(unit) + "\r\n";
    TLatestStart latest;
    for (const TCertEntry& entry : entries) {
        X509Ptr cert = ParseCertificate(entry.der);
        if (!cert || !ValidAt(cert.get(), rules.now) || !SignsDigitally(cert.get()))
            continue;
        const std::string subject = SubjectText(X509_get_subject_name(cert.get()));
        if (subject.find(pattern) == std::string::npos)
            continue;
        const bool accepted = IssuerAccepted(cert.get(), rules);
        switch (FitHolder(subject, holder)) {
        case THolderFit::NoCommonName:
        case THolderFit::Elsewhere: continue;
        // Another holder counts only under an accepted issuer; another issuer counts only once the
        // holder has matched.
        case THolderFit::Missing: search.otherHolderFound |= accepted; continue;
        case THolderFit::OnNameLine: break;
        }
        if (!accepted) {
            search.otherIssuerFound = true;
            continue;
        }
        latest.Offer(entry, std::move(cert));
    }
    search.found = latest.Held();
    return search;
}

uint32_t NotFoundCode(const TUnitSearch& search) {
    if (search.otherIssuerFound)
        return OvexOtherIssuerOnly;
    return search.otherHolderFound ? OvexOtherHolderOnly : OvexNoUserCert;
}

// Takes the serial most significant byte first, the reverse of what HexToSerial gives. No issuer
// list applies here, since the caller names the issuer.
const TCertEntry* FindCertificateBySerial(const TCertStore& store, std::string_view issuerDer,
                                          std::string_view serial, time_t now) {
    TLatestStart latest;
    for (const TCertEntry* entry : store.FindByIssuerSerial(issuerDer, serial)) {
        X509Ptr cert = ParseCertificate(entry->der);
        if (cert && ValidAt(cert.get(), now) && SignsDigitally(cert.get()))
            latest.Offer(*entry, std::move(cert));
    }
    return latest.Held();
}
