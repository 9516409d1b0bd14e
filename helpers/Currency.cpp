#include "helpers/Currency.h"

#include "helpers/Exception.h"

#include <cmath>
#include <limits>


namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

[[noreturn]] void ThrowOverflow() { throw EOverflow("金額超出範圍"); }

int64_t Checked(__int128 value) {
    if (value > kMax || value < kMin)
        ThrowOverflow();
    return static_cast<int64_t>(value);
}

// q = n / d rounded half to even.
__int128 DivideHalfEven(__int128 n, __int128 d) {
    __int128 q = n / d;
    __int128 r = n % d;
    if (r == 0)
        return q;
    __int128 twice = 2 * (r < 0 ? -r : r);
    __int128 absD = d < 0 ? -d : d;
    bool negative = (n < 0) != (d < 0);
    if (twice > absD || (twice == absD && (q % 2 != 0)))
        q += negative ? -1 : 1;
    return q;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

Currency Currency::FromUnits(int64_t units) { return Currency(Checked(static_cast<__int128>(units) * Scale)); }

Currency Currency::FromDouble(double value) {
    double scaled = value * Scale;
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
    __int128 value = 0;
    int decimals = 0;
    bool seenPoint = false, seenDigit = false, roundUp = false;
    for (char c : text) {
        if (c == '.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        seenDigit = true;
        if (seenPoint && decimals >= 4) {
            if (decimals == 4)
                roundUp = c >= '5';
            ++decimals;
            continue;
        }
        value = value * 10 + (c - '0');
        if (value > static_cast<__int128>(kMax) * 10)
            return std::nullopt;
        if (seenPoint)
            ++decimals;
    }
    if (!seenDigit)
        return std::nullopt;
    for (int i = std::min(decimals, 4); i < 4; ++i)
        value *= 10;
    if (roundUp)
        value += 1;
    if (negative)
        value = -value;
    if (value > kMax || value < kMin)
        return std::nullopt;
    return Currency(static_cast<int64_t>(value));
}

std::string Currency::ToText() const {
    std::string text = ToFixed(4);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

std::string Currency::ToFixed(int decimals) const {
    if (decimals < 0)
        decimals = 0;
    if (decimals > 4)
        decimals = 4;
    __int128 divisor = 1;
    for (int i = decimals; i < 4; ++i)
        divisor *= 10;
    __int128 v = raw_;
    bool negative = v < 0;
    __int128 mag = negative ? -v : v;
    mag = (mag + divisor / 2) / divisor; // halves away from zero
    __int128 unitScale = 1;
    for (int i = 0; i < decimals; ++i)
        unitScale *= 10;
    std::string whole = std::to_string(static_cast<unsigned long long>(mag / unitScale));
    std::string text = (negative && mag != 0) ? "-" + whole : whole;
    if (decimals > 0) {
        std::string frac = std::to_string(static_cast<unsigned long long>(mag % unitScale));
        text += "." + std::string(decimals - frac.size(), '0') + frac;
    }
    return text;
}

Currency Currency::operator-() const { return Currency(Checked(-static_cast<__int128>(raw_))); }

Currency& Currency::operator+=(Currency other) {
    raw_ = Checked(static_cast<__int128>(raw_) + other.raw_);
    return *this;
}

Currency& Currency::operator-=(Currency other) {
    raw_ = Checked(static_cast<__int128>(raw_) - other.raw_);
    return *this;
}

Currency operator*(Currency a, Currency b) {
    return Currency(Checked(DivideHalfEven(static_cast<__int128>(a.raw_) * b.raw_, Currency::Scale)));
}

Currency MulDiv(Currency a, Currency b, Currency c) {
    if (c.raw_ == 0)
        throw EZeroDivide("除數為零");
    return Currency(Checked(DivideHalfEven(static_cast<__int128>(a.raw_) * b.raw_, c.raw_)));
}

Currency operator/(Currency a, Currency b) {
    if (b.raw_ == 0)
        throw EZeroDivide("除數為零");
    return Currency(Checked(DivideHalfEven(static_cast<__int128>(a.raw_) * Currency::Scale, b.raw_)));
}

Currency operator*(Currency a, int64_t n) { return Currency(Checked(static_cast<__int128>(a.raw_) * n)); }

Currency operator""_cur(long double value) { return Currency::FromDouble(static_cast<double>(value)); }
Currency operator""_cur(unsigned long long units) { return Currency::FromUnits(static_cast<int64_t>(units)); }
