#pragma once
// The utility object: a value in four data forms, the choice of a
// certificate of the "MY" store with its provider properties, the version
// of an installed module, the reader check and the message table.
#include "platform/components/WLKSECURITYCLIENTLib_TLB.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint32_t UtilityNoFileName = 0x81000003;
inline constexpr uint32_t UtilityNoFileVersion = 0x81000006;
inline constexpr uint32_t UtilityStoreNotOpened = 0x89A00002;
inline constexpr uint32_t UtilityNoCertificateChosen = 0x89A00004;
inline constexpr uint32_t UtilityNoProviderInfo = 0x89A00005;
inline constexpr uint32_t UtilityKeyUsageFilterFormat = 0x89A0000D;

// The key-usage filter: tokens ("ds", "nr", "ke", "de", "ka", "ks", "cs",
// "eo", "do") joined by "|" (any) or "&" (all), never both; a lone token is
// the whole text.
bool IsValidKeyUsageFilter(std::string_view filter);
// Whether the certificate (DER) passes the filter; one without a key-usage
// extension always does, one whose key usage cannot be read never.
bool MatchKeyUsageFilter(std::string_view certificateDer, std::string_view filter);

class TUtility : public TCountedComObject<IUtility> {
public:
    HRESULT SetData(const std::vector<uint8_t>& bytes, uint32_t& resultCode) override;
    HRESULT SetData(const std::u16string& text, uint32_t& resultCode) override;
    HRESULT SetBase64Data(const std::u16string& base64, uint32_t& resultCode) override;
    HRESULT SetHexData(const std::u16string& hex, uint32_t& resultCode) override;
    HRESULT get_varData(std::vector<uint8_t>& value) override;
    HRESULT get_bstrData(std::u16string& value) override;
    HRESULT get_bstrHexData(std::u16string& value) override;
    HRESULT get_bstrBase64Data(std::u16string& value) override;

    HRESULT SelectCertFromMYSystemStoreByDlg(int32_t keyUsageFilterEnabled, const std::u16string& keyUsageFilter,
                                             uint32_t& resultCode) override;
    HRESULT get_ProviderType(std::optional<int32_t>& value) override;
    HRESULT get_KeyHash(std::vector<uint8_t>& value) override;
    HRESULT get_ProviderName(std::u16string& value) override;
    HRESULT get_ContainerName(std::u16string& value) override;
    HRESULT get_KeySpec(std::optional<int32_t>& value) override;

    HRESULT GetFileVersion(const std::u16string& fileName, uint32_t& resultCode) override;
    HRESULT get_bstrFileVersion(std::u16string& value) override;
    HRESULT CheckSCEnv(uint32_t& resultCode) override;
    HRESULT GetErrorMessage(uint32_t code, std::u16string& text) override;
    HRESULT SetDisplayLang(int32_t language) override;

private:
    void ClearForms(uint32_t& resultCode);
    void SetUtilityData(const std::string& bytes);

    std::optional<std::string> data_;
    std::u16string fileVersion_;
    int languageCode_ = 1025;
    struct TSelection {
        int32_t providerType = 0;
        std::u16string providerName, containerName;
        int32_t keySpec = 0;
        std::vector<uint8_t> keyHash;
    };
    std::optional<TSelection> selection_;
};
