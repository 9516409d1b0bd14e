#pragma once
// The interface of the outside P7 signing client at the three members the
// program calls.
#include "platform/ComObj.h"

#include <cstdint>
#include <string>

class IP7 : public IUnknown {
public:
    static constexpr IID IID_ = MakeGUID("{46DB7EA9-6DF6-4534-9A14-DB016D655548}");
    // The Base64 PKCS#7 signed data over the content by the certificate of
    // the ID number and issuer code; sets the last error.
    virtual HRESULT Sign(std::u16string& content, std::u16string& idn, std::u16string& issuerCode,
                         std::u16string& signedData) = 0;
    virtual HRESULT GetErrorMsg(std::u16string& text) = 0;
    // The last error: 0 on success.
    virtual HRESULT GetErrorCode(uint32_t& code) = 0;

protected:
    ~IP7() = default;
};

inline constexpr CLSID CLASS_P7 = MakeGUID("{093754E3-943C-4FEB-8C19-2ED5D02CBE15}");
inline constexpr const char* P7ProgID = "P7Client.P7";

struct CoP7 {
    static ComPtr<IP7> Create() { return CreateComObject<IP7>(CLASS_P7); }
};
