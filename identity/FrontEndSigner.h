#pragma once
// The login signer of the program: the tax-server requests sign through the
// citizen card's front-end and the certificate modules' front-ends.
#include "identity/CardSteps.h"
#include "identity/LoginSigner.h"

class TFrontEndSigner : public TLoginSigner {
public:
    std::string SecClientSignTextAskPIN(const std::string& text) override;
    std::string SecClientErrorText() override;
    std::string CertSignText(int issuerIndex, const std::string& issuerCode, const std::string& subject,
                             const std::string& text) override;
    std::string CertErrorText(int issuerIndex) override;
};

// The card steps over the citizen card's security client and the health
// card's server, whose password dialog is asked through UI().
class TFrontEndCardSteps : public TCardSteps {
public:
    std::string SecClientSignText(const std::string& text, std::string_view pin) override;
    void HealthCardCreate(bool showStep) override;
    std::string HealthCardGetBasicData() override;
    std::string HealthCardGetRandom() override;
    std::string HealthCardLogin(const std::string& password = {}) override;
    std::string HealthCardEncrypt(std::string_view text) override;
    std::string HealthCardBasicEncrypt(const std::string& text) override;
    int32_t HealthCardResultCode() override;
    std::string HealthCardVersion() override;
    std::string HealthCardRandom() override;
    std::string HealthCardErrorText() override;
    void SetPasswordNeedsPictureCode(bool on) override;
};

// Points LoginSigner and CardSteps at the front-ends (program start).
void InstallFrontEndSigner();
// Program exit: CardSteps cleared, the front-ends' references released and
// their secrets wiped.
void FinalizeFrontEnds();
