/*
 * Turns bytes into Base64 text and back. Encoding runs through OpenSSL's block encoder, and the
 * line forms cut its finished output into lines. Strict decoding also uses OpenSSL and throws on
 * bad text, while the lenient decoders share one loop of their own that returns nullopt instead.
 * No state is kept between calls.
 */
#include "helpers/Base64.h"

#include "helpers/Exception.h"

#include <openssl/evp.h>

#include <limits>

namespace {

// OpenSSL's block calls take and return int. The limit, INT_MAX / 4 * 3 = 1610612733 bytes,
// encodes to 2147483644 characters, which still fits with the closing NUL.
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
    // Each started group of three bytes gives four characters, and EVP_EncodeBlock also writes a
    // NUL: 4 bytes need 8 + 1. The resize drops the NUL again.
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
    // For a text of nothing but "=", npos + 1 wraps to 0 and the whole length counts as padding,
    // which the limit of 2 refuses. An "=" before the trailing run is refused too.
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
    // EVP_DecodeBlock counts the padding as zero bytes, so they are cut here: "QQ==" decodes to 3
    // bytes, less 2 leaves "A".
    bytes.resize(static_cast<size_t>(length) - padding);
    return bytes;
}

namespace {

std::string WrapEvery(std::string_view text, size_t width) {
    std::string wrapped;
    wrapped.reserve(text.size() + 2 * (text.size() / width));
    for (size_t at = 0; at < text.size(); at += width) {
        const std::string_view line = text.substr(at, width);
        wrapped += line;
        if (line.size() == width)
            wrapped += "\r\n";
    }
    return wrapped;
}

std::string WrapFullGroups(std::string_view bytes, size_t width) {
    const size_t fullGroupBytes = bytes.size() / 3 * 3;
    // Only the first part is wrapped. With 44 bytes and width 60, 42 bytes give 56 characters and
    // the other 2 add 4, so a line of 60 ends without a break.
    return WrapEvery(Base64Encode(bytes.substr(0, fullGroupBytes)), width) +
           Base64Encode(bytes.substr(fullGroupBytes));
}

int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

std::optional<std::string> DecodeLenient(std::string_view text, bool skipArmour) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 3);
    unsigned int group = 0;
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '=')
            break;
        if (c <= 0x20)
            continue;
        if (skipArmour && c == '-') {
            const size_t lineEnd = text.find('\n', i);
            if (lineEnd == std::string_view::npos)
                break;
            i = lineEnd;
            continue;
        }
        const int value = Base64Value(c);
        if (value < 0)
            return std::nullopt;
        group = (group << 6) | static_cast<unsigned int>(value);
        // Four characters hold 24 bits. The count runs on, because its remainder picks the tail
        // below.
        if (++count % 4 == 0) {
            bytes += static_cast<char>(group >> 16);
            bytes += static_cast<char>(group >> 8);
            bytes += static_cast<char>(group);
            group = 0;
        }
    }
    // Two leftover characters carry 12 bits and three carry 18, so the lowest 4 or 2 bits are
    // dropped. "QUI" gives 66824: shifted by 10 it is 65, "A"; shifted by 2 its low byte is 66,
    // "B".
    switch (count % 4) {
    case 1:
        return std::nullopt;
    case 2:
        bytes += static_cast<char>(group >> 4);
        break;
    case 3:
        bytes += static_cast<char>(group >> 10);
        bytes += static_cast<char>(group >> 2);
        break;
    }
    return bytes;
}

} // namespace

std::string Base64EncodeLines64(std::string_view bytes) { return WrapEvery(Base64Encode(bytes), 64); }

std::string Base64EncodeLines60(std::string_view bytes) { return WrapFullGroups(bytes, 60); }

std::string Base64EncodeLines80(std::string_view bytes) { return WrapFullGroups(bytes, 80); }

std::optional<std::string> Base64DecodeLenient(std::string_view text) { return DecodeLenient(text, false); }

std::optional<std::string> Base64DecodeArmoured(std::string_view text) { return DecodeLenient(text, true); }
