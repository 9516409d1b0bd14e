#pragma once
// The card access layer of the security client: it finds the PKCS#11 slot
// of the card the user chose, opens sessions, reads certificates, logs in,
// signs SHA-1 digests and unwraps keys on the card, changes the PIN and
// reads the token's serial number. Every card operation of a class runs the
// frame SelectCardSlot, OpenCardSession, the operation, CloseCardSession,
// UnloadCardLibrary, so the card maker's library is loaded, initialised,
// finalised and unloaded once per operation.
//
// Results are the layer's codes (CardOk on success), PKCS#11 and PC/SC codes
// passed through, or the card's status word after a failed login. Reading
// operations follow one size protocol: without a buffer they answer the
// size needed and CardOk; with a smaller buffer CardBufferTooSmall and the
// size needed; otherwise they fill the buffer and answer the size written.
#include "modules/securityclient/CardReaderService.h"
#include "platform/Pkcs11Library.h"
#include "platform/SignedMessage.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum TCardCode : uint32_t {
    CardOk = 0x9000,
    CardNoCertificateWithId = 0x7014,
    CardLibraryNotLoadable = 0x7301,
    CardSlotNumberTooHigh = 0x7303,
    CardNoSlot = 0x8301,
    CardNoSession = 0x8302,
    CardSessionNotOpened = 0x8304,
    CardBufferTooSmall = 0x8307,
    CardNoObject = 0x8308,
    CardLibraryFailed = 0x8309,
    CardSlotInfoFailed = 0x830B,
    CardTokenInfoFailed = 0x830C,
    CardAttributeFailed = 0x830F,
    CardIndexOutOfRange = 0x8310,
    CardNoReader = 0x8401,
    CardNoReaderContext = 0x8402,
    CardReaderListFailed = 0x8403,
};

// A card type introduced to the smart-card database and registered by the module.
struct TCardType {
    const char* name;
    std::vector<uint8_t> atr;
    std::vector<uint8_t> atrMask;
};
// In the order of introduction.
const std::vector<TCardType>& CardTypes();
// The types the module's registration writes, in its order: three of the
// table and "SafeSignCard" with the ATR and mask of "CIVCA GP Card".
const std::vector<TCardType>& RegisteredCardTypes();

// The setting that names the card maker's PKCS#11 module: HKEY_CURRENT_USER
// "Software\Ovex\WLKSecurityClient", string "CardLibrary", an absolute path.
inline constexpr const char* CardLibraryKey = "Software\\Ovex\\WLKSecurityClient";
inline constexpr const char* CardLibraryValue = "CardLibrary";
// The module of the setting; without one, "libVexosPKCS11.so" in the
// program's module folder.
std::filesystem::path CardLibraryPath();

// How the reader of the card is chosen, from the readers listed.
enum class TCardChoiceKind { NoCard, Obvious, AskUser };
struct TCardChoice {
    TCardChoiceKind kind = TCardChoiceKind::NoCard;
    std::string reader;                // Obvious: the one reader holding a card
    std::vector<std::string> offered;  // AskUser: the readers holding a card, in list order
};
// The user is asked only when more than one reader holds a card.
TCardChoice ChooseCardReaderRule(const std::vector<TCardReader>& readers);

struct TCardSession {
    CK_SLOT_ID slot = 0;
    CK_SESSION_HANDLE handle = CK_INVALID_HANDLE;
    bool valid = false;
};

struct TCardLayerSetup {
    std::function<std::filesystem::path()> libraryPath = CardLibraryPath;
    std::shared_ptr<ICardReaderService> readers;                                 // default: pcsc-lite
    std::function<std::optional<std::string>(const std::vector<std::string>&)> chooseReader; // default: the module's prompts
};

class TCardAccess {
public:
    explicit TCardAccess(TCardLayerSetup setup = {});
    ~TCardAccess();
    TCardAccess(const TCardAccess&) = delete;
    TCardAccess& operator=(const TCardAccess&) = delete;

    // The slot number (from 1) of the card the user confirmed; 0 on failure,
    // with the code in `code`.
    int SelectCardSlot(uint32_t& code);
    uint32_t OpenCardSession(int slotNumber, TCardSession& session);
    uint32_t CloseCardSession(TCardSession& session);
    uint32_t UnloadCardLibrary();

    uint32_t ReadCardCertificate(const TCardSession& session, int n, uint8_t* buffer, size_t& size);
    uint32_t CardLogin(const TCardSession& session, std::string_view pin);
    uint32_t SignDigestOnCard(const TCardSession& session, int n, std::string_view digest, uint8_t* buffer,
                              size_t& size, std::string_view pin);
    uint32_t DecryptOnCard(const TCardSession& session, int n, std::string_view wrappedKey, uint8_t* buffer,
                           size_t& size, std::string_view pin);
    uint32_t CardSetPin(const TCardSession& session, std::string_view oldPin, std::string_view newPin);
    uint32_t GetTokenSerial(const TCardSession& session, uint8_t* buffer, size_t& size);

    // Steps the operations above are built of.
    uint32_t LoadCardLibrary(int& slotCount);
    int FindSlotByReader(const std::string& readerName, uint32_t& code);
    void IntroduceCardTypes();
    uint32_t CheckReaderService();
    uint32_t GetDeviceStatus(CK_SESSION_HANDLE session, uint32_t code);
    uint32_t FindCardObjects(CK_SESSION_HANDLE session, std::vector<CK_ATTRIBUTE>& templ,
                             std::vector<CK_OBJECT_HANDLE>& objects);

    bool Loaded() const { return loaded_; }
    ICardReaderService& Readers() { return *setup_.readers; }
    // The reader list of the operations from here on.
    void UseReaderService(std::shared_ptr<ICardReaderService> readers) { setup_.readers = std::move(readers); }

private:
    CK_FUNCTION_LIST* p11() const { return library_.Functions(); }
    uint32_t CertificateId(const TCardSession& session, int n, std::string& id);
    uint32_t FindPrivateKey(CK_SESSION_HANDLE session, const std::string& id, CK_OBJECT_HANDLE& key,
                            uint32_t searchFailure);
    uint32_t ReadAttribute(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type,
                           std::string& value);
    using TKeyOperation = std::function<CK_RV(CK_OBJECT_HANDLE key, uint8_t* out, CK_ULONG* outSize)>;
    uint32_t UseCardKey(const TCardSession& session, int n, std::string_view pin, uint32_t searchFailure,
                        uint8_t* buffer, size_t& size, const TKeyOperation& operation);

    TCardLayerSetup setup_;
    TPkcs11Library library_;
    bool loaded_ = false;
    CK_RV lastLibraryCode_ = CKR_OK;
    std::vector<CK_SLOT_ID> slots_;
};

// The module's one card layer.
TCardAccess& vxlibP11();

// Signs DigestInfos with the signature key (index 1) of the card in the
// session by the size protocol; the code is 0 or the layer's. The layer and
// the session must outlive the signer.
TDigestInfoSigner CardDigestInfoSigner(TCardAccess& layer, const TCardSession& session, std::string pin);

// The code of a class for a code of the layer: 0 for CardOk.
inline uint32_t CardResult(uint32_t cardCode) { return cardCode == CardOk ? 0 : cardCode; }

// Where a card operation goes when the choice of the card fails (also by
// the user's cancel): nowhere, or on to the last slot holding a token.
enum class TSlotFallback { None, LastSlot };

struct TCardOperationSetup {
    TSlotFallback fallback = TSlotFallback::None;
    int sessionTries = 1;
    std::function<void()> pauseAfterFailedTry; // after each failed try of opening the session
};

// One card operation: the session opened on the chosen card, closed and the
// card library unloaded whatever happens. `code` is 0 or the failing step's.
class TCardOperation {
public:
    explicit TCardOperation(const TCardOperationSetup& setup = {}, TCardAccess& layer = vxlibP11());
    ~TCardOperation();
    TCardOperation(const TCardOperation&) = delete;
    TCardOperation& operator=(const TCardOperation&) = delete;

    // The n-th certificate by the size protocol.
    uint32_t ReadCertificate(int n, std::string& der);
    // The key that the n-th key unwraps, by the size protocol.
    uint32_t Unwrap(int n, std::string_view wrappedKey, std::string_view pin, std::string& key);
    uint32_t TokenSerial(std::string& serial);

    TCardAccess& card;
    TCardSession session;
    uint32_t code = 0;
};
