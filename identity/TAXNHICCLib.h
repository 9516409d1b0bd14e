#pragma once
// The front-end of the health-insurance-card server: creating its object,
// reading the card, signing and encrypting through it, the card login with
// the registration password, and the texts of its codes.
//
// A failing call of the server raises EOleSysError to the caller; card and
// password errors arrive in HealthCardResultCode.
#include <cstdint>
#include <string>

extern int32_t HealthCardResultCode; // 0, PictureCodeWrong, PictureCodeEmpty, HealthCardCancelled or a server code
extern std::string HealthCardStep;   // bracketed name of the step in progress
extern bool HealthCardShowStep;      // error texts name the step
extern std::string HealthCardRandom; // random number last read
extern std::string HealthCardVersion;
extern bool PasswordCancelled;        // the password dialog was left with Cancel
extern bool PasswordNeedsPictureCode; // the password dialog asks for the picture code too

inline constexpr int32_t HealthCardCancelled = 999999;
// The login's code when the card gives no random number (HealthCardLoginTries times).
inline constexpr int32_t HealthCardNoRandom = -1;
inline constexpr int HealthCardLoginTries = 3;

void HealthCardCreate(bool showStep);
void HealthCardRelease();
std::string HealthCardGetVersion();
std::string HealthCardGetRandom();
std::string HealthCardGetBasicData();
std::string HealthCardBasicEncrypt(const std::string& text);
std::string HealthCardEncrypt(const std::string& text);
std::string HealthCardSign(const std::string& text);
std::string HealthCardGetErrorText(const std::string& code);
int32_t HealthCardGetErrorCode();

// The card login: the password given, or asked in the password dialog;
// the signature over version + random number; empty when the dialog was
// cancelled, the picture code refused, the card failed or gave no random
// number (HealthCardNoRandom after HealthCardLoginTries reads).
std::string HealthCardLogin(const std::string& password = {});

// "[" + code + "] " + the step (when shown) + the code's text.
std::string HealthCardErrorText();

// Shows the window of a refused registration password with the server's text.
void ShowHealthCardPasswordError(const std::string& text);

// Program exit: step, version, random number and password cleared, the
// reference released.
void HealthCardFinalize();
