#pragma once
// The card signing object: signs its content on the citizen card (card
// mode) or with a key of the current user's "MY" store (store mode, after
// InitializeCAPI) and keeps the PKCS#7 SignedData it made.
#include "platform/CertStore.h"
#include "platform/components/WLKSECURITYCLIENTLib_TLB.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Result codes of the object.
inline constexpr uint32_t SignedDataNoContent = 0x86101001;
inline constexpr uint32_t SignedDataSignFailed = 0x86103002;
inline constexpr uint32_t SignedDataKeyLengthUnsupported = 0x86104001;
inline constexpr uint32_t SignedDataNoProviderName = 0x86200001;
inline constexpr uint32_t SignedDataNoContainerName = 0x86200002;
inline constexpr uint32_t SignedDataKeyHashFormat = 0x86200003;
inline constexpr uint32_t SignedDataStoreNotOpened = 0x86200005;
inline constexpr uint32_t SignedDataNoStoreCertificate = 0x86200006;
inline constexpr uint32_t SignedDataNoProviderContext = 0x86200007;

// The bytes of a value the classes take: a text as its UTF-8 bytes.
std::string VariantToBytes(const std::u16string& text);
std::string VariantToBytes(const std::vector<uint8_t>& bytes);
// Bytes as the byte array the classes hand out.
std::vector<uint8_t> BytesVariant(const std::string& bytes);

class TCardOperation;

// The key a signing object signs with: the card's signature key (card mode,
// at creation and after Reset) or a key of the current user's "MY" store
// (store mode, after InitializeCAPI), and its certificate.
class TSignerKey {
public:
    // Runs on the card right after its session opens; may change the content.
    using TCardContent = std::function<uint32_t(TCardOperation& card, std::string& content)>;

    uint32_t InitializeCAPI(const std::u16string& providerName, const std::u16string& containerName, int32_t keySpec,
                            const std::optional<std::vector<uint8_t>>& keyHash);
    void Reset();
    // The message over the content, not yet verified; 0 or the failing step's code.
    uint32_t Sign(std::string content, const std::string& pin, std::string& message,
                  const TCardContent& onCard = {});
    uint32_t ReadSignatureCert();
    const std::optional<std::string>& Certificate() const { return certificate_; }
    uint32_t LastError() const { return lastError_; }

private:
    uint32_t SignOnCard(std::string content, const std::string& pin, std::string& message,
                        const TCardContent& onCard);
    uint32_t SignWithStoreKey(const std::string& content, const std::string& pin, std::string& message);
    uint32_t ReadCardCertificate();
    uint32_t FindStoreCertificate(const std::u16string& providerName, const std::u16string& containerName,
                                  const std::optional<std::vector<uint8_t>>& keyHash);

    int mode_ = 0; // 0 card, 1 store
    int keySpec_ = 0;
    std::optional<std::string> certificate_;
    std::optional<TCertEntry> storeEntry_;
    uint32_t lastError_ = 0;
};

class TSignedData : public TCountedComObject<ISignedData> {
public:
    HRESULT put_content(const std::u16string& text) override;
    HRESULT put_content(const std::vector<uint8_t>& bytes) override;
    HRESULT get_content(std::vector<uint8_t>& value) override;
    HRESULT MakeSignedData(const std::u16string& pin, uint32_t& resultCode) override;
    HRESULT get_SignedData(std::vector<uint8_t>& value) override;
    HRESULT get_signedDataB64(std::u16string& value) override;
    HRESULT Reset() override;
    HRESULT InitializeCAPI(const std::u16string& providerName, const std::u16string& containerName, int32_t keySpec,
                           const std::optional<std::vector<uint8_t>>& keyHash, uint32_t& resultCode) override;
    HRESULT ReadSignatureCert(uint32_t& resultCode) override;
    HRESULT get_SignatureCert(std::vector<uint8_t>& certificate) override;

private:
    std::optional<std::string> content_;
    std::optional<std::string> signed_;
    TSignerKey key_;
};
