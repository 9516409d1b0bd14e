#pragma once
// What the tax-server requests ask of the login's identity front-ends: a
// signature over a text by the citizen card or by the financial
// certificate's module, with the module's error text when it did not sign.
// The program body installs the front-ends; tests install their own.
#include <string>

class TLoginSigner {
public:
    virtual ~TLoginSigner() = default;

    // The citizen card's Base64 signed data over `text`, the PIN asked in
    // the PIN dialog (Chinese language setting) until the card signs or the
    // user cancels; empty when it did not sign.
    virtual std::string SecClientSignTextAskPIN(const std::string& text) = 0;
    // The card's last error text, in Chinese.
    virtual std::string SecClientErrorText() = 0;

    // The Base64 signed data over `text` by the module that issuerIndex
    // selects (50 or below the certificate-authority module, 51 to 100 the
    // P7 client, above 100 the e-tax module), with the issuer code and the
    // subject; empty when it did not sign.
    virtual std::string CertSignText(int issuerIndex, const std::string& issuerCode, const std::string& subject,
                                     const std::string& text) = 0;
    // That module's error text.
    virtual std::string CertErrorText(int issuerIndex) = 0;
};

// The front-ends of the program; nullptr until the program body sets them.
extern TLoginSigner* LoginSigner;
