#pragma once
// The enveloping object: envelopes its plain content for the holders of the
// certificates added (PKCS#7 EnvelopedData, DES-EDE3-CBC, the content key
// wrapped for each with RSA PKCS#1 v1.5) and opens an envelope with the
// encryption key of the citizen card (card mode: the card unwraps the
// content key, the content is deciphered here) or with a key of the current
// user's "MY" store (store mode, after InitializeCAPI).
#include "platform/CertStore.h"
#include "platform/components/WLKSECURITYCLIENTLib_TLB.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Result codes of the object.
inline constexpr uint32_t EnvelopedNoRecipient = 0x84000001;
inline constexpr uint32_t EnvelopedNotACertificate = 0x84000002;
inline constexpr uint32_t EnvelopedKeyHashMismatch = 0x86200004;
inline constexpr uint32_t EnvelopedStoreNotOpened = 0x86200005;
inline constexpr uint32_t EnvelopedEncryptFailed = 0xE6000006;
inline constexpr uint32_t EnvelopedNoData = 0xE600000E;
inline constexpr uint32_t EnvelopedDecryptFailed = 0xE6000011;
inline constexpr uint32_t EnvelopedNoMatchingRecipient = 0xE6000025;
inline constexpr uint32_t EnvelopedNoPin = 0xE6000029;
inline constexpr uint32_t EnvelopedNoEncryptionCert = 0xE600100A;

// The card's key that unwraps the content key first: its encryption key;
// its signature key when that one refuses.
inline constexpr int CardEncryptionKey = 2;
inline constexpr int CardSignatureKey = 1;

class TEnvelopedData : public TCountedComObject<IEnvelopedData> {
public:
    HRESULT AddRecipient(const std::u16string& certificate, uint32_t& resultCode) override;
    HRESULT AddRecipient(const std::vector<uint8_t>& certificate, uint32_t& resultCode) override;
    HRESULT EncryptContent(uint32_t& resultCode) override;
    HRESULT Reset() override;
    HRESULT DecryptEnvelopedData(const std::u16string& pin, uint32_t& resultCode) override;
    HRESULT get_EncryptionCertB64(std::u16string& value) override;
    HRESULT get_LastError(int32_t& value) override;
    HRESULT get_PlainBSTR(std::u16string& value) override;
    HRESULT get_Plain(std::vector<uint8_t>& value) override;
    HRESULT put_Plain(const std::u16string& text) override;
    HRESULT put_Plain(const std::vector<uint8_t>& bytes) override;
    HRESULT get_EnvelopDataB64(std::u16string& value) override;
    HRESULT put_EnvelopDataB64(const std::u16string& base64) override;
    HRESULT put_EnvelopDataB64(const std::vector<uint8_t>& base64) override;
    HRESULT ReadEncryCert(uint32_t& resultCode) override;
    HRESULT get_EncryptionCert(std::vector<uint8_t>& value) override;
    HRESULT InitializeCAPI(const std::u16string& providerName, const std::u16string& containerName,
                           int32_t keySpec, const std::optional<std::vector<uint8_t>>& keyHash,
                           uint32_t& resultCode) override;
    HRESULT ReadEncryptionCert(uint32_t& resultCode) override;

private:
    uint32_t AddRecipientBytes(std::string bytes);
    void SetPlain(std::string bytes);
    void SetEnvelope(const std::string& base64);
    uint32_t DecryptWithCard(const std::string& pin);
    uint32_t DecryptWithStoreKey(const std::string& pin);
    uint32_t ReadCardEncryptionCert();
    uint32_t Failed(uint32_t code, uint32_t lastError);

    std::vector<std::string> recipients_;
    std::string plain_;
    std::string enveloped_;
    int mode_ = 0; // 0 card, 1 store
    std::unique_ptr<TCertStore> store_;
    std::optional<std::string> decryptionCert_;
    uint32_t lastError_ = 0;
};
