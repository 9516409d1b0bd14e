// COvex: the certificate-management members (import of PFX files and of a
// certificate authority's answer, export, certificate requests).
#include "modules/ovexcom/Ovex.h"

#include "helpers/Base64.h"
#include "helpers/FileIO.h"
#include "modules/ovexcom/OvexDer.h"
#include "modules/ovexcom/OvexSignature.h"
#include "platform/Registry.h"

#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <utility>

namespace {

// These two are platform codes: they go into errorCode_, while the methods return an Ovex code of
// their own.
constexpr uint32_t FileNotFound = 0x80070002;
constexpr uint32_t BadKeyset = 0x80090016;
constexpr const char* OvexKey = "Software\\Ovex\\WlkOvexCOM";
constexpr const char* ChallengePasswordValue = "ChallengePassword";
constexpr const char* DefaultChallengePassword = "1234";

// Compares the two names only; the signature plays no part.
bool SelfIssued(X509* cert) { return X509_NAME_cmp(X509_get_subject_name(cert), X509_get_issuer_name(cert)) == 0; }

// Where a certificate without a key goes: a self-issued one among the
// trusted roots, any other among the intermediate authorities.
const char* AuthorityStoreName(X509* cert) { return SelfIssued(cert) ? "ROOT" : "CA"; }

// The heading shown in the import confirmation: local computer or current user, then personal,
// trusted roots or, for any other name, intermediate authorities.
std::string StoreTitle(const std::string& name, bool machine) {
    const std::string where = machine ? "本機電腦 - " : "目前使用者 - ";
    if (name == "MY")
        return where + "個人";
    if (name == "ROOT")
        return where + "受信任的根憑證授權單位";
    return where + "中繼憑證授權單位";
}

TImportItem ItemOf(const TCertEntry& entry, const std::string& store, bool machine) {
    const TCertInfo info = LoadCertificateInfo(entry);
    return {info.subject, info.issuer, StoreTitle(store, machine)};
}

struct TPlacedEntry {
    TCertEntry entry;
    std::string store;
};

// A key decides first, so a self-issued certificate with its key goes to "MY", not "ROOT". One
// without a key that does not parse goes to "CA".
std::vector<TPlacedEntry> PlaceImported(const TCertStore& imported) {
    std::vector<TPlacedEntry> placed;
    for (const TCertEntry& entry : imported.Entries()) {
        X509Ptr cert = ParseCertificate(entry.der);
        const bool withKey = entry.key.location != TKeyLocation::None;
        // Trust anchors are only added where the user confirmed them.
        placed.push_back({entry, withKey ? "MY" : cert && SelfIssued(cert.get()) ? "ROOT" : "CA"});
    }
    return placed;
}

// The certificates that issued `cert`, up to a self-issued one, from the
// user's and the machine's authority stores.
std::vector<X509Ptr> IssuerChain(X509* cert) {
    // The stores are searched in this order: user "CA", machine "CA", user "ROOT", machine "ROOT".
    // A store that does not open is left out.
    std::vector<std::unique_ptr<TCertStore>> stores;
    for (const char* name : {"CA", "ROOT"}) {
        if (auto store = TCertStore::OpenUser(name))
            stores.push_back(std::move(store));
        if (auto store = TCertStore::OpenMachine(name))
            stores.push_back(std::move(store));
    }
    std::vector<X509Ptr> chain;
    X509* current = cert;
    // The limit of 10 ends the walk when authorities have issued each other's certificates and no
    // self-issued one is ever reached.
    while (!SelfIssued(current) && chain.size() < 10) {
        X509Ptr issuer;
        for (const auto& store : stores)
            for (const TCertEntry& entry : store->Entries()) {
                X509Ptr candidate = ParseCertificate(entry.der);
                // The first match is kept although the scan runs on, so an intermediate store wins
                // over a root store. X509_check_issued compares names and extensions, not the
                // signature.
                if (!issuer && candidate && X509_check_issued(candidate.get(), current) == X509_V_OK)
                    issuer = std::move(candidate);
            }
        // An issuer that is not found ends the chain early; the part gathered so far is still
        // returned.
        if (!issuer)
            break;
        chain.push_back(std::move(issuer));
        // The pointer stays good when the vector grows, since only the owning X509Ptr objects
        // move, not the certificates.
        current = chain.back().get();
    }
    return chain;
}

} // namespace

std::string ChallengePassword() {
    TRegistry registry(HKEY_CURRENT_USER);
    // The default applies only when the key or the value is absent; a value that exists is used as
    // it stands.
    if (registry.OpenKeyReadOnly(OvexKey) && registry.ValueExists(ChallengePasswordValue))
        return registry.ReadString(ChallengePasswordValue);
    return DefaultChallengePassword;
}

uint32_t COvex::Import(const std::string& path, const std::string& password, uint32_t flag) {
    errorCode_ = 0;
    // Bit 0 of the flag means no dialogs: the path must be given, the password is taken as it is,
    // and nothing is confirmed.
    const bool silent = (flag & 1) != 0;
    if (silent && path.empty())
        return OvexNoPath;
    std::optional<std::string> file = path;
    if (!silent && path.empty())
        file = Prompts().AskPfxFile(path, TPfxFileMode::Open);
    // The comma operator stores the first code in errorCode_ and returns the second. Here the
    // caller gets OvexImportFailed while ErrorCode gives OvexWizardCancelled.
    if (!file)
        return errorCode_ = OvexWizardCancelled, OvexImportFailed;
    const std::optional<std::string> bytes = ReadPfxFile(*file);
    if (!bytes)
        return errorCode_ = FileNotFound, OvexImportFailed;
    const TSecretText given(password);
    // Answers each request with the given password and asks the user only when it is empty and
    // dialogs are allowed. It captures locals by reference, so it must not be kept beyond this
    // call.
    const TPassphrasePrompt pfxPassword = [&](const TPassphraseRequest& request) -> std::optional<TSecretText> {
        if (!given.Empty() || silent)
            return TSecretText(given.View());
        return Prompts().AskPin(request);
    };
    // The file is first read into a memory store, so a wrong password or a refused confirmation
    // leaves the user's stores untouched.
    std::unique_ptr<TCertStore> imported = TCertStore::OpenMemory();
    if (const uint32_t code = imported->ImportPfx(*bytes, pfxPassword))
        return errorCode_ = code, OvexImportFailed;
    const std::vector<TPlacedEntry> placed = PlaceImported(*imported);
    if (!silent) {
        std::vector<TImportItem> items;
        for (const TPlacedEntry& p : placed)
            items.push_back(ItemOf(p.entry, p.store, false));
        if (!Prompts().ConfirmImport(items))
            return errorCode_ = OvexWizardCancelled, OvexImportFailed;
    }
    for (const TPlacedEntry& p : placed) {
        // Roots confirmed by nobody stay among the intermediate authorities.
        const std::string name = silent && p.store == "ROOT" ? "CA" : p.store;
        uint32_t code = 0;
        std::unique_ptr<TCertStore> store = TCertStore::OpenUser(name, &code);
        // The one variable carries either failure: OpenUser fills it when no store opens,
        // otherwise Add's result does. The first failure ends the import, and entries added before
        // it are not taken back.
        if (!store || (code = store->Add(p.entry, TCertStore::TAddMode::ReplaceExisting, pfxPassword)) != 0)
            return errorCode_ = code, OvexImportFailed;
    }
    return 0;
}

uint32_t COvex::Export(const std::string& path, const std::string& password, std::string_view unit,
                       std::string_view cn, uint32_t flag) {
    errorCode_ = 0;
    const bool silent = (flag & 1) != 0;
    if (silent && path.empty())
        return OvexNoPath;
    uint32_t code = 0;
    std::unique_ptr<TCertStore> store = TCertStore::OpenUser("MY", &code);
    if (!store)
        return errorCode_ = code, 0;
    search_ = FindUserCertificate(store->Entries(), unit, cn, Rules());
    // The found entry lives in the local store, which is gone when this method returns. Clearing
    // the pointer keeps search_ from dangling, while its two flags stay for OtherIssuerFound and
    // OtherHolderFound.
    const TCertEntry* found = std::exchange(search_.found, nullptr);
    if (!found)
        return errorCode_ = NotFoundCode(search_), 0;
    info_ = LoadCertificateInfo(*found);
    std::optional<std::string> file = path;
    if (!silent && path.empty())
        file = Prompts().AskPfxFile(path, TPfxFileMode::Save);
    std::optional<TSecretText> secret = TSecretText(password);
    // A new password is asked for only after a file was chosen, so cancelling the file dialog does
    // not lead to a second one.
    if (file && !silent && password.empty())
        secret = Prompts().AskPin({TPassphraseKind::NewKey, *file});
    if (!file || !secret)
        return errorCode_ = OvexWizardCancelled, OvexExportFailed;
    // SaveExport reports failure through errorCode_ and an empty text; the bytes themselves are
    // not needed here.
    const std::string written = SaveExport(*found, *file, *secret);
    if (errorCode_ != 0 || written.empty())
        return OvexExportFailed;
    return 0;
}

// Opens the private key, which may ask for a PIN, then packs it with its certificate and the
// issuers found into a PFX, and writes that to the path.
std::string COvex::SaveExport(const TCertEntry& entry, const std::string& path, const TSecretText& password) {
    TOpenedKey opened = OpenPrivateKey(entry, PinPrompt());
    if (opened.code != 0)
        return errorCode_ = opened.code, std::string();
    X509Ptr cert = ParseCertificate(entry.der);
    std::vector<X509Ptr> chain = IssuerChain(cert.get());
    STACK_OF(X509)* others = sk_X509_new_null();
    // The stack only borrows the certificates and chain goes on owning them, so chain must outlive
    // PKCS12_create. That is also why sk_X509_free is used below, which frees the stack but not
    // its elements.
    for (X509Ptr& issuer : chain)
        sk_X509_push(others, issuer.get());
    // Key and certificates are both encrypted with AES-256-CBC, named outright because zeros would
    // leave the choice to the library's defaults.
    Pkcs12Ptr p12(PKCS12_create(password.CStr(), nullptr, opened.key.get(), cert.get(), others, NID_aes_256_cbc,
                                NID_aes_256_cbc, PKCS12_DEFAULT_ITER, PKCS12_DEFAULT_ITER, 0));
    sk_X509_free(others);
    const std::string der = p12 ? DerOf<PKCS12, i2d_PKCS12>(p12.get()) : std::string();
    if (der.empty())
        return errorCode_ = CertStoreBadData, std::string();
    try {
        // The file holds a private key, so only its owner may read or write it. An exception from
        // the write becomes a code here and does not leave Export.
        WriteFileAtomically(path, der, 0600);
    } catch (const std::exception&) {
        return errorCode_ = CertStoreFileError, std::string();
    }
    return der;
}

// Adds one certificate of the authority's answer to the machine's store, after a confirmation of
// its own. It returns the platform's code and leaves errorCode_ to ImportP7B.
uint32_t COvex::AddAuthorityCertificate(const std::string& der) {
    std::optional<TCertEntry> entry = MakeCertEntry(der);
    X509Ptr cert = ParseCertificate(der);
    if (!entry || !cert)
        return CertStoreBadData;
    const std::string name = AuthorityStoreName(cert.get());
    if (!Prompts().ConfirmImport({ItemOf(*entry, name, true)}))
        return OvexWizardCancelled;
    uint32_t code = 0;
    std::unique_ptr<TCertStore> store = TCertStore::OpenMachine(name, &code);
    if (!store)
        return code;
    return store->Add(*entry, TCertStore::TAddMode::ReplaceExisting);
}

uint32_t COvex::ImportP7B(const std::string& provider, const std::string& container, std::string_view p7b64) {
    errorCode_ = 0;
    const std::optional<std::string> der = Base64DecodeLenient(p7b64);
    // d2i_PKCS7 moves the pointer it is given, so it works on this separate one.
    const unsigned char* p = der ? reinterpret_cast<const unsigned char*>(der->data()) : nullptr;
    Pkcs7Ptr p7(der ? d2i_PKCS7(nullptr, &p, static_cast<long>(der->size())) : nullptr);
    // The type must be tested before d.sign is read, because d is a union and another content type
    // would be misread.
    if (!p7 || !PKCS7_type_is_signed(p7.get()) || !p7->d.sign)
        return errorCode_ = CertStoreBadData, OvexNotP7B;
    uint32_t code = 0;
    std::unique_ptr<TCertStore> my = TCertStore::OpenUser("MY", &code);
    if (!my)
        return errorCode_ = code, OvexStoreFailed;
    if (!TKeyContainers::Exists(provider, container)) {
        DebugBox("CryptAcquireContext fail");
        return errorCode_ = BadKeyset, OvexImportFailed;
    }
    STACK_OF(X509)* certs = p7->d.sign->cert;
    // The certificate set is optional in a SignedData; without one the loop does not run and the
    // result is 0.
    for (int i = 0; certs && i < sk_X509_num(certs); ++i) {
        const std::string certDer = DerOf<X509, i2d_X509>(sk_X509_value(certs, i));
        TCertEntry entry;
        // A zero result gives an entry tied to the container's signature key, which goes to the
        // user's "MY". Any other result sends the certificate the authority's way.
        if (MakeContainerEntry(certDer, provider, container, AT_SIGNATURE, entry) == 0) {
            if ((code = my->Add(entry, TCertStore::TAddMode::ReplaceExisting)) != 0) {
                DebugBox("CertAddCertificateContextToStore fail");
                return errorCode_ = code, OvexImportFailed;
            }
            // If several certificates are tied to the container, info_ describes the last one.
            info_ = LoadCertificateInfo(entry);
        } else if ((code = AddAuthorityCertificate(certDer)) != 0) {
            return errorCode_ = code, OvexImportFailed;
        }
    }
    return 0;
}

// Bit 0 of the flag asks for a new key. An existing container with flag 0 reuses its key, with
// flag 1 it gets a new one, and a missing container gets a new one either way.
std::string COvex::GenP10(const std::string& provider, const std::string& container, uint32_t flag) {
    errorCode_ = 0;
    const bool exists = TKeyContainers::Exists(provider, container);
    if (!exists)
        DebugBox("new container ok", "gen container");
    KeyPtr key;
    if (exists && (flag & 1) == 0) {
        DebugBox("A key is available");
        // OpenPrivateKey takes an entry, so this one carries just the key reference and no
        // certificate.
        TCertEntry holder;
        holder.key = TKeyContainers::Reference(provider, container);
        TOpenedKey opened = OpenPrivateKey(holder, PinPrompt());
        if (opened.code != 0)
            return errorCode_ = opened.code, std::string();
        key = std::move(opened.key);
    } else {
        DebugBox(exists ? "REGENKEY" : "No key is available");
        key.reset(EVP_RSA_gen(2048));
        if (!key) {
            DebugBox("Error occurred creating a key");
            return errorCode_ = SignedMessageFailed, std::string();
        }
        // The key goes into the container before the request is built, so no request is given out
        // for a key that was not stored.
        if (const uint32_t code = TKeyContainers::Create(provider, container, key.get(), PinPrompt())) {
            if (!exists)
                DebugBox("new container fail", "gen container");
            return errorCode_ = code != 0 ? code : OvexContainerFailed, std::string();
        }
        DebugBox("Created a signature key pair");
    }
    const std::string request = RequestOver(key.get());
    // RequestOver has already set errorCode_ where building or signing failed.
    if (request.empty())
        return {};
    DebugBox("end");
    return Base64EncodeLines60(request);
}

// Builds a PKCS#10 request with the fixed subject CN "user", the key's public half and the
// challenge password, and signs it with the same key. The caller keeps ownership of the key.
std::string COvex::RequestOver(EVP_PKEY* key) {
    using ReqPtr = std::unique_ptr<X509_REQ, OpenSSLDeleter<X509_REQ, X509_REQ_free>>;
    ReqPtr req(X509_REQ_new());
    const std::string password = ChallengePassword();
    X509_NAME* subject = req ? X509_REQ_get_subject_name(req.get()) : nullptr;
    // The chain stops at the first step that fails, and a null request fails at its first test.
    // Version 0 is how PKCS#10 encodes version 1, and a length of -1 lets OpenSSL measure the
    // text.
    const bool built =
        subject && X509_REQ_set_version(req.get(), 0) == 1 &&
        X509_NAME_add_entry_by_NID(subject, NID_commonName, V_ASN1_PRINTABLESTRING,
                                   reinterpret_cast<const unsigned char*>("user"), -1, -1, 0) == 1 &&
        X509_REQ_set_pubkey(req.get(), key) == 1 &&
        X509_REQ_add1_attr_by_NID(req.get(), NID_pkcs9_challengePassword, V_ASN1_PRINTABLESTRING,
                                  reinterpret_cast<const unsigned char*>(password.data()),
                                  static_cast<int>(password.size())) == 1;
    if (!built) {
        DebugBox("object encode fail.");
        return errorCode_ = CertStoreBadData, std::string();
    }
    // Signing comes last because the signature covers the subject, key and attributes set above.
    // X509_REQ_sign returns the signature's length, so any positive value is success.
    if (X509_REQ_sign(req.get(), key, EVP_sha1()) <= 0) {
        DebugBox("CryptSignAndEncodeCertificate fail");
        return errorCode_ = SignedMessageFailed, std::string();
    }
    return DerOf<X509_REQ, i2d_X509_REQ>(req.get());
}
