#pragma once
// The credential object: signs the login text "<TBS><Nonce>…</Nonce>
// <AAData>…</AAData></TBS>" (with the card's serial number when asked) like
// SignedData does, keeps it only when the certificate it carries verifies
// it, and changes the card's PIN.
#include "modules/securityclient/SignedData.h"

#include "platform/components/WLKSECURITYCLIENTLib_TLB.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Result codes of the object.
inline constexpr uint32_t AuthUserNoPin = 0x86101002;
inline constexpr uint32_t AuthUserBadNonce = 0x86101003;
inline constexpr uint32_t AuthUserBadAAData = 0x86101004;

// The text signed: the filled template, and a NUL byte after it.
std::string CredentialContent(std::string_view nonce, std::string_view aaData);

// 0 when the signature of the message's first signer verifies with the
// certificate the message carries; else the platform's code of the failure,
// mapped to 0xCC01 to 0xCC09 where it has a credential code.
uint32_t VerifyCredential(std::string_view der);

// The pause between the tries of ChangePin to open the card session; an
// empty function puts the real one (a sleep) back.
using TCardRetryPause = std::function<void(std::chrono::milliseconds)>;
void SetCardRetryPause(TCardRetryPause pause);

class TAuthUser : public TCountedComObject<IAuthUser> {
public:
    HRESULT MakeCredential(const TClientValue& nonce, const TClientValue& aaData, const std::u16string& pin,
                           uint32_t& resultCode) override;
    HRESULT get_Credential(std::vector<uint8_t>& value) override;
    HRESULT InitializeCAPI(const std::u16string& providerName, const std::u16string& containerName,
                           int32_t keySpec, const std::optional<std::vector<uint8_t>>& keyHash,
                           uint32_t& resultCode) override;
    HRESULT get_CredentialB64(std::u16string& value) override;
    HRESULT Reset() override;
    HRESULT put_withCardSN(const std::u16string& value) override;
    HRESULT SetReinsert(int16_t mode, int16_t timeout, const std::u16string& extParam) override;
    HRESULT ChangePin(const std::u16string& oldPin, const std::u16string& newPin,
                      uint32_t& resultCode) override;
    HRESULT get_LastError(int32_t& value) override;

private:
    uint32_t Make(const TClientValue& nonce, const TClientValue& aaData, const std::string& pin);
    static uint32_t ChangeCardPin(const std::string& oldPin, const std::string& newPin);

    TSignerKey key_;
    std::optional<std::string> credential_;
    bool withCardSN_ = false;
    int16_t reinsertMode_ = 0;
    int16_t reinsertTimeout_ = 0;
};
