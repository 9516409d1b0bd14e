/*
 * Signs content for a participant and an ID number. Sign turns the first row of the id code into a
 * search pattern, SearchAndSign finds a certificate by the row's kind and signs with it, and after
 * a failure Sign tries the following rows of the same id code. The steps pass their outcome on
 * through errorCode_, and the results through selected_ and signedData_. The pattern that
 * succeeded is remembered, so a later call with the same pattern can use the selected certificate
 * without a new search.
 */
#include "modules/rusktax/CAPI.h"

#include "helpers/Base64.h"
#include "helpers/ZVRFolders.h"
#include "modules/rusktax/ByteBuffer.h"
#include "modules/rusktax/CertSearch.h"
#include "modules/rusktax/ErrorText.h"
#include "modules/rusktax/Pkcs11Token.h"
#include "modules/rusktax/TokenSignedData.h"
#include "platform/Registry.h"
#include "platform/SharedModule.h"

#include <chrono>
#include <thread>

namespace {

constexpr const char* RuskTaxKey = "Software\\Ovex\\RuskTax3";
constexpr const char* TokenFolderValue = "TokenFolder";

// The Windows smart-card codes of a store key's signature.
constexpr uint32_t CardNotAuthenticated = 0x8010006F;

// The modulus without its leading zero octets.
std::string WithoutLeadingZeros(std::string modulus) {
    // The octets 00 C1 5A become C1 5A. Zeros alone give an empty string, which SignWithToken
    // treats as no modulus.
    const size_t first = modulus.find_first_not_of('\0');
    return first == std::string::npos ? std::string() : modulus.substr(first);
}

} // namespace

std::filesystem::path TokenLibraryFolder() {
    TRegistry registry(HKEY_CURRENT_USER);
    if (registry.OpenKeyReadOnly(RuskTaxKey) && registry.ValueExists(TokenFolderValue)) {
        const std::string folder = registry.ReadString(TokenFolderValue);
        // An empty registry value counts as not set.
        if (!folder.empty())
            return folder;
    }
    return GetSpecialFolder(SpecialFolderSystem);
}

CAPI::CAPI(TCapiSetup setup) : setup_(std::move(setup)) {
    // The gaps are filled once here, so the other methods can call these functions without testing
    // them.
    if (!setup_.now)
        setup_.now = [] { return time(nullptr); };
    if (!setup_.wait)
        setup_.wait = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    if (!setup_.tokenFolder)
        setup_.tokenFolder = TokenLibraryFolder;
}

TPassphrasePrompt CAPI::PassphrasePrompt() const {
    IRuskTaxPrompts* prompts = setup_.prompts;
    // Captures the pointer and not the object, so the function does not depend on this CAPI
    // staying alive. Without own prompts, RuskTaxPrompts() is looked up at the moment of asking.
    return [prompts](const TPassphraseRequest& request) {
        return (prompts ? *prompts : RuskTaxPrompts()).AskPassphrase(request);
    };
}

std::string CAPI::ErrorMsg() const { return ErrorText(errorCode_); }

std::string CAPI::SignerCertPath() const { return lastIdCode_.starts_with('2') ? signerCertPath_ : std::string(); }

std::string CAPI::SignerCertFileName() const {
    return lastIdCode_.starts_with('2') ? signerCertFileName_ : std::string();
}

int CAPI::SetDefaultCertPath(const std::string& path) {
    // Failure is assumed until the path is found to exist; a refused path leaves the former
    // default unchanged.
    errorCode_ = CertFileUnreadable;
    std::error_code error;
    if (!path.empty() && std::filesystem::exists(path, error)) {
        defaultCertPath_ = path;
        errorCode_ = 0;
    }
    return errorCode_;
}

std::string CAPI::Sign(std::string_view content, std::string_view idCode, std::string_view idNumber) {
    errorCode_ = 0;
    content_.clear();
    if (content.empty())
        return errorCode_ = NoContent, std::string();
    content_ = content;
    idNumber_ = idNumber;
    pattern_.clear();
    const TParticipantRow* first = FirstParticipantRow(idCode);
    // The ID number is tested first, so when both arguments are bad the result is NoIdNumber.
    if (idNumber_.empty())
        errorCode_ = NoIdNumber;
    else if (idCode.empty() || !first)
        errorCode_ = UnknownParticipant;
    else {
        rowIndex_ = first->index;
        pattern_ = RowPattern(*first, idNumber_);
    }
    // Also the way out for the errors just above: pattern_ was cleared and gets a text only in the
    // last branch.
    if (pattern_.empty())
        return {};
    // A remembered pattern without this ID number came from another number. Once it is cleared,
    // SearchAndSign drops the selected certificate and searches anew.
    if (!cachedPattern_.empty() && cachedPattern_.find(idNumber_) == std::string::npos)
        cachedPattern_.clear();
    SearchAndSign();
    if (errorCode_ != 0) {
        const int firstError = errorCode_;
        // Rows of one id code must stand next to each other: the loop ends at the first row with
        // another code or at the end of the table.
        for (const TParticipantRow* row = ParticipantRow(rowIndex_ + 1); row && EqualsWithoutCase(row->idCode, idCode);
             row = ParticipantRow(row->index + 1)) {
            rowIndex_ = row->index;
            const std::string pattern = RowPattern(*row, idNumber_);
            // While a pattern is remembered, only the row that gives this same pattern is tried
            // again.
            if (!cachedPattern_.empty() && cachedPattern_ != pattern)
                continue;
            pattern_ = pattern;
            SearchAndSign();
            if (errorCode_ == 0)
                break;
            // A later row without a match must not hide a more telling error. If the first row
            // ends in CertExpired and the second in NoFittingCert, Sign reports CertExpired.
            if (errorCode_ == NoFittingCert)
                errorCode_ = firstError;
        }
    }
    if (errorCode_ != 0)
        return {};
    // Reached only after a success, so pattern_ is that of the row that signed.
    cachedPattern_ = pattern_;
    lastIdCode_ = idCode;
    return Base64EncodeLines64(signedData_);
}

void CAPI::SearchAndSign() {
    // Any pattern other than the remembered one forces a new search.
    if (!EqualsWithoutCase(pattern_, cachedPattern_))
        selected_.reset();
    if (!selected_) {
        view_.reset();
        switch (Row().kind) {
        case CertKindPfxFile: SearchPfxFile(); break;
        case CertKindToken: SearchToken(); break;
        case CertKindStore: SearchStore(); break;
        }
        // Turns a search that reported no error but found nothing into an error, since selected_
        // is dereferenced below.
        if (errorCode_ == 0 && !selected_)
            errorCode_ = Row().kind == CertKindStore ? NoFittingCert : NoCertSelected;
        if (errorCode_ != 0)
            return;
        view_ = TCertView::Of(selected_->der);
    }
    // Certificates from a PFX file and from the store share one way of signing; only tokens need
    // their own.
    if (Row().kind == CertKindToken)
        SignWithToken();
    else
        SignWithCryptoApi();
}

void CAPI::SearchStore() {
    std::unique_ptr<TCertStore> store = TCertStore::OpenUser("MY");
    // A store that cannot be opened is reported like one without a fitting certificate.
    TCertChoice choice =
        store ? ChooseFromStore(store->Entries(), pattern_, Row().rowError, setup_.now()) : TCertChoice{NoFittingCert, {}};
    errorCode_ = choice.code;
    selected_ = std::move(choice.cert);
}

void CAPI::SearchPfxFile() {
    // Dropped before the user is asked, so after a cancelled or failed import no earlier store
    // remains.
    pfxStore_.reset();
    IRuskTaxPrompts& prompts = setup_.prompts ? *setup_.prompts : RuskTaxPrompts();
    std::error_code error;
    // A default path that has vanished since it was set is not proposed; the dialog then starts
    // without a name.
    const std::string start =
        !defaultCertPath_.empty() && std::filesystem::exists(defaultCertPath_, error) ? defaultCertPath_ : "";
    const std::optional<std::string> file = prompts.ChoosePfxFile(start);
    if (!file)
        return void(errorCode_ = Cancelled);
    ByteBuffer bytes;
    if (bytes.ReadFile(*file) != ByteBufferOk)
        return void(errorCode_ = CertFileUnreadable);
    const uint32_t imported = ImportPfx(bytes.View());
    if (imported != 0)
        return void(errorCode_ = static_cast<int>(imported));
    // "/a/b.pfx" splits into "/a" and "b.pfx", "/b.pfx" into "/" and "b.pfx", and a bare "b.pfx"
    // into an empty path and the name.
    const size_t slash = file->rfind('/');
    signerCertPath_ = slash == 0 ? "/" : slash == std::string::npos ? "" : file->substr(0, slash);
    signerCertFileName_ = slash == std::string::npos ? *file : file->substr(slash + 1);
    SearchPfxStore();
}

uint32_t CAPI::ImportPfx(std::string_view bytes) {
    // The import goes into a store of its own in memory, which replaces pfxStore_ only on success.
    std::unique_ptr<TCertStore> store = TCertStore::OpenMemory();
    switch (store->ImportPfx(bytes, PassphrasePrompt())) {
    case 0: pfxStore_ = std::move(store); return 0;
    case CertStoreBadData: return NotPfx;
    case CertStoreCancelled: return Cancelled;
    // Each wrong password costs 5000 ms before the answer, which slows down guessing. The default
    // wait blocks the calling thread for that time.
    case CertStorePfxWrongPassword: setup_.wait(WrongPfxPasswordPenaltyMs); return WrongPfxPassword;
    default: return WrongPfxPassword;
    }
}

void CAPI::SearchPfxStore() {
    // Needs a loaded pfxStore_; the only call follows an ImportPfx that returned 0.
    TCertChoice choice = ChooseFromPfx(pfxStore_->Entries(), pattern_, setup_.now());
    errorCode_ = choice.code;
    selected_ = std::move(choice.cert);
}

std::filesystem::path CAPI::TokenLibraryPath() const {
    const std::string name = SharedModuleFileName(Row().tokenLibrary);
    const std::filesystem::path folder = setup_.tokenFolder();
    return folder.empty() ? std::filesystem::path(name) : folder / name;
}

void CAPI::SearchToken() {
    // Reset first, so a failed search leaves no slot from an earlier token behind.
    tokenSlot_ = -1;
    if (Row().kind != CertKindToken || !*Row().tokenLibrary)
        return void(errorCode_ = TokenLibraryMissing);
    const std::filesystem::path path = TokenLibraryPath();
    std::error_code error;
    // This token object ends with the method. The label, modulus and slot are therefore kept in
    // members, from which SignWithToken finds the key again through a new one. No PIN is needed up
    // to here.
    Pkcs11Token token;
    if (!std::filesystem::exists(path, error) || !token.Load(path))
        return void(errorCode_ = TokenLibraryMissing);
    if (token.FindCertificate(pattern_, setup_.now())) {
        errorCode_ = 0;
        tokenKeyLabel_ = token.Label();
        selected_ = MakeCertEntry(token.FoundCertificate());
        const std::optional<std::string> modulus = CertificateModulus(ByteBuffer(token.FoundCertificate()));
        tokenModulus_ = modulus ? WithoutLeadingZeros(*modulus) : std::string();
        tokenSlot_ = static_cast<long>(token.Slot());
        return;
    }
    // On a first try the token's own status is reported. On a later row the earlier error stays,
    // except that NoFittingCert becomes NoTokenCert.
    if (errorCode_ == 0)
        errorCode_ = token.Status();
    else if (errorCode_ == NoFittingCert)
        errorCode_ = NoTokenCert;
}

void CAPI::SignWithCryptoApi() {
    signedData_.clear();
    // A certificate without a key can be found by the search but cannot sign.
    if (selected_->key.location == TKeyLocation::None)
        return void(errorCode_ = SigningFailed);
    const TSignedMessage message =
        MakeSignedMessage(selected_->der, content_, EntryDigestInfoSigner(*selected_, PassphrasePrompt()));
    switch (message.code) {
    case 0: errorCode_ = 0; signedData_ = message.der; return;
    case CertStoreWrongPassphrase:
    case CertStoreKeyBlocked:
    case CardNotAuthenticated: errorCode_ = WrongPin; return;
    case CertStoreCancelled: errorCode_ = Cancelled; return;
    default: errorCode_ = SigningFailed; return;
    }
}

void CAPI::SignWithToken() {
    // Starts from success: the exits below set only failures, and a code left by an earlier row
    // must not survive a good signature.
    errorCode_ = 0;
    signedData_.clear();
    if (Row().kind != CertKindToken || !*Row().tokenLibrary)
        return void(errorCode_ = TokenLibraryMissing);
    const ByteBuffer certificate(selected_->der);
    // Only checks that the certificate has a readable modulus, so the user is not asked for a PIN
    // in vain.
    if (!CertificateModulus(certificate))
        return void(errorCode_ = SigningFailed);
    // Asked before the library is loaded, so cancelling leaves the token untouched.
    const std::optional<TSecretText> pin = PassphrasePrompt()({TPassphraseKind::TokenPin, view_ ? view_->subjectText : std::string()});
    if (!pin)
        return void(errorCode_ = Cancelled);
    const std::filesystem::path path = TokenLibraryPath();
    std::error_code error;
    Pkcs11Token token;
    if (!std::filesystem::exists(path, error) || !token.Load(path))
        return void(errorCode_ = TokenLibraryMissing);
    if (tokenSlot_ < 0 || !token.Login(static_cast<CK_SLOT_ID>(tokenSlot_), pin->View()))
        return void(errorCode_ = TokenLoginFailedCode);
    const TDigestInfoSigner signer = [&](std::string_view digestInfo) {
        // The token gets the bare digest: a SHA-1 DigestInfo of 35 octets less its prefix of 15
        // leaves 20.
        const std::string_view digest = digestInfo.substr(Sha1DigestInfoPrefix.size());
        // The modulus identifies the key when the search could read one; otherwise the label has
        // to do.
        std::string signature = tokenModulus_.empty() ? token.SignByLabel(tokenKeyLabel_, digest)
                                                      : token.SignByModulus(tokenModulus_, digest);
        // Braced values are evaluated from left to right, so empty() is read before the signature
        // is moved away.
        return TDigestSignature{signature.empty() ? SignedMessageFailed : 0, std::move(signature)};
    };
    // The signer refers to the local token and its login, so it may be used only during this call.
    const std::optional<ByteBuffer> message = BuildTokenSignedData(certificate, ByteBuffer(content_), signer);
    if (!message)
        return void(errorCode_ = SigningFailed);
    signedData_ = std::string(message->View());
}
