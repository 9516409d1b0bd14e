#include "helpers/FormatText.h"

#include "helpers/Cp950.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Widths and precisions beyond this are taken for a broken format text.
constexpr int MaxWidth = 4096;
constexpr int MaxSignificantDigits = 18;

enum class Encoding { Utf8, Cp950 };

[[noreturn]] void Fail(std::string_view format, const std::string& why) {
    throw EFormatError("Format '" + std::string(format) + "' invalid or incompatible with argument: " + why);
}

// Counts the continuation bytes (10xxxxxx) after the first byte. The result is at least 1, even on
// a stray byte, so a caller stepping by it always advances.
size_t Utf8CharLength(std::string_view text, size_t pos) {
    size_t n = 1;
    while (pos + n < text.size() && (static_cast<unsigned char>(text[pos + n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

// Bytes the text takes in CP950.
size_t MeasuredWidth(std::string_view text, Encoding encoding) {
    if (encoding == Encoding::Cp950)
        return text.size();
    bool ascii = true;
    // ASCII takes one byte per character in both encodings, so only other text needs the
    // conversion.
    for (char c : text)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    return ascii ? text.size() : Utf8ToCp950(text).size();
}

// The longest head of the text that takes at most `limit` CP950 bytes, never
// splitting a character.
std::string_view HeadWithin(std::string_view text, size_t limit, Encoding encoding) {
    size_t pos = 0, used = 0;
    while (pos < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[pos]);
        size_t length, width;
        if (encoding == Encoding::Cp950) {
            length = Cp950CharLength(text, pos);
            width = length;
        } else {
            length = Utf8CharLength(text, pos);
            width = c < 0x80 ? 1 : MeasuredWidth(text.substr(pos, length), encoding);
        }
        // With a limit of 3 and two double-byte characters, the first brings `used` to 2 and the
        // second would make 4, so the head is one character and takes 2 bytes.
        if (used + width > limit)
            break;
        used += width;
        pos += length;
    }
    return text.substr(0, pos);
}

struct Directive {
    bool leftJustify = false;
    // -1 means that the directive gives no width; the same holds for the precision, whose default
    // then depends on the type.
    int width = -1;
    int precision = -1;
    char type = 0;
};

// A decimal value: digits with the decimal point after `point` of them
// (point may be negative or beyond the digits).
struct Decimal {
    bool negative = false;
    std::string digits; // no leading zeros; "" for zero
    // "12345" with point 3 is 123.45, "12" with point 4 is 1200, and "5" with point -1 is 0.05.
    int point = 0;
};

Decimal DecimalOf(double value) {
    Decimal d;
    d.negative = std::signbit(value);
    value = std::fabs(value);
    if (value == 0)
        return d;
    char buffer[64];
    // Without a precision, to_chars gives the shortest digits that read back as the same double.
    // So 1.005 becomes "1005" with point 1 and rounds to 1.01 at two decimals, although the stored
    // binary value lies slightly below 1.005.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, result.ptr - buffer);
    size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.')
            d.digits += c;
    // The scientific form has one digit before its point, hence the 1: 123.45 is written
    // 1.2345e+02, which gives point 3.
    d.point = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
    return d;
}

Decimal DecimalOf(Currency value) {
    Decimal d;
    int64_t raw = value.Raw();
    d.negative = raw < 0;
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude does
    // not fit the signed type.
    uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    if (magnitude == 0)
        return d;
    d.digits = std::to_string(magnitude);
    // The raw value counts ten-thousandths: 12345 gives point 1, which is 1.2345, and 5 gives
    // point -3, which is 0.0005.
    d.point = static_cast<int>(d.digits.size()) - 4;
    return d;
}

// Keeps `keep` leading digits, rounding half away from zero.
void RoundToDigits(Decimal& d, int keep) {
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    // The first digit lies beyond the place after the rounding position, so the value is under
    // half a unit and becomes zero: 0.004 at one decimal has point -2 and keep -1.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            // The carry ran past the first digit. 9.996 at two decimals keeps "999", turns it into
            // "000" and becomes "1000" with point 2, that is 10.00. With keep 0 there is no digit
            // to raise, and 0.06 at one decimal becomes "1" with point 0, that is 0.1.
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    // Dropping trailing zeros leaves empty digits for a value rounded to zero, which the callers
    // test to omit the minus sign.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.point = 0;
}

// Positions on either side of the stored digits read as '0', which supplies the zeros after the
// decimal point of a small number and the filler at the end of a short one.
char DigitAt(const Decimal& d, int index) {
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0';
}

std::string GroupThousands(const std::string& whole) {
    std::string out;
    int n = static_cast<int>(whole.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: "1234567"
        // gets one before index 1 (6 left) and one before index 4 (3 left).
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += whole[i];
    }
    return out;
}

// "-ddd.ddd" with `decimals` decimals, optionally with thousands separators.
std::string FixedText(Decimal d, int decimals, bool grouped) {
    // The digits to keep are those before the point plus the decimals: 123.456 at two decimals
    // keeps 3 + 2 = 5.
    RoundToDigits(d, d.point + decimals);
    std::string whole;
    for (int i = 0; i < d.point; ++i)
        whole += DigitAt(d, i);
    if (whole.empty())
        whole = "0";
    std::string out = grouped ? GroupThousands(whole) : whole;
    if (decimals > 0) {
        out += '.';
        for (int i = 0; i < decimals; ++i)
            out += DigitAt(d, d.point + i);
    }
    // Tested after rounding, so -0.004 at two decimals gives "0.00" without a minus.
    bool zero = d.digits.empty();
    return (d.negative && !zero ? "-" : "") + out;
}

std::string ExponentText(int exponent) {
    std::string digits = std::to_string(std::abs(exponent));
    while (digits.size() < 3)
        digits.insert(digits.begin(), '0');
    return std::string(exponent < 0 ? "E-" : "E+") + digits;
}

// "-d.dddE+ddd" with `significant` digits.
std::string ScientificText(Decimal d, int significant, bool trimZeros) {
    RoundToDigits(d, significant);
    bool zero = d.digits.empty();
    // `significant` counts this digit too, so the fraction gets one fewer. 12345.678 with 3 digits
    // becomes "123" with point 5 and prints as 1.23E+004.
    std::string mantissa(1, DigitAt(d, 0));
    std::string fraction;
    for (int i = 1; i < significant; ++i)
        fraction += DigitAt(d, i);
    if (trimZeros)
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
    if (!fraction.empty())
        mantissa += '.' + fraction;
    // Zero has no leading digit to take an exponent from, so it is given 0.
    return (d.negative && !zero ? "-" : "") + mantissa + ExponentText(zero ? 0 : d.point - 1);
}

// The shortest of fixed and scientific forms with `significant` digits.
std::string GeneralText(Decimal d, int significant) {
    RoundToDigits(d, significant);
    if (d.digits.empty())
        return "0";
    bool tiny = d.point < -4; // below 0.00001
    // Tested after rounding, which can move the point. A number with more whole digits than
    // `significant` would need filler zeros, so 1234567 with 3 digits prints as 1.23E+006.
    if (d.point > significant || tiny)
        return ScientificText(d, significant, true);
    // Only the digits held are shown: "12345" with point 3 needs 2 decimals, and "5" with point -1
    // also needs 2, for 0.05.
    int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.point);
    return FixedText(d, decimals, false);
}

std::string SpecialFloatText(double value) {
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

class Formatter {
public:
    Formatter(std::string_view format, const FormatArgs& args, Encoding encoding)
        : format_(format), args_(args), encoding_(encoding) {}

    std::string Run() {
        std::string out;
        size_t pos = 0;
        while (pos < format_.size()) {
            size_t percent = format_.find('%', pos);
            if (percent == std::string_view::npos) {
                out.append(format_.substr(pos));
                break;
            }
            out.append(format_.substr(pos, percent - pos));
            pos = percent + 1;
            // "%%" stands for a percent sign and uses no argument.
            if (pos < format_.size() && format_[pos] == '%') {
                out += '%';
                ++pos;
                continue;
            }
            // Parsing has to come before Convert, because a "*" takes its argument first: "%*.*f"
            // uses the width, the precision and then the value. It also moves pos past the type
            // letter.
            Directive directive = ParseDirective(pos);
            out += Pad(Convert(directive), directive);
        }
        return out;
    }

private:
    Directive ParseDirective(size_t& pos) {
        Directive d;
        if (pos < format_.size() && format_[pos] == '-') {
            d.leftJustify = true;
            ++pos;
        }
        d.width = ParseNumber(pos);
        if (pos < format_.size() && format_[pos] == '.') {
            ++pos;
            // A point without digits means precision 0, and so does a negative "*" argument, since
            // ParseNumber returns -1 for both.
            d.precision = std::max(0, ParseNumber(pos));
        }
        if (pos >= format_.size())
            Fail(format_, "directive without type");
        // The case of the letter makes no difference; %x and %X both give capital hex digits.
        d.type = static_cast<char>(std::tolower(static_cast<unsigned char>(format_[pos++])));
        return d;
    }

    // Digits, "*" (the next argument) or nothing (-1).
    int ParseNumber(size_t& pos) {
        if (pos < format_.size() && format_[pos] == '*') {
            ++pos;
            const FormatArg& arg = Next();
            if (arg.GetKind() != FormatArg::Kind::Integer)
                Fail(format_, "\"*\" needs an integer argument");
            // Checked on the full integer before it is narrowed to int. A negative value is then
            // treated as no number given; it does not switch to left justification.
            if (arg.Integer() > MaxWidth)
                Fail(format_, "width out of range");
            return arg.Integer() < 0 ? -1 : static_cast<int>(arg.Integer());
        }
        int value = -1;
        while (pos < format_.size() && std::isdigit(static_cast<unsigned char>(format_[pos]))) {
            value = (value < 0 ? 0 : value) * 10 + (format_[pos++] - '0');
            // Checking after each digit also keeps value from overflowing on a long run of digits.
            if (value > MaxWidth)
                Fail(format_, "width out of range");
        }
        if (pos < format_.size() && format_[pos] == ':')
            Fail(format_, "argument indexes are not supported");
        return value;
    }

    const FormatArg& Next() {
        // Too few arguments fail here, while surplus ones are ignored, because Run ends with the
        // format text.
        if (next_ >= args_.size())
            Fail(format_, "no argument for directive");
        return args_[next_++];
    }

    std::string Convert(const Directive& d) {
        const FormatArg& arg = Next();
        switch (d.type) {
        case 'd':
        case 'u':
        case 'x':
            return IntegerText(d, Expect(arg, FormatArg::Kind::Integer));
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm':
            return FloatText(d, arg);
        case 's': {
            const std::string& text = Expect(arg, FormatArg::Kind::Text).Text();
            // Without a precision the text goes out whole; %.0s gives an empty one.
            if (d.precision < 0)
                return text;
            return std::string(HeadWithin(text, d.precision, encoding_));
        }
        default:
            Fail(format_, std::string("unknown directive %") + d.type);
        }
    }

    const FormatArg& Expect(const FormatArg& arg, FormatArg::Kind kind) {
        if (arg.GetKind() != kind)
            Fail(format_, "argument of the wrong type");
        return arg;
    }

    static std::string IntegerText(const Directive& d, const FormatArg& arg) {
        int64_t value = arg.Integer();
        bool negative = false;
        uint64_t magnitude;
        if (d.type == 'd' && !arg.IsUnsigned() && value < 0) {
            negative = true;
            // Unsigned negation, so that the smallest 64-bit value keeps its correct magnitude.
            magnitude = 0 - static_cast<uint64_t>(value);
        } else {
            magnitude = static_cast<uint64_t>(value);
            // %u and %x show a negative number as its bit pattern. A 32-bit -1 is held
            // sign-extended in 64 bits, and the mask cuts it to FFFFFFFF; a 64-bit -1 keeps all 16
            // hex digits.
            if (arg.Bits() == 32 && !arg.IsUnsigned())
                magnitude &= 0xFFFFFFFFu; // two's complement of the 32-bit value
        }
        char buffer[32];
        int base = d.type == 'x' ? 16 : 10;
        auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
        std::string digits(buffer, result.ptr);
        for (char& c : digits)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // For integers the precision is a minimum number of digits, and the zeros go after the
        // sign: %.5d of -42 gives -00042.
        if (d.precision > static_cast<int>(digits.size()))
            digits.insert(0, d.precision - digits.size(), '0');
        return (negative ? "-" : "") + digits;
    }

    std::string FloatText(const Directive& d, const FormatArg& arg) {
        Decimal value;
        if (arg.GetKind() == FormatArg::Kind::Currency) {
            value = DecimalOf(arg.CurrencyValue());
        } else if (arg.GetKind() == FormatArg::Kind::Float) {
            // Infinities and NaN have no digits for DecimalOf to take apart, so they skip
            // precision, grouping and the currency mark.
            if (!std::isfinite(arg.Float()))
                return SpecialFloatText(arg.Float());
            value = DecimalOf(arg.Float());
        } else {
            Fail(format_, "argument of the wrong type");
        }
        // The precision means significant digits for e and g, where 0 is raised to 1, and decimals
        // for f, n and m, which default to 2.
        int significant = d.precision < 0 ? 15 : std::clamp(d.precision, 1, MaxSignificantDigits);
        int decimals = d.precision < 0 ? 2 : d.precision;
        switch (d.type) {
        case 'e':
            return ScientificText(value, significant, false);
        case 'g':
            return GeneralText(value, significant);
        case 'f':
            return FixedText(value, decimals, false);
        case 'n':
            return FixedText(value, decimals, true);
        default: { // 'm': the currency form of the Taiwan locale
            std::string text = FixedText(value, decimals, true);
            // The minus moves in front of the mark: -1234.5 is laid out as "-1,234.50" and becomes
            // "-NT$1,234.50".
            return text[0] == '-' ? "-NT$" + text.substr(1) : "NT$" + text;
        }
        }
    }

    std::string Pad(std::string text, const Directive& d) const {
        size_t width = MeasuredWidth(text, encoding_);
        // The width is only a minimum, so longer text is never cut. Two double-byte characters
        // count as 4, and a width of 6 adds two blanks.
        if (d.width < 0 || width >= static_cast<size_t>(d.width))
            return text;
        std::string blanks(d.width - width, ' ');
        return d.leftJustify ? text + blanks : blanks + text;
    }

    std::string_view format_;
    // Held by reference, as the format is held by view, so both must outlive the formatter; Format
    // and FormatCp950 use it only within one expression.
    const FormatArgs& args_;
    Encoding encoding_;
    // Run does not reset this index, so a formatter serves for a single run.
    size_t next_ = 0;
};

} // namespace

std::string Format(std::string_view format, const FormatArgs& args) {
    return Formatter(format, args, Encoding::Utf8).Run();
}

// The encoding decides only how text is measured and cut. Nothing is converted, so the format and
// its text arguments must already be CP950.
std::string FormatCp950(std::string_view format, const FormatArgs& args) {
    return Formatter(format, args, Encoding::Cp950).Run();
}
