#pragma once
// The certificate reader: the fields of one X.509 certificate as texts,
// with the government PKI attributes of its subject directory attributes.
#include "helpers/OpenSSLHandles.h"
#include "platform/components/WLKSECURITYCLIENTLib_TLB.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint32_t CertToolNoCertificate = 0x84000001;
inline constexpr uint32_t CertToolNotACertificate = 0x84000002;
inline constexpr uint32_t CertToolAttributeUnsupported = 0x84000008;

// The attribute types of the subject directory attributes the reader knows.
inline constexpr const char* GpkiCertTypeOid = "2.16.886.1.100.2.1";
inline constexpr const char* GpkiCardTypeOid = "2.16.886.1.100.2.2";
inline constexpr const char* GpkiHolderIdOid = "2.16.886.1.100.2.51";
inline constexpr const char* GpkiHolderIdSecondOid = "2.16.886.1.100.2.101";
inline constexpr const char* GpkiHolderIdThirdOid = "2.16.886.1.100.2.102";
inline constexpr const char* GpkiAttribute202Oid = "2.16.886.1.100.2.202";

// The value of the attribute of that type in the certificate's subject
// directory attributes (the last one of the type; object identifiers in
// dotted form); empty when there is none, the type is not one the reader
// knows or the value does not decode.
std::string FindSubjectDirectoryAttribute(const X509* certificate, std::string_view oid);

class TCertTool : public TCountedComObject<ICertTool> {
public:
    HRESULT SetCertificate(const std::vector<uint8_t>& certificate, uint32_t& resultCode) override;
    HRESULT get_bstrCertSN(std::u16string& value) override;
    HRESULT get_bstrIssuer(std::u16string& value) override;
    HRESULT get_bstrSubject(std::u16string& value) override;
    HRESULT get_bstrGPKICardType(std::u16string& value) override;
    HRESULT get_bstrGPKICertHolderID(std::u16string& value) override;
    HRESULT get_bstrNotBefore(std::u16string& value) override;
    HRESULT get_bstrNotAfter(std::u16string& value) override;
    HRESULT get_bstrSubjectAltName(std::u16string& value) override;
    HRESULT get_bstrGPKICertType(std::u16string& value) override;
    HRESULT get_varSubDirAttr(std::u16string& value) override;
    HRESULT get_varRSAPublicKey(std::u16string& value) override;
    HRESULT GetSubjectDirectoryAttributeByOID(const std::u16string& oid, uint32_t& resultCode) override;

private:
    HRESULT Answer(std::u16string& value, const std::string& text) const;
    std::string Attribute(const char* oid) const;

    X509Ptr certificate_;
    std::u16string subDirAttr_;
};
