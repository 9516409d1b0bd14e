/*
 * Signs texts and files with a certificate card, reads the card's certificate and words its
 * errors. SecClientReadCert fills the shared SignedData and CertTool, and the certificate getters
 * work until SecClientReleaseCert. Signing replaces and then drops the same objects, so
 * certificate details must be fetched before it. The AskPIN functions repeat a signing with a
 * newly typed PIN until it succeeds, is cancelled or the PIN is blocked. Results go to
 * CardResultCode, from which the error functions build their text.
 */
#include "identity/TAXWLKSECURITYCLIENTLib.h"

#include "helpers/FileIO.h"
#include "helpers/SecretText.h"
#include "helpers/TextEncodings.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRLoginState.h"
#include "platform/components/WLKSECURITYCLIENTLib_TLB.h"

#include <cstdio>
#include <map>
#include <vector>

bool PINCancelled = false;

namespace {

ComPtr<ISignedData> SignedData;
ComPtr<IAuthUser> AuthUser;
ComPtr<ICertTool> CertTool;

// Rows of code "=" Chinese text "|" English text.
const std::vector<std::string>& ErrorTable() {
    static const std::vector<std::string> table{"FFFF=使用者取消|User cancels"};
    return table;
}

// The card reader's failures that a card holder meets, worded here: the
// reader layer words them in English only.
const char* CardReaderText(uint32_t code) {
    static const std::map<uint32_t, const char*> texts{
        {0x8010000C, "讀卡機內沒有憑證IC卡，請插入卡片後再試一次。"},         // no card
        {0x80100069, "憑證IC卡已從讀卡機取出，請重新插入卡片後再試一次。"}, // card removed
        {0x8010002E, "找不到讀卡機，請確認讀卡機已連接電腦。"},               // no reader at all
        {0x80100009, "找不到指定的讀卡機，請確認讀卡機已連接電腦。"},         // the reader went away
        {0x80100017, "讀卡機目前無法使用，請確認讀卡機已連接電腦。"},         // the reader cannot be used
        {0x8010001D, "讀卡機服務未啟動，無法使用讀卡機。"},                   // no reader service
        {0x8010006E, "使用者已取消此動作。"},                                 // cancelled by the user
        {0x80100002, "讀卡作業已取消。"},                                     // cancelled
        {0x8010000B, "讀卡機正由其他程式使用中，請關閉該程式後再試一次。"}, // reader busy
    };
    const auto found = texts.find(code);
    // nullptr means the code has no wording here, which SecClientErrorText and SignAskingPIN both
    // test for.
    return found == texts.end() ? nullptr : found->second;
}

std::u16string Wide(std::string_view utf8) { return Utf8ToUtf16Replacing(utf8); }

// A wide copy of a secret, wiped when it goes.
class WideSecret {
public:
    explicit WideSecret(std::string_view utf8) : text_(Wide(utf8)) {}
    // The size is given in bytes, two for each char16_t; the character count alone would leave
    // half of the PIN in memory.
    ~WideSecret() { WipeSecret(text_.data(), text_.size() * sizeof(char16_t)); }
    // Copying is barred because a copy would be a further buffer holding the PIN.
    WideSecret(const WideSecret&) = delete;
    WideSecret& operator=(const WideSecret&) = delete;
    const std::u16string& Text() const { return text_; }

private:
    std::u16string text_;
};

// A getter of the certificate tool; empty on any failure.
template <class Getter> std::u16string CertValue(Getter getter) {
    try {
        // Before SecClientReadCert or after a signing there is no tool, and the getters built on
        // this give empty texts.
        if (!CertTool)
            return {};
        std::u16string value;
        OleCheck(((*CertTool).*getter)(value));
        return value;
    } catch (const std::exception&) {
        return {};
    }
}

std::string Hex(uint32_t code) {
    char text[16];
    // No leading zeros and no "0x": 0xFFFF gives "FFFF", the form of the keys in ErrorTable.
    std::snprintf(text, sizeof text, "%X", code);
    return text;
}

// Signs the content that `put` hands to the signed-data object.
template <class Put> std::string SignContent(Put put, std::string_view pin, bool withCertTool) {
    CardResultCode = 0;
    // The objects are created outside the try, so a failing creation raises, while a failure
    // during signing gives an empty text.
    SignedData = CoSignedData::Create();
    if (withCertTool) {
        AuthUser = CoAuthUser::Create();
        CertTool = CoCertTool::Create();
    }
    std::string result;
    try {
        OleCheck(put(*SignedData));
        // Lives only inside the try block, so the wide PIN is wiped both on success and when a
        // later call throws.
        const WideSecret widePIN(pin);
        uint32_t code = 0;
        OleCheck(SignedData->MakeSignedData(widePIN.Text(), code));
        // A call that throws before this point leaves the code at 0, so a caller has to look at
        // the returned text as well as the code.
        CardResultCode = code;
        std::u16string signedB64;
        OleCheck(SignedData->get_signedDataB64(signedB64));
        result = Utf16ToUtf8(signedB64);
    } catch (const std::exception&) {
        result.clear();
    }
    // All three are dropped even when only SignedData was created here, including a CertTool left
    // by SecClientReadCert.
    SignedData.Reset();
    AuthUser.Reset();
    CertTool.Reset();
    return result;
}

// The PIN loop around one signing routine.
template <class Sign> std::string SignAskingPIN(Sign sign, int language) {
    try {
        PINCancelled = false;
        for (;;) {
            CardPromptRequest request;
            request.kind = CardPromptKind::PIN;
            request.language = language;
            CardPromptAnswer answer = UI().PromptCard(request);
            if (!answer.confirmed) {
                PINCancelled = true;
                CardResultCode = SecClientCancelled;
                return {};
            }
            PINCancelled = false;
            // Kept after the loop as the PIN last typed, until the next entry or SecClientFinalize
            // replaces or clears it.
            CardPIN = std::move(answer.secret);
            std::string signedText = sign(CardPIN.View());
            // The signing routine sets the code to 0 at its start, so the value tested here
            // belongs to this try and not to the one before.
            if (CardResultCode == 0)
                return signedText;
            if (CardResultCode == SecClientPINBlocked)
                return {}; // every further try would fail: the caller explains the block
            MessageRequest error;
            error.style = MessageStyle::SystemBox;
            error.kind = MessageKindError;
            error.title = "憑證錯誤";
            // For 0x8010000C SecClientErrorText already begins with "[8010000C]", so adding the
            // code here would show it twice. A table text such as that of FFFF comes without it
            // and gets it here.
            error.text = CardReaderText(CardResultCode) != nullptr // the text carries its code already
                             ? SecClientErrorText(0)
                             : "[" + SecClientErrorCodeHex() + "]" + SecClientErrorText(0);
            UI().ShowMessage(error);
        }
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

void SecClientReadCert() {
    SignedData = CoSignedData::Create();
    CertTool = CoCertTool::Create();
    try {
        uint32_t code = 0;
        OleCheck(SignedData->ReadSignatureCert(code));
        CardResultCode = code;
        if (code == 0) {
            std::vector<uint8_t> certificate;
            OleCheck(SignedData->get_SignatureCert(certificate));
            OleCheck(CertTool->SetCertificate(certificate, code));
            // The second result replaces the first, so 0 at the end means that the certificate was
            // both read from the card and accepted by the tool.
            CardResultCode = code;
        }
    } catch (const std::exception&) {
        // Without this, half-filled objects would remain and the getters would query a tool
        // without a certificate. A nonzero code, in contrast, leaves both objects in place.
        SecClientReleaseCert();
        throw;
    }
}

void SecClientReleaseCert() {
    SignedData.Reset();
    CertTool.Reset();
}

std::string SecClientSignText(const std::string& text, std::string_view pin) {
    const std::u16string content = Wide(text);
    return SignContent([&](ISignedData& data) { return data.put_content(content); }, pin, true);
}

std::string SecClientSignFile(const std::string& fileName, std::string_view pin) {
    const std::string bytes = ReadFileBytes(fileName);
    // The file goes in as bytes, without the conversion to wide text that SecClientSignText makes,
    // so the signature covers its exact content.
    const std::vector<uint8_t> content(bytes.begin(), bytes.end());
    return SignContent([&](ISignedData& data) { return data.put_content(content); }, pin, false);
}

std::string SecClientSignTextAskPIN(const std::string& text, int language) {
    return SignAskingPIN([&](std::string_view pin) { return SecClientSignText(text, pin); }, language);
}

std::string SecClientSignFileAskPIN(const std::string& fileName) {
    return SignAskingPIN([&](std::string_view pin) { return SecClientSignFile(fileName, pin); }, 0);
}

std::string SecClientGetHolderID() { return Utf16ToUtf8(CertValue(&ICertTool::get_bstrGPKICertHolderID)); }

// Takes the value after the first "CN=", or after "O=" when there is no CN, up to the next comma
// or the end. "C=TW,O=ABC,OU=X" has no CN and gives "ABC"; a subject with neither gives an empty
// name.
std::u16string SubjectHolderName(std::u16string_view subject) {
    size_t start = subject.find(u"CN=");
    if (start != std::u16string_view::npos) {
        start += 3;
    } else {
        start = subject.find(u"O=");
        if (start == std::u16string_view::npos)
            return {};
        start += 2;
    }
    const size_t end = subject.find(u',', start);
    return std::u16string(subject.substr(start, end == std::u16string_view::npos ? end : end - start));
}

std::string SecClientHolderName() {
    return Utf16ToUtf8(SubjectHolderName(CertValue(&ICertTool::get_bstrSubject)));
}

std::string SecClientHolderNameCode() {
    return WideToHexText(SubjectHolderName(CertValue(&ICertTool::get_bstrSubject)));
}

// Takes yymmdd from the front and puts the century 20 before it: "240310120000Z" becomes
// "20240310", the yyyymmdd form that CertValidityNoticeOf compares. A shorter text gives an empty
// date, for which that function shows no notice if it is the end date.
std::string CardDateToYMD(std::u16string_view date) {
    if (date.size() < 6)
        return {};
    return "20" + Utf16ToUtf8(date.substr(0, 6));
}

std::string SecClientNotBefore() { return CardDateToYMD(CertValue(&ICertTool::get_bstrNotBefore)); }
std::string SecClientNotAfter() { return CardDateToYMD(CertValue(&ICertTool::get_bstrNotAfter)); }

std::string SecClientCertDescription() {
    if (!CertTool)
        return {};
    struct Line {
        const char* label;
        HRESULT (ICertTool::*getter)(std::u16string&);
    };
    // The lines appear in the description in this order.
    static const Line lines[] = {
        {"憑證序號：", &ICertTool::get_bstrCertSN},
        {"發行者：", &ICertTool::get_bstrIssuer},
        {"憑證持有人：", &ICertTool::get_bstrSubject},
        {"憑證效期啟始時間：", &ICertTool::get_bstrNotBefore},
        {"憑證效期截止時間：", &ICertTool::get_bstrNotAfter},
        {"持有人別名：", &ICertTool::get_bstrSubjectAltName},
        {"卡別：", &ICertTool::get_bstrGPKICardType},
        {"Holder ID：", &ICertTool::get_bstrGPKICertHolderID},
        {"憑證類別：", &ICertTool::get_bstrGPKICertType},
        {"Subject Directory Attribute：", &ICertTool::get_varSubDirAttr},
        {"RSA Public Key：", &ICertTool::get_varRSAPublicKey},
    };
    std::string description;
    try {
        for (const Line& line : lines) {
            std::u16string value;
            // One failing getter discards the whole description, unlike CertValue, where a failure
            // empties just the one value.
            OleCheck(((*CertTool).*line.getter)(value));
            description += line.label + Utf16ToUtf8(value) + "\r\n";
        }
    } catch (const std::exception&) {
        return {};
    }
    return description;
}

std::string SecClientErrorCodeHex() { return Hex(CardResultCode); }

// Looks in three places in turn: the table, the card reader texts for language 0 only, and last
// the utility component.
std::string SecClientErrorText(int language) {
    if (CardResultCode == 0)
        return {};
    const std::string code = Hex(CardResultCode);
    std::string text;
    for (const std::string& row : ErrorTable()) {
        const size_t equals = row.find('=');
        if (equals == std::string::npos || row.substr(0, equals) != code)
            continue;
        const std::string both = row.substr(equals + 1, 300);
        const size_t bar = both.find('|');
        // A row without "|" counts as Chinese only: language 0 takes all of it, other languages
        // get nothing and go on to the utility.
        text += language == 0 ? both.substr(0, bar) : (bar == std::string::npos ? "" : both.substr(bar + 1));
    }
    if (text.empty() && language == 0 && CardReaderText(CardResultCode) != nullptr)
        return "[" + code + "]" + CardReaderText(CardResultCode);
    if (text.empty()) {
        // A separate object, so error texts are available when no signing object exists. A failure
        // here raises to the caller.
        ComPtr<IUtility> utility = CoUtility::Create();
        std::u16string message;
        OleCheck(utility->SetDisplayLang(language));
        OleCheck(utility->GetErrorMessage(CardResultCode, message));
        text = Utf16ToUtf8(message);
    }
    // An unknown code still shows its number, so the user has something to report.
    if (text.empty() || text == "Unknown Error Message")
        text = "[" + code + "]" + text;
    return text;
}

void SecClientFinalize() {
    SignedData.Reset();
    AuthUser.Reset();
    CertTool.Reset();
    // SignAskingPIN leaves the last PIN in CardPIN after signing; this is where it is cleared.
    CardPIN.Clear();
}
