#pragma once
// Whole numbers typed into or stored in the editors of the data pages.
#include "helpers/ZVRLib.h"

#include <charconv>
#include <optional>
#include <string_view>

// The text, blanks at both ends cut, as a whole number; none when it is
// empty or not all a number.
inline std::optional<long> WholeNumber(std::string_view text) {
    const std::string_view trimmed = TrimSpaces(text);
    long value = 0;
    auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (trimmed.empty() || error != std::errc() || end != trimmed.data() + trimmed.size())
        return std::nullopt;
    return value;
}
