#pragma once
// The input filter of the bound edit: which characters a box accepts, the
// conversion between half-width characters and their CP950 full-width forms,
// and forced letter case. Pure functions over CP950 bytes; caret positions
// and lengths count bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum TJDBEditFilterType : uint8_t { ceftUpperCase, ceftLowerCase, ceftNumber, ceftSpace, ceftSymbol };

enum TJDBUseBig5Type : uint8_t { cubAllow, cubOnly, cubNo };

// A set of TJDBEditFilterType.
class TJDBValidTextType {
public:
    constexpr TJDBValidTextType() = default;
    constexpr TJDBValidTextType(std::initializer_list<TJDBEditFilterType> types) {
        for (auto t : types)
            bits_ |= Bit(t);
    }
    static constexpr TJDBValidTextType All() {
        return {ceftUpperCase, ceftLowerCase, ceftNumber, ceftSpace, ceftSymbol};
    }
    constexpr bool Has(TJDBEditFilterType t) const { return (bits_ & Bit(t)) != 0; }
    friend constexpr bool operator==(TJDBValidTextType, TJDBValidTextType) = default;

private:
    static constexpr uint8_t Bit(TJDBEditFilterType t) { return static_cast<uint8_t>(1u << t); }
    uint8_t bits_ = 0;
};

// The 33 default symbol bytes (every ASCII punctuation character, the hyphen twice).
inline constexpr std::string_view DefaultValidSymbols = "!@#$%^&*()_+~{}:\"|<>?-=`[];'\\,.-/";

struct TJDBTextRules {
    TJDBValidTextType validTextType = TJDBValidTextType::All();
    std::string validSymbols{DefaultValidSymbols};
    TJDBUseBig5Type useBig5Type = cubAllow;
    friend bool operator==(const TJDBTextRules&, const TJDBTextRules&) = default;
};

// Class of a single byte; none for a byte that is neither space, digit,
// letter nor one of validSymbols.
std::optional<TJDBEditFilterType> CharClass(unsigned char c, std::string_view validSymbols);

// The two-byte full-width form of a printable ASCII character; empty for any
// other byte.
std::string HalfToFull(char c);
// The ASCII character of a full-width form; none for any other text.
std::optional<char> FullToHalf(std::string_view form);

struct TFilteredText {
    std::string text;
    int caret = 0;
};

// Rewrites text so that it holds only what the rules accept. caret is the
// byte position of the caret before filtering; the result carries where it
// goes afterwards (never beyond the text, never inside a two-byte character).
TFilteredText FilterText(std::string_view text, int caret, const TJDBTextRules& rules);

// Cuts text to at most maxLength bytes without splitting a two-byte character
// (0: no limit).
std::string CutToByteLength(std::string_view text, int maxLength);
