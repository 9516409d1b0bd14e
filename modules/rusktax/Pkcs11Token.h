#pragma once
// One loaded PKCS#11 library of a token maker with one session, for one
// operation of the tax signing module: certificate search over every token,
// login and RSA signing by the key's modulus or label. Entry points are
// resolved by name; every call's return value goes to LastRv().
#include "modules/rusktax/CertView.h"
#include "platform/SharedModule.h"

#include <p11-kit/pkcs11.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

enum TPkcs11TokenStatus : int {
    TokenOk = 0,
    TokenNotLoadable = 1101,
    TokenEntryMissing = 1102,
    TokenInitializeFailed = 1103,
    TokenNotInitialised = 1104,
    TokenSlotListFailed = 1105,
    TokenPinError = 1107,
    TokenNotLoggedIn = 1108,
    TokenKeyNotFound = 1109,
    TokenLoginFailed = 1111,
    TokenSignFailed = 1154,
    TokenNoCertificate = 3023,
    TokenBadArgument = 8005,
};

class Pkcs11Token {
public:
    Pkcs11Token() = default;
    ~Pkcs11Token() { Unload(); }
    Pkcs11Token(const Pkcs11Token&) = delete;
    Pkcs11Token& operator=(const Pkcs11Token&) = delete;

    bool Load(const std::filesystem::path& path);
    // The fitting certificate with digital-signature usage, valid at `now`,
    // whose end of validity is latest (the first one met on a tie).
    bool FindCertificate(std::string_view pattern, time_t now);
    bool Login(CK_SLOT_ID slot, std::string_view pin);
    // The RSA PKCS#1 signature of the SHA-1 DigestInfo of the digest (20
    // bytes) by the private key of the modulus or label; empty on failure.
    std::string SignByModulus(std::string_view modulus, std::string_view digest);
    std::string SignByLabel(std::string_view label, std::string_view digest);
    void Logout();
    void Unload();

    int Status() const { return status_; }
    CK_RV LastRv() const { return lastRv_; }
    CK_SLOT_ID Slot() const { return slot_; }
    const std::string& Label() const { return label_; }
    const std::string& FoundCertificate() const { return foundCert_; } // DER

private:
    struct TFunctions {
        CK_C_Initialize Initialize = nullptr;
        CK_C_Finalize Finalize = nullptr;
        CK_C_GetSlotList GetSlotList = nullptr;
        CK_C_OpenSession OpenSession = nullptr;
        CK_C_CloseSession CloseSession = nullptr;
        CK_C_FindObjectsInit FindObjectsInit = nullptr;
        CK_C_FindObjects FindObjects = nullptr;
        CK_C_FindObjectsFinal FindObjectsFinal = nullptr;
        CK_C_GetAttributeValue GetAttributeValue = nullptr;
        CK_C_Login Login = nullptr;
        CK_C_Logout Logout = nullptr;
        CK_C_SignInit SignInit = nullptr;
        CK_C_Sign Sign = nullptr;
    };
    bool BindEntryPoints();
    bool Failed(CK_RV rv) {
        lastRv_ = rv;
        return rv != CKR_OK;
    }
    void ExamineSlot(CK_SLOT_ID slot, std::string_view pattern, time_t now, std::string& takenEnd);
    std::string Attribute(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type,
                          size_t capacity, bool& ok);
    std::string SignWithKey(CK_ATTRIBUTE first, std::string_view digest);

    TSharedModule module_;
    TFunctions f_;
    int status_ = TokenOk;
    CK_RV lastRv_ = CKR_OK;
    bool initialised_ = false;
    bool loggedIn_ = false;
    CK_SESSION_HANDLE session_ = 0;
    CK_SLOT_ID slot_ = 0;
    std::string label_;
    std::string foundCert_;
};
