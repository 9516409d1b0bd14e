#pragma once
// The one place that converts between CP950 bytes (record texts, files of
// the system) and UTF-8 (texts shown to the user), through iconv "CP950".
#include <optional>
#include <string>
#include <string_view>

// Strict conversions: nullopt when a byte sequence or a character has no
// counterpart.
std::optional<std::string> TryCp950ToUtf8(std::string_view cp950);
std::optional<std::string> TryUtf8ToCp950(std::string_view utf8);

// Lenient conversions: a sequence or character without counterpart becomes "?".
std::string Cp950ToUtf8(std::string_view cp950);
std::string Utf8ToCp950(std::string_view utf8);

// True for a byte that opens a two-byte character (0x81..0xFE).
constexpr bool IsCp950LeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
