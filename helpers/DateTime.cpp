/*
 * Converts between calendar dates, clock times, texts and TDateTime, a count of days whose
 * fraction is the time of day. Dates travel through a day number relative to 1970, shifted by
 * kEpochOffset; times are milliseconds divided by the 86400000 of a day. Encoding a date checks it
 * first, and TextToDateTime builds on the same check. Bad input yields nullopt from the Try and
 * text functions and an exception from EncodeDate.
 */
#include "helpers/DateTime.h"

#include "helpers/Exception.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(int y, int m, int d) {
    // Counts years from March, so January and February belong to the year before and a leap day
    // falls at the year's end, where it shifts no later month.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Subtracting 399 makes the division round down for
    // negative years.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months from March on follow a pattern of 153 days in five months: April has index 1 and
    // starts at (153 + 2) / 5 = 31, January has index 10 and starts at 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Moves day 0 from 0000-03-01 to 1970-01-01. That date gives year 1969, era 4, yoe 369, doy
    // 306 and doe 135080; 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

DateParts CivilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term serves the final day of an
    // era, 146096, which would otherwise land in year 400 instead of 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // Undoes the March start: January and February go back to the following calendar year.
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

constexpr long long kEpochOffset = 25569; // 1970-01-01 as a TDateTime

// Takes digits off the front of `text` and fails when there are none. Nine at most keep `value`
// within an int; a tenth stays in the text, where the caller's next check refuses it.
bool ReadNumber(std::string_view& text, int& value) {
    size_t i = 0;
    value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i < 9)
        value = value * 10 + (text[i++] - '0');
    text.remove_prefix(i);
    return i > 0;
}

// Removes the character only on a match, so a failed call leaves the text as it was.
bool Expect(std::string_view& text, char a, char b = 0) {
    if (text.empty() || (text.front() != a && text.front() != b))
        return false;
    text.remove_prefix(1);
    return true;
}

} // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Protects the table index; the result 0 leaves no valid day in such a month.
    if (month < 1 || month > 12)
        return 0;
    return days[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

std::optional<TDateTime> TryEncodeDate(int year, int month, int day) {
    if (!IsValidDate(year, month, day))
        return std::nullopt;
    return static_cast<TDateTime>(DaysFromCivil(year, month, day) + kEpochOffset);
}

TDateTime EncodeDate(int year, int month, int day) {
    auto value = TryEncodeDate(year, month, day);
    if (!value)
        throw EConvertError("無效的日期");
    return *value;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    // Checks no ranges: hour 24 would give 1.0, the next day. 06:00 gives 21600000 / 86400000 =
    // 0.25.
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
}

// Drops the time and shifts to days from 1970: 45292.75 becomes 45292 - 25569 = 19723, which is
// 2024-01-01.
DateParts DecodeDate(TDateTime value) { return CivilFromDays(static_cast<long long>(std::floor(value)) - kEpochOffset); }

TimeParts DecodeTime(TDateTime value) {
    double fraction = std::fabs(value - std::trunc(value));
    // Rounds because most times have no exact binary fraction; cutting off could show a time one
    // millisecond early.
    long long ms = std::llround(fraction * 86400000.0);
    // A time less than half a millisecond before midnight would round to 24:00. It is held at
    // 23:59:59.999, since the date is decoded separately and would not move on.
    if (ms >= 86400000)
        ms = 86399999;
    return {static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
            static_cast<int>(ms % 1000)};
}

TDateTime DateOf(TDateTime value) { return std::floor(value); }

TDateTime Now() {
    using namespace std::chrono;
    // One reading of the clock supplies both seconds and milliseconds, so the two belong to the
    // same moment.
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // tm_year counts from 1900 and tm_mon from 0, hence the corrections.
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms));
}

TDateTime Today() { return DateOf(Now()); }

std::string DateTimeToText(TDateTime value) {
    DateParts d = DecodeDate(value);
    TimeParts t = DecodeTime(value);
    char buffer[40];
    // Milliseconds are neither tested nor printed, so half a second past midnight also shows as a
    // bare date. TextToDateTime reads both forms.
    if (t.hour == 0 && t.minute == 0 && t.second == 0)
        std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", d.year, d.month, d.day);
    else
        std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d", d.year, d.month, d.day, t.hour, t.minute,
                      t.second);
    return buffer;
}

std::string DateTimeToStamp(TDateTime value) {
    DateParts d = DecodeDate(value);
    TimeParts t = DecodeTime(value);
    char buffer[40];
    // Fixed widths with leading zeros make stamps of four-digit years sort as text in order of
    // time.
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d", d.year, d.month, d.day, t.hour, t.minute,
                  t.second);
    return buffer;
}

std::optional<TDateTime> TextToDateTime(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    int y, m, d, h = 0, n = 0, s = 0;
    // Each call consumes its part, so the order is that of the text. The separators are checked
    // one by one: "2024-1/5" passes, and single digits are enough for month and day.
    if (!ReadNumber(text, y) || !Expect(text, '/', '-') || !ReadNumber(text, m) || !Expect(text, '/', '-') ||
        !ReadNumber(text, d))
        return std::nullopt;
    auto date = TryEncodeDate(y, m, d);
    if (!date)
        return std::nullopt;
    if (text.empty())
        return date;
    // A time needs hour and minute after exactly one blank: "2024/01/05 8:30" is read with 0
    // seconds, "2024/01/05 8" is refused.
    if (!Expect(text, ' ') || !ReadNumber(text, h) || !Expect(text, ':') || !ReadNumber(text, n))
        return std::nullopt;
    if (!text.empty() && (!Expect(text, ':') || !ReadNumber(text, s)))
        return std::nullopt;
    // Upper limits suffice because ReadNumber yields no negative numbers; EncodeTime would accept
    // larger values and run into the next day.
    if (!text.empty() || h > 23 || n > 59 || s > 59)
        return std::nullopt;
    return *date + EncodeTime(h, n, s);
}
