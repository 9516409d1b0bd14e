#pragma once
// The tax signing object: finds the certificate of a participant (id code)
// and an ID number in the current user's "MY" store, in a PFX file the user
// picks or on a PKCS#11 token, signs the content with it (SHA-1, RSA) and
// gives the PKCS#7 SignedData as 64-column Base64 text; every failure
// leaves a code (ErrorText) and an empty result.
//
// Texts are UTF-8; the content is taken as the bytes to sign.
#include "modules/rusktax/CertView.h"
#include "modules/rusktax/Participants.h"
#include "modules/rusktax/RuskTaxPrompts.h"
#include "platform/CertStore.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The folder of the token makers' PKCS#11 libraries: HKEY_CURRENT_USER
// "Software\Ovex\RuskTax3" string "TokenFolder", else the program folder.
std::filesystem::path TokenLibraryFolder();

struct TCapiSetup {
    std::function<time_t()> now;                    // default: the clock
    std::function<void(int milliseconds)> wait;     // default: sleeps
    std::function<std::filesystem::path()> tokenFolder; // default: TokenLibraryFolder
    IRuskTaxPrompts* prompts = nullptr;             // default: RuskTaxPrompts()
};

inline constexpr int WrongPfxPasswordPenaltyMs = 5000;

class CAPI {
public:
    explicit CAPI(TCapiSetup setup = {});

    std::string Sign(std::string_view content, std::string_view idCode, std::string_view idNumber);
    int SetDefaultCertPath(const std::string& path);
    // Only after a signature for an id code that begins with "2" (a PFX file).
    std::string SignerCertPath() const;
    std::string SignerCertFileName() const;
    int ErrorCode() const { return errorCode_; }
    std::string ErrorMsg() const;
    // The view of the certificate of the last search; nullptr while none.
    const TCertView* View() const { return view_ ? &*view_ : nullptr; }
    const std::string& DefaultCertPath() const { return defaultCertPath_; }

private:
    const TParticipantRow& Row() const { return *ParticipantRow(rowIndex_); }
    void SearchAndSign();
    void SearchStore();
    void SearchPfxFile();
    uint32_t ImportPfx(std::string_view bytes);
    void SearchPfxStore();
    void SearchToken();
    void SignWithCryptoApi();
    void SignWithToken();
    std::filesystem::path TokenLibraryPath() const;
    TPassphrasePrompt PassphrasePrompt() const;

    TCapiSetup setup_;
    int errorCode_ = 0;
    int rowIndex_ = 0;
    std::string content_;
    std::string idNumber_;
    std::string pattern_;
    std::string cachedPattern_;
    std::string lastIdCode_;
    std::optional<TCertEntry> selected_;
    std::optional<TCertView> view_;
    std::unique_ptr<TCertStore> pfxStore_;
    std::string signedData_;
    std::string defaultCertPath_;
    std::string signerCertPath_;
    std::string signerCertFileName_;
    std::string tokenKeyLabel_;
    long tokenSlot_ = -1;
    std::string tokenModulus_;
};
