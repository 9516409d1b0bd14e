/*
 * Makes a login credential: it builds the text, has key_ sign it, and verifies the signed message
 * before storing it. MakeCredential wraps Make with the PIN conversion and wiping, and the getters
 * read what Make stored in credential_. Reset, which InitializeCAPI runs first, drops that
 * credential. ChangePin opens a card session of its own and does not involve key_. Failures travel
 * in resultCode, while the methods themselves return S_OK.
 */
#include "modules/securityclient/AuthUser.h"

#include "modules/securityclient/vxlibP11.h"

#include "helpers/Base64.h"
#include "helpers/OpenSSLHandles.h"
#include "helpers/TextEncodings.h"
#include "platform/SignedMessage.h"

#include <openssl/asn1.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pkcs7.h>

#include <thread>

namespace {

// The platform's codes of a message that does not verify.
constexpr uint32_t MoreData = 0xEA;
constexpr uint32_t UnexpectedMessageType = 0x8009200A;
constexpr uint32_t NoSigner = 0x8009200E;
constexpr uint32_t BadAlgorithm = 0x80090008;
constexpr uint32_t BadSignature = 0x80090006;
constexpr uint32_t EndOfData = 0x80093102;
constexpr uint32_t BadTag = 0x8009310B;

struct TCredentialCode {
    uint32_t platform;
    uint32_t credential;
};
// The credential's code of a platform code; other codes pass unchanged.
constexpr TCredentialCode CredentialCodes[] = {
    {MoreData, 0xCC01},     {static_cast<uint32_t>(E_INVALIDARG), 0xCC02},
    {NoSigner, 0xCC04},     {BadAlgorithm, 0xCC05},
    {BadSignature, 0xCC06}, {EndOfData, 0xCC08},
    {BadTag, 0xCC09},
};

// For example 0x80090006 becomes 0xCC06, while 0x8009200A has no row and comes back as it is.
uint32_t CredentialCode(uint32_t platform) {
    for (const TCredentialCode& code : CredentialCodes)
        if (code.platform == platform)
            return code.credential;
    return platform;
}

// The platform's code of a DER message that does not decode.
uint32_t DecodeFailure() {
    // Peeking gives the oldest error in the queue, the one nearest the cause, since outer layers
    // add theirs later. A reason other than a wrong tag, or an empty queue, counts as end of data.
    const int reason = ERR_GET_REASON(ERR_peek_error());
    ERR_clear_error();
    return reason == ASN1_R_WRONG_TAG ? BadTag : EndOfData;
}

// The verification failed at the signature (or the digest under it); the
// queue of errors is emptied.
bool SignatureFailed() {
    bool signature = false;
    // Runs to the end even after a match, so that no error stays behind for a later OpenSSL call.
    for (unsigned long error = ERR_get_error(); error != 0; error = ERR_get_error()) {
        const int reason = ERR_GET_REASON(error);
        signature = signature || ERR_GET_LIB(error) == ERR_LIB_RSA ||
                    (ERR_GET_LIB(error) == ERR_LIB_PKCS7 &&
                     (reason == PKCS7_R_SIGNATURE_FAILURE || reason == PKCS7_R_DIGEST_FAILURE));
    }
    return signature;
}

// The platform's code of a signed message that does not verify, 0 when it does.
uint32_t PlatformVerifyCode(std::string_view der) {
    // DecodeFailure reads the oldest error, so one left by earlier OpenSSL work would be mistaken
    // for this message's.
    ERR_clear_error();
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    Pkcs7Ptr message(d2i_PKCS7(nullptr, &p, static_cast<long>(der.size())));
    if (!message)
        return DecodeFailure();
    // d is a union, so the type has to be checked before d.sign is read; the content may also be
    // absent.
    if (!PKCS7_type_is_signed(message.get()) || !message->d.sign)
        return UnexpectedMessageType;
    STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(message.get());
    // The count is -1 for a null stack, so this covers a missing list as well as an empty one.
    if (sk_PKCS7_SIGNER_INFO_num(signers) < 1)
        return NoSigner;
    const X509_ALGOR* digest = sk_PKCS7_SIGNER_INFO_value(signers, 0)->digest_alg;
    // Asked before verifying, so that an unknown digest gets its own code instead of a general
    // verification failure.
    if (!EVP_get_digestbyobj(digest->algorithm))
        return BadAlgorithm;
    BioPtr content(BIO_new(BIO_s_mem()));
    // PKCS7_NOVERIFY skips the certificate chain, so success means the signature fits the
    // certificate in the message, not that its issuer is known.
    if (PKCS7_verify(message.get(), nullptr, nullptr, nullptr, content.get(),
                     PKCS7_NOVERIFY | PKCS7_BINARY) == 1)
        return 0;
    return SignatureFailed() ? BadSignature : SignedMessageFailed;
}

// One function shared by all TAuthUser objects, constructed on first use.
TCardRetryPause& RetryPause() {
    static TCardRetryPause pause;
    return pause;
}

// With half a second after each failed try, the pauses add up to ten seconds at most.
constexpr int SessionTries = 20;
constexpr std::chrono::milliseconds PauseBetweenTries{500};

std::string Pin(const std::u16string& pin) { return Utf16ToUtf8(pin); }

// The content with the card's serial number before the closing tag.
std::string CredentialContentWithCardSN(std::string_view nonce, std::string_view aaData,
                                        std::string_view serial) {
    std::string text = CredentialContent(nonce, aaData);
    const std::string closing = "</TBS>";
    // The extra 1 steps over the final NUL. With nonce "N" and AAData "A" the text has 46 bytes,
    // so the serial goes in at 46 - 6 - 1 = 39, right after </AAData>.
    text.insert(text.size() - closing.size() - 1, "<CardSN>" + std::string(serial) + "</CardSN>");
    return text;
}

} // namespace

std::string CredentialContent(std::string_view nonce, std::string_view aaData) {
    std::string text = "<TBS><Nonce>";
    text.append(nonce).append("</Nonce><AAData>").append(aaData).append("</AAData></TBS>");
    // Added as a character, because appending "\0" as a C string would add nothing.
    text.push_back('\0');
    return text;
}


uint32_t VerifyCredential(std::string_view der) { return CredentialCode(PlatformVerifyCode(der)); }

void SetCardRetryPause(TCardRetryPause pause) { RetryPause() = std::move(pause); }

HRESULT TAuthUser::MakeCredential(const TClientValue& nonce, const TClientValue& aaData,
                                  const std::u16string& pin, uint32_t& resultCode) {
    std::string pinText = Pin(pin);
    resultCode = Make(nonce, aaData, pinText);
    // Unlike a plain memset, this is not optimised away although the string is about to be
    // destroyed.
    OPENSSL_cleanse(pinText.data(), pinText.size());
    return S_OK;
}

// The first failed check decides: with neither PIN nor nonce the result is AuthUserNoPin. A
// failure leaves an earlier credential in place, because credential_ is written only at the end.
uint32_t TAuthUser::Make(const TClientValue& nonce, const TClientValue& aaData, const std::string& pin) {
    if (pin.empty())
        return AuthUserNoPin;
    if (std::holds_alternative<std::monostate>(nonce))
        return AuthUserBadNonce;
    const std::string nonceText = std::holds_alternative<std::u16string>(nonce)
                                      ? VariantToBytes(std::get<std::u16string>(nonce))
                                      : VariantToBytes(std::get<std::vector<uint8_t>>(nonce));
    // The AAData must be a text; it is signed as the Base64 of its bytes.
    if (std::holds_alternative<std::vector<uint8_t>>(aaData))
        return AuthUserBadAAData;
    // A missing AAData is accepted and signed as an empty element, whereas a missing nonce is
    // refused above.
    const std::string aaText = std::holds_alternative<std::u16string>(aaData)
                                   ? Base64EncodeLines80(VariantToBytes(std::get<std::u16string>(aaData)))
                                   : "";
    TSignerKey::TCardContent withSerial;
    if (withCardSN_)
        withSerial = [&](TCardOperation& card, std::string& content) {
            std::string serial;
            const uint32_t code = card.TokenSerial(serial);
            if (code == 0)
                content = CredentialContentWithCardSN(nonceText, aaText, serial);
            return code;
        };
    std::string message;
    if (const uint32_t code = key_.Sign(CredentialContent(nonceText, aaText), pin, message, withSerial);
        code != 0)
        return code;
    if (const uint32_t code = VerifyCredential(message); code != 0)
        return code;
    credential_ = std::move(message);
    return 0;
}

HRESULT TAuthUser::get_Credential(std::vector<uint8_t>& value) {
    // Without a credential the caller's value stays untouched and the call still succeeds;
    // get_CredentialB64 instead overwrites it with the encoding of an empty string.
    if (credential_)
        value = BytesVariant(*credential_);
    return S_OK;
}

HRESULT TAuthUser::get_CredentialB64(std::u16string& value) {
    value = Utf8ToUtf16Replacing(Base64EncodeLines80(credential_.value_or("")));
    return S_OK;
}

HRESULT TAuthUser::InitializeCAPI(const std::u16string& providerName, const std::u16string& containerName,
                                  int32_t keySpec, const std::optional<std::vector<uint8_t>>& keyHash,
                                  uint32_t& resultCode) {
    // Comes first so that a credential signed with the previous key is not kept alongside the new
    // one, even if choosing the new key fails.
    Reset();
    resultCode = key_.InitializeCAPI(providerName, containerName, keySpec, keyHash);
    return S_OK;
}

// withCardSN_ and reinsertTimeout_ keep their values across a reset.
HRESULT TAuthUser::Reset() {
    key_.Reset();
    credential_.reset();
    reinsertMode_ = 0;
    return S_OK;
}

HRESULT TAuthUser::put_withCardSN(const std::u16string& value) {
    // Only these two spellings switch it on; "True" or "1" switches it off.
    withCardSN_ = value == u"TRUE" || value == u"true";
    return S_OK;
}

HRESULT TAuthUser::SetReinsert(int16_t mode, int16_t timeout, const std::u16string&) {
    reinsertMode_ = mode;
    reinsertTimeout_ = timeout;
    return S_OK;
}

HRESULT TAuthUser::get_LastError(int32_t& value) {
    // Codes from 0x80000000 up turn negative: 0x80090006 reads as -2146893818.
    value = static_cast<int32_t>(key_.LastError());
    return S_OK;
}

HRESULT TAuthUser::ChangePin(const std::u16string& oldPin, const std::u16string& newPin,
                             uint32_t& resultCode) {
    std::string oldText = Pin(oldPin), newText = Pin(newPin);
    resultCode = oldText.empty() || newText.empty() ? AuthUserNoPin : ChangeCardPin(oldText, newText);
    OPENSSL_cleanse(oldText.data(), oldText.size());
    OPENSSL_cleanse(newText.data(), newText.size());
    return S_OK;
}

// The old PIN must log in before it can be replaced, and the first failing step ends the sequence
// with its code.
uint32_t TAuthUser::ChangeCardPin(const std::string& oldPin, const std::string& newPin) {
    TCardOperationSetup setup;
    setup.sessionTries = SessionTries;
    setup.pauseAfterFailedTry = [] {
        if (RetryPause())
            RetryPause()(PauseBetweenTries);
        else
            std::this_thread::sleep_for(PauseBetweenTries);
    };
    TCardOperation card(setup);
    if (card.code != 0)
        return card.code;
    if (const uint32_t code = CardResult(card.card.CardLogin(card.session, oldPin)); code != 0)
        return code;
    if (const uint32_t code = CardResult(card.card.CardSetPin(card.session, oldPin, newPin)); code != 0)
        return code;
    // The PIN is already changed here, so a failure code from these logins does not mean that the
    // old PIN still works.
    for (int login = 0; login < 2; ++login)
        if (const uint32_t code = CardResult(card.card.CardLogin(card.session, newPin)); code != 0)
            return code;
    return 0;
}
