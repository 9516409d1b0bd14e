#pragma once
// Small byte-text helpers shared by the record model units.
#include <cstddef>
#include <string_view>

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kCtrlZ = '\x1A'; // ends a text file

// The bytes before the first NUL.
inline std::string_view TextUpToNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// Without control bytes and blanks at either end.
inline std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}
