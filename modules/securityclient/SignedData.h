#pragma once
// The card signing object: signs its content on the citizen card (card
// mode) or with a key of the current user's "MY" store (store mode, after
// InitializeCAPI) and keeps the PKCS#7 SignedData it made.
#include "identity/WLKSECURITYCLIENTLib_TLB.h"
#include "platform/CertStore.h"

#include <cstdint>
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
    uint32_t SignOnCard(const std::string& data, const std::string& pin, std::string& message);
    uint32_t SignWithStoreKey(const std::string& data, const std::string& pin, std::string& message);
    uint32_t ReadCardCertificate();
    uint32_t FindStoreCertificate(const std::u16string& providerName, const std::u16string& containerName,
                                  const std::optional<std::vector<uint8_t>>& keyHash);

    std::optional<std::string> content_;
    std::optional<std::string> signed_;
    int mode_ = 0; // 0 card, 1 store
    int keySpec_ = 0;
    std::optional<std::string> certificate_;
    std::optional<TCertEntry> storeEntry_;
    uint32_t lastError_ = 0;
};
