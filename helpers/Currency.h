#pragma once
// The money type: a signed 64-bit count of 1/10000 units.
//
// Sums and differences are exact and raise EOverflow outside the range.
// Products and quotients are formed in 128 bits and rounded to 1/10000 the
// way the x87 store of the original rounds (halves to even). Whole units
// come only from RoundCurr, TruncCurr and CeilCurr (ZVRLib).
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency FromRaw(int64_t raw) { return Currency(raw); }
    static Currency FromUnits(int64_t units);
    // Nearest 1/10000, halves away from zero; for values that are doubles on purpose.
    static Currency FromDouble(double value);
    // Decimal text: blanks at both ends, optional sign, optional point, no
    // separators; more than four decimals rounded half away from zero.
    static std::optional<Currency> FromText(std::string_view text);

    constexpr int64_t Raw() const { return raw_; }
    double ToDouble() const { return static_cast<double>(raw_) / Scale; }
    // Whole units toward zero.
    constexpr int64_t Units() const { return raw_ / Scale; }
    constexpr bool IsZero() const { return raw_ == 0; }

    // Shortest form: no separators, at most four decimals, no trailing zeros.
    std::string ToText() const;
    // Exactly `decimals` (0..4) decimals, rounded half away from zero.
    std::string ToFixed(int decimals) const;

    Currency operator-() const;
    // Inline: sums are the most frequent operation of the computation.
    Currency& operator+=(Currency other) {
        int64_t sum;
        if (__builtin_add_overflow(raw_, other.raw_, &sum))
            ThrowOverflow();
        raw_ = sum;
        return *this;
    }
    Currency& operator-=(Currency other) {
        int64_t difference;
        if (__builtin_sub_overflow(raw_, other.raw_, &difference))
            ThrowOverflow();
        raw_ = difference;
        return *this;
    }
    Currency& operator*=(Currency other) { return *this = *this * other; }
    Currency& operator/=(Currency other) { return *this = *this / other; }

    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    friend Currency operator*(Currency a, Currency b);
    // Division by zero raises EZeroDivide.
    friend Currency operator/(Currency a, Currency b);
    friend Currency operator*(Currency a, int64_t n);
    friend Currency operator*(int64_t n, Currency a) { return a * n; }

    // a × b / c with the product kept in 128 bits and one rounding to
    // 1/10000 (halves to even), so a large amount times a rate cannot leave
    // the range on the way. Raises EZeroDivide for c = 0.
    friend Currency MulDiv(Currency a, Currency b, Currency c);

    friend constexpr auto operator<=>(Currency a, Currency b) = default;
    friend constexpr bool operator==(Currency a, Currency b) = default;

private:
    constexpr explicit Currency(int64_t raw) : raw_(raw) {}
    // Raises EOverflow.
    [[noreturn]] static void ThrowOverflow();
    int64_t raw_ = 0;
};

// Shorthand for literals in code and tests: 12.5_cur.
Currency operator""_cur(long double value);
Currency operator""_cur(unsigned long long units);
