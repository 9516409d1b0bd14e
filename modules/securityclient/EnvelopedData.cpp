/*
 * Seals plain content in a PKCS#7 envelope for a list of recipients, and opens such an envelope
 * with a key on the card or in the user's store. To seal, recipients and content are set and
 * EncryptContent turns plain_ into enveloped_; DecryptEnvelopedData goes the other way. mode_
 * picks the key: InitializeCAPI switches to the store, and Reset goes back to the card.
 * InitializeCAPI itself begins with a Reset, so recipients, content and envelope have to be set
 * after it. Outcomes come back in resultCode, and lastError_ adds a more detailed code for
 * failures that pass through Failed.
 */
#include "modules/securityclient/EnvelopedData.h"

#include "modules/securityclient/SignedData.h"
#include "modules/securityclient/vxlibP11.h"

#include "helpers/Base64.h"
#include "helpers/OpenSSLHandles.h"
#include "helpers/TextEncodings.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

namespace {

// The platform's codes of the last error.
constexpr uint32_t BadEncoding = 0x8009310B; // the message does not decode
constexpr uint32_t BadData = 0x80090005;     // the content does not decipher
constexpr uint32_t EncoderFailed = 0x80090020;

X509Ptr ParseCertificate(const std::string& der) {
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    return X509Ptr(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

// The enveloped message of the DER bytes; nullptr for anything else.
Pkcs7Ptr ParseEnvelope(const std::string& der) {
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    Pkcs7Ptr message(d2i_PKCS7(nullptr, &p, static_cast<long>(der.size())));
    // d is a union, so the type has to be checked before d.enveloped is read. Recipients and
    // DecipherContent rely on this check having been made.
    if (!message || !PKCS7_type_is_enveloped(message.get()) || !message->d.enveloped)
        return nullptr;
    return message;
}

template <class T, int (*Encode)(const T*, unsigned char**)> std::string Der(const T* value) {
    unsigned char* bytes = nullptr;
    const int size = Encode(value, &bytes);
    std::string der = size > 0 ? std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)) : "";
    OPENSSL_free(bytes);
    return der;
}
std::string NameDer(const X509_NAME* name) { return Der<X509_NAME, i2d_X509_NAME>(name); }
std::string IntegerDer(const ASN1_INTEGER* value) { return Der<ASN1_INTEGER, i2d_ASN1_INTEGER>(value); }

std::string BioBytes(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, static_cast<size_t>(size)) : "";
}

// The card refused the PIN: its status word of tries left or blocked, or
// the PKCS#11 code when it gives none. Another key would only cost a try.
bool RefusedPin(uint32_t code) {
    // The low digit of 63Cx is the number of tries left: 0x63C2 masked with 0xFFF0 gives 0x63C0
    // and counts as a refusal.
    return (code & 0xFFF0) == 0x63C0 || code == 0x6983 || code == CKR_PIN_INCORRECT ||
           code == CKR_PIN_LOCKED || code == CKR_PIN_INVALID || code == CKR_PIN_LEN_RANGE;
}

STACK_OF(PKCS7_RECIP_INFO) * Recipients(PKCS7& envelope) { return envelope.d.enveloped->recipientinfo; }

std::string EnvelopeContent(const std::vector<std::string>& recipients, const std::string& content) {
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> certificates(
        sk_X509_new_null(), [](STACK_OF(X509) * stack) { sk_X509_pop_free(stack, X509_free); });
    // One recipient that does not parse voids the whole call, so no envelope is made that lacks a
    // recipient. The stack takes over each certificate pushed and frees it together with itself.
    for (const std::string& der : recipients)
        if (X509Ptr certificate = ParseCertificate(der);
            !certificate || !sk_X509_push(certificates.get(), certificate.release()))
            return {};
    BioPtr in(BIO_new_mem_buf(content.data(), static_cast<int>(content.size())));
    // PKCS7_BINARY keeps the bytes as they are; without it OpenSSL would treat the content as text
    // and rewrite its line ends.
    Pkcs7Ptr envelope(PKCS7_encrypt(certificates.get(), in.get(), EVP_des_ede3_cbc(), PKCS7_BINARY));
    return envelope ? Der<PKCS7, i2d_PKCS7>(envelope.get()) : "";
}

// The first recipient whose issuer and serial number are the certificate's.
PKCS7_RECIP_INFO* RecipientOf(PKCS7& envelope, X509& certificate) {
    // Names and serials are compared as DER, byte for byte: two names that read alike but use
    // different string types do not match.
    const std::string issuer = NameDer(X509_get_issuer_name(&certificate));
    const std::string serial = IntegerDer(X509_get0_serialNumber(&certificate));
    STACK_OF(PKCS7_RECIP_INFO)* recipients = Recipients(envelope);
    for (int i = 0; i < sk_PKCS7_RECIP_INFO_num(recipients); ++i) {
        PKCS7_RECIP_INFO* recipient = sk_PKCS7_RECIP_INFO_value(recipients, i);
        if (NameDer(recipient->issuer_and_serial->issuer) == issuer &&
            IntegerDer(recipient->issuer_and_serial->serial) == serial)
            return recipient;
    }
    return nullptr;
}

// The content deciphered with the content key the card unwrapped, by the
// algorithm and initialisation vector the message names.
std::optional<std::string> DecipherContent(PKCS7& envelope, const std::string& key) {
    PKCS7_ENC_CONTENT* encrypted = envelope.d.enveloped->enc_data;
    if (!encrypted || !encrypted->algorithm || !encrypted->enc_data)
        return std::nullopt;
    const EVP_CIPHER* cipher = EVP_get_cipherbyobj(encrypted->algorithm->algorithm);
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> context(EVP_CIPHER_CTX_new(),
                                                                       EVP_CIPHER_CTX_free);
    // The order matters: the cipher is set first, then the message's parameter supplies the
    // initialisation vector, and the key comes last, once its length has been compared. For triple
    // DES that length is 24 bytes; without the comparison a shorter key would be read past its
    // end.
    if (!cipher || EVP_CipherInit_ex(context.get(), cipher, nullptr, nullptr, nullptr, 0) != 1 ||
        EVP_CIPHER_asn1_to_param(context.get(), encrypted->algorithm->parameter) <= 0 ||
        static_cast<size_t>(EVP_CIPHER_CTX_get_key_length(context.get())) != key.size() ||
        EVP_CipherInit_ex(context.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                          nullptr, 0) != 1)
        return std::nullopt;
    const ASN1_OCTET_STRING* data = encrypted->enc_data;
    // The update call may write up to a block more than it is given, so one block is added: 16
    // bytes of DES ciphertext get a buffer of 24.
    std::string plain(
        static_cast<size_t>(data->length) + static_cast<size_t>(EVP_CIPHER_get_block_size(cipher)), '\0');
    int written = 0, last = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    // The last block is held back until its padding is checked. For 11 bytes of text in 16 of DES
    // ciphertext, the update writes 8 and the final call 3, and the string is then cut to 11.
    // Malformed padding makes the final call fail.
    if (EVP_CipherUpdate(context.get(), out, &written, data->data, data->length) != 1 ||
        EVP_CipherFinal_ex(context.get(), out + written, &last) != 1)
        return std::nullopt;
    plain.resize(static_cast<size_t>(written + last));
    return plain;
}

// The certificate of a store entry that is a recipient of the envelope:
// the first recipient's that the store holds.
const TCertEntry* StoreRecipient(const TCertStore& store, PKCS7& envelope) {
    STACK_OF(PKCS7_RECIP_INFO)* recipients = Recipients(envelope);
    for (int i = 0; i < sk_PKCS7_RECIP_INFO_num(recipients); ++i) {
        const PKCS7_ISSUER_AND_SERIAL* id = sk_PKCS7_RECIP_INFO_value(recipients, i)->issuer_and_serial;
        // Unlike RecipientOf, this passes the number's own octets with no tag, length or sign
        // octet: serial 128 goes in as the single byte 0x80, not as 02 02 00 80.
        const std::string serial(reinterpret_cast<const char*>(ASN1_STRING_get0_data(id->serial)),
                                 static_cast<size_t>(ASN1_STRING_length(id->serial)));
        const std::vector<const TCertEntry*> found = store.FindByIssuerSerial(NameDer(id->issuer), serial);
        if (!found.empty())
            return found.front();
    }
    return nullptr;
}

} // namespace

// Nothing else in the class assigns lastError_, and neither success nor Reset clears it. Codes
// from the card, a missing PIN and a missing recipient do not pass through here, so the value may
// stem from an earlier call.
uint32_t TEnvelopedData::Failed(uint32_t code, uint32_t lastError) {
    lastError_ = lastError;
    return code;
}

// ---- recipients, content and envelope

uint32_t TEnvelopedData::AddRecipientBytes(std::string bytes) {
    // Base64 of a certificate begins "M"; PEM armour "-".
    if (!bytes.empty() && (bytes[0] == 'M' || bytes[0] == '-'))
        bytes = Base64DecodeArmoured(bytes).value_or("");
    // Base64 that fails to decode has become an empty string by now, which does not parse either,
    // so both cases give the same code. What is kept is DER, and EnvelopeContent parses it again.
    if (!ParseCertificate(bytes))
        return EnvelopedNotACertificate;
    recipients_.push_back(std::move(bytes));
    return 0;
}

HRESULT TEnvelopedData::AddRecipient(const std::u16string& certificate, uint32_t& resultCode) {
    resultCode = AddRecipientBytes(VariantToBytes(certificate));
    return S_OK;
}

HRESULT TEnvelopedData::AddRecipient(const std::vector<uint8_t>& certificate, uint32_t& resultCode) {
    resultCode = AddRecipientBytes(VariantToBytes(certificate));
    return S_OK;
}

void TEnvelopedData::SetPlain(std::string bytes) {
    // An envelope of the previous content would no longer match, so get_EnvelopDataB64 has none to
    // give until one is made or set again.
    enveloped_.clear();
    plain_ = std::move(bytes);
}

HRESULT TEnvelopedData::put_Plain(const std::u16string& text) {
    SetPlain(VariantToBytes(text));
    return S_OK;
}

HRESULT TEnvelopedData::put_Plain(const std::vector<uint8_t>& bytes) {
    SetPlain(VariantToBytes(bytes));
    return S_OK;
}

HRESULT TEnvelopedData::get_Plain(std::vector<uint8_t>& value) {
    value = BytesVariant(plain_);
    return S_OK;
}

HRESULT TEnvelopedData::get_PlainBSTR(std::u16string& value) {
    value = Utf8ToUtf16Replacing(plain_);
    return S_OK;
}

void TEnvelopedData::SetEnvelope(const std::string& base64) {
    // Undecodable Base64 is not reported here: the envelope is left empty, and
    // DecryptEnvelopedData later answers EnvelopedNoData.
    enveloped_ = Base64DecodeArmoured(base64).value_or("");
}

HRESULT TEnvelopedData::put_EnvelopDataB64(const std::u16string& base64) {
    SetEnvelope(VariantToBytes(base64));
    return S_OK;
}

HRESULT TEnvelopedData::put_EnvelopDataB64(const std::vector<uint8_t>& base64) {
    SetEnvelope(VariantToBytes(base64));
    return S_OK;
}

HRESULT TEnvelopedData::get_EnvelopDataB64(std::u16string& value) {
    value = Utf8ToUtf16Replacing(Base64EncodeLines80(enveloped_));
    return S_OK;
}

HRESULT TEnvelopedData::get_EncryptionCert(std::vector<uint8_t>& value) {
    value = BytesVariant(decryptionCert_.value_or(""));
    return S_OK;
}

HRESULT TEnvelopedData::get_EncryptionCertB64(std::u16string& value) {
    value = Utf8ToUtf16Replacing(Base64EncodeLines80(decryptionCert_.value_or("")));
    return S_OK;
}

HRESULT TEnvelopedData::get_LastError(int32_t& value) {
    value = static_cast<int32_t>(lastError_);
    return S_OK;
}

HRESULT TEnvelopedData::Reset() {
    recipients_.clear();
    plain_.clear();
    enveloped_.clear();
    decryptionCert_.reset();
    store_.reset();
    mode_ = 0;
    return S_OK;
}

HRESULT TEnvelopedData::EncryptContent(uint32_t& resultCode) {
    if (recipients_.empty()) {
        resultCode = EnvelopedNoRecipient;
    } else if (plain_.empty()) {
        resultCode = EnvelopedNoData;
    } else {
        std::string envelope = EnvelopeContent(recipients_, plain_);
        resultCode = envelope.empty() ? Failed(EnvelopedEncryptFailed, EncoderFailed) : 0;
        if (!envelope.empty())
            enveloped_ = std::move(envelope);
    }
    return S_OK;
}

// ---- opening

HRESULT TEnvelopedData::DecryptEnvelopedData(const std::u16string& pin, uint32_t& resultCode) {
    std::string pinText = Utf16ToUtf8(pin);
    if (pinText.empty())
        resultCode = EnvelopedNoPin;
    else if (enveloped_.empty())
        resultCode = EnvelopedNoData;
    else
        resultCode = mode_ == 1 ? DecryptWithStoreKey(pinText) : DecryptWithCard(pinText);
    // Reached whichever branch was taken, since they set resultCode instead of returning. Unlike a
    // plain memset, this call is not optimised away.
    OPENSSL_cleanse(pinText.data(), pinText.size());
    return S_OK;
}

uint32_t TEnvelopedData::DecryptWithCard(const std::string& pin) {
    // The envelope is parsed before the card is opened, so a malformed message is turned away
    // without touching the card.
    Pkcs7Ptr envelope = ParseEnvelope(enveloped_);
    if (!envelope)
        return Failed(EnvelopedDecryptFailed, BadEncoding);
    TCardOperationSetup lastSlotWhenNotChosen;
    lastSlotWhenNotChosen.fallback = TSlotFallback::LastSlot;
    TCardOperation card(lastSlotWhenNotChosen);
    if (card.code != 0)
        return card.code;
    std::string certificateDer;
    if (const uint32_t code = card.ReadCertificate(CardEncryptionKey, certificateDer); code != 0)
        return code;
    X509Ptr certificate = ParseCertificate(certificateDer);
    PKCS7_RECIP_INFO* recipient = certificate ? RecipientOf(*envelope, *certificate) : nullptr;
    if (!recipient)
        return EnvelopedNoMatchingRecipient;
    const std::string wrapped(reinterpret_cast<const char*>(recipient->enc_key->data),
                              static_cast<size_t>(recipient->enc_key->length));
    std::string key;
    uint32_t code = card.Unwrap(CardEncryptionKey, wrapped, pin, key);
    // With 0x63C2 the card has already counted a wrong PIN, so the method stops after one try.
    // Another kind of failure goes on to the signature key, whose code then replaces the first.
    if (code != 0 && !RefusedPin(code))
        code = card.Unwrap(CardSignatureKey, wrapped, pin, key);
    if (code != 0)
        return code;
    std::optional<std::string> plain = DecipherContent(*envelope, key);
    OPENSSL_cleanse(key.data(), key.size());
    if (!plain)
        return Failed(EnvelopedDecryptFailed, BadData);
    plain_ = std::move(*plain);
    return 0;
}

uint32_t TEnvelopedData::DecryptWithStoreKey(const std::string& pin) {
    Pkcs7Ptr envelope = ParseEnvelope(enveloped_);
    if (!envelope)
        return Failed(EnvelopedDecryptFailed, BadEncoding);
    // store_ is null when InitializeCAPI could not open the store, as mode_ is 1 even then; the
    // answer is the same as for a store without a match.
    const TCertEntry* entry = store_ ? StoreRecipient(*store_, *envelope) : nullptr;
    if (!entry)
        return EnvelopedNoMatchingRecipient;
    // The PIN given is the key's passphrase.
    const TPassphrasePrompt givenPin = [&pin](const TPassphraseRequest&) {
        return std::optional(TSecretText(pin));
    };
    TOpenedKey opened = OpenPrivateKey(*entry, givenPin);
    if (opened.code != 0)
        return Failed(EnvelopedDecryptFailed, opened.code);
    X509Ptr certificate = ParseCertificate(entry->der);
    BioPtr out(BIO_new(BIO_s_mem()));
    if (PKCS7_decrypt(envelope.get(), opened.key.get(), certificate.get(), out.get(), PKCS7_BINARY) != 1)
        return Failed(EnvelopedDecryptFailed, BadData);
    plain_ = BioBytes(out.get());
    return 0;
}

// ---- the decryption certificate

HRESULT TEnvelopedData::InitializeCAPI(const std::u16string&, const std::u16string&, int32_t keySpec,
                                       const std::optional<std::vector<uint8_t>>& keyHash,
                                       uint32_t& resultCode) {
    // Reset puts mode_ back to 0, so it has to come before mode_ is set to 1.
    Reset();
    resultCode = 0;
    mode_ = 1;
    uint32_t code = 0;
    store_ = TCertStore::OpenUser("MY", &code);
    if (!store_) {
        resultCode = Failed(EnvelopedStoreNotOpened, code);
        return S_OK;
    }
    // With -1 no certificate is looked up. Opening an envelope still works, since StoreRecipient
    // searches the store by recipient, but ReadEncryptionCert answers EnvelopedNoEncryptionCert.
    if (keySpec == -1)
        return S_OK;
    // A missing hash ends in the same EnvelopedKeyHashMismatch as one that matches nothing. In
    // both cases the store stays open for decryption.
    const TCertEntry* found = keyHash ? store_->FindByKeyIdentifier(VariantToBytes(*keyHash)) : nullptr;
    if (found)
        decryptionCert_ = found->der;
    else
        resultCode = EnvelopedKeyHashMismatch;
    return S_OK;
}

HRESULT TEnvelopedData::ReadEncryptionCert(uint32_t& resultCode) {
    if (mode_ == 1)
        resultCode = decryptionCert_ ? 0 : EnvelopedNoEncryptionCert;
    else
        resultCode = ReadCardEncryptionCert();
    return S_OK;
}

HRESULT TEnvelopedData::ReadEncryCert(uint32_t& resultCode) { return ReadEncryptionCert(resultCode); }

uint32_t TEnvelopedData::ReadCardEncryptionCert() {
    TCardOperation card;
    if (card.code != 0)
        return card.code;
    // A card without an encryption certificate gives its signature certificate.
    size_t size = 0;
    // A null buffer asks just for the size, which is enough to learn whether the certificate can
    // be had. Any failure of this query, not only absence, leads to the signature certificate.
    const int n = card.card.ReadCardCertificate(card.session, CardEncryptionKey, nullptr, size) == CardOk
                      ? CardEncryptionKey
                      : CardSignatureKey;
    std::string der;
    const uint32_t code = card.ReadCertificate(n, der);
    if (code == 0)
        decryptionCert_ = std::move(der);
    return code;
}
