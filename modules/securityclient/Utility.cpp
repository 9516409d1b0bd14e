/*
 * Gives scripts a set of helpers around the signing object: turning bytes between text, hex and
 * Base64, choosing a store certificate, reading a file's version, checking for card readers and
 * explaining result codes. Each setter clears the held bytes and then stores new ones, which the
 * getters render in whichever form is asked for. The certificate choice is kept apart from those
 * bytes, and its provider, container, key spec and key hash are the values
 * TSignedData::InitializeCAPI takes. Failures are reported through resultCode, with S_OK as the
 * return value.
 */
#include "modules/securityclient/Utility.h"

#include "modules/securityclient/SecurityClientMessages.h"
#include "modules/securityclient/SecurityClientPrompts.h"
#include "modules/securityclient/SignedData.h"
#include "modules/securityclient/vxlibP11.h"

#include "helpers/Base64.h"
#include "helpers/Exception.h"
#include "helpers/OpenSSLHandles.h"
#include "helpers/TextEncodings.h"
#include "helpers/VerCtrls.h"
#include "helpers/ZVRFolders.h"
#include "platform/CertStore.h"

#include <PCSC/pcsclite.h>
#include <openssl/x509v3.h>

#include <array>
#include <cstdio>
#include <filesystem>

namespace {

struct TKeyUsageToken {
    std::string_view token;
    uint32_t bit; // as OpenSSL reads the key usage: the first byte, 0x8000 for the second byte's 0x80
};
constexpr std::array<TKeyUsageToken, 9> KeyUsageTokens = {{
    {"ds", KU_DIGITAL_SIGNATURE},
    {"nr", KU_NON_REPUDIATION},
    {"ke", KU_KEY_ENCIPHERMENT},
    {"de", KU_DATA_ENCIPHERMENT},
    {"ka", KU_KEY_AGREEMENT},
    {"ks", KU_KEY_CERT_SIGN},
    {"cs", KU_CRL_SIGN},
    {"eo", KU_ENCIPHER_ONLY},
    {"do", KU_DECIPHER_ONLY},
}};

bool IsToken(std::string_view part) {
    for (const TKeyUsageToken& token : KeyUsageTokens)
        if (token.token == part)
            return true;
    return false;
}

// Every selection reports this provider type; it isn't read from the store entry.
constexpr int32_t PROV_RSA_FULL = 1;

std::string HexText(const std::string& bytes) {
    std::string hex;
    char digits[3];
    // The byte must be unsigned: a negative char would print as more than two digits. 0x0A gives
    // "0A".
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        hex += digits;
    }
    return hex;
}

// A character that isn't a hex digit counts as 0, so "G1" reads as the byte 0x01.
int HexValueOrZero(char c) {
    const int value = HexDigit(c);
    return value < 0 ? 0 : value;
}

// The folder of the module that holds this code.
std::filesystem::path ModuleFolder() {
    return std::filesystem::path(ModulePathOf(reinterpret_cast<const void*>(&HexValueOrZero))).parent_path();
}

} // namespace

// Accepts one token, or tokens joined by '|' (one is enough) or by '&' (all are needed), but not
// both signs at once. "ds" and "ds|ke" pass; "ds|ke&cs" and an empty filter don't.
bool IsValidKeyUsageFilter(std::string_view filter) {
    const bool any = filter.find('|') != std::string_view::npos, all = filter.find('&') != std::string_view::npos;
    if (any && all)
        return false;
    if (!any && !all)
        return filter.size() == 2 && IsToken(filter);
    const char separator = any ? '|' : '&';
    size_t tokens = 0;
    // For "ds|ke" from goes 0, 3, 6 and the loop ends past size 5. With "ds|" it reaches 3, equal
    // to the size, where substr still gives an empty part. Empty parts are skipped, so "ds|"
    // passes, while "|" alone has no token and fails.
    for (size_t from = 0; from <= filter.size();) {
        size_t to = filter.find(separator, from);
        if (to == std::string_view::npos)
            to = filter.size();
        const std::string_view part = filter.substr(from, to - from);
        if (!part.empty()) {
            if (!IsToken(part))
                return false;
            ++tokens;
        }
        from = to + 1;
    }
    return tokens > 0;
}

// Expects a filter that IsValidKeyUsageFilter accepted; it doesn't check the format itself. A
// certificate that can't be parsed, or whose extensions are invalid, never matches.
bool MatchKeyUsageFilter(std::string_view certificateDer, std::string_view filter) {
    const auto* p = reinterpret_cast<const unsigned char*>(certificateDer.data());
    X509Ptr certificate(d2i_X509(nullptr, &p, static_cast<long>(certificateDer.size())));
    if (!certificate)
        return false;
    const uint32_t usage = X509_get_key_usage(certificate.get());
    if (X509_get_extension_flags(certificate.get()) & EXFLAG_INVALID)
        return false;
    // Must come before the bits are compared, since OpenSSL reports all usage bits set when the
    // extension is absent.
    if (!(X509_get_extension_flags(certificate.get()) & EXFLAG_KUSAGE))
        return true; // no key-usage extension
    uint32_t wanted = 0;
    // A plain search is enough: tokens have two letters and a separator stands between them, so no
    // false token can arise across a boundary.
    for (const TKeyUsageToken& token : KeyUsageTokens)
        if (filter.find(token.token) != std::string_view::npos)
            wanted |= token.bit;
    if (filter.find('|') != std::string_view::npos)
        return (usage & wanted) != 0;
    // A single token is also decided here. With "ds&ke" wanted is 0x80 | 0x20 = 0xA0, so a usage
    // of 0x80 fails, though it would pass "ds|ke".
    return (usage & wanted) == wanted;
}

void TUtility::SetUtilityData(const std::string& bytes) {
    // Empty input stores nothing, so after ClearForms the getters answer with empty values.
    if (!bytes.empty())
        data_ = bytes;
}

// Runs first in each setter, so old bytes can't outlast input that turns out empty. It also drops
// the file version, but keeps the chosen certificate.
void TUtility::ClearForms(uint32_t& resultCode) {
    data_.reset();
    fileVersion_.clear();
    resultCode = 0;
}

HRESULT TUtility::SetData(const std::vector<uint8_t>& bytes, uint32_t& resultCode) {
    ClearForms(resultCode);
    SetUtilityData(VariantToBytes(bytes));
    return S_OK;
}

HRESULT TUtility::SetData(const std::u16string& text, uint32_t& resultCode) {
    ClearForms(resultCode);
    SetUtilityData(VariantToBytes(text));
    return S_OK;
}

HRESULT TUtility::SetBase64Data(const std::u16string& base64, uint32_t& resultCode) {
    ClearForms(resultCode);
    // Text that doesn't decode is treated as empty: no data is held and resultCode stays 0.
    SetUtilityData(Base64DecodeArmoured(VariantToBytes(base64)).value_or(""));
    return S_OK;
}

HRESULT TUtility::SetHexData(const std::u16string& hex, uint32_t& resultCode) {
    ClearForms(resultCode);
    const std::string text = VariantToBytes(hex);
    std::string bytes;
    // Takes the digits in pairs and drops an odd last one: "4A4" gives the single byte 4 * 16 + 10
    // = 0x4A.
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes += static_cast<char>(HexValueOrZero(text[i]) * 16 + HexValueOrZero(text[i + 1]));
    SetUtilityData(bytes);
    return S_OK;
}

HRESULT TUtility::get_varData(std::vector<uint8_t>& value) {
    // Without data both iterators are value-initialized and equal, which makes an empty range.
    value.assign(data_ ? data_->begin() : std::string::const_iterator{}, data_ ? data_->end() : std::string::const_iterator{});
    return S_OK;
}

HRESULT TUtility::get_bstrData(std::u16string& value) {
    value = data_ ? Utf8ToUtf16Replacing(*data_) : u"";
    return S_OK;
}

HRESULT TUtility::get_bstrHexData(std::u16string& value) {
    value = data_ ? Utf8ToUtf16Replacing(HexText(*data_)) : u"";
    return S_OK;
}

HRESULT TUtility::get_bstrBase64Data(std::u16string& value) {
    value = data_ ? Utf8ToUtf16Replacing(Base64EncodeLines80(*data_)) : u"";
    return S_OK;
}

HRESULT TUtility::SelectCertFromMYSystemStoreByDlg(int32_t keyUsageFilterEnabled, const std::u16string& keyUsageFilter,
                                                   uint32_t& resultCode) {
    uint32_t code = 0;
    std::unique_ptr<TCertStore> store = TCertStore::OpenUser("MY", &code);
    if (!store) {
        char text[64];
        std::snprintf(text, sizeof text, "Error in open,code=%x", code);
        SecurityClientPrompts().ShowMessage(text, "Error");
        resultCode = UtilityStoreNotOpened;
        return S_OK;
    }
    const std::string filter = VariantToBytes(keyUsageFilter);
    // The filter is checked only when enabled; when it is off its text is ignored and every entry
    // is offered.
    if (keyUsageFilterEnabled != 0 && !IsValidKeyUsageFilter(filter)) {
        resultCode = UtilityKeyUsageFilterFormat;
        return S_OK;
    }
    // Both lists grow together, so the index chosen from certificates also fits offered. The
    // pointers lead into store, which must stay open until the selection is filled.
    std::vector<const TCertEntry*> offered;
    std::vector<std::string> certificates;
    for (const TCertEntry& entry : store->Entries())
        if (keyUsageFilterEnabled == 0 || MatchKeyUsageFilter(entry.der, filter)) {
            offered.push_back(&entry);
            certificates.push_back(entry.der);
        }
    const std::optional<size_t> chosen = SecurityClientPrompts().ChooseCertificate(certificates, "select one certificate");
    // An index outside the list is handled as Cancel. This and the earlier failures leave the
    // previous selection in place.
    if (!chosen || *chosen >= offered.size()) {
        resultCode = UtilityNoCertificateChosen;
        return S_OK;
    }
    const TCertEntry& entry = *offered[*chosen];
    // One of the two names is enough to go on; only an entry with neither is refused.
    if (entry.provider.empty() && entry.container.empty()) {
        resultCode = UtilityNoProviderInfo;
        return S_OK;
    }
    TSelection selection;
    selection.providerType = PROV_RSA_FULL;
    selection.providerName = Utf8ToUtf16Replacing(entry.provider);
    selection.containerName = Utf8ToUtf16Replacing(entry.container);
    selection.keySpec = entry.keySpec;
    if (entry.keyIdentifier.empty()) {
        SecurityClientPrompts().ShowMessage("Fail to get key hash", "Error");
        // The selection is kept even without a key hash, so the names and key spec can be read
        // although resultCode reports a failure.
        selection_ = std::move(selection);
        resultCode = CertStoreNotFound;
        return S_OK;
    }
    selection.keyHash.assign(entry.keyIdentifier.begin(), entry.keyIdentifier.end());
    selection_ = std::move(selection);
    resultCode = 0;
    return S_OK;
}

HRESULT TUtility::get_ProviderType(std::optional<int32_t>& value) {
    // Empty until a certificate has been selected, so callers can tell that from a real value.
    value = selection_ ? std::optional(selection_->providerType) : std::nullopt;
    return S_OK;
}

HRESULT TUtility::get_KeyHash(std::vector<uint8_t>& value) {
    value = selection_ ? selection_->keyHash : std::vector<uint8_t>{};
    return S_OK;
}

HRESULT TUtility::get_ProviderName(std::u16string& value) {
    value = selection_ ? selection_->providerName : u"";
    return S_OK;
}

HRESULT TUtility::get_ContainerName(std::u16string& value) {
    value = selection_ ? selection_->containerName : u"";
    return S_OK;
}

HRESULT TUtility::get_KeySpec(std::optional<int32_t>& value) {
    value = selection_ ? std::optional(selection_->keySpec) : std::nullopt;
    return S_OK;
}

// Looks in the module's folder first and then in the system folder; the first file with a version
// record gives the answer.
HRESULT TUtility::GetFileVersion(const std::u16string& fileName, uint32_t& resultCode) {
    fileVersion_.clear();
    resultCode = 0;
    const std::string name = Utf16ToUtf8(fileName);
    if (name.empty()) {
        resultCode = UtilityNoFileName;
        return S_OK;
    }
    // A file name only: the folders searched are never left.
    resultCode = UtilityNoFileVersion;
    if (name.find('/') != std::string::npos || name == "." || name == "..")
        return S_OK;
    for (const std::filesystem::path& folder : {ModuleFolder(), std::filesystem::path(GetSpecialFolder(SpecialFolderSystem))}) {
        const std::filesystem::path file = folder / name;
        std::error_code ec;
        // An empty folder would make the path relative to the current directory, so it is skipped.
        // The error_code form keeps a missing file from throwing.
        if (folder.empty() || !std::filesystem::is_regular_file(file, ec))
            continue;
        std::optional<TFixedVersionInfo> record;
        try {
            record = ReadVersionRecord(file.string());
        } catch (const Exception&) {
            // A read that throws ends the search, whereas a file without a record lets it go on to
            // the next folder.
            resultCode = 0x81000004;
            return S_OK;
        }
        if (!record)
            continue;
        char text[64];
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", record->versionMS >> 16, record->versionMS & 0xFFFF,
                      record->versionLS >> 16, record->versionLS & 0xFFFF);
        fileVersion_ = Utf8ToUtf16Replacing(text);
        resultCode = 0;
        return S_OK;
    }
    return S_OK;
}

HRESULT TUtility::get_bstrFileVersion(std::u16string& value) {
    value = fileVersion_;
    return S_OK;
}

HRESULT TUtility::CheckSCEnv(uint32_t& resultCode) {
    ICardReaderService& readers = vxlibP11().Readers();
    resultCode = readers.EstablishContext();
    if (resultCode != 0)
        return S_OK;
    std::vector<TCardReader> listed;
    resultCode = readers.ListReaders(listed);
    // The context is released whether or not the listing worked, and only after it was
    // established.
    readers.ReleaseContext();
    // A listing that succeeds but is empty is turned into an error, so 0 means at least one reader
    // is present. No card is needed for that.
    if (resultCode == 0 && listed.empty())
        resultCode = static_cast<uint32_t>(SCARD_E_NO_READERS_AVAILABLE);
    return S_OK;
}

HRESULT TUtility::GetErrorMessage(uint32_t code, std::u16string& text) {
    // Asks for the English text only when the language code is 1033; any other code gets the
    // Chinese one.
    text = Utf8ToUtf16Replacing(SecurityClientMessage(code, languageCode_ == 1033));
    return S_OK;
}

HRESULT TUtility::SetDisplayLang(int32_t language) {
    // Only 1 selects English; every other value, 0 and negative ones included, selects Chinese.
    languageCode_ = language == 1 ? 1033 : 1028;
    return S_OK;
}
