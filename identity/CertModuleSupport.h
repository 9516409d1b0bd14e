#pragma once
// What the certificate-module front-ends share: the registration check
// before creation and the text of a file to be signed.
#include "platform/ComObj.h"

#include <string>

// The message of a certificate component that is not registered.
inline constexpr const char* CertComponentNotRegisteredText =
    "金融憑證元件未註冊，請用最大權限登入系統，重新安裝申報程式";

// When the ProgID is not registered: the information message and the log
// line "金融憑證元件(" + progID + ")未註冊"; false then. Creation is tried all
// the same.
bool CheckCertComponentRegistered(const std::string& progID);

// The component made by `create`. A creation that fails for want of a
// registered class reaches the user as one message, never as a class id:
// EAbort when the registration check has shown its message already
// (`reported`), else EOleSysError with that message's text.
template <class I> ComPtr<I> CreateCertComponent(bool reported, ComPtr<I> (*create)()) {
    try {
        return create();
    } catch (const EOleSysError& error) {
        if (error.ErrorCode() != REGDB_E_CLASSNOTREG)
            throw;
        if (reported)
            throw EAbort(error.what());
        throw EOleSysError(REGDB_E_CLASSNOTREG, CertComponentNotRegisteredText);
    }
}
// The file's bytes up to its first zero byte as CP950 text, in UTF-8.
// File errors raise.
std::string CertFileText(const std::string& fileName);
// The plain message box of a probe that raised: "讀取憑證錯誤".
void ShowCertReadError();
