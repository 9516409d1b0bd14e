#pragma once
// A checked formatter for the directives of the system's message texts and
// record layouts: %s %d %u %x %e %f %g %n %m with "-", width, precision and
// "*", and %%. Caller text is never handed to printf; a directive that does
// not match its argument raises EFormatError. Widths and precisions of texts
// count CP950 bytes, as the system's fixed-width layouts do.
#include "helpers/Currency.h"
#include "helpers/Exception.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

ZVR_DECLARE_EXCEPTION(EFormatError, EConvertError);

class FormatArg {
public:
    enum class Kind { Integer, Float, Currency, Text };

    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T value)
        : kind_(Kind::Integer), integer_(static_cast<int64_t>(value)), unsigned_(std::unsigned_integral<T>),
          bits_(sizeof(T) > 4 ? 64 : 32) {}
    FormatArg(double value) : kind_(Kind::Float), float_(value) {}
    FormatArg(Currency value) : kind_(Kind::Currency), currency_(value) {}
    FormatArg(std::string value) : kind_(Kind::Text), text_(std::move(value)) {}
    FormatArg(std::string_view value) : kind_(Kind::Text), text_(value) {}
    FormatArg(const char* value) : kind_(Kind::Text), text_(value ? value : "") {}
    // A character or a truth value has no directive: pass a text or a number.
    FormatArg(char) = delete;
    FormatArg(bool) = delete;

    Kind GetKind() const { return kind_; }
    int64_t Integer() const { return integer_; }
    bool IsUnsigned() const { return unsigned_; }
    int Bits() const { return bits_; }
    double Float() const { return float_; }
    Currency CurrencyValue() const { return currency_; }
    const std::string& Text() const { return text_; }

private:
    Kind kind_;
    int64_t integer_ = 0;
    bool unsigned_ = false;
    int bits_ = 32;
    double float_ = 0;
    Currency currency_;
    std::string text_;
};

using FormatArgs = std::vector<FormatArg>;

// Formats UTF-8 text; text arguments are UTF-8 and are measured in CP950 bytes.
std::string Format(std::string_view format, const FormatArgs& args);
// Formats CP950 text; text arguments are CP950 bytes.
std::string FormatCp950(std::string_view format, const FormatArgs& args);
