/*
 * Turns an X.500 name into one line of text. The DER overload parses and hands over to the
 * X509_NAME overload, which walks the entries in encoded order, has EntryText build "type=value"
 * for each, gathers entries of one set into one relative name and only then reverses and joins.
 * Flags other than the three tested there have no effect.
 */
#include "platform/CertNameToStr.h"

#include "helpers/TextEncodings.h"

#include <openssl/objects.h>

#include <algorithm>
#include <vector>

namespace {

struct TShortName {
    int nid;
    const char* name;
};

const TShortName kShortNames[] = {
    {NID_commonName, "CN"},
    {NID_surname, "SN"},
    {NID_serialNumber, "SERIALNUMBER"},
    {NID_countryName, "C"},
    {NID_localityName, "L"},
    {NID_stateOrProvinceName, "S"},
    {NID_streetAddress, "STREET"},
    {NID_organizationName, "O"},
    {NID_organizationalUnitName, "OU"},
    {NID_title, "T"},
    {NID_givenName, "G"},
    {NID_initials, "I"},
    {NID_pkcs9_emailAddress, "E"},
    {NID_domainComponent, "DC"},
    {NID_postalCode, "PostalCode"},
    {NID_description, "Description"},
    {NID_dnQualifier, "dnQualifier"},
    {NID_pkcs9_unstructuredName, "unstructuredName"},
};

// A type missing from the table is written in numbers even if OpenSSL has a name for it: pseudonym
// becomes "OID.2.5.4.65". The final 1 passed to OBJ_obj2txt asks for the dotted form.
std::string TypeName(const ASN1_OBJECT* type) {
    const int nid = OBJ_obj2nid(type);
    for (const TShortName& s : kShortNames)
        if (s.nid == nid)
            return s.name;
    char dotted[128];
    OBJ_obj2txt(dotted, sizeof dotted, type, 1);
    return std::string("OID.") + dotted;
}

bool IsStringType(int type) {
    switch (type) {
    case V_ASN1_UTF8STRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_IA5STRING:
    case V_ASN1_T61STRING:
    case V_ASN1_BMPSTRING:
    case V_ASN1_UNIVERSALSTRING:
    case V_ASN1_VISIBLESTRING:
    case V_ASN1_NUMERICSTRING:
        return true;
    default:
        return false;
    }
}

std::string ValueText(const ASN1_STRING* value) {
    if (IsStringType(ASN1_STRING_type(value))) {
        unsigned char* utf8 = nullptr;
        const int size = ASN1_STRING_to_UTF8(&utf8, value);
        // A string that cannot be converted falls through to the hexadecimal form below.
        if (size >= 0) {
            std::string text(reinterpret_cast<char*>(utf8), static_cast<size_t>(size));
            OPENSSL_free(utf8);
            return text;
        }
    }
    // Not a string: "#" and the hexadecimal of the DER of the value.
    ASN1_TYPE* any = ASN1_TYPE_new();
    // Wrapping a copy of the value in an ASN1_TYPE makes the encoding include tag and length: the
    // INTEGER 5 gives 02 01 05 and so "#020105".
    ASN1_TYPE_set1(any, ASN1_STRING_type(value), value);
    unsigned char* der = nullptr;
    const int size = i2d_ASN1_TYPE(any, &der);
    ASN1_TYPE_free(any);
    std::string text = "#" + UpperHexText({reinterpret_cast<const char*>(der), static_cast<size_t>(std::max(size, 0))});
    OPENSSL_free(der);
    return text;
}

bool NeedsQuotes(const std::string& value) {
    // The test for empty comes first because front and back need at least one character.
    return value.empty() || value.front() == ' ' || value.back() == ' ' ||
           value.find_first_of(",+=\"\r\n<>#;") != std::string::npos;
}

// Doubles inner quotes, so a"b becomes "a""b".
std::string Quoted(const std::string& value) {
    std::string text = "\"";
    for (char c : value) {
        if (c == '"')
            text += '"';
        text += c;
    }
    return text + "\"";
}

std::string EntryText(const X509_NAME_ENTRY* entry, bool quoting) {
    std::string value = ValueText(X509_NAME_ENTRY_get_data(entry));
    if (quoting && NeedsQuotes(value))
        value = Quoted(value);
    return TypeName(X509_NAME_ENTRY_get_object(entry)) + "=" + value;
}

} // namespace

std::string CertNameToStr(const X509_NAME* name, unsigned flags) {
    const bool quoting = (flags & CERT_NAME_STR_NO_QUOTING_FLAG) == 0;
    const char* separator = (flags & CERT_NAME_STR_CRLF_FLAG) ? "\r\n" : ", ";
    // Relative names in encoded order, each the texts of its attributes.
    std::vector<std::string> relativeNames;
    int lastSet = -1;
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        const int set = X509_NAME_ENTRY_set(entry);
        // Entries with the same set number as the one before belong to the same relative name; the
        // first entry opens one in any case.
        if (relativeNames.empty() || set != lastSet)
            relativeNames.emplace_back();
        else
            relativeNames.back() += " + ";
        relativeNames.back() += EntryText(entry, quoting);
        lastSet = set;
    }
    // Reversing whole relative names keeps the order inside each: C=DE, then O=A + OU=B, then CN=X
    // gives "CN=X, O=A + OU=B, C=DE".
    if (flags & CERT_NAME_STR_REVERSE_FLAG)
        std::reverse(relativeNames.begin(), relativeNames.end());
    std::string text;
    for (const std::string& relativeName : relativeNames) {
        if (!text.empty())
            text += separator;
        text += relativeName;
    }
    return text;
}

std::string CertNameToStr(std::string_view nameDer, unsigned flags) {
    // d2i_X509_NAME moves the pointer it is given, so it gets a local one.
    const auto* p = reinterpret_cast<const unsigned char*>(nameDer.data());
    X509_NAME* name = d2i_X509_NAME(nullptr, &p, static_cast<long>(nameDer.size()));
    if (!name)
        return {};
    std::string text = CertNameToStr(name, flags);
    X509_NAME_free(name);
    return text;
}
