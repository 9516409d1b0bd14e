#pragma once
// COvex, the e-tax signing object: finds a taxpayer's signing certificate in
// the current user's "MY" store (by unit and holder text, or by issuer and
// serial number) or in a PFX file the user picks, and gives the Base64 text
// of a PKCS#7 SignedData over the content; imports, exports and requests
// certificates. Every operation leaves its code (0 on success) for
// ErrorCode and ErrorMsg; a failed one gives an empty text.
//
// Texts are UTF-8; the content is signed as its UTF-8 bytes.
#include "modules/ovexcom/OvexCertInfo.h"
#include "modules/ovexcom/OvexCertSearch.h"
#include "modules/ovexcom/OvexMessages.h"
#include "modules/ovexcom/OvexPrompts.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Units whose certificate always comes from a PFX file, and units whose
// store search may fall back to one.
inline constexpr std::array<std::string_view, 1> PfxOnlyUnits{"The Capital Group"};
inline constexpr std::array<std::string_view, 2> StoreThenPfxUnits{"Dah Chang Security Co., Ltd.", "MegaSecurities"};

inline constexpr uint32_t OvexNoSerialCert = 0xE0000001;
inline constexpr uint32_t OvexNoPath = 0xE0000007;
inline constexpr uint32_t OvexImportFailed = 0xE0000008;
inline constexpr uint32_t OvexExportFailed = 0xE0000009;
inline constexpr uint32_t OvexStoreFailed = 0xE000000A;
inline constexpr uint32_t OvexNotP7B = 0xE000000E;
inline constexpr uint32_t OvexContainerFailed = 0xE0000010;
inline constexpr uint32_t OvexCancelled = 0xE0000012;
inline constexpr uint32_t OvexWrongPassword = 0xE0000014;
// The platform's code of a cancelled wizard (ERROR_CANCELLED).
inline constexpr uint32_t OvexWizardCancelled = 0x800704C7;

inline constexpr const char* OvexVersionText = "0, 0, 1, 7";
inline constexpr size_t ServiceNumberLength = 19;

// The challenge password of GenP10's requests: HKEY_CURRENT_USER
// "Software\Ovex\WlkOvexCOM" string "ChallengePassword", else "1234".
std::string ChallengePassword();

// The bytes of the file; nullopt when it is missing or cannot be read.
std::optional<std::string> ReadPfxFile(const std::string& path);

struct TOvexSetup {
    std::function<time_t()> now;    // default: the clock
    IOvexPrompts* prompts = nullptr; // default: OvexPrompts()
};

class COvex {
public:
    explicit COvex(TOvexSetup setup = {});

    std::string Sign(std::string_view content, std::string_view unit, std::string_view cn, std::string_view arcId);
    std::string SignByOUCN(std::string_view content, std::string_view unit, std::string_view cn);
    std::string SignBySN(std::string_view content, std::string_view serialHex);
    std::string SignByPFX(const std::string& path, const std::string& password, std::string_view content,
                          std::string_view unit, std::string_view cn, std::string_view arcId);

    // Results: 0, or the code of the failure (ErrorCode holds the platform's).
    uint32_t Import(const std::string& path, const std::string& password, uint32_t flag);
    uint32_t Export(const std::string& path, const std::string& password, std::string_view unit,
                    std::string_view cn, uint32_t flag);
    uint32_t ImportP7B(const std::string& provider, const std::string& container, std::string_view p7b64);
    // The Base64 PKCS#10 request over the container's signature key.
    std::string GenP10(const std::string& provider, const std::string& container, uint32_t flag);

    uint32_t ErrorCode() const { return errorCode_; }
    std::string ErrorMsg() const { return OvexErrorMessage(errorCode_, displayLang_, serviceNumber_); }
    // 0 Chinese, 1 English; others change nothing.
    void SetDisplayLang(unsigned code);
    uint16_t DisplayLang() const { return displayLang_; }
    const TCertInfo& Info() const { return info_; }
    bool OtherIssuerFound() const { return search_.otherIssuerFound; }
    bool OtherHolderFound() const { return search_.otherHolderFound; }

    int32_t debug = 0;
    int32_t extraCA = 0;
    const std::string& ServiceNumber() const { return serviceNumber_; }
    // Keeps the first 19 characters.
    void SetServiceNumber(const std::string& number);

private:
    IOvexPrompts& Prompts() const;
    TPassphrasePrompt PinPrompt() const;
    TSearchRules Rules() const;
    void Reset();
    std::string SignFromStore(std::string_view content, std::string_view unit, std::string_view cn,
                              std::string_view arcId);
    const TCertEntry* SearchUnit(const TCertStore& store, std::string_view unit, std::string_view cn,
                                 std::string_view arcId);
    std::string SignFound(std::string_view content, const TCertEntry& entry, const TPassphrasePrompt& prompt);
    bool AskForPfxFile() const;
    void DebugBox(const std::string& text, const std::string& caption = {}) const;
    std::string SaveExport(const TCertEntry& entry, const std::string& path, const TSecretText& password);
    uint32_t AddAuthorityCertificate(const std::string& der);
    std::string RequestOver(EVP_PKEY* key);

    TOvexSetup setup_;
    uint32_t errorCode_ = 0;
    TUnitSearch search_;
    TCertInfo info_;
    std::string serviceNumber_;
    uint16_t displayLang_ = LangChinese;
};
