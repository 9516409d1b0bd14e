#pragma once
// The interface of the outside health-insurance-card server, its twelve
// operations in their order. Card and password errors are no failures of a
// call: GetErrorCode reports them.
#include "platform/ComObj.h"

#include <cstdint>
#include <string>

class INHIICC : public IUnknown {
public:
    static constexpr IID IID_ = MakeGUID("{7E2BB8DD-026E-4751-B7C5-DEE3A831A105}");
    virtual HRESULT GetVersion(std::u16string& version) = 0;                                 // 1
    virtual HRESULT GetRandom(std::u16string& random) = 0;                                   // 2
    // Comma-separated; item 1 (from 0) is the holder's ID number.
    virtual HRESULT GetBasicData(std::u16string& basicData) = 0;                             // 3
    virtual HRESULT Sign(const std::u16string& text, std::u16string& signature) = 0;         // 4
    virtual HRESULT Reserved5() = 0;                                                         // 5
    virtual HRESULT Reserved6() = 0;                                                         // 6
    virtual HRESULT Reserved7() = 0;                                                         // 7
    virtual HRESULT Reserved8() = 0;                                                         // 8
    virtual HRESULT GetErrorText(const std::u16string& code, std::u16string& text) = 0;      // 9
    virtual HRESULT BasicEncrypt(const std::u16string& text, std::u16string& result) = 0;    // 10
    virtual HRESULT GetErrorCode(int32_t& code) = 0;                                         // 11
    virtual HRESULT Encrypt(const std::u16string& text, std::u16string& result) = 0;         // 12

protected:
    ~INHIICC() = default;
};

inline constexpr CLSID CLASS_otwNHIICC = MakeGUID("{E7891ABB-8ACA-4AD3-AE94-8AA7BC3D9BBB}");

struct CotwNHIICC {
    static ComPtr<INHIICC> Create() { return CreateComObject<INHIICC>(CLASS_otwNHIICC); }
};
