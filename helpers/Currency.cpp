/*
 * Converts amounts between text, doubles, whole units and the raw count of 1/10000, and carries
 * out products and quotients on that count. Text passes through ReadDigits, which collects digits,
 * and ValueOf, which scales and signs them; failure there comes back as nullopt, while the
 * arithmetic raises exceptions. The operators here form their result in 128 bits and narrow it
 * through Checked. Two rounding rules live side by side: DivideHalfEven for products and
 * quotients, halves away from zero for text and doubles.
 */
#include "helpers/Currency.h"

#include "helpers/Exception.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

[[noreturn]] void ThrowOverflow() { throw EOverflow("金額超出範圍"); }

// The range test has to come before the cast, which would otherwise wrap silently into a wrong
// amount.
int64_t Checked(__int128 value) {
    if (value > kMax || value < kMin)
        ThrowOverflow();
    return static_cast<int64_t>(value);
}

// q = n / d rounded half to even.
__int128 DivideHalfEven(__int128 n, __int128 d) {
    // The quotient truncates toward zero and the remainder takes the sign of n. d must not be
    // zero; the operators test their divisor first.
    __int128 q = n / d;
    __int128 r = n % d;
    if (r == 0)
        return q;
    // Comparing twice the remainder with the divisor finds the half without fractions: 25 / 10
    // gives q = 2 and a tie, and stays 2 because 2 is even; 35 / 10 gives q = 3 and a tie, and
    // becomes 4.
    __int128 twice = 2 * (r < 0 ? -r : r);
    __int128 absD = d < 0 ? -d : d;
    // Taken from the operands because q may be 0 and carry no sign: -7 / 10 truncates to 0 and
    // must become -1.
    bool negative = (n < 0) != (d < 0);
    if (twice > absD || (twice == absD && (q % 2 != 0)))
        q += negative ? -1 : 1;
    return q;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr int64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits of an unsigned decimal text: the whole digits and at most four
// decimals as one number, the decimals kept, and whether the fifth decimal
// rounds the number up.
template <typename Acc> struct TDigits {
    Acc value = 0;
    int decimals = 0;
    bool roundUp = false;
};

// TooManyDigits arises only in the 64-bit pass and asks for a second one in 128 bits. NotANumber
// also covers a wide number too large for the range.
enum class TDigitsRead { Number, NotANumber, TooManyDigits };

// Digits, an optional point, digits; at least one digit. 64 bits take 18
// digits; 128 bits take any count, up to a number past every value.
template <typename Acc> TDigitsRead ReadDigits(std::string_view text, TDigits<Acc>& digits) {
    constexpr bool wide = std::is_same_v<Acc, __int128>;
    constexpr size_t maxKept = wide ? std::numeric_limits<size_t>::max() : 18;
    size_t kept = 0;
    auto keep = [&](char c) {
        if (++kept > maxKept)
            return TDigitsRead::TooManyDigits;
        digits.value = digits.value * 10 + (c - '0');
        // Stops long before 128 bits could overflow. Later scaling never makes the number smaller,
        // so one past this bound is out of range already.
        if (wide && digits.value > static_cast<__int128>(kMax) * 10)
            return TDigitsRead::NotANumber;
        return TDigitsRead::Number;
    };
    size_t i = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        if (TDigitsRead read = keep(text[i]); read != TDigitsRead::Number)
            return read;
    bool seenDigit = i > 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i, seenDigit = true) {
            // Runs before the count goes up, so it sees the fifth decimal only: "1.00005" keeps
            // 10000 and rounds up to 10001, "1.000049" stays 10000. Further decimals must still be
            // digits but change nothing.
            if (digits.decimals == 4)
                digits.roundUp = text[i] >= '5';
            if (digits.decimals++ >= 4)
                continue;
            if (TDigitsRead read = keep(text[i]); read != TDigitsRead::Number)
                return read;
        }
    }
    // Accepts "5." and ".5", refuses "." and an empty text, and refuses whatever is left after the
    // number, such as a separator or a second sign.
    return i == text.size() && seenDigit ? TDigitsRead::Number : TDigitsRead::NotANumber;
}

template <typename Acc> std::optional<Currency> ValueOf(const TDigits<Acc>& digits, bool negative) {
    // Lifts the number to 1/10000: "12.5" arrives as 125 with one decimal and is multiplied by
    // 1000 to 125000. The count may exceed four, hence the min.
    __int128 value = static_cast<__int128>(digits.value) * kPowersOfTen[4 - std::min(digits.decimals, 4)];
    if (digits.roundUp)
        value += 1;
    // Negating after the round-up moves halves away from zero on both sides; negating before the
    // range test lets the smallest value, whose magnitude exceeds kMax, be read.
    if (negative)
        value = -value;
    if (value > kMax || value < kMin)
        return std::nullopt;
    return Currency::FromRaw(static_cast<int64_t>(value));
}

} // namespace

Currency Currency::FromUnits(int64_t units) { return Currency(Checked(static_cast<__int128>(units) * Scale)); }

Currency Currency::FromDouble(double value) {
    double scaled = value * Scale;
    // The limit lies a little under 2^63, so llround always gets a value that fits; NaN and
    // infinity are caught by isfinite.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        ThrowOverflow();
    return Currency(static_cast<int64_t>(std::llround(scaled)));
}

std::optional<Currency> Currency::FromText(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Nearly every amount has few digits: 64 bits hold them, 128 the others.
    TDigits<uint64_t> narrow;
    switch (ReadDigits(text, narrow)) {
    case TDigitsRead::Number:
        return ValueOf(narrow, negative);
    case TDigitsRead::NotANumber:
        return std::nullopt;
    case TDigitsRead::TooManyDigits:
        break;
    }
    // Starts again from the first digit with fresh state, since the narrow pass stopped midway.
    TDigits<__int128> wide;
    if (ReadDigits(text, wide) != TDigitsRead::Number)
        return std::nullopt;
    return ValueOf(wide, negative);
}

std::string Currency::ToText() const {
    std::string text = ToFixed(4);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        // The point halts the stripping above, so "100.0000" becomes "100." and then "100", not
        // "1".
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

std::string Currency::ToFixed(int decimals) const {
    decimals = std::clamp(decimals, 0, 4);
    // For 12.345 at two decimals: raw 123450, divisor 100, rounded (123450 + 50) / 100 = 1235,
    // which splits by unit 100 into 12 and 35.
    const uint64_t divisor = static_cast<uint64_t>(kPowersOfTen[4 - decimals]);
    const bool negative = raw_ < 0;
    // The magnitude, even of the smallest value, and half a divisor more fit in 64 unsigned bits.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(raw_) : static_cast<uint64_t>(raw_);
    const uint64_t rounded = (magnitude + divisor / 2) / divisor; // halves away from zero
    const uint64_t unit = static_cast<uint64_t>(kPowersOfTen[decimals]);
    uint64_t whole = rounded / unit;
    uint64_t fraction = rounded % unit;

    char text[32];
    char* const end = text + sizeof text;
    char* first = end;
    // Digits are written backwards from the end of the buffer. A fixed number of rounds keeps the
    // leading zeros of the fraction: 5 at two decimals gives "05".
    for (int i = 0; i < decimals; ++i, fraction /= 10)
        *--first = static_cast<char>('0' + fraction % 10);
    if (decimals > 0)
        *--first = '.';
    do
        *--first = static_cast<char>('0' + whole % 10);
    while (whole /= 10);
    // Tests the rounded value, so a small negative amount that rounds to nothing prints "0.00"
    // without a sign.
    if (negative && rounded != 0)
        *--first = '-';
    return std::string(first, end);
}

Currency Currency::operator-() const { return Currency(Checked(-static_cast<__int128>(raw_))); }

// The leading :: selects the free function; without it the method would call itself.
void Currency::ThrowOverflow() { ::ThrowOverflow(); }

Currency operator*(Currency a, Currency b) {
    // Both raw values carry the scale, so the product carries it twice and one is divided out: 2 ×
    // 1.5 is 20000 × 15000 / 10000 = 30000.
    return Currency(Checked(DivideHalfEven(static_cast<__int128>(a.raw_) * b.raw_, Currency::Scale)));
}

Currency MulDiv(Currency a, Currency b, Currency c) {
    if (c.raw_ == 0)
        throw EZeroDivide("除數為零");
    // No scale factor is needed: the one from b cancels against the one in c.
    return Currency(Checked(DivideHalfEven(static_cast<__int128>(a.raw_) * b.raw_, c.raw_)));
}

Currency operator/(Currency a, Currency b) {
    if (b.raw_ == 0)
        throw EZeroDivide("除數為零");
    // Scaling before the division keeps the four decimals: 1 / 3 is 10000 × 10000 / 30000, rounded
    // to 3333, or 0.3333.
    return Currency(Checked(DivideHalfEven(static_cast<__int128>(a.raw_) * Currency::Scale, b.raw_)));
}

// n is a plain count without scale, so the product is exact and needs no rounding.
Currency operator*(Currency a, int64_t n) { return Currency(Checked(static_cast<__int128>(a.raw_) * n)); }

Currency operator""_cur(long double value) { return Currency::FromDouble(static_cast<double>(value)); }
Currency operator""_cur(unsigned long long units) { return Currency::FromUnits(static_cast<int64_t>(units)); }
