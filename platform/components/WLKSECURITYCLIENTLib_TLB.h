#pragma once
// The interfaces of the citizen-card security client (module
// WLKSecurityClient): signed data over the card, the certificate tool, the
// error texts and the user-authentication object.
#include "platform/ComObj.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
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
    // The DER bytes of the signed data last made; empty when none.
    virtual HRESULT get_SignedData(std::vector<uint8_t>& value) = 0;
    virtual HRESULT get_content(std::vector<uint8_t>& value) = 0;
    // Clears content and result and returns to card mode.
    virtual HRESULT Reset() = 0;
    // Store mode: the certificate of the current user's "MY" store whose key
    // identifier is keyHash, signed with by its provider's key.
    virtual HRESULT InitializeCAPI(const std::u16string& providerName, const std::u16string& containerName,
                                   int32_t keySpec, const std::optional<std::vector<uint8_t>>& keyHash,
                                   uint32_t& resultCode) = 0;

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
    // The attribute's value becomes varSubDirAttr.
    virtual HRESULT GetSubjectDirectoryAttributeByOID(const std::u16string& oid, uint32_t& resultCode) = 0;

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

    // The data in four forms, set together from bytes, Base64 or hexadecimal
    // (a text counts as its UTF-8 bytes).
    virtual HRESULT SetData(const std::vector<uint8_t>& bytes, uint32_t& resultCode) = 0;
    virtual HRESULT SetData(const std::u16string& text, uint32_t& resultCode) = 0;
    virtual HRESULT SetBase64Data(const std::u16string& base64, uint32_t& resultCode) = 0;
    virtual HRESULT SetHexData(const std::u16string& hex, uint32_t& resultCode) = 0;
    virtual HRESULT get_varData(std::vector<uint8_t>& value) = 0;
    virtual HRESULT get_bstrData(std::u16string& value) = 0;
    virtual HRESULT get_bstrHexData(std::u16string& value) = 0;
    virtual HRESULT get_bstrBase64Data(std::u16string& value) = 0;

    // The user picks a certificate of the "MY" store (offered through the
    // key-usage filter when enabled); its provider properties are kept.
    virtual HRESULT SelectCertFromMYSystemStoreByDlg(int32_t keyUsageFilterEnabled, const std::u16string& keyUsageFilter,
                                                     uint32_t& resultCode) = 0;
    virtual HRESULT get_ProviderType(std::optional<int32_t>& value) = 0;
    virtual HRESULT get_KeyHash(std::vector<uint8_t>& value) = 0;
    virtual HRESULT get_ProviderName(std::u16string& value) = 0;
    virtual HRESULT get_ContainerName(std::u16string& value) = 0;
    virtual HRESULT get_KeySpec(std::optional<int32_t>& value) = 0;

    virtual HRESULT GetFileVersion(const std::u16string& fileName, uint32_t& resultCode) = 0;
    virtual HRESULT get_bstrFileVersion(std::u16string& value) = 0;
    // 0 when a smart-card reader is listed, else the PC/SC code.
    virtual HRESULT CheckSCEnv(uint32_t& resultCode) = 0;

protected:
    ~IUtility() = default;
};

// A VARIANT argument that may be a text, a byte array or nothing
// (VT_EMPTY, VT_NULL or a missing argument).
using TClientValue = std::variant<std::monostate, std::u16string, std::vector<uint8_t>>;

// Makes a signed login credential, verified before it is kept, and changes
// the card's PIN.
class IAuthUser : public IUnknown {
public:
    static constexpr IID IID_ = MakeGUID("{032FE346-077C-469B-8272-865196536A88}");
    virtual HRESULT MakeCredential(const TClientValue& nonce, const TClientValue& aaData, const std::u16string& pin,
                                   uint32_t& resultCode) = 0;
    // The DER bytes of the credential; left untouched when none is held.
    virtual HRESULT get_Credential(std::vector<uint8_t>& value) = 0;
    // Store mode, as InitializeCAPI of ISignedData.
    virtual HRESULT InitializeCAPI(const std::u16string& providerName, const std::u16string& containerName,
                                   int32_t keySpec, const std::optional<std::vector<uint8_t>>& keyHash,
                                   uint32_t& resultCode) = 0;
    // Its Base64 text; empty when none is held.
    virtual HRESULT get_CredentialB64(std::u16string& value) = 0;
    virtual HRESULT Reset() = 0;
    // Set by "TRUE" or "true", cleared by any other text.
    virtual HRESULT put_withCardSN(const std::u16string& value) = 0;
    virtual HRESULT SetReinsert(int16_t mode, int16_t timeout, const std::u16string& extParam) = 0;
    virtual HRESULT ChangePin(const std::u16string& oldPin, const std::u16string& newPin, uint32_t& resultCode) = 0;
    virtual HRESULT get_LastError(int32_t& value) = 0;

protected:
    ~IAuthUser() = default;
};

// Envelopes a content for the holders of certificates (PKCS#7
// EnvelopedData) and opens an envelope with the card's encryption key or a
// store key (after InitializeCAPI).
class IEnvelopedData : public IUnknown {
public:
    static constexpr IID IID_ = MakeGUID("{16077217-27BC-4D0D-BC12-B7C67B0268D9}");
    // A certificate as DER bytes, or as Base64 or PEM text (or bytes of either).
    virtual HRESULT AddRecipient(const std::u16string& certificate, uint32_t& resultCode) = 0;
    virtual HRESULT AddRecipient(const std::vector<uint8_t>& certificate, uint32_t& resultCode) = 0;
    virtual HRESULT EncryptContent(uint32_t& resultCode) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT DecryptEnvelopedData(const std::u16string& pin, uint32_t& resultCode) = 0;
    virtual HRESULT get_EncryptionCertB64(std::u16string& value) = 0;
    virtual HRESULT get_LastError(int32_t& value) = 0;
    // The plain content read as UTF-8 text.
    virtual HRESULT get_PlainBSTR(std::u16string& value) = 0;
    virtual HRESULT get_Plain(std::vector<uint8_t>& value) = 0;
    // Setting the plain content drops the enveloped data.
    virtual HRESULT put_Plain(const std::u16string& text) = 0;
    virtual HRESULT put_Plain(const std::vector<uint8_t>& bytes) = 0;
    // Empty when none is held.
    virtual HRESULT get_EnvelopDataB64(std::u16string& value) = 0;
    virtual HRESULT put_EnvelopDataB64(const std::u16string& base64) = 0;
    virtual HRESULT put_EnvelopDataB64(const std::vector<uint8_t>& base64) = 0;
    virtual HRESULT ReadEncryCert(uint32_t& resultCode) = 0;
    virtual HRESULT get_EncryptionCert(std::vector<uint8_t>& value) = 0;
    // Store mode: the certificate of the current user's "MY" store whose key
    // identifier is keyHash is the decryption certificate; keySpec -1 only
    // opens the store.
    virtual HRESULT InitializeCAPI(const std::u16string& providerName, const std::u16string& containerName,
                                   int32_t keySpec, const std::optional<std::vector<uint8_t>>& keyHash,
                                   uint32_t& resultCode) = 0;
    virtual HRESULT ReadEncryptionCert(uint32_t& resultCode) = 0;

protected:
    ~IEnvelopedData() = default;
};

// No members of its own.
class ISecurityClient : public IUnknown {
public:
    static constexpr IID IID_ = MakeGUID("{EA654419-EC12-4022-838E-E8EAC884642C}");

protected:
    ~ISecurityClient() = default;
};

inline constexpr GUID LIBID_WLKSECURITYCLIENTLib = MakeGUID("{14BFB081-EBFE-4B74-9D1B-AAA1FFE5274B}");
inline constexpr CLSID CLASS_EnvelopedData = MakeGUID("{9E481E64-80F3-4725-92A5-204290ECC7CA}");
inline constexpr CLSID CLASS_SecurityClient = MakeGUID("{D7D87BA8-3526-40AF-A8F0-9B44E64177C7}");
inline constexpr CLSID CLASS_SignedData = MakeGUID("{D1E1B549-45D1-46F2-A07A-56E062622133}");
inline constexpr CLSID CLASS_AuthUser = MakeGUID("{77996F3A-7F0C-4682-B292-C7B655F00B89}");
inline constexpr CLSID CLASS_Utility = MakeGUID("{02A49AE2-CC26-4D5B-8600-3FABE6D818CA}");
inline constexpr CLSID CLASS_CertTool = MakeGUID("{05482EAC-90ED-440C-BF2F-FD0D05B53BCA}");

inline constexpr const char* SignedDataProgID = "WLKSecurityClient.SignedData";
inline constexpr const char* EnvelopedDataProgID = "WLKSecurityClient.EnvelopedData";
inline constexpr const char* AuthUserProgID = "WLKSecurityClient.AuthUser";
inline constexpr const char* SecurityClientProgID = "WLKSecurityClient.SecurityClient";
inline constexpr const char* UtilityProgID = "WLKSecurityClient.Utility";
inline constexpr const char* CertToolProgID = "WLKSecurityClient.CertTool";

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
