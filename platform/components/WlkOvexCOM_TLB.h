#pragma once
// The interface of the e-tax certificate module (module WlkOvexCOM).
#include "platform/ComObj.h"

#include <cstdint>
#include <string>

// Every member answers S_OK; a failed operation gives an empty text (or its
// code in `ret`) and leaves its code for GetErrorCode.
class IOvex : public IUnknown {
public:
    static constexpr IID IID_ = MakeGUID("{3AF0DB73-1740-4B97-B9D5-830556FC91E9}");
    // The Base64 PKCS#7 signed data over the content by the certificate of
    // the subject (OU, CN, ArcId).
    virtual HRESULT Sign(const std::u16string& content, const std::u16string& subjectOU,
                         const std::u16string& subjectCN, const std::u16string& subjectArcId,
                         std::u16string& signedData) = 0;
    // The last error: 0 on success.
    virtual HRESULT GetErrorCode(uint32_t& code) = 0;
    // The text forms of the certificate last found.
    virtual HRESULT GetCertSubject(std::u16string& subject) = 0;
    virtual HRESULT GetCertIssuer(std::u16string& issuer) = 0;
    virtual HRESULT GetCertNotBefore(std::u16string& notBefore) = 0;
    virtual HRESULT GetCertNotAfter(std::u16string& notAfter) = 0;
    virtual HRESULT GetCertSerial(std::u16string& hexCertSerial) = 0;
    virtual HRESULT GetCertFinger(std::u16string& hexCertFinger) = 0;
    virtual HRESULT GetVersion(std::u16string& version) = 0;
    // 0 Chinese (1028), 1 English (1033); other values change nothing.
    virtual HRESULT SetDisplayLang(uint32_t langCode) = 0;
    virtual HRESULT GetErrorMsg(std::u16string& text) = 0;
    // Bit 0 of `flag`: silent, the path must be given.
    virtual HRESULT Import(const std::u16string& path, const std::u16string& password, uint32_t flag,
                           uint32_t& ret) = 0;
    virtual HRESULT GenP10(const std::u16string& provName, const std::u16string& contName,
                           const std::u16string& subjDN, uint32_t flag, std::u16string& p10) = 0;
    virtual HRESULT Export(const std::u16string& path, const std::u16string& password, const std::u16string& ou,
                           const std::u16string& subjectCN, uint32_t flag, uint32_t& ret) = 0;
    virtual HRESULT get_DEBUG(int32_t& value) = 0;
    virtual HRESULT put_DEBUG(int32_t value) = 0;
    virtual HRESULT SignBySN(const std::u16string& content, const std::u16string& serialHex,
                             std::u16string& signedData) = 0;
    virtual HRESULT ImportP7B(const std::u16string& provName, const std::u16string& contName,
                              const std::u16string& p7b64, uint32_t& ret) = 0;
    virtual HRESULT get_ExtraCA(int32_t& value) = 0;
    virtual HRESULT put_ExtraCA(int32_t value) = 0;
    virtual HRESULT SignByOUCN(const std::u16string& content, const std::u16string& ou,
                               const std::u16string& subjectCN, std::u16string& signedData) = 0;
    virtual HRESULT get_ServiceNumber(std::u16string& value) = 0;
    virtual HRESULT put_ServiceNumber(const std::u16string& value) = 0;
    virtual HRESULT SignByPFX(const std::u16string& path, const std::u16string& password,
                              const std::u16string& content, const std::u16string& ou,
                              const std::u16string& subjectCN, const std::u16string& subjectArcId,
                              std::u16string& signedData) = 0;

protected:
    ~IOvex() = default;
};

inline constexpr GUID LIBID_WLKOVEXCOMLib = MakeGUID("{B19C2237-3D60-4B46-A18A-74F5C22B5252}");
inline constexpr CLSID CLASS_Ovex = MakeGUID("{1B6E47E1-F389-4BBA-9524-B96E0BA2CBDA}");

inline constexpr const char* OvexProgID = "WlkOvexCOM.Ovex";
inline constexpr const char* OvexVersionProgID = "WlkOvexCOM.Ovex.1";

struct CoOvex {
    static ComPtr<IOvex> Create() { return CreateComObject<IOvex>(CLASS_Ovex); }
};
