/*
 * Converts the tagged value to the type a caller asks for. Each conversion switches on the stored
 * type; several lean on AsDouble or AsInt64, so a change in those two reaches the integer,
 * Currency, Boolean and date-time results as well. An empty value reads as an empty text, 0 or
 * false, while text that does not parse and numbers out of range raise EVariantError through
 * ThrowCast.
 */
#include "helpers/Variant.h"

#include "helpers/Exception.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

[[noreturn]] void ThrowCast(const char* target) { throw EVariantError(std::string("無法轉換為") + target); }

// Strips spaces only; tabs and line breaks stay and make the number parsing fail.
std::string Trimmed(const std::string& text) {
    size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    size_t e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}

std::string ShortestDouble(double value) {
    char buffer[32];
    // Tries more digits until the text reads back as the same double, so 0.1 prints as "0.1".
    // Seventeen digits are enough for any finite double; NaN never compares equal and simply runs
    // to the last round.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value)
            break;
    }
    return buffer;
}

} // namespace

Variant Variant::FromDateTime(TDateTime value) {
    Variant v;
    // The wrapper gives a date-time its own alternative, so AsString prints it as a date and not
    // as a plain number.
    v.value_ = DateTimeValue{value};
    return v;
}

// The enum and the alternatives of value_ must stay in the same order, as the index is cast
// directly.
Variant::Type Variant::GetType() const { return static_cast<Type>(value_.index()); }

std::string Variant::AsString() const {
    switch (GetType()) {
    case Type::Empty: return {};
    case Type::Boolean: return std::get<bool>(value_) ? "True" : "False";
    case Type::Integer: return std::to_string(std::get<int32_t>(value_));
    case Type::Int64: return std::to_string(std::get<int64_t>(value_));
    case Type::Double: return ShortestDouble(std::get<double>(value_));
    case Type::Currency: return std::get<Currency>(value_).ToText();
    case Type::DateTime: return DateTimeToText(std::get<DateTimeValue>(value_).value);
    case Type::String: return std::get<std::string>(value_);
    }
    return {};
}

int64_t Variant::AsInt64() const {
    switch (GetType()) {
    case Type::Empty: return 0;
    // True is -1 here and in AsDouble, so both numeric readings agree.
    case Type::Boolean: return std::get<bool>(value_) ? -1 : 0;
    case Type::Integer: return std::get<int32_t>(value_);
    case Type::Int64: return std::get<int64_t>(value_);
    case Type::Double:
    case Type::DateTime: {
        double d = AsDouble();
        // The bound lies just below 2^63, about 9.223e18, so llrint gets only values that fit; NaN
        // and infinities are refused as well.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            ThrowCast("整數");
        return std::llrint(d);
    }
    case Type::Currency: {
        // Halves to even, as the original's store rounds.
        int64_t raw = std::get<Currency>(value_).Raw();
        // Division truncates toward zero and r keeps the sign of the amount. An exact half moves
        // only an odd q: 2.5 gives 2, 3.5 gives 4 and -3.5 gives -4.
        int64_t q = raw / Currency::Scale, r = raw % Currency::Scale;
        int64_t twice = 2 * (r < 0 ? -r : r);
        if (twice > Currency::Scale || (twice == Currency::Scale && q % 2 != 0))
            q += r < 0 ? -1 : 1;
        return q;
    }
    case Type::String: {
        std::string text = Trimmed(std::get<std::string>(value_));
        int64_t result = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
        // The whole text must be used up, so "12.5" fails here although AsDouble accepts it. A
        // number too large for 64 bits fails through ec.
        if (ec != std::errc() || end != text.data() + text.size() || text.empty())
            ThrowCast("整數");
        return result;
    }
    }
    return 0;
}

int32_t Variant::AsInteger() const {
    int64_t value = AsInt64();
    // Checked before the cast, which would otherwise change the value silently: 3000000000 raises
    // an error.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        ThrowCast("整數");
    return static_cast<int32_t>(value);
}

double Variant::AsDouble() const {
    switch (GetType()) {
    case Type::Empty: return 0;
    case Type::Boolean: return std::get<bool>(value_) ? -1 : 0;
    case Type::Integer: return std::get<int32_t>(value_);
    case Type::Int64: return static_cast<double>(std::get<int64_t>(value_));
    case Type::Double: return std::get<double>(value_);
    case Type::Currency: return std::get<Currency>(value_).ToDouble();
    case Type::DateTime: return std::get<DateTimeValue>(value_).value;
    case Type::String: {
        std::string text = Trimmed(std::get<std::string>(value_));
        double result = 0;
        // from_chars ignores the locale, so the decimal sign is always a point.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
        if (ec != std::errc() || end != text.data() + text.size() || text.empty())
            ThrowCast("浮點數");
        return result;
    }
    }
    return 0;
}

Currency Variant::AsCurrency() const {
    switch (GetType()) {
    case Type::Currency: return std::get<Currency>(value_);
    case Type::Integer:
    case Type::Int64:
    // Whole numbers do not pass through double, which cannot hold every integer above 2^53
    // exactly.
    case Type::Boolean: return Currency::FromUnits(AsInt64());
    case Type::String: {
        auto value = Currency::FromText(std::get<std::string>(value_));
        if (!value)
            ThrowCast("金額");
        return *value;
    }
    default: return Currency::FromDouble(AsDouble());
    }
}

bool Variant::AsBoolean() const {
    switch (GetType()) {
    case Type::Boolean: return std::get<bool>(value_);
    case Type::String: {
        std::string text = Trimmed(std::get<std::string>(value_));
        if (text == "True" || text == "true" || text == "TRUE")
            return true;
        if (text == "False" || text == "false" || text == "FALSE")
            return false;
        // Other text counts as a number: "0" is false, "2" is true, and a word such as "yes"
        // raises the error of AsDouble.
        return AsDouble() != 0;
    }
    default: return AsDouble() != 0;
    }
}

TDateTime Variant::AsDateTime() const {
    // Text is parsed as a date; other types give their numeric value as the date-time, and an
    // empty value gives 0.
    if (GetType() == Type::String) {
        auto value = TextToDateTime(std::get<std::string>(value_));
        if (!value)
            ThrowCast("日期時間");
        return *value;
    }
    return AsDouble();
}
