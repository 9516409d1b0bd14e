#pragma once
// Names of registry keys and values and of ini sections and keys: byte
// strings (UTF-8 or CP950) compared without regard to the case of ASCII
// letters, their own case kept. In CP950 text the second byte of a
// double-byte character may be an ASCII letter or a backslash; such a byte is
// never folded and never taken as a separator.
#include <string>
#include <string_view>
#include <vector>

// For each byte of the text: true when it is a character of its own, false
// when it belongs to a multi-byte character. Valid UTF-8 is read as UTF-8,
// anything else as CP950.
std::vector<bool> SingleByteCharacters(std::string_view text);

// The name with its single-byte ASCII letters in lower case.
std::string FoldNameCase(std::string_view name);

// True when the names differ at most in the case of ASCII letters.
bool SameName(std::string_view a, std::string_view b);
