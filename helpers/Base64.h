#pragma once
// Standard Base64 (RFC 4648 alphabet with "=" padding) of byte texts, through OpenSSL.
#include <optional>
#include <string>
#include <string_view>

// No line breaks.
std::string Base64Encode(std::string_view bytes);
// The bytes of a Base64 text; blanks and line breaks are ignored. Raises
// EConvertError for a text that is no Base64.
std::string Base64Decode(std::string_view text);

// Line forms of the signing modules. Each gives the standard alphabet with
// "=" filling the last group and CR LF line breaks:
// - Base64EncodeLines64: a break after every 64th character of the text,
//   also after the last one when the length is a multiple of 64.
// - Base64EncodeLines60, Base64EncodeLines80: only the characters of the
//   complete three-byte groups count; a break follows every 60th (80th) of
//   them, and the padded group of a length that is no multiple of three is
//   appended after them without a break.
std::string Base64EncodeLines64(std::string_view bytes);
std::string Base64EncodeLines60(std::string_view bytes);
std::string Base64EncodeLines80(std::string_view bytes);

// Lenient decoders of the signing modules; nullopt for a text they refuse.
// Both stop at the first "=", skip every byte of value 0x20 or below, refuse
// any other byte outside the alphabet and a character count that leaves
// remainder 1 after division by 4. Base64DecodeArmoured also skips every
// run from a "-" to the next line feed (PEM armour lines).
std::optional<std::string> Base64DecodeLenient(std::string_view text);
std::optional<std::string> Base64DecodeArmoured(std::string_view text);
