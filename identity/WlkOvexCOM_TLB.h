#pragma once
// The interface of the e-tax certificate module (module WlkOvexCOM).
#include "platform/ComObj.h"

#include <cstdint>
#include <string>

class IOvex : public IUnknown {
public:
    static constexpr IID IID_ = MakeGUID("{3AF0DB73-1740-4B97-B9D5-830556FC91E9}");
    // The Base64 PKCS#7 signed data over the content by the certificate of
    // the subject (OU, CN, ArcId); sets the last error.
    virtual HRESULT Sign(const std::u16string& content, const std::u16string& subjectOU,
                         const std::u16string& subjectCN, const std::u16string& subjectArcId,
                         std::u16string& signedData) = 0;
    // The last error: 0 on success.
    virtual HRESULT GetErrorCode(uint32_t& code) = 0;
    virtual HRESULT GetErrorMsg(std::u16string& text) = 0;

protected:
    ~IOvex() = default;
};

inline constexpr CLSID CLASS_Ovex = MakeGUID("{1B6E47E1-F389-4BBA-9524-B96E0BA2CBDA}");

struct CoOvex {
    static ComPtr<IOvex> Create() { return CreateComObject<IOvex>(CLASS_Ovex); }
};
