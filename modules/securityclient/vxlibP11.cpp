/*
 * Lets a program use a smart card through the card maker's PKCS#11 library: PC/SC tells which
 * reader holds a card, and the reader's name is then matched to a slot of the library. TCardAccess
 * keeps the loaded library and its slot list; a slot number counts from 1 into that list, so it
 * holds until the next load or unload. A session opened on a slot is handed to the reading, login,
 * signing and unwrapping methods, which find objects by template and pair certificates with keys
 * by CKA_ID. TCardOperation wraps the whole run in one object: its constructor selects the card
 * and opens the session, its destructor closes the session and unloads the library. Most results
 * count 0x9000 as success, but CheckReaderService, FindCardObjects and TCardOperation answer 0, so
 * the two kinds must not be mixed up.
 */
#include "modules/securityclient/vxlibP11.h"

#include "helpers/ZVRFolders.h"
#include "modules/securityclient/SecurityClientPrompts.h"
#include "platform/Registry.h"
#include "platform/SignedMessage.h"

#include <PCSC/pcsclite.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Caps the slot list at loading; OpenCardSession gives a number above it a code of its own.
constexpr size_t kMaxSlots = 40;
// FindCardObjects stops collecting at this many handles, so matches beyond it go unseen.
constexpr size_t kMaxObjects = 32;
constexpr size_t kMaxReaderName = 250;
constexpr size_t kSerialSize = 16;

// The PKCS#11 calls take a non-const pointer, hence the mutable string. The pointer stays good
// only while that string lives and is not resized.
CK_UTF8CHAR* Pin(std::string& pin) { return reinterpret_cast<CK_UTF8CHAR*>(pin.data()); }

std::vector<uint8_t> Repeat(uint8_t byte, size_t count) { return std::vector<uint8_t>(count, byte); }

std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Hands `value` out by the size protocol.
uint32_t HandOut(std::string_view value, uint8_t* buffer, size_t& size) {
    // Asking for the size writes nothing and counts as success.
    if (buffer == nullptr) {
        size = value.size();
        return CardOk;
    }
    // The size needed goes back to the caller, who can retry with a larger buffer. Nothing is
    // copied in part.
    if (size < value.size()) {
        size = value.size();
        return CardBufferTooSmall;
    }
    std::memcpy(buffer, value.data(), value.size());
    size = value.size();
    return CardOk;
}

} // namespace

const std::vector<TCardType>& CardTypes() {
    // A mask has to be as long as its ATR: 4 + 12 + 1 = 17 bytes here, for the three 32K cards.
    // Positions masked with 00 do not count in a comparison, and those ATRs hold 00 there.
    static const std::vector<uint8_t> mask32k = Joined({{0xFF, 0xFF, 0x00, 0x00}, Repeat(0xFF, 12), {0x00}});
    static const std::vector<TCardType> types = {
        {"CIVCA GP Card",
         {0x3B, 0xB7, 0x94, 0x00, 0x81, 0x31, 0xFE, 0x65, 0x53, 0x50, 0x4B, 0x32, 0x33, 0x90, 0x00, 0xD1},
         Repeat(0xFF, 16)},
        {"WLK OrPKI Card 32K",
         {0x3B, 0xB8, 0x00, 0x00, 0x81, 0x31, 0xFA, 0x52, 0x57, 0x4C, 0x4B, 0x50, 0x55, 0x42, 0x43, 0x41, 0x00},
         mask32k},
        {"WLK GPKI Card 32K",
         {0x3B, 0xB8, 0x00, 0x00, 0x81, 0x31, 0xFA, 0x52, 0x57, 0x4C, 0x4B, 0x43, 0x49, 0x56, 0x43, 0x41, 0x00},
         mask32k},
        {"Dalkon MerCard 32K",
         {0x3B, 0xB8, 0x00, 0x00, 0x81, 0x31, 0xFA, 0x52, 0x56, 0x65, 0x78, 0x6F, 0x73, 0x56, 0x32, 0x32, 0x00},
         mask32k},
        {"Dalkon Vexos GP PKI Card",
         {0x3B, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x56, 0x65, 0x78, 0x6F, 0x73, 0x50, 0x4B, 0x49, 0x43, 0x61, 0x72,
          0x64, 0x00, 0x00, 0x00},
         Joined({{0xFF, 0xFF, 0x00, 0x00}, Repeat(0xFF, 14), {0x00, 0x00, 0x00}})},
    };
    return types;
}

const std::vector<TCardType>& RegisteredCardTypes() {
    static const std::vector<TCardType> types = [] {
        auto named = [](std::string_view name) {
            // The result of the search is dereferenced unchecked, so a name asked for here must
            // stand in CardTypes() letter for letter. Renaming an entry there means renaming it
            // here.
            return *std::find_if(CardTypes().begin(), CardTypes().end(),
                                 [&](const TCardType& type) { return type.name == name; });
        };
        // This is a copy, so the new name does not reach the entry in CardTypes().
        TCardType safeSign = named("CIVCA GP Card");
        safeSign.name = "SafeSignCard";
        return std::vector<TCardType>{named("Dalkon MerCard 32K"), named("WLK OrPKI Card 32K"),
                                      named("WLK GPKI Card 32K"), safeSign};
    }();
    return types;
}

std::filesystem::path CardLibraryPath() {
    TRegistry registry(HKEY_CURRENT_USER);
    // A missing key, a missing value and an empty string all lead to the default module below.
    if (registry.OpenKeyReadOnly(CardLibraryKey) && registry.ValueExists(CardLibraryValue)) {
        const std::string path = registry.ReadString(CardLibraryValue);
        if (!path.empty())
            return path;
    }
    return GetSpecialFolder(SpecialFolderSystem) + "/" + SharedModuleFileName("VexosPKCS11.dll");
}

// Readers without a card are dropped first. With three readers and a card in the second alone, the
// result is Obvious with that name; with cards in two, it is AskUser with both names; with none,
// the kind keeps its default NoCard.
TCardChoice ChooseCardReaderRule(const std::vector<TCardReader>& readers) {
    TCardChoice choice;
    for (const TCardReader& reader : readers)
        if (reader.cardPresent)
            choice.offered.push_back(reader.name);
    if (choice.offered.size() == 1) {
        choice.kind = TCardChoiceKind::Obvious;
        choice.reader = choice.offered.front();
        // The names are offered only for AskUser, so the list is emptied once the reader is
        // settled.
        choice.offered.clear();
    } else if (choice.offered.size() > 1) {
        choice.kind = TCardChoiceKind::AskUser;
    }
    return choice;
}

// Fills whatever the caller left empty, so the other methods can call the three members without
// testing them. A caller may replace just one of them, such as the reader service.
TCardAccess::TCardAccess(TCardLayerSetup setup) : setup_(std::move(setup)) {
    if (!setup_.libraryPath)
        setup_.libraryPath = CardLibraryPath;
    if (!setup_.readers)
        setup_.readers = MakePcscReaderService();
    if (!setup_.chooseReader)
        setup_.chooseReader = [](const std::vector<std::string>& readers) {
            return SecurityClientPrompts().ChooseCardReader(readers);
        };
}

// Covers a caller who loaded the library and did not unload it.
TCardAccess::~TCardAccess() {
    if (loaded_)
        UnloadCardLibrary();
}

// ---- readers and slots

uint32_t TCardAccess::CheckReaderService() {
    if (setup_.readers->EstablishContext() != 0)
        return CardNoReaderContext;
    std::vector<TCardReader> readers;
    const uint32_t listed = setup_.readers->ListReaders(readers);
    // The context is given back before the listing result is looked at, so a failed listing
    // releases it too.
    setup_.readers->ReleaseContext();
    if (listed != 0)
        return CardReaderListFailed;
    // Success is 0 here and not CardOk, because LoadCardLibrary takes a nonzero answer as the
    // failure.
    return readers.empty() ? static_cast<uint32_t>(CardNoReader) : 0;
}

// Can be called repeatedly: the library is loaded and initialised once, while the reader check and
// the slot list are done anew on every call.
uint32_t TCardAccess::LoadCardLibrary(int& slotCount) {
    slotCount = 0;
    if (const uint32_t code = CheckReaderService())
        return code;
    if (!loaded_) {
        const CK_RV rv = library_.Load(setup_.libraryPath());
        if (library_.ModuleMissing())
            return CardLibraryNotLoadable;
        if (rv != CKR_OK) {
            lastLibraryCode_ = rv;
            return CardLibraryFailed;
        }
        // Set before C_Initialize, so that UnloadCardLibrary and the destructor also release a
        // library whose initialisation failed.
        loaded_ = true;
        CK_C_INITIALIZE_ARGS args{};
        // Allows the library to use the locks of the operating system when several threads call
        // it.
        args.flags = CKF_OS_LOCKING_OK;
        const CK_RV initialised = p11()->C_Initialize(&args);
        if (initialised != CKR_OK) {
            std::fprintf(stderr, "vxlibP11::C_Initialize FAILE(%08lx)\n", initialised);
            lastLibraryCode_ = initialised;
            return CardLibraryFailed;
        }
    }
    // The old list goes first, so a failed listing leaves no slots rather than outdated ones. The
    // result is still CardOk then, with a slotCount of 0, and callers have to test the count as
    // well.
    slots_.clear();
    CK_ULONG count = 0;
    // CK_TRUE limits the list to slots with a token present. The first call asks for the number,
    // the second fills the array and sets count to what it wrote, which may be less if a card was
    // pulled in between.
    if (p11()->C_GetSlotList(CK_TRUE, nullptr, &count) == CKR_OK && count > 0) {
        std::vector<CK_SLOT_ID> listed(count);
        if (p11()->C_GetSlotList(CK_TRUE, listed.data(), &count) == CKR_OK)
            slots_.assign(listed.begin(), listed.begin() + static_cast<long>(std::min<CK_ULONG>(count, kMaxSlots)));
    }
    slotCount = static_cast<int>(slots_.size());
    return CardOk;
}

int TCardAccess::FindSlotByReader(const std::string& readerName, uint32_t& code) {
    int count = 0;
    code = LoadCardLibrary(count);
    if (code != CardOk)
        return 0;
    // Stands as the answer if the loop ends without a match.
    code = CardNoSlot;
    for (int number = 1; number <= count; ++number) {
        CK_SLOT_INFO info;
        // One slot that cannot be read ends the search, even if a later slot would match.
        if (p11()->C_GetSlotInfo(slots_[static_cast<size_t>(number - 1)], &info) != CKR_OK) {
            code = CardSlotInfoFailed;
            return 0;
        }
        // The description is a blank-padded field of 64 bytes.
        if (Pkcs11Text(info.slotDescription) == readerName) {
            code = CardOk;
            return number;
        }
    }
    return 0;
}

// pcsc-lite has no card database: there is nothing to introduce the types to.
void TCardAccess::IntroduceCardTypes() {}

// Runs in two halves: PC/SC picks the reader by name, then FindSlotByReader loads the library and
// turns the name into a slot number. PC/SC codes from the first half are passed on unchanged in
// code.
int TCardAccess::SelectCardSlot(uint32_t& code) {
    code = setup_.readers->EstablishContext();
    if (code != 0)
        return 0;
    IntroduceCardTypes();
    std::vector<TCardReader> readers;
    code = setup_.readers->ListReaders(readers);
    setup_.readers->ReleaseContext();
    if (code != 0)
        return 0;
    const TCardChoice choice = ChooseCardReaderRule(readers);
    std::string reader = choice.reader;
    if (choice.kind == TCardChoiceKind::NoCard) {
        // Having no card and being cancelled by the user get different PC/SC codes, so a caller
        // can tell them apart.
        code = static_cast<uint32_t>(SCARD_E_NO_SMARTCARD);
        return 0;
    }
    if (choice.kind == TCardChoiceKind::AskUser) {
        std::optional<std::string> chosen = setup_.chooseReader(choice.offered);
        if (!chosen) {
            code = static_cast<uint32_t>(SCARD_W_CANCELLED_BY_USER);
            return 0;
        }
        reader = *chosen;
    }
    return FindSlotByReader(reader.substr(0, kMaxReaderName), code);
}

// ---- sessions

uint32_t TCardAccess::OpenCardSession(int slotNumber, TCardSession& session) {
    // Reset before any check, so a failed call leaves a session whose valid flag is false.
    session = {};
    // With two slots listed, number 41 gets this code, while 3 or 0 gets CardSessionNotOpened from
    // the next check.
    if (slotNumber > static_cast<int>(kMaxSlots))
        return CardSlotNumberTooHigh;
    if (!loaded_ || slotNumber < 1 || slotNumber > static_cast<int>(slots_.size()))
        return CardSessionNotOpened;
    const CK_SLOT_ID slot = slots_[static_cast<size_t>(slotNumber - 1)];
    CK_SESSION_HANDLE handle = CK_INVALID_HANDLE;
    // PKCS#11 demands the serial flag for every session. The read/write flag is needed for
    // C_SetPIN, which CardSetPin calls on the same session.
    if (p11()->C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &handle) != CKR_OK)
        return CardSessionNotOpened;
    session = {slot, handle, true};
    return CardOk;
}

uint32_t TCardAccess::CloseCardSession(TCardSession& session) {
    if (!session.valid || !loaded_)
        return CardNoSession;
    p11()->C_CloseSession(session.handle);
    // Cleared whatever C_CloseSession answered, so a second close returns CardNoSession instead of
    // using the old handle.
    session = {};
    return CardOk;
}

uint32_t TCardAccess::UnloadCardLibrary() {
    if (!loaded_)
        return CardLibraryNotLoadable;
    // Finalising has to come before Unload, since the function is part of the library. The slot
    // IDs belong to this load and are dropped with it.
    p11()->C_Finalize(nullptr);
    loaded_ = false;
    slots_.clear();
    library_.Unload();
    return CardOk;
}

// ---- objects

uint32_t TCardAccess::FindCardObjects(CK_SESSION_HANDLE session, std::vector<CK_ATTRIBUTE>& templ,
                                      std::vector<CK_OBJECT_HANDLE>& objects) {
    // Answers the raw PKCS#11 code, where 0 is success. No match is also success, with an empty
    // list, so callers test both.
    objects.clear();
    const CK_RV rv = p11()->C_FindObjectsInit(session, templ.data(), templ.size());
    if (rv != CKR_OK)
        return static_cast<uint32_t>(rv);
    CK_OBJECT_HANDLE object;
    CK_ULONG found = 0;
    // Fetches one handle per call and stops at the first call that fails or finds nothing, or at
    // the cap.
    while (objects.size() < kMaxObjects && p11()->C_FindObjects(session, &object, 1, &found) == CKR_OK && found == 1)
        objects.push_back(object);
    // A session can run one search at a time; without this call the next C_FindObjectsInit on it
    // would fail.
    return static_cast<uint32_t>(p11()->C_FindObjectsFinal(session));
}

uint32_t TCardAccess::ReadAttribute(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type,
                                    std::string& value) {
    // With a null pValue the library reports just the length; the second call then fills a string
    // of that length.
    CK_ATTRIBUTE attribute{type, nullptr, 0};
    if (p11()->C_GetAttributeValue(session, object, &attribute, 1) != CKR_OK ||
        attribute.ulValueLen == CK_UNAVAILABLE_INFORMATION)
        return CardAttributeFailed;
    value.assign(attribute.ulValueLen, '\0');
    attribute.pValue = value.data();
    if (p11()->C_GetAttributeValue(session, object, &attribute, 1) != CKR_OK)
        return CardAttributeFailed;
    // The second call sets the length it really wrote, so the string is cut to that.
    value.resize(attribute.ulValueLen);
    return CardOk;
}

// The CKA_ID of the n-th certificate: that of the n-th public key (1 to 6),
// or the fixed IDs of the two authority certificates (10, 11).
uint32_t TCardAccess::CertificateId(const TCardSession& session, int n, std::string& id) {
    // These two need no search on the card, so they work for reading a certificate. UseCardKey
    // lets only 1 to 6 through.
    if (n == 10 || n == 11) {
        id = n == 10 ? "ROOTCACert" : "CACert";
        return CardOk;
    }
    if (n < 1 || n > 6)
        return CardIndexOutOfRange;
    CK_OBJECT_CLASS publicKey = CKO_PUBLIC_KEY;
    std::vector<CK_ATTRIBUTE> templ = {{CKA_CLASS, &publicKey, sizeof publicKey}};
    std::vector<CK_OBJECT_HANDLE> keys;
    // The index follows the order in which the library lists the public keys: n = 2 takes keys[1]
    // and needs at least two keys found.
    if (FindCardObjects(session.handle, templ, keys) != 0 || keys.size() < static_cast<size_t>(n))
        return CardNoObject;
    if (ReadAttribute(session.handle, keys[static_cast<size_t>(n - 1)], CKA_ID, id) != CardOk)
        return CardAttributeFailed;
    // Both the certificate search and the private key search use the ID returned here, so for the
    // third key they look for SIGN02 and not SIGN.
    if (n == 3 && id == "SIGN")
        id = "SIGN02";
    return CardOk;
}

// The caller picks the code for a failed search through searchFailure; a search that finds nothing
// gives CardNoObject either way.
uint32_t TCardAccess::FindPrivateKey(CK_SESSION_HANDLE session, const std::string& id, CK_OBJECT_HANDLE& key,
                                     uint32_t searchFailure) {
    CK_OBJECT_CLASS privateKey = CKO_PRIVATE_KEY;
    CK_KEY_TYPE rsa = CKK_RSA;
    // The template needs a non-const pointer, and it points into these locals, which therefore
    // have to outlive the search.
    std::string wantedId = id;
    std::vector<CK_ATTRIBUTE> templ = {{CKA_CLASS, &privateKey, sizeof privateKey},
                                       {CKA_KEY_TYPE, &rsa, sizeof rsa},
                                       {CKA_ID, wantedId.data(), wantedId.size()}};
    std::vector<CK_OBJECT_HANDLE> keys;
    if (FindCardObjects(session, templ, keys) != 0)
        return searchFailure;
    if (keys.empty())
        return CardNoObject;
    key = keys.front();
    return CardOk;
}

uint32_t TCardAccess::ReadCardCertificate(const TCardSession& session, int n, uint8_t* buffer, size_t& size) {
    if (!session.valid || !loaded_)
        return CardNoSession;
    CK_SLOT_INFO slotInfo;
    // The contents of the slot and token records are not used. The two calls give a slot or token
    // that does not answer its own code before any object is searched.
    if (p11()->C_GetSlotInfo(session.slot, &slotInfo) != CKR_OK)
        return CardSlotInfoFailed;
    CK_TOKEN_INFO tokenInfo;
    if (p11()->C_GetTokenInfo(session.slot, &tokenInfo) != CKR_OK)
        return CardTokenInfoFailed;
    std::string id;
    if (const uint32_t code = CertificateId(session, n, id); code != CardOk)
        return code;
    CK_OBJECT_CLASS certificate = CKO_CERTIFICATE;
    std::vector<CK_ATTRIBUTE> templ = {{CKA_CLASS, &certificate, sizeof certificate}, {CKA_ID, id.data(), id.size()}};
    std::vector<CK_OBJECT_HANDLE> certificates;
    if (FindCardObjects(session.handle, templ, certificates) != 0 || certificates.empty())
        return CardNoCertificateWithId;
    std::string value;
    if (ReadAttribute(session.handle, certificates.front(), CKA_VALUE, value) != CardOk)
        return CardAttributeFailed;
    // The certificate has been read from the card by now even when only its size is asked, so a
    // size query followed by a read does all the work twice.
    return HandOut(value, buffer, size);
}

// ---- login and key operations

uint32_t TCardAccess::GetDeviceStatus(CK_SESSION_HANDLE session, uint32_t code) {
    CK_SESSION_INFO info;
    if (p11()->C_GetSessionInfo(session, &info) != CKR_OK)
        return code;
    // The card's last status word: 63Cx (x tries left) or 6983 (blocked).
    const auto device = static_cast<uint32_t>(info.ulDeviceError);
    // Tests that both bits of 0x6000 are set: 0x63C2 and 0x6983 pass and replace the code, while
    // 0x9000 does not and the caller's code stays. The signed test lets through values with the
    // top bit set, as PC/SC error codes have.
    if ((device & 0x6000) == 0x6000 || static_cast<int32_t>(device) < 0)
        return device;
    return code;
}

uint32_t TCardAccess::CardLogin(const TCardSession& session, std::string_view pin) {
    if (!session.valid || !loaded_)
        return CardNoSession;
    std::string text(pin);
    CK_RV rv = p11()->C_Login(session.handle, CKU_USER, Pin(text), text.size());
    // A session already logged in would not have the PIN checked, so it is logged out and the
    // login repeated with the given PIN.
    if (rv == CKR_USER_ALREADY_LOGGED_IN) {
        p11()->C_Logout(session.handle);
        rv = p11()->C_Login(session.handle, CKU_USER, Pin(text), text.size());
        if (rv != CKR_OK)
            rv = GetDeviceStatus(session.handle, static_cast<uint32_t>(rv));
    } else if (rv == CKR_PIN_INCORRECT || rv == CKR_PIN_LOCKED) {
        rv = GetDeviceStatus(session.handle, static_cast<uint32_t>(rv));
    }
    // Wipes the local copy on success and failure alike; the caller's own PIN text is not touched.
    WipeSecret(text.data(), text.size());
    return rv == CKR_OK ? static_cast<uint32_t>(CardOk) : static_cast<uint32_t>(rv);
}

// Shared frame of signing and decrypting: log in, find the n-th key, check the buffer, run the
// operation, log out. The size query goes through the login as well, so the size protocol logs in
// twice.
uint32_t TCardAccess::UseCardKey(const TCardSession& session, int n, std::string_view pin, uint32_t searchFailure,
                                 uint8_t* buffer, size_t& size, const TKeyOperation& operation) {
    if (n < 1 || n > 6)
        return CardIndexOutOfRange;
    if (!session.valid || !loaded_)
        return CardNoSession;
    std::string text(pin);
    const CK_RV login = p11()->C_Login(session.handle, CKU_USER, Pin(text), text.size());
    WipeSecret(text.data(), text.size());
    if (login != CKR_OK && login != CKR_USER_ALREADY_LOGGED_IN)
        return GetDeviceStatus(session.handle, static_cast<uint32_t>(login));
    // From here on each return has to go through this helper, or the card would stay logged in
    // after the call.
    const auto logoutWith = [&](uint32_t code) {
        p11()->C_Logout(session.handle);
        return code;
    };
    // The key of the n-th certificate, paired with it by CKA_ID.
    std::string id;
    CK_OBJECT_HANDLE key = CK_INVALID_HANDLE;
    if (CertificateId(session, n, id) != CardOk)
        return logoutWith(CardNoObject);
    if (const uint32_t found = FindPrivateKey(session.handle, id, key, searchFailure); found != CardOk)
        return logoutWith(found);
    // An RSA result is at most as long as the modulus, 256 bytes for a 2048-bit key. That length
    // is used as the size needed, so the operation is not started for a size query.
    std::string modulus;
    if (ReadAttribute(session.handle, key, CKA_MODULUS, modulus) != CardOk)
        return logoutWith(CardAttributeFailed);
    // For decryption this asks for more room than the unwrapped key takes up in the end.
    if (buffer == nullptr || size < modulus.size()) {
        const uint32_t code = buffer == nullptr ? CardOk : CardBufferTooSmall;
        size = modulus.size();
        return logoutWith(code);
    }
    // Goes in as the room available and comes back as the bytes written; size is left alone if the
    // operation fails.
    CK_ULONG written = size;
    const CK_RV rv = operation(key, buffer, &written);
    if (rv != CKR_OK)
        return logoutWith(static_cast<uint32_t>(rv));
    size = written;
    return logoutWith(CardOk);
}

uint32_t TCardAccess::SignDigestOnCard(const TCardSession& session, int n, std::string_view digest, uint8_t* buffer,
                                       size_t& size, std::string_view pin) {
    return UseCardKey(session, n, pin, CardNoObject, buffer, size,
                      [&](CK_OBJECT_HANDLE key, uint8_t* out, CK_ULONG* outSize) {
                          // CKM_RSA_PKCS pads and signs the bytes as they are, without hashing or
                          // naming the algorithm, so the SHA-1 prefix is put in front here. The
                          // digest must therefore come in bare.
                          std::string digestInfo(Sha1DigestInfoPrefix);
                          digestInfo += digest;
                          CK_MECHANISM mechanism{CKM_RSA_PKCS, nullptr, 0};
                          CK_RV rv = p11()->C_SignInit(session.handle, &mechanism, key);
                          if (rv == CKR_OK)
                              rv = p11()->C_Sign(session.handle, reinterpret_cast<CK_BYTE*>(digestInfo.data()),
                                                 digestInfo.size(), out, outSize);
                          return rv;
                      });
}

uint32_t TCardAccess::DecryptOnCard(const TCardSession& session, int n, std::string_view wrappedKey, uint8_t* buffer,
                                    size_t& size, std::string_view pin) {
    // Differs from signing in the code for a failed key search: CardLibraryFailed here,
    // CardNoObject there.
    return UseCardKey(session, n, pin, CardLibraryFailed, buffer, size,
                      [&](CK_OBJECT_HANDLE key, uint8_t* out, CK_ULONG* outSize) {
                          std::string wrapped(wrappedKey);
                          CK_MECHANISM mechanism{CKM_RSA_PKCS, nullptr, 0};
                          CK_RV rv = p11()->C_DecryptInit(session.handle, &mechanism, key);
                          if (rv == CKR_OK)
                              rv = p11()->C_Decrypt(session.handle, reinterpret_cast<CK_BYTE*>(wrapped.data()),
                                                    wrapped.size(), out, outSize);
                          return rv;
                      });
}

uint32_t TCardAccess::CardSetPin(const TCardSession& session, std::string_view oldPin, std::string_view newPin) {
    if (!session.valid || !loaded_)
        return CardNoSession;
    std::string oldText(oldPin), newText(newPin);
    // No login comes first: C_SetPIN checks the old PIN itself. After a failure GetDeviceStatus
    // can turn the code into the card's status word, such as the tries left.
    const CK_RV rv = p11()->C_SetPIN(session.handle, Pin(oldText), oldText.size(), Pin(newText), newText.size());
    WipeSecret(oldText.data(), oldText.size());
    WipeSecret(newText.data(), newText.size());
    return rv == CKR_OK ? static_cast<uint32_t>(CardOk) : GetDeviceStatus(session.handle, static_cast<uint32_t>(rv));
}

uint32_t TCardAccess::GetTokenSerial(const TCardSession& session, uint8_t* buffer, size_t& size) {
    // Comes before the session check, so a size query answers 16 even without a session. A buffer
    // under 16 bytes is refused even if the serial number would fit.
    if (buffer == nullptr || size < kSerialSize) {
        const uint32_t code = buffer == nullptr ? CardOk : CardBufferTooSmall;
        size = kSerialSize;
        return code;
    }
    if (!session.valid || !loaded_)
        return CardNoSession;
    CK_TOKEN_INFO info;
    if (p11()->C_GetTokenInfo(session.slot, &info) != CKR_OK)
        return CardTokenInfoFailed;
    // The field is 16 bytes, blank-padded; a NUL ends it early.
    const size_t length = strnlen(reinterpret_cast<const char*>(info.serialNumber), kSerialSize);
    // Sets size to the trimmed length, so a serial number of 10 characters gives 10 after a size
    // query that said 16.
    return HandOut(Pkcs11Text(info.serialNumber, length), buffer, size);
}

TCardAccess& vxlibP11() {
    // Built on first use and kept until the program ends, when its destructor unloads a library
    // still loaded.
    static TCardAccess layer;
    return layer;
}

TDigestInfoSigner CardDigestInfoSigner(TCardAccess& layer, const TCardSession& session, std::string pin) {
    return [&layer, &session, pin = std::move(pin)](std::string_view digestInfo) {
        // SignDigestOnCard adds the prefix itself, so it is taken off here. The input has to start
        // with it; substr throws std::out_of_range if the input is shorter.
        const std::string_view digest = digestInfo.substr(Sha1DigestInfoPrefix.size());
        size_t size = 0;
        uint32_t code = layer.SignDigestOnCard(session, 1, digest, nullptr, size, pin);
        std::string signature(size, '\0');
        // A wrong PIN already fails in the size query, so the second login is skipped and the
        // mistake costs one try, not two.
        if (code == CardOk)
            code = layer.SignDigestOnCard(session, 1, digest, reinterpret_cast<uint8_t*>(signature.data()), size, pin);
        // Empty if the size query failed, but full length if the second call did, so the code
        // decides whether the signature counts.
        signature.resize(size);
        return TDigestSignature{code == CardOk ? 0 : code, signature};
    };
}

TCardOperation::TCardOperation(const TCardOperationSetup& setup, TCardAccess& layer) : card(layer) {
    int slot = card.SelectCardSlot(code);
    // Slot 0 covers each way the selection can fail, the user's cancel included.
    if (slot == 0 && setup.fallback == TSlotFallback::LastSlot) {
        int count = 0;
        code = card.LoadCardLibrary(count);
        // LoadCardLibrary answers CardOk with no slots too. Otherwise the count is also the number
        // of the last slot: with three slots, slot 3.
        if (code == CardOk && count == 0)
            code = CardNoSlot;
        slot = code == CardOk ? count : 0;
    }
    // Skipped for slot 0, which keeps the code of the failed selection. sessionTries has to be at
    // least 1 for code to tell whether a session was opened.
    for (int tries = 0; slot != 0 && tries < setup.sessionTries; ++tries) {
        code = card.OpenCardSession(slot, session);
        if (code == CardOk)
            break;
        if (setup.pauseAfterFailedTry)
            setup.pauseAfterFailedTry();
    }
    code = CardResult(code);
}

TCardOperation::~TCardOperation() {
    // The session is closed first, because closing needs the library still loaded.
    if (session.valid)
        card.CloseCardSession(session);
    // Ends the library for everyone using this layer, so two operations on one layer must not
    // overlap. If nothing was loaded, the call just returns a code, which is ignored.
    card.UnloadCardLibrary();
}

namespace {

// A reading operation of the layer run by the size protocol: the size, then the bytes.
uint32_t ReadBySize(const std::function<uint32_t(uint8_t* buffer, size_t& size)>& read, std::string& bytes) {
    size_t size = 0;
    uint32_t result = read(nullptr, size);
    bytes.assign(size, '\0');
    if (result == CardOk)
        result = read(reinterpret_cast<uint8_t*>(bytes.data()), size);
    // Cut to what the second call wrote: an unwrapped key of 16 bytes shrinks from the 256 asked
    // for with a 2048-bit key. After a failure the string is empty.
    bytes.resize(result == CardOk ? size : 0);
    return CardResult(result);
}

} // namespace

uint32_t TCardOperation::ReadCertificate(int n, std::string& der) {
    return ReadBySize([&](uint8_t* buffer, size_t& size) { return card.ReadCardCertificate(session, n, buffer, size); },
                      der);
}

// Both passes log in with the PIN and log out again; the first stops after the key's modulus is
// read, the second decrypts.
uint32_t TCardOperation::Unwrap(int n, std::string_view wrappedKey, std::string_view pin, std::string& key) {
    return ReadBySize(
        [&](uint8_t* buffer, size_t& size) { return card.DecryptOnCard(session, n, wrappedKey, buffer, size, pin); },
        key);
}

uint32_t TCardOperation::TokenSerial(std::string& serial) {
    return ReadBySize([&](uint8_t* buffer, size_t& size) { return card.GetTokenSerial(session, buffer, size); },
                      serial);
}
