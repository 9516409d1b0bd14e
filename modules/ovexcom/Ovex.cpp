/*
 * Signs content with a user certificate taken either from the "MY" certificate store or from a PFX
 * file, and hands the signature back as base64 text. The signing routes share one path: clear the
 * previous outcome, open or fill a store, search it, then sign with the entry found. Failures come
 * back as an empty string with the reason in errorCode_, so callers must look at that field after
 * each call. Later calls overwrite errorCode_, info_ and search_.
 */
#include "modules/ovexcom/Ovex.h"

#include "helpers/FileIO.h"
#include "helpers/TextEncodings.h"
#include "modules/ovexcom/OvexSignature.h"

#include <algorithm>
#include <utility>

namespace {

template <size_t N> bool InTable(const std::array<std::string_view, N>& table, std::string_view unit) {
    return std::find(table.begin(), table.end(), unit) != table.end();
}

// A prompt that gives the password in hand.
TPassphrasePrompt Given(const TSecretText& password) {
    // The lambda holds a reference, so the password must outlive the returned prompt. Each request
    // gets a fresh copy.
    return [&password](const TPassphraseRequest&) { return std::optional<TSecretText>(TSecretText(password.View())); };
}

} // namespace

// An exception while reading becomes nullopt, so callers have a single failure case to test.
std::optional<std::string> ReadPfxFile(const std::string& path) {
    try {
        return TryReadFileBytes(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

COvex::COvex(TOvexSetup setup) : setup_(std::move(setup)) {
    // A clock is filled in here because Rules and SignBySN call setup_.now without checking it.
    if (!setup_.now)
        setup_.now = [] { return time(nullptr); };
}

IOvexPrompts& COvex::Prompts() const { return setup_.prompts ? *setup_.prompts : OvexPrompts(); }

// The prompt keeps a raw pointer to the prompts object, which must therefore outlive it.
TPassphrasePrompt COvex::PinPrompt() const {
    IOvexPrompts* prompts = &Prompts();
    return [prompts](const TPassphraseRequest& request) { return prompts->AskPin(request); };
}

TSearchRules COvex::Rules() const { return {debug != 0, extraCA != 0, setup_.now()}; }

// Codes other than 0 and 1 leave the current language unchanged.
void COvex::SetDisplayLang(unsigned code) {
    if (code == 0)
        displayLang_ = LangChinese;
    else if (code == 1)
        displayLang_ = LangEnglish;
}

void COvex::SetServiceNumber(const std::string& number) {
    // The limit counts UTF-16 units rather than UTF-8 bytes, so a common Chinese character uses
    // one unit although it takes three bytes in the string.
    std::u16string wide = Utf8ToUtf16Replacing(number);
    if (wide.size() > ServiceNumberLength)
        wide.resize(ServiceNumberLength);
    serviceNumber_ = Utf16ToUtf8(wide);
}

// Clears only the results of the last call; settings such as the display language and service
// number survive.
void COvex::Reset() {
    errorCode_ = 0;
    info_ = {};
    search_ = {};
}

void COvex::DebugBox(const std::string& text, const std::string& caption) const {
    if (debug != 0)
        Prompts().ShowMessage(text, caption.empty() ? text : caption);
}

std::string COvex::Sign(std::string_view content, std::string_view unit, std::string_view cn,
                        std::string_view arcId) {
    // Empty path and password make SignByPFX ask the user for the password after the file prompt.
    if (InTable(PfxOnlyUnits, unit))
        return SignByPFX({}, {}, content, unit, cn, arcId);
    std::string result = SignFromStore(content, unit, cn, arcId);
    // Any store failure leads to the offer, not just a missing certificate. If the user declines,
    // errorCode_ still holds the store's error; if they accept, SignByPFX resets it and records
    // its own outcome.
    if (errorCode_ != 0 && InTable(StoreThenPfxUnits, unit) && AskForPfxFile())
        result = SignByPFX({}, {}, content, unit, cn, arcId);
    return result;
}

bool COvex::AskForPfxFile() const {
    if (displayLang_ == LangChinese)
        return Prompts().AskYesNo("作業系統的憑證儲存區內查無符合憑證，請問是否要自行選取憑證金鑰檔案(.pfx檔或.p12檔)?",
                                  "查無憑證");
    return Prompts().AskYesNo("Cannot find such a certificate in the certificate store of the operation system. "
                              "Do you want to choose the Personal Information Exchange file(.pfx of .p12)?",
                              "certificate not found");
}

// Tries arcId first and falls back to cn only when that finds nothing. With both empty no search
// runs, and search_ stays as the caller's Reset left it. The returned entry belongs to the store,
// so it is valid only while the store lives.
const TCertEntry* COvex::SearchUnit(const TCertStore& store, std::string_view unit, std::string_view cn,
                                    std::string_view arcId) {
    if (unit.empty())
        return nullptr;
    if (!arcId.empty())
        search_ = FindUserCertificate(store.Entries(), unit, arcId, Rules());
    if (!search_.found && !cn.empty())
        search_ = FindUserCertificate(store.Entries(), unit, cn, Rules());
    return search_.found;
}

std::string COvex::SignFound(std::string_view content, const TCertEntry& entry, const TPassphrasePrompt& prompt) {
    // The certificate info must be loaded first because signing needs its keyId. It stays in info_
    // even if signing then fails.
    info_ = LoadCertificateInfo(entry);
    const TOvexSignature signature = SignWithCertificate(content, entry, info_.keyId, prompt);
    errorCode_ = signature.code;
    return errorCode_ == 0 ? signature.base64 : std::string();
}

std::string COvex::SignFromStore(std::string_view content, std::string_view unit, std::string_view cn,
                                 std::string_view arcId) {
    Reset();
    uint32_t code = 0;
    std::unique_ptr<TCertStore> store = TCertStore::OpenUser("MY", &code);
    if (!store)
        return errorCode_ = code, std::string();
    const TCertEntry* found = SearchUnit(*store, unit, cn, arcId);
    // The store is local to this call, so the member pointer is cleared before it can dangle; the
    // local copy is used while the store is still open.
    search_.found = nullptr;
    if (!found)
        return errorCode_ = NotFoundCode(search_), std::string();
    return SignFound(content, *found, PinPrompt());
}

std::string COvex::SignByOUCN(std::string_view content, std::string_view unit, std::string_view cn) {
    Reset();
    uint32_t code = 0;
    std::unique_ptr<TCertStore> store = TCertStore::OpenUser("MY", &code);
    if (!store)
        return errorCode_ = code, std::string();
    search_ = FindUserCertificate(store->Entries(), unit, cn, Rules());
    // Takes the pointer and clears the member in one step, since the entry dies with the local
    // store.
    const TCertEntry* found = std::exchange(search_.found, nullptr);
    if (!found)
        return errorCode_ = NotFoundCode(search_), std::string();
    return SignFound(content, *found, PinPrompt());
}

std::string COvex::SignBySN(std::string_view content, std::string_view serialHex) {
    Reset();
    const TSerialBytes serial = HexToSerial(serialHex);
    if (serial.code != 0)
        return errorCode_ = serial.code, std::string();
    uint32_t code = 0;
    std::unique_ptr<TCertStore> store = TCertStore::OpenUser("MY", &code);
    if (!store)
        return errorCode_ = code, std::string();
    // The lookup takes the serial in the reverse of HexToSerial's byte order: bytes 34 12 become
    // 12 34.
    const std::string bigEndian(serial.bytes.rbegin(), serial.bytes.rend());
    const time_t now = setup_.now();
    const TCertEntry* found = FindCertificateBySerial(*store, IssuerPublicCA, bigEndian, now);
    // The test issuers are tried only in debug mode, in this order, and only until one matches.
    for (std::string_view testIssuer : {IssuerTestCA, IssuerTestCAG2})
        if (!found && debug != 0)
            found = FindCertificateBySerial(*store, testIssuer, bigEndian, now);
    if (!found)
        return errorCode_ = OvexNoSerialCert, std::string();
    return SignFound(content, *found, PinPrompt());
}

std::string COvex::SignByPFX(const std::string& path, const std::string& password, std::string_view content,
                             std::string_view unit, std::string_view cn, std::string_view arcId) {
    Reset();
    // The prompt is consulted even when a path was passed in, and the file it returns is the one
    // read.
    const std::optional<std::string> file = Prompts().AskPfxFile(path, TPfxFileMode::Open);
    if (!file)
        return errorCode_ = OvexCancelled, std::string();
    // An empty password means "ask the user", so a PFX whose password really is empty also goes
    // through the prompt.
    std::optional<TSecretText> secret =
        password.empty() ? Prompts().AskPin({TPassphraseKind::PfxPassword, *file}) : TSecretText(password);
    if (!secret)
        return errorCode_ = OvexCancelled, std::string();
    const std::optional<std::string> bytes = ReadPfxFile(*file);
    if (!bytes)
        return errorCode_ = 0x80070002, std::string();
    std::unique_ptr<TCertStore> store = TCertStore::OpenMemory();
    // Only the wrong-password result is translated to this class's own code; other import errors
    // pass through unchanged.
    if (const uint32_t imported = store->ImportPfx(*bytes, Given(*secret)))
        return errorCode_ = imported == CertStorePfxWrongPassword ? OvexWrongPassword : imported, std::string();
    const TCertEntry* found = SearchUnit(*store, unit, cn, arcId);
    search_.found = nullptr;
    if (!found)
        return errorCode_ = NotFoundCode(search_), std::string();
    // The password already obtained also answers any request made while signing, so the user isn't
    // asked again.
    return SignFound(content, *found, Given(*secret));
}
