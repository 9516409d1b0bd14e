#pragma once
// Date-times as days since 1899-12-30 (fraction = time of day), the
// system's TDateTime. Texts use one fixed form: "yyyy/mm/dd" for dates and
// "hh:nn:ss" for times.
#include <optional>
#include <string>
#include <string_view>

using TDateTime = double;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
// Raises EConvertError for an invalid date.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);

struct DateParts {
    int year = 0, month = 0, day = 0;
};
struct TimeParts {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
DateParts DecodeDate(TDateTime value);
TimeParts DecodeTime(TDateTime value);

TDateTime DateOf(TDateTime value);
TDateTime Now();
TDateTime Today();

// "yyyy/mm/dd", then " hh:nn:ss" unless the time is midnight.
std::string DateTimeToText(TDateTime value);
// "yyyymmddhhnnss", the stamp form of names and records.
std::string DateTimeToStamp(TDateTime value);
// Reads "yyyy/m/d" with an optional " h:n[:s]"; "-" also separates dates.
std::optional<TDateTime> TextToDateTime(std::string_view text);
