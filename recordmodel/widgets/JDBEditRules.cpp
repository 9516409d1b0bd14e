/*
 * Holds the stateless text rules behind the bound edits, working on CP950 bytes. A mask has to go
 * through NormalizeCheckMask before MatchesCheckMask uses it. Amounts are parsed by Currency, and
 * FormatMoneyDisplay passes the plain result on to GroupThousands.
 */
#include "recordmodel/widgets/JDBEditRules.h"

#include "helpers/Cp950.h"
#include "helpers/Currency.h"
#include "helpers/ZVRLib.h"

#include <charconv>
#include <cstdint>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool MaskByteFits(char m, char c, std::string_view validSymbols) {
    switch (m) {
    case ' ':
        return c == ' ';
    case '!':
        return validSymbols.find(c) != std::string_view::npos;
    case '9':
        return IsDigit(c);
    case 'E':
        return IsLetter(c);
    case 'C':
        return IsCp950LeadByte(static_cast<unsigned char>(c));
    default:
        return false;
    }
}

} // namespace

std::optional<int32_t> ReadInt32(std::string_view text) {
    // from_chars takes a minus but no plus, so a leading plus is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || (text.front() == '-' && text.size() == 1))
        return std::nullopt;
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: +12 gives 12, while 12a, a leading blank or a number beyond
    // 32 bits gives no value.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string NormalizeCheckMask(std::string_view mask) {
    std::string kept;
    for (char c : mask) {
        char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (u == ' ' || u == '!' || u == '9' || u == 'C' || u == 'E')
            kept += u;
    }
    std::string out;
    // C survives only in pairs, which MatchesCheckMask relies on when it skips a byte. 9cxcc is
    // first reduced to 9CCC, then to 9CC, the odd C being dropped.
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] != 'C') {
            out += kept[i];
        } else if (i + 1 < kept.size() && kept[i + 1] == 'C') {
            out += "CC";
            ++i;
        }
    }
    return out;
}

bool MatchesCheckMask(std::string_view text, std::string_view mask, std::string_view validSymbols) {
    if (text.empty() || text.size() != mask.size())
        return false;
    for (size_t i = 0; i < mask.size(); ++i) {
        if (!MaskByteFits(mask[i], text[i], validSymbols))
            return false;
        // Only the lead byte is tested; its trail byte is passed over. Mask 9CC thus takes a digit
        // and one double-byte character, three bytes in all.
        if (mask[i] == 'C')
            ++i;
    }
    return true;
}

bool IsNumericFieldType(TFieldType type) {
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

bool ConvertsForFieldType(std::string_view text, TFieldType type) {
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return ReadInt32(text).has_value();
    case ftFloat:
    case ftCurrency:
        return Currency::FromText(text).has_value();
    default:
        return true;
    }
}

bool IsBlankText(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            // The full-width space is stepped over as a pair, because its second byte alone reads
            // as @. An empty text counts as blank.
            ++i;
        } else if (text.substr(i, 2) == "\xA1\x40") {
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

std::optional<std::string> NormalizeMoneyText(std::string_view text) {
    if (text.empty())
        return "0";
    auto amount = Currency::FromText(text);
    if (!amount)
        return std::nullopt;
    return amount->ToText();
}

std::string FormatMoneyDisplay(std::string_view text) {
    if (text.empty())
        return {};
    auto amount = Currency::FromText(text);
    // A text that is no amount is shown as 0, but the box keeps it, so CheckData can still report
    // it.
    return GroupThousands(amount ? amount->ToText() : "0");
}

std::string GroupThousands(std::string_view plainDecimal) {
    // Sign and decimals are set aside and only the whole part is grouped: -1234567.5 becomes
    // -1,234,567.5. Keeping the sign apart also saves the minus of -0.5, whose whole part is 0.
    std::string_view sign, digits = plainDecimal, decimals;
    if (!digits.empty() && digits.front() == '-') {
        sign = digits.substr(0, 1);
        digits.remove_prefix(1);
    }
    if (auto point = digits.find('.'); point != std::string_view::npos) {
        decimals = digits.substr(point);
        digits = digits.substr(0, point);
    }
    int64_t units = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), units);
    std::string grouped = FormatAmount(Currency::FromUnits(units));
    return std::string(sign) + grouped + std::string(decimals);
}

std::string NumericQueryValue(std::string_view value) {
    auto number = ReadInt32(value);
    // A nonzero number goes back as typed, so 007 stays 007, while 000 gives an empty string.
    return number && *number != 0 ? std::string(value) : std::string();
}
