#pragma once
// The card steps of the own downloads that the login signer
// (identity/LoginSigner.h) does not cover: the citizen card signing with the
// PIN taken at login, and the health card's reading, login and encryption
// steps. The program body installs the card front-ends; tests install their
// own.
#include <cstdint>
#include <string>
#include <string_view>

class TCardSteps {
public:
    virtual ~TCardSteps() = default;

    // The citizen card's Base64 signed data over `text` with the PIN, no
    // dialog; the result code goes to CardResultCode (0 success).
    virtual std::string SecClientSignText(const std::string& text, std::string_view pin) = 0;

    // The health card. Each step sets the result code (0 success) and the
    // name of the step; a failing call of the card server may raise.
    virtual void HealthCardCreate(bool showStep) = 0;
    // "ID,card number,name,..." as read from the card (UTF-8).
    virtual std::string HealthCardGetBasicData() = 0;
    virtual std::string HealthCardGetRandom() = 0;
    // The signature over version + random number, the registration password
    // asked in the password dialog when none is given (it then stays in
    // HealthCardPassword); empty on failure.
    virtual std::string HealthCardLogin(const std::string& password = {}) = 0;
    // The card server's encryption of the password and of the basic data (bytes).
    virtual std::string HealthCardEncrypt(std::string_view text) = 0;
    virtual std::string HealthCardBasicEncrypt(const std::string& text) = 0;
    virtual int32_t HealthCardResultCode() = 0;
    // The version and the random number read at the last login.
    virtual std::string HealthCardVersion() = 0;
    virtual std::string HealthCardRandom() = 0;
    // "[" + code + "] " + step name + the code's text.
    virtual std::string HealthCardErrorText() = 0;
    // Whether the next password dialog asks for the picture code too.
    virtual void SetPasswordNeedsPictureCode(bool on) = 0;
};

// The card steps of the program; nullptr until the program body sets them.
extern TCardSteps* CardSteps;
