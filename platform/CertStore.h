#pragma once
// Certificate stores in place of the CryptoAPI stores. The current user's
// stores ("MY") are folders under $XDG_DATA_HOME/Ovex/CertStore/ (0700,
// files 0600), the machine's beside the registry's machine hives, and memory
// stores live as long as their object. An entry keeps the certificate's DER,
// a reference to its private key, the provider, container and key kind
// attributes and its key identifier. Private keys are never kept in the
// clear: on disk a key is PKCS#8 enciphered (AES-256) with a passphrase asked
// through the caller's prompt; a memory store may hold a key in memory.
//
// Codes are those of the smart-card family the signing modules act on.
#include "helpers/OpenSSLHandles.h"
#include "helpers/SecretText.h"
#include "platform/SignedMessage.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint32_t CertStoreWrongPassphrase = 0x8010006B;  // the passphrase or PIN is wrong
inline constexpr uint32_t CertStoreKeyBlocked = 0x8010006C;       // the token's PIN is blocked
inline constexpr uint32_t CertStoreCancelled = 0x8010006E;        // the user cancelled a prompt
inline constexpr uint32_t CertStoreNotFound = 0x80092004;         // no such certificate or key
inline constexpr uint32_t CertStoreBadData = 0x80092002;          // bytes that are no certificate, key or PFX
inline constexpr uint32_t CertStorePfxWrongPassword = 0x80070056; // the PFX file's password is wrong
inline constexpr uint32_t CertStoreFileError = 0x8007001D;        // the store's files cannot be written or read
inline constexpr uint32_t CertStoreKeyMismatch = 0x80090016;      // the key is not the certificate's (NTE_BAD_KEYSET)

// Key kinds of the provider attributes: what the key pair serves for.
inline constexpr int AT_KEYEXCHANGE = 1;
inline constexpr int AT_SIGNATURE = 2;

enum class TKeyLocation { None, Pkcs8File, Pkcs11Token, Memory };

struct TKeyReference {
    TKeyLocation location = TKeyLocation::None;
    std::filesystem::path pkcs8File;  // Pkcs8File: the enciphered PKCS#8 DER
    std::filesystem::path module;     // Pkcs11Token: the module (absolute path)
    unsigned long slot = 0;           //   its slot
    std::string id;                   //   and the key's CKA_ID
    std::shared_ptr<EVP_PKEY> key;    // Memory: the key (memory stores only)

    static TKeyReference Pkcs8(std::filesystem::path file);
    static TKeyReference Token(std::filesystem::path module, unsigned long slot, std::string id);
    static TKeyReference InMemory(std::shared_ptr<EVP_PKEY> key);
};

struct TTokenPublicKey {
    uint32_t code = 0; // 0: `info` holds the key
    std::string info;  // DER SubjectPublicKeyInfo
};
// The public key of a token's key pair (Pkcs11Token), read from its public
// key object of the same CKA_ID without the PIN; CertStoreNotFound without
// one, the token's code when it cannot be reached.
TTokenPublicKey TokenPublicKey(const TKeyReference& ref);

struct TCertEntry {
    std::string der;
    std::string thumbprint;    // SHA-1 of the DER (20 bytes)
    std::string keyIdentifier; // the subject key identifier, else SHA-1 of the public key bits
    TKeyReference key;
    std::string provider;
    std::string container;
    int keySpec = 0;
};

// What a prompt is asked: the passphrase of a key to open, a new passphrase
// for a key to store, or a token's PIN.
enum class TPassphraseKind { OpenKey, NewKey, TokenPin, PfxPassword };
struct TPassphraseRequest {
    TPassphraseKind kind = TPassphraseKind::OpenKey;
    std::string keyName; // the certificate's subject, or the container's name
};
// nullopt: the user cancelled.
using TPassphrasePrompt = std::function<std::optional<TSecretText>(const TPassphraseRequest&)>;

// The key identifier of a certificate (DER); empty when it does not parse.
std::string CertKeyIdentifier(std::string_view certificateDer);
// The SHA-1 of the key bits of a DER SubjectPublicKeyInfo (the bytes after
// the bit string's unused-bits octet); empty when it does not parse.
std::string PublicKeyHash(std::string_view subjectPublicKeyInfo);
// The DER SubjectPublicKeyInfo of a key.
std::string PublicKeyInfo(EVP_PKEY* key);

// An entry for a certificate (DER) without a key; nullopt when it does not parse.
std::optional<TCertEntry> MakeCertEntry(std::string_view certificateDer);

struct TOpenedKey {
    uint32_t code = 0;
    KeyPtr key;
};

class TCertStore {
public:
    enum class TAddMode { ReplaceExisting, Always };

    // The current user's store of the name; the folder is made when missing.
    // nullptr when it cannot be made or read (`code` set).
    static std::unique_ptr<TCertStore> OpenUser(const std::string& name, uint32_t* code = nullptr);
    static std::unique_ptr<TCertStore> OpenMachine(const std::string& name, uint32_t* code = nullptr);
    static std::unique_ptr<TCertStore> OpenMemory();
    static std::filesystem::path UserStoresFolder();
    static std::filesystem::path MachineStoresFolder();

    bool IsMemory() const { return folder_.empty(); }
    const std::filesystem::path& Folder() const { return folder_; }

    // In a stable order: the order the entries were added in.
    const std::vector<TCertEntry>& Entries() const { return entries_; }
    const TCertEntry* FindByThumbprint(std::string_view thumbprint) const;
    const TCertEntry* FindByKeyIdentifier(std::string_view keyIdentifier) const;
    // Issuer compared byte for byte (DER of the Name), the serial number as an
    // integer (big-endian bytes; leading zero bytes do not count).
    std::vector<const TCertEntry*> FindByIssuerSerial(std::string_view issuerDer, std::string_view serial) const;

    // Adds an entry. ReplaceExisting keeps the place of an entry with the same
    // thumbprint; Always adds a second copy (memory stores only; a folder
    // store replaces). An entry whose key is in memory is enciphered into a
    // PKCS#8 file with a new passphrase when the store is a folder.
    uint32_t Add(TCertEntry entry, TAddMode mode, const TPassphrasePrompt& prompt = {});
    uint32_t Remove(std::string_view thumbprint);

    // Imports a PKCS#12 file: certificates with their key, the others
    // without. The password: none when the file opens without one, else the
    // empty one when it opens with that, else the one the prompt gives
    // (PfxPassword). Old files are read through OpenSSL's legacy provider.
    // CertStoreBadData, CertStoreCancelled, CertStorePfxWrongPassword.
    uint32_t ImportPfx(std::string_view pfx, const TPassphrasePrompt& prompt);

private:
    explicit TCertStore(std::filesystem::path folder) : folder_(std::move(folder)) {}
    static std::unique_ptr<TCertStore> OpenFolder(const std::filesystem::path& folder, uint32_t* code);
    uint32_t Load();
    uint32_t Persist(TCertEntry& entry, long order, const TPassphrasePrompt& prompt);

    std::filesystem::path folder_;
    std::vector<TCertEntry> entries_;
    std::vector<long> order_;
};

// The current user's key containers (provider, container): key pairs that
// wait for their certificate, under $XDG_DATA_HOME/Ovex/CertStore/Keys/.
class TKeyContainers {
public:
    static std::filesystem::path Folder();
    static bool Exists(const std::string& provider, const std::string& container);
    // Stores the key enciphered with a new passphrase from the prompt; an
    // existing container's key is replaced.
    static uint32_t Create(const std::string& provider, const std::string& container, EVP_PKEY* key,
                           const TPassphrasePrompt& prompt);
    // The container's public key (DER SubjectPublicKeyInfo, kept in the
    // clear); empty when there is no such container.
    static std::string PublicKey(const std::string& provider, const std::string& container);
    static TKeyReference Reference(const std::string& provider, const std::string& container);
};

// Links a certificate to the container's key: an entry with the container's
// key reference and provider attributes; CertStoreKeyMismatch when the
// container's key is not the certificate's, CertStoreNotFound without it.
uint32_t MakeContainerEntry(std::string_view certificateDer, const std::string& provider,
                            const std::string& container, int keySpec, TCertEntry& entry);

// The private key of an entry (Pkcs8File, Memory); the passphrase comes from
// the prompt (OpenKey).
TOpenedKey OpenPrivateKey(const TCertEntry& entry, const TPassphrasePrompt& prompt);
// Signs a DigestInfo with the entry's key, wherever it lies (a token's PIN
// comes from the prompt, TokenPin).
TDigestSignature SignDigestInfo(const TCertEntry& entry, std::string_view digestInfo,
                                const TPassphrasePrompt& prompt);
// The signer of MakeSignedMessage over the entry's key; the entry and the
// prompt must outlive it.
TDigestInfoSigner EntryDigestInfoSigner(const TCertEntry& entry, const TPassphrasePrompt& prompt);
