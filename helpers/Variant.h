#pragma once
// The small tagged value of typed field access: empty, Boolean, integer,
// 64-bit integer, double, Currency, date-time or text (CP950 bytes).
#include "helpers/Currency.h"
#include "helpers/DateTime.h"

#include <cstdint>
#include <string>
#include <variant>

class Variant {
public:
    enum class Type { Empty, Boolean, Integer, Int64, Double, Currency, DateTime, String };

    Variant() = default;
    Variant(bool value) : value_(value) {}
    Variant(int32_t value) : value_(value) {}
    Variant(int64_t value) : value_(value) {}
    Variant(double value) : value_(value) {}
    Variant(Currency value) : value_(value) {}
    Variant(std::string value) : value_(std::move(value)) {}
    Variant(const char* value) : value_(std::string(value)) {}
    static Variant FromDateTime(TDateTime value);

    Type GetType() const;
    bool IsEmpty() const { return GetType() == Type::Empty; }

    // Conversions raise EVariantError when the value does not convert.
    std::string AsString() const;
    int32_t AsInteger() const;
    int64_t AsInt64() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    struct DateTimeValue {
        TDateTime value;
        friend bool operator==(DateTimeValue, DateTimeValue) = default;
    };
    std::variant<std::monostate, bool, int32_t, int64_t, double, Currency, DateTimeValue, std::string> value_;
};
