/*
 * Decodes one X.509 certificate with OpenSSL and hands its fields out as UTF-16 text.
 * SetCertificate has to come first: it fills certificate_, which the field getters read, and
 * without it they answer with empty text. The government PKI attributes go through
 * FindSubjectDirectoryAttribute, which walks the nested SEQUENCE and SET elements of the
 * extension. GetSubjectDirectoryAttributeByOID keeps its finding in subDirAttr_, and
 * get_varSubDirAttr reads it back. Failures show in resultCode or as empty text, while the HRESULT
 * stays S_OK.
 */
#include "modules/securityclient/CertTool.h"

#include "helpers/Base64.h"
#include "helpers/TextEncodings.h"
#include "platform/CertNameToStr.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace {

// Counted in UTF-16 units, not UTF-8 bytes: a value of 100 units is accepted and one of 101 is
// not.
constexpr size_t LongestAttribute = 100;

using TypeStack = std::unique_ptr<STACK_OF(ASN1_TYPE), decltype([](STACK_OF(ASN1_TYPE)* s) {
                                      sk_ASN1_TYPE_pop_free(s, ASN1_TYPE_free);
                                  })>;

// The elements of a DER SEQUENCE (or SET) given whole.
TypeStack Elements(const unsigned char* der, long size, bool set) {
    const unsigned char* p = der;
    return TypeStack(set ? d2i_ASN1_SET_ANY(nullptr, &p, size) : d2i_ASN1_SEQUENCE_ANY(nullptr, &p, size));
}

// The string has to hold a whole encoding, tag and length included. That is true of the
// extension's octets and of an ASN1_TYPE of type SEQUENCE or SET, where OpenSSL keeps the header,
// so the elements of one call can be fed to the next.
TypeStack Elements(const ASN1_STRING* whole, bool set) {
    return Elements(ASN1_STRING_get0_data(whole), ASN1_STRING_length(whole), set);
}

std::string ObjectText(const ASN1_OBJECT* object) {
    char text[256];
    // The last argument asks for dotted digits instead of a name. OBJ_obj2txt returns the length
    // the full text needs, so 256 or more means it was cut, and the answer is then empty rather
    // than a shortened identifier.
    const int size = OBJ_obj2txt(text, sizeof text, object, 1);
    return size > 0 && static_cast<size_t>(size) < sizeof text ? std::string(text, static_cast<size_t>(size)) : "";
}

bool IsOidValued(std::string_view oid) { return oid == GpkiCertTypeOid || oid == GpkiHolderIdThirdOid; }
bool IsTextValued(std::string_view oid) {
    return oid == GpkiHolderIdOid || oid == GpkiCardTypeOid || oid == GpkiHolderIdSecondOid ||
           oid == GpkiAttribute202Oid;
}

// The first value of the attribute as text; nullopt when it does not decode.
std::optional<std::string> ValueText(const ASN1_TYPE* value, std::string_view oid) {
    if (IsOidValued(oid)) {
        if (value->type != V_ASN1_OBJECT)
            return std::nullopt;
        return ObjectText(value->value.object);
    }
    // value is a union: for the first three types it holds no ASN1_STRING, so asn1_string must not
    // be read. A SEQUENCE or SET does hold one, but with an encoding in it instead of text.
    if (value->type == V_ASN1_OBJECT || value->type == V_ASN1_NULL || value->type == V_ASN1_BOOLEAN ||
        value->type == V_ASN1_SEQUENCE || value->type == V_ASN1_SET)
        return std::nullopt;
    unsigned char* utf8 = nullptr;
    const int size = ASN1_STRING_to_UTF8(&utf8, value->value.asn1_string);
    if (size < 0)
        return std::nullopt;
    std::string text(reinterpret_cast<char*>(utf8), static_cast<size_t>(size));
    OPENSSL_free(utf8);
    return text;
}

std::string TimeText(const ASN1_TIME* time) {
    struct tm t {};
    // ASN1_TIME_to_tm takes a null time to mean the current time, so null is turned away first.
    if (!time || ASN1_TIME_to_tm(time, &t) != 1)
        return {};
    char text[64];
    // tm counts years from 1900 and months from 0. For 5 April 2031, 06:07:08, tm_year is 131 and
    // tm_mon is 3, which gives 310405060708Z; the century is dropped.
    std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02dZ", (t.tm_year + 1900) % 100, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

// The serial's content octets as encoded (a leading 00 kept).
std::string SerialText(const ASN1_INTEGER* serial) {
    unsigned char* der = nullptr;
    // OpenSSL holds the number without its sign octet, so the serial is encoded again to get that
    // octet back. Serial 128 encodes as 02 02 00 80 and gives the text 0080.
    const int size = i2d_ASN1_INTEGER(serial, &der);
    if (size <= 0)
        return {};
    const unsigned char* p = der;
    long length = 0;
    int tag = 0, cls = 0;
    std::string hex;
    if (!(ASN1_get_object(&p, &length, &tag, &cls, size) & 0x80))
        for (long i = 0; i < length; ++i) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02X", p[i]);
            hex += digits;
        }
    OPENSSL_free(der);
    return hex;
}

std::string FirstAltName(const X509* certificate) {
    using Names = std::unique_ptr<GENERAL_NAMES, decltype([](GENERAL_NAMES* n) { GENERAL_NAMES_free(n); })>;
    Names names(static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr)));
    if (!names || sk_GENERAL_NAME_num(names.get()) == 0)
        return {};
    int type = 0;
    void* value = GENERAL_NAME_get0_value(sk_GENERAL_NAME_value(names.get(), 0), &type);
    // These three kinds hold an IA5String. Only the first name counts: with an IP address first
    // and a DNS name second, the answer is empty.
    if (type != GEN_EMAIL && type != GEN_DNS && type != GEN_URI)
        return {};
    const auto* text = static_cast<const ASN1_IA5STRING*>(value);
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)),
                       static_cast<size_t>(ASN1_STRING_length(text)));
}

} // namespace

std::string FindSubjectDirectoryAttribute(const X509* certificate, std::string_view oid) {
    if (!IsOidValued(oid) && !IsTextValued(oid))
        return {};
    const int at = X509_get_ext_by_NID(certificate, NID_subject_directory_attributes, -1);
    if (at < 0)
        return {};
    TypeStack attributes = Elements(X509_EXTENSION_get_data(X509_get_ext(certificate, at)), false);
    std::string answer;
    // Each break below ends the walk but keeps what an earlier attribute of the type gave, so a
    // malformed element hides those after it, not those before.
    for (int i = 0; attributes && i < sk_ASN1_TYPE_num(attributes.get()); ++i) {
        const ASN1_TYPE* element = sk_ASN1_TYPE_value(attributes.get(), i);
        if (element->type != V_ASN1_SEQUENCE)
            break;
        TypeStack attribute = Elements(element->value.sequence, false);
        if (!attribute || sk_ASN1_TYPE_num(attribute.get()) != 2 ||
            sk_ASN1_TYPE_value(attribute.get(), 0)->type != V_ASN1_OBJECT ||
            sk_ASN1_TYPE_value(attribute.get(), 1)->type != V_ASN1_SET)
            break;
        if (ObjectText(sk_ASN1_TYPE_value(attribute.get(), 0)->value.object) != oid)
            continue;
        TypeStack values = Elements(sk_ASN1_TYPE_value(attribute.get(), 1)->value.set, true);
        if (!values || sk_ASN1_TYPE_num(values.get()) == 0)
            break;
        const std::optional<std::string> text = ValueText(sk_ASN1_TYPE_value(values.get(), 0), oid);
        if (!text || Utf8ToUtf16Replacing(*text).size() > LongestAttribute)
            break;
        answer = *text; // a later attribute of the type replaces an earlier one
    }
    return answer;
}

HRESULT TCertTool::SetCertificate(const std::vector<uint8_t>& certificate, uint32_t& resultCode) {
    certificate_.reset();
    resultCode = CertToolNotACertificate;
    if (certificate.empty())
        return S_OK;
    std::string der(certificate.begin(), certificate.end());
    // 0x30 is the SEQUENCE tag that opens a DER certificate; other input is taken as Base64, with
    // or without PEM armour.
    if (certificate.front() != 0x30) {
        std::optional<std::string> decoded = Base64DecodeArmoured(der);
        if (!decoded)
            return S_OK;
        der = std::move(*decoded);
    }
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    certificate_.reset(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    if (certificate_)
        resultCode = 0;
    return S_OK;
}

// The getters test certificate_ as well, because their text argument is built before this method
// runs and would otherwise be read from a null certificate.
HRESULT TCertTool::Answer(std::u16string& value, const std::string& text) const {
    value = certificate_ ? Utf8ToUtf16Replacing(text) : u"";
    return S_OK;
}

std::string TCertTool::Attribute(const char* oid) const {
    return certificate_ ? FindSubjectDirectoryAttribute(certificate_.get(), oid) : "";
}

HRESULT TCertTool::get_bstrCertSN(std::u16string& value) {
    return Answer(value, certificate_ ? SerialText(X509_get0_serialNumber(certificate_.get())) : "");
}

HRESULT TCertTool::get_bstrIssuer(std::u16string& value) {
    return Answer(value, certificate_ ? CertNameToStr(X509_get_issuer_name(certificate_.get()), CERT_X500_NAME_STR) : "");
}

HRESULT TCertTool::get_bstrSubject(std::u16string& value) {
    return Answer(value,
                  certificate_ ? CertNameToStr(X509_get_subject_name(certificate_.get()), CERT_X500_NAME_STR) : "");
}

HRESULT TCertTool::get_bstrNotBefore(std::u16string& value) {
    return Answer(value, certificate_ ? TimeText(X509_get0_notBefore(certificate_.get())) : "");
}

HRESULT TCertTool::get_bstrNotAfter(std::u16string& value) {
    return Answer(value, certificate_ ? TimeText(X509_get0_notAfter(certificate_.get())) : "");
}

HRESULT TCertTool::get_bstrSubjectAltName(std::u16string& value) {
    return Answer(value, certificate_ ? FirstAltName(certificate_.get()) : "");
}

HRESULT TCertTool::get_bstrGPKICardType(std::u16string& value) { return Answer(value, Attribute(GpkiCardTypeOid)); }

HRESULT TCertTool::get_bstrGPKICertType(std::u16string& value) { return Answer(value, Attribute(GpkiCertTypeOid)); }

HRESULT TCertTool::get_bstrGPKICertHolderID(std::u16string& value) {
    // The first non-empty of three types wins, in this order. The third is valued by an object
    // identifier, so its answer is in dotted form.
    std::string id = Attribute(GpkiHolderIdOid);
    if (id.empty())
        id = Attribute(GpkiHolderIdSecondOid);
    if (id.empty())
        id = Attribute(GpkiHolderIdThirdOid);
    return Answer(value, id);
}

HRESULT TCertTool::get_varSubDirAttr(std::u16string& value) {
    value = subDirAttr_;
    return S_OK;
}

HRESULT TCertTool::get_varRSAPublicKey(std::u16string& value) {
    value.clear();
    return S_OK;
}

HRESULT TCertTool::GetSubjectDirectoryAttributeByOID(const std::u16string& oid, uint32_t& resultCode) {
    if (!certificate_) {
        resultCode = CertToolNoCertificate;
        return S_OK;
    }
    // The longest known type has 20 characters, so cutting the request at 200 cannot turn an
    // unknown type into a known one.
    const std::string answer = FindSubjectDirectoryAttribute(certificate_.get(), Utf16ToUtf8(oid).substr(0, 200));
    resultCode = answer.empty() ? CertToolAttributeUnsupported : 0;
    // A failed request leaves the earlier value in place, so resultCode has to be looked at before
    // get_varSubDirAttr is used.
    if (!answer.empty())
        subDirAttr_ = Utf8ToUtf16Replacing(answer);
    return S_OK;
}
