#pragma once
// The interface of the certificate authority's tax module (module RuskTax3).
#include "platform/ComObj.h"

#include <cstdint>
#include <string>

class ICAPI : public IUnknown {
public:
    static constexpr IID IID_ = MakeGUID("{F2F1C833-8C27-467C-B77E-304B0469891A}");
    // The last error: 0 on success, the module's codes in the 3000s.
    virtual HRESULT GetErrorCode(uint32_t& code) = 0;
    virtual HRESULT GetErrorMsg(std::u16string& text) = 0;
    // The certificate of the last search; empty texts while there is none.
    virtual HRESULT GetCertSerial(std::u16string& serial) = 0;
    virtual HRESULT GetCertSubject(std::u16string& subject) = 0;
    virtual HRESULT GetCertIssuer(std::u16string& issuer) = 0;
    virtual HRESULT GetCertNotBefore(std::u16string& time) = 0; // local time, "YYYYMMDDhhmmss"
    virtual HRESULT GetCertNotAfter(std::u16string& time) = 0;
    virtual HRESULT GetCertFinger(std::u16string& thumbprint) = 0;
    // The Base64 PKCS#7 signed data over the content by the certificate of
    // the participant (issuer code) and subject CN; sets the last error.
    virtual HRESULT Sign(const std::u16string& content, const std::u16string& participantCode,
                         const std::u16string& subjectCN, std::u16string& signedData) = 0;
    // The folder the certificate file dialog opens in.
    virtual HRESULT SetDefaultCertPath(const std::u16string& folder, int32_t& resultCode) = 0;
    // The folder and name of the certificate file the last Sign used (empty
    // unless its participant keeps certificates in files).
    virtual HRESULT GetSignerCertPath(std::u16string& folder) = 0;
    virtual HRESULT GetSignerCertFileName(std::u16string& fileName) = 0;
    // The module's file version, "3.0.1.43".
    virtual HRESULT GetVersion(std::u16string& version) = 0;

protected:
    ~ICAPI() = default;
};

inline constexpr CLSID CLASS_CAPI = MakeGUID("{F2F1C833-A734-49F4-B4B3-DDF29EBEC9C7}");
inline constexpr GUID LIBID_RUSKTAX3Lib = MakeGUID("{F2F1C833-2C28-4A11-8196-64A9481A3927}");
inline constexpr const char* CAPIProgID = "RuskTax3.CAPI";
inline constexpr const char* CAPIVersionProgID = "RuskTax3.CAPI.1";

struct CoCAPI {
    static ComPtr<ICAPI> Create() { return CreateComObject<ICAPI>(CLASS_CAPI); }
};
