#pragma once
// The interface of the certificate authority's tax module (module RuskTax3).
#include "platform/ComObj.h"

#include <cstdint>
#include <string>

class ICAPI : public IUnknown {
public:
    static constexpr IID IID_ = MakeGUID("{F2F1C833-8C27-467C-B77E-304B0469891A}");
    // The Base64 PKCS#7 signed data over the content by the certificate of
    // the participant (issuer code) and subject CN; sets the last error.
    virtual HRESULT Sign(const std::u16string& content, const std::u16string& participantCode,
                         const std::u16string& subjectCN, std::u16string& signedData) = 0;
    // The folder searched first for certificate files.
    virtual HRESULT SetDefaultCertPath(const std::u16string& folder, int32_t& resultCode) = 0;
    // The folder of the certificate the last Sign used.
    virtual HRESULT GetSignerCertPath(std::u16string& folder) = 0;
    // The last error: 0 on success, the module's codes in the 3000s.
    virtual HRESULT GetErrorCode(uint32_t& code) = 0;
    virtual HRESULT GetErrorMsg(std::u16string& text) = 0;

protected:
    ~ICAPI() = default;
};

inline constexpr CLSID CLASS_CAPI = MakeGUID("{F2F1C833-A734-49F4-B4B3-DDF29EBEC9C7}");
inline constexpr const char* CAPIProgID = "RuskTax3.CAPI";

struct CoCAPI {
    static ComPtr<ICAPI> Create() { return CreateComObject<ICAPI>(CLASS_CAPI); }
};
