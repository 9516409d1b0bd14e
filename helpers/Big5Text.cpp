/*
 * Checks, repairs and widens CP950 byte texts. The byte-level functions walk a text by whole
 * characters or fixed pairs, because a trail byte can have the value of an ASCII character or of a
 * lead byte. The UTF-16 functions go through the Cp950 conversions, and ReplaceInvalidBig5 doubles
 * as the test for Big5: Utf16ToBig5Boxed accepts what it leaves unchanged.
 */
#include "helpers/Big5Text.h"

#include <charconv>
#include <optional>

namespace {

unsigned char ByteAt(std::string_view text, size_t i) {
    return static_cast<unsigned char>(text[i]);
}

// The caller tests the trail byte first, so values between the ranges, such as 0x8DFF, do not get
// here.
bool IsExcludedBig5(unsigned code) {
    return (code >= 0x8140 && code <= 0x8DFE) || (code >= 0x8E40 && code <= 0xA0FE) ||
           (code >= 0xFA40 && code <= 0xFEFE) || (code >= 0xF9D6 && code <= 0xF9DC);
}

constexpr unsigned char kFullWidthDigitLead = 0xA2;
constexpr unsigned char kFullWidthZeroTrail = 0xAF;

// Full-width forms of the printable ASCII symbols, from ' ' (0x20) to '~' (0x7E);
// letters and digits are filled in by FullWidthChar.
constexpr char16_t kFullWidthSymbols[] = {
    0x3000, 0xFF01, 0x201D, 0xFF03, 0xFF04, 0xFF05, 0xFF06, 0x2019, // blank ! " # $ % & '
    0xFF08, 0xFF09, 0xFF0A, 0xFF0B, 0xFF0C, 0xFF0D, 0x3002, 0xFF0F, // ( ) * + , - . /
    0,      0,      0,      0,      0,      0,      0,      0,      // 0-7
    0,      0,      0xFF1A, 0xFF1B, 0xFF1C, 0xFF1D, 0xFF1E, 0xFF1F, // 8 9 : ; < = > ?
    0xFF20, 0,      0,      0,      0,      0,      0,      0,      // @ A-G
    0,      0,      0,      0,      0,      0,      0,      0,      // H-O
    0,      0,      0,      0,      0,      0,      0,      0,      // P-W
    0,      0,      0,      0x3014, 0xFF3C, 0x3015, 0xFE3F, 0xFF3F, // X Y Z [ \ ] ^ _
    0x2035, 0,      0,      0,      0,      0,      0,      0,      // ` a-g
    0,      0,      0,      0,      0,      0,      0,      0,      // h-o
    0,      0,      0,      0,      0,      0,      0,      0,      // p-w
    0,      0,      0,      0xFF5B, 0xFF5C, 0xFF5D, 0xFF5E,         // x y z { | } ~
};
static_assert(sizeof kFullWidthSymbols / sizeof kFullWidthSymbols[0] == 0x7E - 0x20 + 1);

// The CP950 form of one UTF-16 unit when the code page holds it (converts back to it).
std::optional<std::string> Cp950FormOf(char16_t unit) {
    std::u16string_view wide(&unit, 1);
    auto bytes = TryUtf16ToCp950(wide);
    // The way back must give the same unit, which rules out one-way mappings and also an empty
    // form.
    if (!bytes || TryCp950ToUtf16(*bytes) != wide)
        return std::nullopt;
    return bytes;
}

} // namespace

bool HasHalfWidthChar(std::string_view text) {
    for (size_t i = 0; i < text.size(); i += Cp950CharLength(text, i)) {
        unsigned char b = ByteAt(text, i);
        if (b >= 0x01 && b <= 0x80 && b != '?')
            return true;
    }
    return false;
}

bool IsAllFullWidth(std::string_view text) {
    // Only bytes at even offsets are read: trail bytes are not judged, and a lone lead byte at the
    // end passes.
    for (size_t i = 0; i < text.size(); i += 2)
        if (!IsBig5LeadByte(ByteAt(text, i)))
            return false;
    return true;
}

// The column is 1 plus the width written since the last blank. With n = 5, "abcdef" becomes "abcd
// ef". A double-byte character that starts in the last column stays whole and makes that line one
// column wider. An n of 2 or less puts a blank after each character but the last.
std::string InsertWrapBlanks(std::string_view text, int n) {
    std::string result;
    int column = 1;
    for (size_t i = 0; i < text.size();) {
        size_t bytes = Cp950CharLength(text, i);
        result.append(text.substr(i, bytes));
        i += bytes;
        column += IsBig5LeadByte(ByteAt(text, i - bytes)) ? 2 : 1;
        if (column >= n && i < text.size()) {
            result += ' ';
            column = 1;
        }
    }
    return result;
}

std::string ReplaceInvalidBig5(std::string_view text) {
    std::string result(text);
    // Reads come from text and writes go to result; one index serves both because each replacement
    // keeps the length.
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = ByteAt(text, i);
        if (lead <= 0x80) {
            ++i;
        } else if (!IsBig5LeadByte(lead) || i + 1 == text.size()) { // 0xFF, or a character cut in half
            result[i++] = '?';
        } else {
            unsigned char trail = ByteAt(text, i + 1);
            if (!IsBig5TrailByte(trail) || IsExcludedBig5(lead << 8 | trail))
                result.replace(i, 2, "??");
            i += 2;
        }
    }
    return result;
}

int FullWidthDigitsToInt(std::string_view text, int defaultValue) {
    if (text.size() % 2 != 0) // a stray last byte makes it no full-width number
        return defaultValue;
    std::string digits;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        unsigned char lead = ByteAt(text, i), trail = ByteAt(text, i + 1);
        // 0xA2B1 0xA2B4 has trail offsets 2 and 5, which gives the digits "25".
        if (lead != kFullWidthDigitLead || trail < kFullWidthZeroTrail || trail > kFullWidthZeroTrail + 9)
            return defaultValue;
        digits += static_cast<char>('0' + trail - kFullWidthZeroTrail);
    }
    int value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return defaultValue;
    return value;
}

std::u16string FullWidthChar(char c) {
    if (c >= 'a' && c <= 'z')
        return std::u16string(1, static_cast<char16_t>(0xFF41 + (c - 'a')));
    if (c >= 'A' && c <= 'Z')
        return std::u16string(1, static_cast<char16_t>(0xFF21 + (c - 'A')));
    if (c >= '0' && c <= '9')
        return std::u16string(1, static_cast<char16_t>(0xFF10 + (c - '0')));
    // Letters and digits have returned already, so the zero entries of the table are not reached.
    if (c >= 0x20 && c <= 0x7E)
        return std::u16string(1, kFullWidthSymbols[c - 0x20]);
    return {};
}

std::u16string ToFullWidth(std::u16string_view text, std::string_view removeList) {
    std::u16string result;
    for (char16_t unit : text) {
        std::optional<std::string> bytes = Cp950FormOf(unit);
        // The removal test looks at the first CP950 byte only, so a lead byte in removeList drops
        // every double-byte character that begins with it.
        if (bytes && removeList.find(bytes->front()) != std::string_view::npos)
            continue;
        // The wide form goes through CP950 and back, so the result holds the unit the code page
        // maps to. Surrogate halves have no CP950 form and are copied one by one, which keeps
        // pairs intact.
        if (bytes && bytes->size() == 1 && bytes->front() >= 0x20 && bytes->front() <= 0x7E)
            result += Cp950ToUtf16(Utf16ToCp950(FullWidthChar(bytes->front())));
        else
            result += unit;
    }
    return result;
}

namespace {

constexpr std::string_view kBoxChar = "\xA1\xBC"; // "□"

// The Big5 form of one character; "□" when it has none.
std::string Big5CharOrBox(std::u16string_view character) {
    std::optional<std::string> bytes = TryUtf16ToCp950(character);
    // Converting is not enough: user-defined characters convert too, and only the comparison with
    // the repaired text catches them.
    if (!bytes || bytes->empty() || ReplaceInvalidBig5(*bytes) != *bytes)
        return std::string(kBoxChar);
    return *bytes;
}

} // namespace

std::string Utf16ToBig5Boxed(std::u16string_view text) {
    // A text that fits as a whole needs one conversion; only otherwise is it converted again
    // character by character.
    if (std::optional<std::string> whole = TryUtf16ToCp950(text);
        whole && ReplaceInvalidBig5(*whole) == *whole)
        return *whole;
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // The halves of a surrogate pair go together, so a character beyond U+FFFF gives one box
        // and not two.
        bool pair = i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF && text[i + 1] >= 0xDC00 &&
                    text[i + 1] <= 0xDFFF;
        size_t length = pair ? 2 : 1;
        out += Big5CharOrBox(text.substr(i, length));
        i += length;
    }
    return out;
}
