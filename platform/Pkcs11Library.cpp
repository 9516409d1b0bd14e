/*
 * Loads a PKCS#11 module and keeps the function list it hands out; functions_ is set only once
 * both steps succeed.
 */
#include "platform/Pkcs11Library.h"

CK_RV TPkcs11Library::Load(const std::filesystem::path& path) {
    // Drops the former list first, so a failed load leaves Functions() null, not pointing into the
    // old module.
    Unload();
    CK_C_GetFunctionList getFunctionList = nullptr;
    moduleMissing_ = !module_.Load(path) || !module_.Bind("C_GetFunctionList", getFunctionList);
    if (moduleMissing_) {
        module_.Unload();
        return CKR_GENERAL_ERROR;
    }
    CK_FUNCTION_LIST* functions = nullptr;
    const CK_RV rv = getFunctionList(&functions);
    if (rv != CKR_OK || functions == nullptr) {
        module_.Unload();
        return rv != CKR_OK ? rv : CKR_GENERAL_ERROR;
    }
    functions_ = functions;
    return CKR_OK;
}

void TPkcs11Library::Unload() {
    functions_ = nullptr;
    module_.Unload();
}

std::string Pkcs11Text(const unsigned char* field, size_t size) {
    while (size > 0 && field[size - 1] == ' ')
        --size;
    return std::string(reinterpret_cast<const char*>(field), size);
}
