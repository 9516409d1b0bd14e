#pragma once
// Judging and repairing double-byte texts (CP950 bytes, a byte 0x81-0xFE
// opens a two-byte character) and making entry texts full-width.
#include "helpers/Cp950.h"

#include <string>
#include <string_view>

constexpr bool IsBig5LeadByte(unsigned char c) {
    return IsCp950LeadByte(c);
}
// 0x40-0x7E and 0xA1-0xFE.
constexpr bool IsBig5TrailByte(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFE);
}

// Some single-byte character 0x01-0x80 other than "?" stands in the text,
// walked character by character (a lead byte and the byte after it are one).
bool HasHalfWidthChar(std::string_view text);
// Every byte at an odd position (1st, 3rd ...) is a lead byte; true for "".
bool IsAllFullWidth(std::string_view text);
// A blank after every n - 1 display columns (a double-byte character is two
// columns and is never split); none after the last character.
std::string InsertWrapBlanks(std::string_view text, int n);
// Every pair with an invalid trail byte or in an excluded area (user-defined
// areas 0x8140-0xA0FE and 0xFA40-0xFEFE, extensions 0xF9D6-0xF9DC) becomes
// "??"; a lead byte that ends the text becomes "?". The length is kept.
std::string ReplaceInvalidBig5(std::string_view text);
// The Big5 text of a wide text: each character (a surrogate pair is one)
// that Big5 cannot hold, user-defined and excluded areas included, becomes
// "□"; every other character, "?" too, stays.
std::string Utf16ToBig5Boxed(std::u16string_view text);
// The number written in full-width digits (two bytes each, 0xA2AF-0xA2B8);
// the default for any other pair, a stray last byte, an empty text or a
// number that does not fit.
int FullWidthDigitsToInt(std::string_view text, int defaultValue);
// The full-width form of a printable ASCII character; empty for any other.
std::u16string FullWidthChar(char c);
// Half-width characters made full-width, characters whose CP950 form begins
// with a byte of `removeList` removed; characters outside CP950 stay.
std::u16string ToFullWidth(std::u16string_view text, std::string_view removeList);
