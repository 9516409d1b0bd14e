#pragma once
// The one place that converts between CP950 bytes (record texts, files of
// the system) and Unicode: UTF-8 (texts shown to the user) and UTF-16 (wide
// texts), through iconv "CP950".
//
// The user-defined areas 0x8140-0xA0FE and 0xFA40-0xFEFE, which glibc's table
// leaves out, map to the private use area U+E000-U+F6B0 as the Windows code
// page does, so texts holding them survive a round trip.
#include <optional>
#include <string>
#include <string_view>

// Strict conversions: nullopt when a byte sequence or a character has no
// counterpart.
std::optional<std::string> TryCp950ToUtf8(std::string_view cp950);
std::optional<std::string> TryUtf8ToCp950(std::string_view utf8);
std::optional<std::u16string> TryCp950ToUtf16(std::string_view cp950);
std::optional<std::string> TryUtf16ToCp950(std::u16string_view utf16);

// Lenient conversions: a sequence or character without counterpart becomes "?".
std::string Cp950ToUtf8(std::string_view cp950);
std::string Utf8ToCp950(std::string_view utf8);
std::u16string Cp950ToUtf16(std::string_view cp950);
std::string Utf16ToCp950(std::u16string_view utf16);

// True for a byte that opens a two-byte character (0x81..0xFE).
constexpr bool IsCp950LeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// Bytes of the character at `i` (i < text.size()): 2 for a lead byte with a
// byte after it, else 1.
constexpr size_t Cp950CharLength(std::string_view text, size_t i) {
    return IsCp950LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// The bytes of `text` that fit in `size` without leaving the lead byte of a
// two-byte character alone at the end.
constexpr size_t Cp950FittingLength(std::string_view text, size_t size) {
    if (text.size() <= size)
        return text.size();
    size_t i = 0;
    while (i < size) {
        size_t step = Cp950CharLength(text, i);
        if (i + step > size)
            break;
        i += step;
    }
    return i;
}
