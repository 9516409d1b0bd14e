#include "helpers/Base64.h"

#include "helpers/Exception.h"

#include <openssl/evp.h>

#include <limits>

namespace {

void RequireBlockSize(size_t size) {
    if (size > static_cast<size_t>(std::numeric_limits<int>::max() / 4 * 3))
        throw EConvertError("資料過大, 無法以 Base64 轉換");
}

bool IsBase64Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

[[noreturn]] void ThrowBadBase64() {
    throw EConvertError("Base64 編碼格式錯誤");
}

} // namespace

std::string Base64Encode(std::string_view bytes) {
    RequireBlockSize(bytes.size());
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(text.data()),
                                 reinterpret_cast<const unsigned char *>(bytes.data()),
                                 static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string Base64Decode(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (!IsBase64Blank(c))
            compact += c;
    RequireBlockSize(compact.size());
    if (compact.size() % 4 != 0)
        ThrowBadBase64();
    if (compact.empty())
        return {};
    const size_t padding = compact.size() - (compact.find_last_not_of('=') + 1);
    const size_t firstPad = compact.find('=');
    if (padding > 2 || (firstPad != std::string::npos && firstPad != compact.size() - padding))
        ThrowBadBase64();
    std::string bytes(compact.size() / 4 * 3, '\0');
    int length = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(bytes.data()),
                                 reinterpret_cast<const unsigned char *>(compact.data()),
                                 static_cast<int>(compact.size()));
    if (length < 0)
        ThrowBadBase64();
    bytes.resize(static_cast<size_t>(length) - padding);
    return bytes;
}
