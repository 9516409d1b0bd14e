#pragma once
// Standard Base64 (RFC 4648 alphabet with "=" padding) of byte texts, through OpenSSL.
#include <string>
#include <string_view>

// No line breaks.
std::string Base64Encode(std::string_view bytes);
// The bytes of a Base64 text; blanks and line breaks are ignored. Raises
// EConvertError for a text that is no Base64.
std::string Base64Decode(std::string_view text);
