#pragma once
// The checks and conversions of the bound edit that need no window: the
// character mask, the type check against the field type, money texts and
// the query value of numeric fields. Texts are CP950 bytes.
#include "recordmodel/RecordFormatDecl.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Upper-cases the mask and keeps only " ", "!", "9", "E" and pairs "CC".
std::string NormalizeCheckMask(std::string_view mask);
// The text has as many bytes as the mask and each byte fits its place: " "
// a space, "!" one of validSymbols, "9" a digit, "E" a letter, "CC" a
// two-byte character. An empty text never matches.
bool MatchesCheckMask(std::string_view text, std::string_view mask, std::string_view validSymbols);

// A 32-bit integer: an optional sign and decimal digits, nothing else.
std::optional<int32_t> ReadInt32(std::string_view text);

// Integer fields: a 32-bit integer (optional sign, digits). Decimal fields:
// an amount of the money type (optional sign, digits, optional point), the
// form these fields store. Other types always pass.
bool ConvertsForFieldType(std::string_view text, TFieldType type);
bool IsNumericFieldType(TFieldType type);

// Empty, or only half-width and full-width spaces.
bool IsBlankText(std::string_view text);

// The shortest plain form of an amount; "0" for an empty text; none when the
// text is no amount.
std::optional<std::string> NormalizeMoneyText(std::string_view text);
// The amount with thousands separators and its significant decimals
// ("1,234,567.8"); nothing for an empty text, "0" for a text that is no amount.
std::string FormatMoneyDisplay(std::string_view text);
// Thousands separators in the integer part of a plain decimal text.
std::string GroupThousands(std::string_view plainDecimal);

// The criterion value of a numeric field: kept only when it reads as a
// non-zero integer, else empty.
std::string NumericQueryValue(std::string_view value);
