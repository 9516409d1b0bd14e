/*
 * Keeps certificates together with references to their private keys, in a folder or in memory, and
 * signs with those keys. Load reads a folder once into the parallel vectors entries_ and order_;
 * after that Add and Remove change the files first and the vectors second. Key containers are a
 * separate folder of enciphered keys with their public halves, which MakeContainerEntry ties to a
 * certificate. SignDigestInfo sends token keys through a PKCS#11 session and other keys through
 * OpenPrivateKey. Secrets come from the caller's prompt, and outcomes are codes, with 0 for
 * success.
 */
#include "platform/CertStore.h"

#include "helpers/FileIO.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZVRFolders.h"
#include "platform/CertNameToStr.h"
#include "platform/Pkcs11Library.h"
#include "platform/Registry.h"

#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// The key derivation count for newly enciphered keys. It is stored inside each sealed key and read
// back from there, so a change here leaves existing files readable.
constexpr int kKeyIterations = 10000;

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// Takes two digits at a time: "4A" gives 4 * 16 + 10 = 74. An odd length or one bad digit rejects
// the whole text, while empty text gives empty bytes and not nullopt.
std::optional<std::string> Unhex(std::string_view text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// Encodes with the given i2d function, which allocates the buffer itself because it is handed a
// null pointer; the bytes are copied out and the buffer is freed here. An empty result means that
// the encoding failed.
template <typename T, int (*Encode)(const T*, unsigned char**)> std::string Der(const T* object) {
    unsigned char* der = nullptr;
    const int size = Encode(object, &der);
    if (size <= 0)
        return {};
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(size));
    OPENSSL_free(der);
    return bytes;
}

// d2i_X509 moves the pointer it is given, hence the local p. A null result means the bytes did not
// parse, and callers use that as their validity test.
X509Ptr ParseCertificate(std::string_view der) {
    const unsigned char* p = Bytes(der);
    return X509Ptr(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

// Folders 0700 up from the stores' root, files 0600.
bool MakePrivateFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The error of the creation is not looked at, since all that matters is that a folder is there
    // now, new or old. The permissions below replace those of an existing folder too, and a
    // failure there does count.
    if (!fs::is_directory(folder))
        return false;
    fs::permissions(folder, fs::perms::owner_all, ec);
    return !ec;
}

void WritePrivateFile(const fs::path& path, std::string_view bytes) { WriteFileAtomically(path.string(), bytes, 0600); }

// "Name=Value" lines.
using TProperties = std::map<std::string, std::string>;

TProperties ParseProperties(const std::string& text) {
    TProperties properties;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Splits at the first "=", so a value may hold more of them: "Container=a=b" gives the
        // value "a=b". Lines without one are skipped, and of two lines with the same name the
        // later wins.
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            properties[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return properties;
}

// A line break in a value would end its line in the properties file, and the rest would be read
// back as a property of its own. Persist refuses such values for this reason.
bool FitsOneLine(const std::string& value) { return value.find_first_of("\r\n") == std::string::npos; }

std::string FormatProperties(const TProperties& properties) {
    std::string text;
    for (const auto& [name, value] : properties)
        text += name + "=" + value + "\n";
    return text;
}

std::string EncipherKey(EVP_PKEY* key, const TSecretText& passphrase) {
    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key);
    if (!info)
        return {};
    // With -1 and a cipher OpenSSL uses PBES2 with that cipher. The null salt of length 0 makes it
    // draw a random one, so the same key and passphrase give different bytes each time.
    X509_SIG* sealed = PKCS8_encrypt(-1, EVP_aes_256_cbc(), passphrase.CStr(), static_cast<int>(passphrase.View().size()),
                                     nullptr, 0, kKeyIterations, info);
    PKCS8_PRIV_KEY_INFO_free(info);
    if (!sealed)
        return {};
    std::string der = Der<X509_SIG, i2d_X509_SIG>(sealed);
    X509_SIG_free(sealed);
    return der;
}

// Bytes that are no sealed key are bad data, and so is an opened one that OpenSSL cannot turn into
// a key. A sealed key that does not open is reported as a wrong passphrase, which therefore also
// covers damage inside the enciphered part.
TOpenedKey DecipherKey(std::string_view der, const TSecretText& passphrase) {
    TOpenedKey opened;
    const unsigned char* p = Bytes(der);
    X509_SIG* sealed = d2i_X509_SIG(nullptr, &p, static_cast<long>(der.size()));
    if (!sealed) {
        opened.code = CertStoreBadData;
        return opened;
    }
    PKCS8_PRIV_KEY_INFO* info = PKCS8_decrypt(sealed, passphrase.CStr(), static_cast<int>(passphrase.View().size()));
    X509_SIG_free(sealed);
    if (!info) {
        opened.code = CertStoreWrongPassphrase;
        return opened;
    }
    opened.key.reset(EVP_PKCS82PKEY(info));
    PKCS8_PRIV_KEY_INFO_free(info);
    if (!opened.key)
        opened.code = CertStoreBadData;
    return opened;
}

// Enciphers the key into the file with a new passphrase from the prompt.
uint32_t StoreEncipheredKey(const fs::path& file, EVP_PKEY* key, const std::string& keyName,
                            const TPassphrasePrompt& prompt) {
    // Without a prompt there is no passphrase, and the key is not written unenciphered instead, so
    // this ends like a refusal by the user.
    if (!prompt)
        return CertStoreCancelled;
    std::optional<TSecretText> passphrase = prompt({TPassphraseKind::NewKey, keyName});
    if (!passphrase)
        return CertStoreCancelled;
    const std::string der = EncipherKey(key, *passphrase);
    if (der.empty())
        return CertStoreBadData;
    try {
        WritePrivateFile(file, der);
    } catch (const EFileError&) {
        return CertStoreFileError;
    }
    return 0;
}

// The name that the prompts show for a certificate, last-encoded part first: one encoded as C, O,
// CN reads "CN=..., O=..., C=...". Empty when the certificate does not parse.
std::string SubjectText(std::string_view certificateDer) {
    X509Ptr cert = ParseCertificate(certificateDer);
    if (!cert)
        return {};
    return CertNameToStr(X509_get_subject_name(cert.get()),
                         CERT_X500_NAME_STR | CERT_NAME_STR_REVERSE_FLAG | CERT_NAME_STR_NO_QUOTING_FLAG);
}

// Compares the serials as numbers, with wanted as big-endian bytes, so leading zeros make no
// difference: 00 8F equals 8F. A failed conversion counts as different, and BN_free accepts the
// null it leaves.
bool SameSerial(const ASN1_INTEGER* serial, std::string_view wanted) {
    BIGNUM* have = ASN1_INTEGER_to_BN(serial, nullptr);
    BIGNUM* want = BN_bin2bn(Bytes(wanted), static_cast<int>(wanted.size()), nullptr);
    const bool same = have && want && BN_cmp(have, want) == 0;
    BN_free(have);
    BN_free(want);
    return same;
}

std::string IssuerDer(X509* cert) { return Der<X509_NAME, i2d_X509_NAME>(X509_get_issuer_name(cert)); }

// The zero byte keeps the two names apart: without it provider "ab" with container "c" and
// provider "a" with container "bc" would share one file. The hexadecimal digest can serve as a
// file name whatever characters the names hold.
std::string ContainerStem(const std::string& provider, const std::string& container) {
    std::string name = provider;
    name += '\0';
    name += container;
    return UpperHexText(Sha1Digest(name));
}

// The PFX's password: none, the empty one, or the prompt's.
uint32_t ChoosePfxPassword(PKCS12* p12, const TPassphrasePrompt& prompt, std::optional<TSecretText>& password) {
    password.reset();
    // PKCS#12 derives different keys from a null password and from an empty one, so both are tried
    // before the user is asked. After a return of 0, nullopt stands for the null password, and
    // also for a file without a MAC, where there is nothing to check a password against.
    if (!PKCS12_mac_present(p12) || PKCS12_verify_mac(p12, nullptr, 0) == 1)
        return 0;
    if (PKCS12_verify_mac(p12, "", 0) == 1) {
        password.emplace("");
        return 0;
    }
    if (!prompt)
        return CertStoreCancelled;
    password = prompt({TPassphraseKind::PfxPassword, {}});
    if (!password)
        return CertStoreCancelled;
    // Checking against the MAC here is what lets a wrong password be reported as one; a later
    // failure in ParsePfx only shows as bad data.
    if (PKCS12_verify_mac(p12, password->CStr(), static_cast<int>(password->View().size())) != 1) {
        password.reset();
        return CertStorePfxWrongPassword;
    }
    return 0;
}

// Old PFX files use ciphers only the legacy provider has; it is loaded
// beside the default provider when a file needs it.
void LoadLegacyProvider() {
    // The static makes the load happen once in the process, at the first call. The 1 keeps
    // OpenSSL's automatic fallback to the default provider, which loading a provider explicitly
    // would otherwise turn off.
    static const bool loaded = OSSL_PROVIDER_try_load(nullptr, "legacy", 1) != nullptr;
    (void)loaded;
}

struct TParsedPfx {
    KeyPtr key;
    X509Ptr cert;
    std::vector<X509Ptr> others;
};

// Moves what PKCS12_parse hands out into owning pointers. A failure leaves parsed untouched, so
// ImportPfx can pass the same object again for its second try.
bool ParsePfx(PKCS12* p12, const char* password, TParsedPfx& parsed) {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* others = nullptr;
    if (PKCS12_parse(p12, password, &key, &cert, &others) != 1)
        return false;
    parsed.key.reset(key);
    parsed.cert.reset(cert);
    for (int i = 0; others && i < sk_X509_num(others); ++i)
        parsed.others.emplace_back(sk_X509_value(others, i));
    // Frees the stack alone: the certificates in it belong to parsed.others by now, and freeing
    // them here as well would free them twice.
    sk_X509_free(others);
    return true;
}

// Gives PIN troubles the store's own codes, so a bad PIN looks to callers like a bad passphrase.
// Other values pass through as the raw PKCS#11 code.
uint32_t TokenFailureCode(CK_RV rv) {
    switch (rv) {
    case CKR_PIN_INCORRECT:
    case CKR_PIN_INVALID:
    case CKR_PIN_LEN_RANGE:
        return CertStoreWrongPassphrase;
    case CKR_PIN_LOCKED:
        return CertStoreKeyBlocked;
    default:
        return static_cast<uint32_t>(rv);
    }
}

TDigestSignature TokenFailure(CK_RV rv) { return TDigestSignature{TokenFailureCode(rv), {}}; }

// Looks for an object by class and CKA_ID and takes the first one if several match. The id is not
// const because CK_ATTRIBUTE holds a plain pointer to its value, so callers pass a copy of the
// reference's id.
CK_OBJECT_HANDLE FindTokenObject(CK_FUNCTION_LIST* p11, CK_SESSION_HANDLE session, CK_OBJECT_CLASS objectClass,
                                 std::string& id) {
    CK_ATTRIBUTE wanted[] = {{CKA_CLASS, &objectClass, sizeof objectClass}, {CKA_ID, id.data(), id.size()}};
    CK_OBJECT_HANDLE object = CK_INVALID_HANDLE;
    CK_ULONG count = 0;
    if (p11->C_FindObjectsInit(session, wanted, 2) != CKR_OK)
        return CK_INVALID_HANDLE;
    if (p11->C_FindObjects(session, &object, 1, &count) != CKR_OK || count == 0)
        object = CK_INVALID_HANDLE;
    // A session runs one search at a time; until this call ends it, a further C_FindObjectsInit on
    // the session would be refused.
    p11->C_FindObjectsFinal(session);
    return object;
}

CK_OBJECT_HANDLE FindTokenKey(CK_FUNCTION_LIST* p11, CK_SESSION_HANDLE session, std::string& id) {
    return FindTokenObject(p11, session, CKO_PRIVATE_KEY, id);
}

// The value of one attribute of a token object; nullopt when it cannot be read.
std::optional<std::string> TokenAttribute(CK_FUNCTION_LIST* p11, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                                          CK_ATTRIBUTE_TYPE type) {
    CK_ATTRIBUTE attribute{type, nullptr, 0};
    // The first call has a null pointer and so only reports the length; the second fills a buffer
    // of that size. CK_UNAVAILABLE_INFORMATION has to be caught before the allocation, since as a
    // length it would be enormous.
    if (p11->C_GetAttributeValue(session, object, &attribute, 1) != CKR_OK ||
        attribute.ulValueLen == CK_UNAVAILABLE_INFORMATION)
        return std::nullopt;
    std::string value(attribute.ulValueLen, '\0');
    attribute.pValue = value.data();
    if (p11->C_GetAttributeValue(session, object, &attribute, 1) != CKR_OK)
        return std::nullopt;
    value.resize(attribute.ulValueLen);
    return value;
}

// An RSA public key from its modulus and exponent (big-endian bytes).
KeyPtr RsaPublicKey(std::string_view modulus, std::string_view exponent) {
    BIGNUM* n = BN_bin2bn(Bytes(modulus), static_cast<int>(modulus.size()), nullptr);
    BIGNUM* e = BN_bin2bn(Bytes(exponent), static_cast<int>(exponent.size()), nullptr);
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM* params = nullptr;
    EVP_PKEY* key = nullptr;
    // Each step runs only when those before it succeeded, and whatever was not made stays null,
    // which the free functions below accept, so one exit serves all cases. The builder keeps
    // pointers to n and e until OSSL_PARAM_BLD_to_param, so they may only be freed after it.
    if (n && e && build && OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, n) == 1 &&
        OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, e) == 1 &&
        (params = OSSL_PARAM_BLD_to_param(build)) != nullptr) {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
        if (context && EVP_PKEY_fromdata_init(context) == 1)
            EVP_PKEY_fromdata(context, &key, EVP_PKEY_PUBLIC_KEY, params);
        EVP_PKEY_CTX_free(context);
    }
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    BN_free(n);
    BN_free(e);
    return KeyPtr(key);
}

// The public key object of the key pair with the reference's CKA_ID, read
// without logging in.
TTokenPublicKey ReadTokenPublicKey(CK_FUNCTION_LIST* p11, CK_SESSION_HANDLE session, const TKeyReference& ref) {
    std::string id = ref.id;
    const CK_OBJECT_HANDLE object = FindTokenObject(p11, session, CKO_PUBLIC_KEY, id);
    if (object == CK_INVALID_HANDLE)
        return {CertStoreNotFound, {}};
    const std::optional<std::string> modulus = TokenAttribute(p11, session, object, CKA_MODULUS);
    const std::optional<std::string> exponent = TokenAttribute(p11, session, object, CKA_PUBLIC_EXPONENT);
    // A key of another kind than RSA has no modulus or exponent to read and so ends as bad data.
    KeyPtr key = modulus && exponent ? RsaPublicKey(*modulus, *exponent) : nullptr;
    if (!key)
        return {CertStoreBadData, {}};
    return {0, PublicKeyInfo(key.get())};
}

// Runs `work` (functions, session) in a session on the reference's slot,
// the module loaded and initialised for it alone. A failure before `work`
// gives a Result with the failure's code.
template <class Result, class Work> Result InTokenSession(const TKeyReference& ref, Work work) {
    // p11 points into the loaded module, so the library object has to outlive the last call made
    // through it, C_Finalize included.
    TPkcs11Library library;
    if (library.Load(ref.module) != CKR_OK)
        return Result{CertStoreNotFound, {}};
    CK_FUNCTION_LIST* p11 = library.Functions();
    CK_C_INITIALIZE_ARGS args{};
    args.flags = CKF_OS_LOCKING_OK;
    CK_RV rv = p11->C_Initialize(&args);
    // Returns without C_Finalize, which only a successful C_Initialize calls for. A module already
    // initialised elsewhere in the process also ends here, and its state is left alone.
    if (rv != CKR_OK)
        return Result{TokenFailureCode(rv), {}};
    CK_SESSION_HANDLE session = CK_INVALID_HANDLE;
    Result answer{};
    // Without CKF_RW_SESSION the session is read-only, which is enough to read objects and to
    // sign.
    rv = p11->C_OpenSession(ref.slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session);
    if (rv != CKR_OK) {
        answer = Result{TokenFailureCode(rv), {}};
    } else {
        answer = work(p11, session);
        p11->C_CloseSession(session);
    }
    p11->C_Finalize(nullptr);
    return answer;
}

TDigestSignature SignInSession(CK_FUNCTION_LIST* p11, CK_SESSION_HANDLE session, const TKeyReference& ref,
                               std::string_view digestInfo) {
    std::string id = ref.id;
    const CK_OBJECT_HANDLE key = FindTokenKey(p11, session, id);
    if (key == CK_INVALID_HANDLE)
        return TDigestSignature{CertStoreNotFound, {}};
    // This mechanism pads and signs the data as it stands and does no hashing, so digestInfo has
    // to be the complete DigestInfo with its algorithm identifier.
    CK_MECHANISM mechanism{CKM_RSA_PKCS, nullptr, 0};
    std::string data(digestInfo);
    CK_ULONG size = 0;
    CK_RV rv = p11->C_SignInit(session, &mechanism, key);
    // With a null output C_Sign only reports the size and leaves the operation open, so the second
    // call below needs no new C_SignInit. That size may be an upper bound, hence the final resize
    // to what was really written.
    if (rv == CKR_OK)
        rv = p11->C_Sign(session, reinterpret_cast<CK_BYTE*>(data.data()), data.size(), nullptr, &size);
    TDigestSignature answer;
    answer.signature.resize(size);
    if (rv == CKR_OK)
        rv = p11->C_Sign(session, reinterpret_cast<CK_BYTE*>(data.data()), data.size(),
                         reinterpret_cast<CK_BYTE*>(answer.signature.data()), &size);
    if (rv != CKR_OK)
        return TokenFailure(rv);
    answer.signature.resize(size);
    return answer;
}

TDigestSignature SignOnToken(const TKeyReference& ref, std::string_view digestInfo, const std::string& keyName,
                             const TPassphrasePrompt& prompt) {
    return InTokenSession<TDigestSignature>(ref, [&](CK_FUNCTION_LIST* p11, CK_SESSION_HANDLE session) {
        // The PIN is asked for inside the session, so a module that does not load or a slot
        // without a token fails before the user is troubled. No prompt and a refused prompt both
        // end as cancelled.
        std::optional<TSecretText> pin = prompt ? prompt({TPassphraseKind::TokenPin, keyName}) : std::nullopt;
        if (!pin)
            return TDigestSignature{CertStoreCancelled, {}};
        CK_RV rv = p11->C_Login(session, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(const_cast<char*>(pin->CStr())),
                                pin->View().size());
        // The login belongs to the application and not to one session, so finding the user logged
        // in already is as good as a fresh login.
        if (rv != CKR_OK && rv != CKR_USER_ALREADY_LOGGED_IN)
            return TokenFailure(rv);
        // Comes after the login because a token hides its private objects, the key among them,
        // from a session without one.
        TDigestSignature answer = SignInSession(p11, session, ref, digestInfo);
        p11->C_Logout(session);
        return answer;
    });
}

} // namespace

// Hashes the content of the key's bit string alone, without the algorithm identifier around it,
// which is a common way to form a subject key identifier. Empty when the input does not parse.
std::string PublicKeyHash(std::string_view subjectPublicKeyInfo) {
    const unsigned char* p = Bytes(subjectPublicKeyInfo);
    X509_PUBKEY* info = d2i_X509_PUBKEY(nullptr, &p, static_cast<long>(subjectPublicKeyInfo.size()));
    if (!info)
        return {};
    const unsigned char* bits = nullptr;
    int size = 0;
    std::string hash;
    // bits points into info and is not a copy, so the hash has to be taken before info is freed.
    if (X509_PUBKEY_get0_param(nullptr, &bits, &size, nullptr, info) == 1)
        hash = Sha1Digest(std::string_view(reinterpret_cast<const char*>(bits), static_cast<size_t>(size)));
    X509_PUBKEY_free(info);
    return hash;
}

std::string PublicKeyInfo(EVP_PKEY* key) { return Der<EVP_PKEY, i2d_PUBKEY>(key); }

TTokenPublicKey TokenPublicKey(const TKeyReference& ref) {
    return InTokenSession<TTokenPublicKey>(
        ref, [&](CK_FUNCTION_LIST* p11, CK_SESSION_HANDLE session) { return ReadTokenPublicKey(p11, session, ref); });
}

// Prefers the identifier the certificate carries in its extension and computes one from the public
// key only when there is none. The two can differ for the same key, as an issuer is free to choose
// the value.
std::string CertKeyIdentifier(std::string_view certificateDer) {
    X509Ptr cert = ParseCertificate(certificateDer);
    if (!cert)
        return {};
    if (const ASN1_OCTET_STRING* ski = X509_get0_subject_key_id(cert.get()))
        return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(ski)),
                           static_cast<size_t>(ASN1_STRING_length(ski)));
    return PublicKeyHash(Der<X509_PUBKEY, i2d_X509_PUBKEY>(X509_get_X509_PUBKEY(cert.get())));
}

// Fills in what follows from the certificate itself; the key reference, the provider and the
// container are left for the caller to set.
std::optional<TCertEntry> MakeCertEntry(std::string_view certificateDer) {
    if (!ParseCertificate(certificateDer))
        return std::nullopt;
    TCertEntry entry;
    entry.der = certificateDer;
    entry.thumbprint = Sha1Digest(certificateDer);
    entry.keyIdentifier = CertKeyIdentifier(certificateDer);
    return entry;
}

// ---- stores

TKeyReference TKeyReference::Pkcs8(std::filesystem::path file) {
    TKeyReference ref;
    ref.location = TKeyLocation::Pkcs8File;
    ref.pkcs8File = std::move(file);
    return ref;
}

TKeyReference TKeyReference::Token(std::filesystem::path module, unsigned long slot, std::string id) {
    TKeyReference ref;
    ref.location = TKeyLocation::Pkcs11Token;
    ref.module = std::move(module);
    ref.slot = slot;
    ref.id = std::move(id);
    return ref;
}

// Shares ownership of the key with the caller. In a store on a folder such a reference does not
// last: Persist enciphers the key into a file and turns the reference into a Pkcs8 one.
TKeyReference TKeyReference::InMemory(std::shared_ptr<EVP_PKEY> key) {
    TKeyReference ref;
    ref.location = TKeyLocation::Memory;
    ref.key = std::move(key);
    return ref;
}

fs::path TCertStore::UserStoresFolder() {
    return fs::path(GetSpecialFolder(SpecialFolderCommonDocuments)) / "Ovex" / "CertStore";
}

// Puts the stores beside the file of the local machine hive, so they follow wherever that is kept.
fs::path TCertStore::MachineStoresFolder() { return RegistryHivePath(HKEY_LOCAL_MACHINE).parent_path() / "CertStore"; }

std::unique_ptr<TCertStore> TCertStore::OpenUser(const std::string& name, uint32_t* code) {
    return OpenFolder(UserStoresFolder() / name, code);
}

std::unique_ptr<TCertStore> TCertStore::OpenMachine(const std::string& name, uint32_t* code) {
    return OpenFolder(MachineStoresFolder() / name, code);
}

std::unique_ptr<TCertStore> TCertStore::OpenMemory() { return std::unique_ptr<TCertStore>(new TCertStore({})); }

// Creates the folder when it is not there, so opening an unknown name gives an empty store and not
// an error. The parent goes first because both levels have to get private permissions. The code is
// written on success too, when the caller passes a place for it.
std::unique_ptr<TCertStore> TCertStore::OpenFolder(const fs::path& folder, uint32_t* code) {
    std::unique_ptr<TCertStore> store(new TCertStore(folder));
    uint32_t result = MakePrivateFolder(folder.parent_path()) && MakePrivateFolder(folder) ? store->Load()
                                                                                         : CertStoreFileError;
    if (code)
        *code = result;
    return result == 0 ? std::move(store) : nullptr;
}

// Goes by the .cer files: one without properties still loads, with no key and order 0, while
// properties or keys without a .cer are not noticed.
uint32_t TCertStore::Load() {
    struct TLoaded {
        long order;
        std::string stem;
        TCertEntry entry;
    };
    std::vector<TLoaded> loaded;
    std::error_code ec;
    // With ec the iterator does not throw when the folder cannot be opened; the loop then runs
    // zero times and the test after it reports the error.
    for (const fs::directory_entry& file : fs::directory_iterator(folder_, ec)) {
        if (file.path().extension() != ".cer")
            continue;
        std::optional<std::string> der = TryReadFileBytes(file.path().string());
        std::optional<TCertEntry> entry = der ? MakeCertEntry(*der) : std::nullopt;
        if (!entry)
            continue; // a damaged entry is left out, never half-read
        fs::path propertiesFile = file.path();
        propertiesFile.replace_extension(".properties");
        TProperties properties = ParseProperties(TryReadFileBytes(propertiesFile.string()).value_or(""));
        entry->provider = properties["Provider"];
        entry->container = properties["Container"];
        entry->keySpec = std::atoi(properties["KeySpec"].c_str());
        // The reference stays good although the lookups below may add names, because std::map does
        // not move its elements.
        const std::string& location = properties["KeyLocation"];
        if (location == "PKCS8") {
            entry->key.location = TKeyLocation::Pkcs8File;
            entry->key.pkcs8File = properties["KeyFile"];
        } else if (location == "PKCS11") {
            entry->key.location = TKeyLocation::Pkcs11Token;
            entry->key.module = properties["Module"];
            entry->key.slot = std::strtoul(properties["Slot"].c_str(), nullptr, 10);
            entry->key.id = Unhex(properties["KeyId"]).value_or("");
        }
        loaded.push_back({std::atol(properties["Order"].c_str()), file.path().stem().string(), std::move(*entry)});
    }
    if (ec)
        return CertStoreFileError;
    // Directory order is arbitrary, so the stored numbers restore the order of adding, with the
    // file name settling ties. Add relies on this, as it takes the last number as the highest.
    std::sort(loaded.begin(), loaded.end(), [](const TLoaded& a, const TLoaded& b) {
        return a.order != b.order ? a.order < b.order : a.stem < b.stem;
    });
    for (TLoaded& l : loaded) {
        order_.push_back(l.order);
        entries_.push_back(std::move(l.entry));
    }
    return 0;
}

// Writes the files of one entry, all named after its thumbprint. The entry may be changed: a key
// held in memory moves into a .p8 file and the reference then points there, which is why Add keeps
// the entry as it is after this call. Other kinds of key are only referred to, and the prompt is
// used for a key in memory alone.
uint32_t TCertStore::Persist(TCertEntry& entry, long order, const TPassphrasePrompt& prompt) {
    if (!FitsOneLine(entry.provider) || !FitsOneLine(entry.container) || !FitsOneLine(entry.key.module.string()) ||
        !FitsOneLine(entry.key.pkcs8File.string()))
        return CertStoreBadData;
    const std::string stem = UpperHexText(entry.thumbprint);
    if (entry.key.location == TKeyLocation::Memory) {
        const fs::path keyFile = folder_ / (stem + ".p8");
        if (uint32_t code = StoreEncipheredKey(keyFile, entry.key.key.get(), SubjectText(entry.der), prompt))
            return code;
        entry.key = TKeyReference::Pkcs8(keyFile);
    }
    TProperties properties{{"Order", std::to_string(order)},
                           {"Provider", entry.provider},
                           {"Container", entry.container},
                           {"KeySpec", std::to_string(entry.keySpec)}};
    if (entry.key.location == TKeyLocation::Pkcs8File) {
        properties["KeyLocation"] = "PKCS8";
        properties["KeyFile"] = entry.key.pkcs8File.string();
    } else if (entry.key.location == TKeyLocation::Pkcs11Token) {
        properties["KeyLocation"] = "PKCS11";
        properties["Module"] = entry.key.module.string();
        properties["Slot"] = std::to_string(entry.key.slot);
        properties["KeyId"] = UpperHexText(entry.key.id);
    }
    try {
        // The .cer comes last because Load goes by it: if the work stops before, the new entry is
        // not seen at all, rather than seen without its key reference.
        WritePrivateFile(folder_ / (stem + ".properties"), FormatProperties(properties));
        WritePrivateFile(folder_ / (stem + ".cer"), entry.der);
    } catch (const EFileError&) {
        return CertStoreFileError;
    }
    return 0;
}

// The pointer leads into entries_, as do those of the other Find methods, so it holds only until
// the next Add or Remove.
const TCertEntry* TCertStore::FindByThumbprint(std::string_view thumbprint) const {
    for (const TCertEntry& entry : entries_)
        if (entry.thumbprint == thumbprint)
            return &entry;
    return nullptr;
}

const TCertEntry* TCertStore::FindByKeyIdentifier(std::string_view keyIdentifier) const {
    // Entries can have an empty identifier when none could be computed, and an empty question must
    // not match them.
    if (keyIdentifier.empty())
        return nullptr;
    for (const TCertEntry& entry : entries_)
        if (entry.keyIdentifier == keyIdentifier)
            return &entry;
    return nullptr;
}

// Parses each certificate anew on every call, comparing the issuer as encoded bytes and the serial
// as a number. More than one can match, so all are returned in store order.
std::vector<const TCertEntry*> TCertStore::FindByIssuerSerial(std::string_view issuerDer,
                                                              std::string_view serial) const {
    std::vector<const TCertEntry*> found;
    for (const TCertEntry& entry : entries_) {
        X509Ptr cert = ParseCertificate(entry.der);
        if (cert && IssuerDer(cert.get()) == issuerDer && SameSerial(X509_get0_serialNumber(cert.get()), serial))
            found.push_back(&entry);
    }
    return found;
}

uint32_t TCertStore::Add(TCertEntry entry, TAddMode mode, const TPassphrasePrompt& prompt) {
    if (!ParseCertificate(entry.der))
        return CertStoreBadData;
    // Computed anew from the certificate, so whatever the caller put in these two fields does not
    // count.
    entry.thumbprint = Sha1Digest(entry.der);
    entry.keyIdentifier = CertKeyIdentifier(entry.der);
    const auto same = std::find_if(entries_.begin(), entries_.end(),
                                   [&](const TCertEntry& e) { return e.thumbprint == entry.thumbprint; });
    // On disk a certificate already present is replaced whatever the mode, because its file names
    // come from the thumbprint and two copies would share them. Only a store in memory can hold
    // duplicates.
    const bool replace = same != entries_.end() && (mode == TAddMode::ReplaceExisting || !IsMemory());
    const size_t index = replace ? static_cast<size_t>(same - entries_.begin()) : entries_.size();
    // A replaced entry keeps its place and number; a new one gets the last number plus one, so
    // after 1, 2 and 5 comes 6. An empty store starts at 1.
    const long order = replace ? order_[index] : (order_.empty() ? 1 : order_.back() + 1);
    // Persisting comes before the vectors change, so a failure or a cancelled prompt leaves the
    // entries in memory as they were.
    if (!IsMemory())
        if (uint32_t code = Persist(entry, order, prompt))
            return code;
    if (replace) {
        entries_[index] = std::move(entry);
    } else {
        entries_.push_back(std::move(entry));
        order_.push_back(order);
    }
    return 0;
}

uint32_t TCertStore::Remove(std::string_view thumbprint) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const TCertEntry& e) { return e.thumbprint == thumbprint; });
    if (it == entries_.end())
        return CertStoreNotFound;
    if (!IsMemory()) {
        const std::string stem = UpperHexText(it->thumbprint);
        std::error_code ec;
        // The .cer goes first, since without it Load no longer sees the entry even if the other
        // files stay behind.
        fs::remove(folder_ / (stem + ".cer"), ec);
        fs::remove(folder_ / (stem + ".properties"), ec);
        fs::remove(folder_ / (stem + ".p8"), ec);
    }
    // The position has to be worked out before entries_.erase, which makes the iterator invalid.
    // Both vectors lose the same index, or the orders would slip to other entries.
    order_.erase(order_.begin() + (it - entries_.begin()));
    entries_.erase(it);
    return 0;
}

// Adds the certificate that belongs to the key first, then the others without a key. The prompt
// may be called twice in a store on a folder: for the password of the PFX and for the new
// passphrase of the key.
uint32_t TCertStore::ImportPfx(std::string_view pfx, const TPassphrasePrompt& prompt) {
    const unsigned char* p = Bytes(pfx);
    Pkcs12Ptr p12(d2i_PKCS12(nullptr, &p, static_cast<long>(pfx.size())));
    if (!p12)
        return CertStoreBadData;
    std::optional<TSecretText> password;
    if (uint32_t code = ChoosePfxPassword(p12.get(), prompt, password))
        return code;
    // Keeps the difference between no password (null) and the empty one, as ChoosePfxPassword
    // found it.
    const char* pass = password ? password->CStr() : nullptr;
    TParsedPfx parsed;
    if (!ParsePfx(p12.get(), pass, parsed)) {
        // The password has been settled by now where there is a MAC, so a failed parse may well
        // come from an old cipher. Only then is the legacy provider loaded and the parse repeated.
        LoadLegacyProvider();
        if (!ParsePfx(p12.get(), pass, parsed))
            return CertStoreBadData;
    }
    std::vector<TCertEntry> entries;
    if (parsed.cert) {
        TCertEntry entry;
        entry.der = Der<X509, i2d_X509>(parsed.cert.get());
        // release hands the key over to the shared pointer, which frees it with EVP_PKEY_free;
        // with get both pointers would free it.
        if (parsed.key)
            entry.key = TKeyReference::InMemory(std::shared_ptr<EVP_PKEY>(parsed.key.release(), EVP_PKEY_free));
        entries.push_back(std::move(entry));
    }
    for (const X509Ptr& other : parsed.others) {
        TCertEntry entry;
        entry.der = Der<X509, i2d_X509>(other.get());
        entries.push_back(std::move(entry));
    }
    // Stops at the first failure; certificates added before it stay in the store.
    for (TCertEntry& entry : entries)
        if (uint32_t code = Add(std::move(entry), TAddMode::ReplaceExisting, prompt))
            return code;
    return 0;
}

// ---- key containers

fs::path TKeyContainers::Folder() { return TCertStore::UserStoresFolder() / "Keys"; }

bool TKeyContainers::Exists(const std::string& provider, const std::string& container) {
    return fs::exists(Folder() / (ContainerStem(provider, container) + ".p8"));
}

// Writes the enciphered key and then its public half in the clear. The second file lets PublicKey
// answer, and MakeContainerEntry compare, without asking for the passphrase.
uint32_t TKeyContainers::Create(const std::string& provider, const std::string& container, EVP_PKEY* key,
                                const TPassphrasePrompt& prompt) {
    if (!MakePrivateFolder(Folder().parent_path()) || !MakePrivateFolder(Folder()))
        return CertStoreFileError;
    const fs::path stem = Folder() / ContainerStem(provider, container);
    if (uint32_t code = StoreEncipheredKey(stem.string() + ".p8", key, container, prompt))
        return code;
    try {
        WritePrivateFile(stem.string() + ".pub", PublicKeyInfo(key));
    } catch (const EFileError&) {
        return CertStoreFileError;
    }
    return 0;
}

// Empty when the container has no .pub file, which MakeContainerEntry takes as a container that is
// not there.
std::string TKeyContainers::PublicKey(const std::string& provider, const std::string& container) {
    return TryReadFileBytes((Folder() / (ContainerStem(provider, container) + ".pub")).string()).value_or("");
}

TKeyReference TKeyContainers::Reference(const std::string& provider, const std::string& container) {
    return TKeyReference::Pkcs8(Folder() / (ContainerStem(provider, container) + ".p8"));
}

// Ties a certificate to a container's key after making sure that they belong together. The entry
// is written only on success, so after an error code the caller's object is unchanged.
uint32_t MakeContainerEntry(std::string_view certificateDer, const std::string& provider,
                            const std::string& container, int keySpec, TCertEntry& entry) {
    std::optional<TCertEntry> made = MakeCertEntry(certificateDer);
    if (!made)
        return CertStoreBadData;
    const std::string publicKey = TKeyContainers::PublicKey(provider, container);
    if (publicKey.empty())
        return CertStoreNotFound;
    X509Ptr cert = ParseCertificate(certificateDer);
    // Compares the hashes of the key bits alone, so a different encoding of the algorithm
    // identifier does not make the same key look like another.
    if (PublicKeyHash(publicKey) != PublicKeyHash(Der<X509_PUBKEY, i2d_X509_PUBKEY>(X509_get_X509_PUBKEY(cert.get()))))
        return CertStoreKeyMismatch;
    made->key = TKeyContainers::Reference(provider, container);
    made->provider = provider;
    made->container = container;
    made->keySpec = keySpec;
    entry = std::move(*made);
    return 0;
}

// ---- keys

TOpenedKey OpenPrivateKey(const TCertEntry& entry, const TPassphrasePrompt& prompt) {
    TOpenedKey opened;
    if (entry.key.location == TKeyLocation::Memory && entry.key.key) {
        // The result frees its key when it goes, so it takes a reference of its own; without it
        // the entry's key would be freed while still in use.
        EVP_PKEY_up_ref(entry.key.key.get());
        opened.key.reset(entry.key.key.get());
        return opened;
    }
    // Catches token keys, which are used on the token and not opened here, entries without a key,
    // and a memory reference whose key is null.
    if (entry.key.location != TKeyLocation::Pkcs8File) {
        opened.code = CertStoreNotFound;
        return opened;
    }
    // Read before the prompt, so nobody is asked for the passphrase of a file that cannot be read.
    std::optional<std::string> der = TryReadFileBytes(entry.key.pkcs8File.string());
    if (!der) {
        opened.code = CertStoreNotFound;
        return opened;
    }
    std::optional<TSecretText> passphrase =
        prompt ? prompt({TPassphraseKind::OpenKey, SubjectText(entry.der)}) : std::nullopt;
    if (!passphrase) {
        opened.code = CertStoreCancelled;
        return opened;
    }
    opened = DecipherKey(*der, *passphrase);
    WipeSecret(der->data(), der->size());
    return opened;
}

TDigestSignature SignDigestInfo(const TCertEntry& entry, std::string_view digestInfo, const TPassphrasePrompt& prompt) {
    // Token keys branch off before OpenPrivateKey, which would answer CertStoreNotFound for them.
    if (entry.key.location == TKeyLocation::Pkcs11Token)
        return SignOnToken(entry.key, digestInfo, SubjectText(entry.der), prompt);
    TOpenedKey opened = OpenPrivateKey(entry, prompt);
    if (opened.code != 0)
        return TDigestSignature{opened.code, {}};
    // The signer gets a bare pointer to the key, so it is made and called in one statement while
    // opened still owns the key.
    return KeyDigestInfoSigner(opened.key.get())(digestInfo);
}

TDigestInfoSigner EntryDigestInfoSigner(const TCertEntry& entry, const TPassphrasePrompt& prompt) {
    // Captures both by reference: the entry and the prompt have to outlive the returned function,
    // and an entry in a store must not be moved by Add or Remove meanwhile. Each call opens the
    // key or token again and so prompts again, except for a key in memory.
    return [&entry, &prompt](std::string_view digestInfo) { return SignDigestInfo(entry, digestInfo, prompt); };
}
