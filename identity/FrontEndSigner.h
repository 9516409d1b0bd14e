#pragma once
// The login signer of the program: the tax-server requests sign through the
// citizen card's front-end and the certificate modules' front-ends.
#include "identity/LoginSigner.h"

class TFrontEndSigner : public TLoginSigner {
public:
    std::string SecClientSignTextAskPIN(const std::string& text) override;
    std::string SecClientErrorText() override;
    std::string CertSignText(int issuerIndex, const std::string& issuerCode, const std::string& subject,
                             const std::string& text) override;
    std::string CertErrorText(int issuerIndex) override;
};

// Points LoginSigner at the front-ends (program start).
void InstallFrontEndSigner();
// Program exit: the front-ends' references released and their secrets wiped.
void FinalizeFrontEnds();
