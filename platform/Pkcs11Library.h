#pragma once
// A PKCS#11 module loaded by its absolute path (TSharedModule refuses any
// other) and its function list, in the native layout of the p11-kit
// headers. Loading binds the list only: initialising, sessions and logins
// are the caller's.
#include "platform/SharedModule.h"

#include <p11-kit/pkcs11.h>

#include <filesystem>
#include <string>

class TPkcs11Library {
public:
    // Loads the module and obtains its function list; CKR_OK, or
    // CKR_GENERAL_ERROR (module not loadable, reason in LastError()) or the
    // code of C_GetFunctionList.
    CK_RV Load(const std::filesystem::path& path);
    void Unload();
    bool Loaded() const { return functions_ != nullptr; }
    CK_FUNCTION_LIST* Functions() const { return functions_; }
    const std::string& LastError() const { return module_.LastError(); }
    // The last Load failed before C_GetFunctionList could be called (no
    // such module, not loadable, or the symbol missing).
    bool ModuleMissing() const { return moduleMissing_; }

private:
    TSharedModule module_;
    CK_FUNCTION_LIST* functions_ = nullptr;
    bool moduleMissing_ = false;
};

// A PKCS#11 text field (blank-padded, no NUL) without its trailing blanks.
std::string Pkcs11Text(const unsigned char* field, size_t size);
template <size_t N> std::string Pkcs11Text(const unsigned char (&field)[N]) { return Pkcs11Text(field, N); }
