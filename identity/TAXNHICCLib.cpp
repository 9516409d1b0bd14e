/*
 * Wraps one shared health card object in UTF-8 functions and runs the card login on top of them.
 * HealthCardCreate must come first, since the operations reach the object through Card(), which
 * throws without it. A failed call throws, while the card's own result is fetched by a separate
 * call. HealthCardLogin takes the password, reads version, basic data and random number, and signs
 * version plus random number. The outcome stays in globals that HealthCardErrorText reads
 * afterwards, so logins cannot overlap.
 */
#include "identity/TAXNHICCLib.h"

#include "helpers/TextEncodings.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRLoginState.h"
#include "platform/components/NHIICCLib_TLB.h"

int32_t HealthCardResultCode = 0;
std::string HealthCardStep;
bool HealthCardShowStep = false;
std::string HealthCardRandom;
std::string HealthCardVersion;
bool PasswordCancelled = false;
bool PasswordNeedsPictureCode = false;

namespace {

ComPtr<INHIICC> HealthCard;

INHIICC& Card() {
    if (!HealthCard)
        throw EOleSysError(E_POINTER, "健保卡元件尚未建立");
    return *HealthCard;
}

std::u16string Wide(const std::string& utf8) { return Utf8ToUtf16Replacing(utf8); }

// An operation that gives a text.
template <class Operation> std::string TextOf(Operation operation) {
    std::u16string value;
    // A failing call throws here, so no partly filled text is converted or returned.
    OleCheck(operation(Card(), value));
    return Utf16ToUtf8(value);
}

// Operations 10 and 12: the code is that of the operation.
template <class Operation> std::string Encrypting(const char* step, const std::string& text, Operation operation) {
    HealthCardStep = step;
    HealthCardResultCode = 0;
    const std::u16string wide = Wide(text);
    // If this throws, the next line is not reached and HealthCardResultCode stays 0; the exception
    // is then the only sign of failure.
    std::string result = TextOf([&](INHIICC& card, std::u16string& out) { return (card.*operation)(wide, out); });
    HealthCardResultCode = HealthCardGetErrorCode();
    return result;
}

// Asks the password in the dialog; false when the login ends.
bool AskPassword() {
    CardPromptRequest request;
    request.kind = CardPromptKind::HealthCardPassword;
    request.needsPictureCode = PasswordNeedsPictureCode;
    CardPromptAnswer answer = UI().PromptCard(request);
    // Clears the step of an earlier operation, so that a cancelled dialog or wrong picture code is
    // not reported under its name.
    HealthCardStep.clear();
    if (!answer.confirmed) {
        PasswordCancelled = true;
        HealthCardResultCode = HealthCardCancelled;
        return false;
    }
    PasswordCancelled = false;
    HealthCardPassword = std::move(answer.secret);
    // Only a refusal overwrites the code. The return value below relies on HealthCardLogin having
    // set it to 0 before asking.
    if (answer.pictureCodeResult != 0)
        HealthCardResultCode = answer.pictureCodeResult;
    return HealthCardResultCode == 0;
}

} // namespace

void HealthCardCreate(bool showStep) {
    HealthCardShowStep = showStep;
    HealthCard = CotwNHIICC::Create();
}

// Drops the object only: the password, version and random number remain until HealthCardFinalize.
void HealthCardRelease() { HealthCard.Reset(); }

std::string HealthCardGetVersion() {
    HealthCardStep = "[取得健保卡元件版本]";
    // Emptied first, so a read that throws does not leave the version of an earlier card behind.
    HealthCardVersion.clear();
    HealthCardVersion = TextOf([](INHIICC& card, std::u16string& out) { return card.GetVersion(out); });
    return HealthCardVersion;
}

std::string HealthCardGetRandom() {
    HealthCardStep = "[取得健保卡亂數]";
    // Emptied for the same reason: an old random number must not end up in a new signature.
    HealthCardRandom.clear();
    HealthCardRandom = TextOf([](INHIICC& card, std::u16string& out) { return card.GetRandom(out); });
    return HealthCardRandom;
}

std::string HealthCardGetBasicData() {
    HealthCardStep = "[取得健保卡基本資料]";
    HealthCardResultCode = 0;
    std::string data = TextOf([](INHIICC& card, std::u16string& out) { return card.GetBasicData(out); });
    HealthCardResultCode = HealthCardGetErrorCode();
    return data;
}

std::string HealthCardBasicEncrypt(const std::string& text) {
    return Encrypting("[基本加密]", text, &INHIICC::BasicEncrypt);
}

std::string HealthCardEncrypt(const std::string& text) { return Encrypting("[加密]", text, &INHIICC::Encrypt); }

// Leaves HealthCardResultCode alone; a caller that needs the card's result asks
// HealthCardGetErrorCode right afterwards, as HealthCardLogin does.
std::string HealthCardSign(const std::string& text) {
    HealthCardStep = "[取得簽章]";
    const std::u16string wide = Wide(text);
    return TextOf([&](INHIICC& card, std::u16string& out) { return card.Sign(wide, out); });
}

std::string HealthCardGetErrorText(const std::string& code) {
    const std::u16string wide = Wide(code);
    return TextOf([&](INHIICC& card, std::u16string& out) { return card.GetErrorText(wide, out); });
}

int32_t HealthCardGetErrorCode() {
    int32_t code = 0;
    OleCheck(Card().GetErrorCode(code));
    return code;
}

// Only an empty random number leads to another round; a cancel or card error ends the login at
// once. A given password is used again in each round, while without one the dialog opens again.
// Three empty random numbers end with -1.
std::string HealthCardLogin(const std::string& password) {
    HealthCardResultCode = 0;
    PasswordCancelled = false;
    for (int tries = 0; tries < HealthCardLoginTries; ++tries) {
        if (!password.empty())
            HealthCardPassword = TSecretText(password);
        else if (!AskPassword())
            return {};
        if (HealthCardResultCode != 0 || PasswordCancelled)
            return {};
        HealthCardGetVersion();
        // The data itself is dropped here; the call serves to set HealthCardResultCode, which is
        // tested next.
        HealthCardGetBasicData();
        if (HealthCardResultCode != 0)
            return {};
        if (HealthCardGetRandom().empty())
            continue;
        // The signed text is version followed directly by random number, with no separator, both
        // from this round.
        std::string signature = HealthCardSign(HealthCardVersion + HealthCardRandom);
        HealthCardResultCode = HealthCardGetErrorCode();
        return HealthCardResultCode == 0 ? signature : std::string();
    }
    HealthCardResultCode = HealthCardNoRandom;
    return {};
}

std::string HealthCardErrorText() {
    std::string text;
    switch (HealthCardResultCode) {
    case 0: break;
    case PictureCodeWrong: text = "圖形驗證碼輸入錯誤，請重新輸入!"; break;
    case PictureCodeEmpty: text = "圖形驗證碼不可為空白!"; break;
    case HealthCardCancelled: text = "使用者取消操作"; break;
    default:
        // HealthCardNoRandom is a code of this front-end, not the server's, so it is not looked up
        // there and gets the general text.
        if (HealthCard && HealthCardResultCode != HealthCardNoRandom) {
            // The lookup is itself a call to the server and may throw; the general text then
            // replaces it, so reporting an error does not raise another.
            try {
                text = HealthCardGetErrorText(std::to_string(HealthCardResultCode));
            } catch (const std::exception&) {
                text.clear();
            }
        }
        if (text.empty())
            text = "健保卡處理異常";
        break;
    }
    // A cancelled login gives "[999999] 使用者取消操作", without a step even when steps are shown,
    // because AskPassword cleared it.
    return "[" + std::to_string(HealthCardResultCode) + "] " + (HealthCardShowStep ? HealthCardStep : "") + text;
}

void ShowHealthCardPasswordError(const std::string& text) {
    CardPromptRequest request;
    request.kind = CardPromptKind::HealthCardPasswordError;
    request.text = text;
    UI().PromptCard(request);
}

void HealthCardFinalize() {
    HealthCardStep.clear();
    HealthCardVersion.clear();
    HealthCardRandom.clear();
    HealthCardPassword.Clear();
    HealthCard.Reset();
}
