#pragma once
// The interfaces of the citizen-card security client (module
// WLKSecurityClient): signed data over the card, the certificate tool, the
// error texts and the user-authentication object.
#include "platform/ComObj.h"

#include <cstdint>
#include <string>
#include <vector>

// Result codes of the security client: 0 success.
inline constexpr uint32_t SecClientCancelled = 0x8010006E; // the PIN dialog was left with Cancel
inline constexpr uint32_t SecClientPINBlocked = 0x6983;

class ISignedData : public IUnknown {
public:
    static constexpr IID IID_ = MakeGUID("{D242915C-306E-47AD-B78A-2E9E1545A7E5}");
    // The content to sign: a text or bytes.
    virtual HRESULT put_content(const std::u16string& text) = 0;
    virtual HRESULT put_content(const std::vector<uint8_t>& bytes) = 0;
    virtual HRESULT MakeSignedData(const std::u16string& pin, uint32_t& resultCode) = 0;
    // The Base64 text of the signed data last made.
    virtual HRESULT get_signedDataB64(std::u16string& value) = 0;
    // Reads the card's signature certificate.
    virtual HRESULT ReadSignatureCert(uint32_t& resultCode) = 0;
    // That certificate (DER).
    virtual HRESULT get_SignatureCert(std::vector<uint8_t>& certificate) = 0;

protected:
    ~ISignedData() = default;
};

class ICertTool : public IUnknown {
public:
    static constexpr IID IID_ = MakeGUID("{13AF9286-AE96-455F-862D-2F00077B8DC3}");
    virtual HRESULT SetCertificate(const std::vector<uint8_t>& certificate, uint32_t& resultCode) = 0;
    virtual HRESULT get_bstrCertSN(std::u16string& value) = 0;
    virtual HRESULT get_bstrIssuer(std::u16string& value) = 0;
    virtual HRESULT get_bstrSubject(std::u16string& value) = 0;
    virtual HRESULT get_bstrGPKICardType(std::u16string& value) = 0;
    virtual HRESULT get_bstrGPKICertHolderID(std::u16string& value) = 0;
    // Dates beginning with yymmdd.
    virtual HRESULT get_bstrNotBefore(std::u16string& value) = 0;
    virtual HRESULT get_bstrNotAfter(std::u16string& value) = 0;
    virtual HRESULT get_bstrSubjectAltName(std::u16string& value) = 0;
    virtual HRESULT get_bstrGPKICertType(std::u16string& value) = 0;
    virtual HRESULT get_varSubDirAttr(std::u16string& value) = 0;
    virtual HRESULT get_varRSAPublicKey(std::u16string& value) = 0;

protected:
    ~ICertTool() = default;
};

class IUtility : public IUnknown {
public:
    static constexpr IID IID_ = MakeGUID("{4FADACB6-A765-4FD0-AFAF-D9DAD0BF8ECE}");
    // 0 Chinese, 1 English.
    virtual HRESULT SetDisplayLang(int32_t language) = 0;
    // "Unknown Error Message" for a code the client does not know.
    virtual HRESULT GetErrorMessage(uint32_t code, std::u16string& text) = 0;

protected:
    ~IUtility() = default;
};

class IAuthUser : public IUnknown {
public:
    static constexpr IID IID_ = MakeGUID("{032FE346-077C-469B-8272-865196536A88}");

protected:
    ~IAuthUser() = default;
};

inline constexpr CLSID CLASS_SignedData = MakeGUID("{D1E1B549-45D1-46F2-A07A-56E062622133}");
inline constexpr CLSID CLASS_AuthUser = MakeGUID("{77996F3A-7F0C-4682-B292-C7B655F00B89}");
inline constexpr CLSID CLASS_Utility = MakeGUID("{02A49AE2-CC26-4D5B-8600-3FABE6D818CA}");
inline constexpr CLSID CLASS_CertTool = MakeGUID("{05482EAC-90ED-440C-BF2F-FD0D05B53BCA}");

// The creators: each creates its object in process and asks it for the
// interface; a failure raises EOleSysError.
struct CoSignedData {
    static ComPtr<ISignedData> Create() { return CreateComObject<ISignedData>(CLASS_SignedData); }
};
struct CoAuthUser {
    static ComPtr<IAuthUser> Create() { return CreateComObject<IAuthUser>(CLASS_AuthUser); }
};
struct CoUtility {
    static ComPtr<IUtility> Create() { return CreateComObject<IUtility>(CLASS_Utility); }
};
struct CoCertTool {
    static ComPtr<ICertTool> Create() { return CreateComObject<ICertTool>(CLASS_CertTool); }
};
