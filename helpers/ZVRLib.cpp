/*
 * Converts and checks the texts, amounts and dates that the program handles, without keeping any
 * state between calls. Date texts pass through one parser, which the validity tests and the
 * conversion share, and amounts are rounded to whole units before they are formatted. Texts are
 * handled as bytes, so lengths and positions count bytes and not characters. Most failures come
 * back as an empty or default value; an empty pad string and a failed URL escape raise exceptions.
 */
#include "helpers/ZVRLib.h"

#include "helpers/Cp950.h"
#include "helpers/TaxYear.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A part of a date text as a decimal integer; 0 when it holds anything but digits.
int DatePart(std::string_view part) {
    // Signs and blanks are refused here because from_chars alone would accept a minus sign.
    if (part.empty() || !std::all_of(part.begin(), part.end(), IsDigit))
        return 0;
    int value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    return value;
}

struct YMD {
    int year, month, day;
};

// The date of a trimmed text of yearDigits, yearDigits + 2 or yearDigits + 4
// digits (missing month or day count as 1) whose year is at least 1 and lies
// yearOffset years before the Western year.
std::optional<YMD> DateTextParts(std::string_view text, size_t yearDigits, int yearOffset) {
    text = TrimSpaces(text);
    if (text.size() != yearDigits && text.size() != yearDigits + 2 && text.size() != yearDigits + 4)
        return std::nullopt;
    // With three year digits "1130105" splits into 113, 1 and 5, and "11301" into 113 and 1 with
    // day 1. A part that is not numeric becomes 0: the year test below rejects it for the year,
    // and IsValidYMD judges month and day.
    YMD date{DatePart(text.substr(0, yearDigits)), 1, 1};
    if (text.size() >= yearDigits + 2)
        date.month = DatePart(text.substr(yearDigits, 2));
    if (text.size() >= yearDigits + 4)
        date.day = DatePart(text.substr(yearDigits + 2, 2));
    if (date.year < 1)
        return std::nullopt;
    // The offset is added before the check so that leap days are judged by the Western year.
    date.year += yearOffset;
    if (!IsValidYMD(date.year, date.month, date.day))
        return std::nullopt;
    return date;
}

std::optional<YMD> ADDateParts(std::string_view text) {
    return DateTextParts(text, 4, 0);
}

std::optional<YMD> ROCDateParts(std::string_view text) {
    return DateTextParts(text, 3, ROCYearOffset);
}

// The padding loops would never end with an empty pad, so callers check it before they start.
void RequirePad(std::string_view pad) {
    if (pad.empty())
        throw EEmptyPadString("填補字串不可為空白");
}

// Whole units and sign of a rounded amount, as digits.
std::string UnitDigits(Currency a, bool &negative) {
    // Rounding comes before the sign is taken, so -0.4 gives "0" and no minus sign.
    int64_t units = RoundCurr(a).Units();
    negative = units < 0;
    // Negating in unsigned arithmetic also holds for the smallest 64-bit value, whose negation
    // does not fit a signed one.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
    return std::to_string(magnitude);
}

std::string_view FileNameOf(std::string_view path) {
    size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

} // namespace

// Only the space character is removed, not tabs or line ends. The result points into the caller's
// text and must not outlive it.
std::string_view TrimSpaces(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// --- Character and list tests ---

bool IsAllDigits(std::string_view text) {
    text = TrimSpaces(text);
    // A blank text passes, as all_of is true for an empty range.
    return std::all_of(text.begin(), text.end(), IsDigit);
}

bool IsUpperLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

// Needs at least one digit and one other character after trimming: "abc123" passes, "123456" and
// "abcdef" do not.
bool IsMixedPassword(std::string_view text) {
    text = TrimSpaces(text);
    return std::any_of(text.begin(), text.end(), IsDigit) &&
           std::any_of(text.begin(), text.end(), [](char c) { return !IsDigit(c); });
}

bool ContainsAny(std::string_view text, const std::vector<std::string> &items) {
    // Steps by whole CP950 characters, because the second byte of a double-byte character can
    // equal an ASCII character such as "\" and would otherwise match by accident.
    for (size_t i = 0; i < text.size(); i += Cp950CharLength(text, i)) {
        std::string_view rest = text.substr(i);
        // Empty items are skipped, since each text starts with an empty one.
        for (const std::string &item : items)
            if (!item.empty() && rest.starts_with(item))
                return true;
    }
    return false;
}

bool IsOneOf(std::string_view text, const std::vector<std::string> &items) {
    return std::find(items.begin(), items.end(), text) != items.end();
}

// --- Flag texts ---

std::string YNToYesNoText(std::string_view flag) {
    return flag == "Y" ? "是" : "否";
}

std::string BoolToYN(bool value) {
    return value ? "Y" : "N";
}

// --- Amounts ---

Currency MinCurr(Currency a, Currency b) {
    return a < b ? a : b;
}

Currency MaxCurr(Currency a, Currency b) {
    return a > b ? a : b;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
Currency RoundCurr(Currency a) {
    const int64_t half = Currency::Scale / 2;
    const int64_t x = a.Raw();
    // (x +/- half) / Scale without leaving the 64-bit range.
    int64_t units = x / Currency::Scale;
    // The remainder has the sign of the amount, which is why the negative side is compared with
    // -half.
    int64_t rest = x % Currency::Scale;
    if (x >= half && rest >= half)
        ++units;
    else if (x < half && rest <= -half)
        --units;
    return Currency::FromUnits(units);
}

// Halves go to the even unit: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
Currency RoundCurrEven(Currency a) {
    int64_t units = a.Raw() / Currency::Scale;
    const int64_t rest = a.Raw() % Currency::Scale;
    // Doubling the remainder compares it with a half without dividing Scale.
    const int64_t twice = 2 * (rest < 0 ? -rest : rest);
    if (twice > Currency::Scale || (twice == Currency::Scale && units % 2 != 0))
        units += rest < 0 ? -1 : 1;
    return Currency::FromUnits(units);
}

// Integer division drops the fraction towards zero, so 1.9 gives 1 and -1.9 gives -1.
Currency TruncCurr(Currency a) {
    return Currency::FromRaw(a.Raw() / Currency::Scale * Currency::Scale);
}

Currency CeilCurr(Currency a) {
    Currency whole = TruncCurr(a);
    return a > whole ? Currency::FromUnits(whole.Units() + 1) : a;
}

std::string FormatAmountPlain(Currency a) {
    bool negative;
    std::string digits = UnitDigits(a, negative);
    return negative ? "-" + digits : digits;
}

std::string FormatAmount(Currency a) {
    bool negative;
    std::string digits = UnitDigits(a, negative);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: "1234567" gets
        // one before the "2" and one before the "5". The sign is added afterwards and so does not
        // count as a digit.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return negative ? "-" + text : text;
}

// A text that Currency::FromText cannot read gives the default instead of an exception.
Currency StrToAmountDef(std::string_view text, Currency defaultValue) {
    return Currency::FromText(text).value_or(defaultValue);
}

Currency StrToAmount(std::string_view text) {
    return StrToAmountDef(text, Currency());
}

// --- Dates ---

bool IsValidYMD(int year, int month, int day) {
    return IsValidDate(year, month, day);
}

bool IsValidADDate(std::string_view text) {
    return ADDateParts(text).has_value();
}

bool IsValidROCDate(std::string_view text) {
    return ROCDateParts(text).has_value();
}

std::optional<TDateTime> DateTextToDate(std::string_view text) {
    // The order of the two attempts does not matter: Western texts have 4, 6 or 8 digits and ROC
    // texts 3, 5 or 7, so no text fits both.
    std::optional<YMD> date = ADDateParts(text);
    if (!date)
        date = ROCDateParts(text);
    if (!date)
        return std::nullopt;
    return EncodeDate(date->year, date->month, date->day);
}

bool DateRangesOverlap(TDateTime start1, TDateTime end1, TDateTime start2, TDateTime end2) {
    // Both ends belong to their range, so two ranges that share a single day overlap.
    return DateOf(start2) <= DateOf(end1) && DateOf(end2) >= DateOf(start1);
}

int AgeFromROCYear(std::string_view yearText) {
    yearText = TrimSpaces(yearText);
    // from_chars accepts a minus sign but no plus sign, so the plus is removed beforehand.
    if (!yearText.empty() && yearText.front() == '+')
        yearText.remove_prefix(1);
    int year = 0;
    auto [end, error] = std::from_chars(yearText.data(), yearText.data() + yearText.size(), year);
    // Characters left after the number make the whole text invalid; it then counts as year 0,
    // which gives TaxYear itself.
    if (error != std::errc() || end != yearText.data() + yearText.size())
        year = 0;
    // There is no ROC year 0: the year before 1 is -1.
    return year > 0 ? FilingYear - year : TaxYear - year;
}

int GetDaysOfYear() {
    return DaysOfDataYear;
}

// --- Texts ---

std::string PadLeft(std::string_view text, size_t length, char c) {
    if (text.size() >= length)
        return std::string(text);
    return std::string(length - text.size(), c) + std::string(text);
}

// The pad is added whole and nothing is cut, so the result can be longer than asked: "x" padded
// with "ab" to 4 gives "xabab".
std::string PadRight(std::string_view text, size_t length, std::string_view pad) {
    RequirePad(pad);
    std::string result(text);
    while (result.size() < length)
        result += pad;
    return result;
}

std::string PadString(std::string_view text, std::string_view pad, size_t length, bool right, bool cut) {
    RequirePad(pad);
    std::string result(text);
    while (result.size() < length)
        result = right ? result + std::string(pad) : std::string(pad) + result;
    // The cut is made on the side that was padded, so the original text goes last: "x" with "ab"
    // to 4 gives "xaba" on the right and "babx" on the left. A text that was too long from the
    // start is cut in the same way.
    if (cut && result.size() > length)
        result = right ? result.substr(0, length) : result.substr(result.size() - length);
    return result;
}

// Mode 1 removes c everywhere, 2 at the start, 3 at the end, and 0 or 6 at both ends; a mode such
// as 5 changes nothing.
std::string StripChar(std::string_view text, char c, int mode) {
    if (mode == 1) {
        std::string result;
        std::copy_if(text.begin(), text.end(), std::back_inserter(result), [c](char x) { return x != c; });
        return result;
    }
    if (mode % 2 == 0)
        while (!text.empty() && text.front() == c)
            text.remove_prefix(1);
    if (mode % 3 == 0)
        while (!text.empty() && text.back() == c)
            text.remove_suffix(1);
    return std::string(text);
}

// Fields count from 1 and end at their comma: "a,b,c" gives "b" for 2, but an empty text for 3, as
// no comma follows it. An n below 1 also gives an empty text.
std::string GetCommaField(std::string_view text, int n) {
    size_t start = 0;
    for (int field = 1; field <= n; ++field) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            return {};
        if (field == n)
            return std::string(text.substr(start, comma - start));
        start = comma + 1;
    }
    return {};
}

std::string ExtractPathPart(std::string_view path, int mode) {
    std::string_view name = FileNameOf(path);
    // The name is split at its first point, so "dir/a.tar.gz" has the base name "a" and the
    // extensions "tar.gz". Without a point substr takes the whole name as the base name.
    size_t point = name.find('.');
    std::string_view baseName = name.substr(0, point);
    switch (mode) {
    case ppFileName:
        return std::string(name);
    case ppBaseName:
        return std::string(baseName);
    case ppExtensions:
        return point == std::string_view::npos ? std::string() : std::string(name.substr(point + 1));
    case ppFolder:
        // Equal sizes mean that the path has no separator; otherwise the extra 1 drops the
        // separator itself.
        return name.size() == path.size() ? std::string()
                                          : std::string(path.substr(0, path.size() - name.size() - 1));
    case ppPathNoExt:
        return std::string(path.substr(0, path.size() - name.size())) + std::string(baseName);
    default:
        return {};
    }
}

// An empty text stays empty, since adding "/" would turn it into the root folder. An existing
// separator of either kind is kept.
std::string AddBackslash(std::string_view text) {
    if (text.empty() || text.back() == '/' || text.back() == '\\')
        return std::string(text);
    return std::string(text) + "/";
}

std::string URLEscape(std::string_view cp950) {
    if (cp950.empty()) // curl reads a length of 0 as "up to the first NUL"
        return {};
    // curl takes the length as an int, so a longer text is refused before the cast could change
    // its value.
    if (cp950.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        throw EConvertError("無法編碼網址字串");
    // The buffer comes from curl and has to be released by curl_free, which the pointer does on
    // each way out.
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(nullptr, cp950.data(), static_cast<int>(cp950.size())), curl_free);
    if (!escaped)
        throw EConvertError("無法編碼網址字串");
    return escaped.get();
}

std::string URLEscapeWide(std::u16string_view text) {
    return URLEscape(Utf16ToCp950(text));
}

// "A123456789" becomes "A12XXXX789"; a text of any other length is returned unmasked.
std::string MaskedIDN(std::string_view idn) {
    if (idn.size() != 10)
        return std::string(idn);
    return std::string(idn.substr(0, 3)) + "XXXX" + std::string(idn.substr(7));
}
