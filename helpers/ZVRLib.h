#pragma once
// Small routines shared by the whole program: character and list tests, flag
// texts, rounding and formatting of amounts, ROC and Western date texts, and
// cutting and padding of texts.
//
// Texts are CP950 bytes unless said otherwise; lengths count bytes. Paths are
// in the file system's form and may use "/" or "\" as separator.
#include "helpers/Currency.h"
#include "helpers/DateTime.h"
#include "helpers/Exception.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

ZVR_DECLARE_EXCEPTION(EEmptyPadString, Exception);

// ROC year = Western year - ROCYearOffset (ROC year 1 is 1912).
inline constexpr int ROCYearOffset = 1911;

// The text without the blanks (only those) at both ends.
std::string_view TrimSpaces(std::string_view text);

// --- Character and list tests ---

// After trimming blanks at both ends every character is 0-9 (true for an
// empty or all-blank text).
bool IsAllDigits(std::string_view text);
bool IsUpperLetter(char c);
// After trimming, at least one digit and at least one other character.
bool IsMixedPassword(std::string_view text);
// Some non-empty item occurs in the text, starting at a character boundary
// (a match never begins on the trail byte of a double-byte character).
bool ContainsAny(std::string_view text, const std::vector<std::string> &items);
// The text equals an item exactly.
bool IsOneOf(std::string_view text, const std::vector<std::string> &items);

// --- Flag texts ---

// "是" for "Y", "否" for anything else (UTF-8).
std::string YNToYesNoText(std::string_view flag);
std::string BoolToYN(bool value);

// --- Amounts ---

// The smaller or larger of two amounts; b when they are equal.
Currency MinCurr(Currency a, Currency b);
Currency MaxCurr(Currency a, Currency b);
// Whole units, halves away from zero.
Currency RoundCurr(Currency a);
// Whole units, halves to the even unit.
Currency RoundCurrEven(Currency a);
// Whole units toward zero.
Currency TruncCurr(Currency a);
// A positive amount with a fraction goes up to the next whole unit; every
// other amount is returned unchanged.
Currency CeilCurr(Currency a);

// Rounded whole units, digits only ("-13").
std::string FormatAmountPlain(Currency a);
// Rounded whole units with thousands separated by commas ("1,234,568").
std::string FormatAmount(Currency a);
// The comma mask rounds halves away from zero by itself, so this is FormatAmount.
inline std::string FormatAmountComma(Currency a) {
    return FormatAmount(a);
}

// A decimal number (blanks at both ends, optional sign and point, no
// separators; more than four decimals rounded half away from zero), else the
// default.
Currency StrToAmountDef(std::string_view text, Currency defaultValue);
Currency StrToAmount(std::string_view text);

// --- Dates ---

// 1 <= year <= 9999, 1 <= month <= 12, 1 <= day <= days of that month.
bool IsValidYMD(int year, int month, int day);
// Trimmed yyyy, yyyymm or yyyymmdd forming a date (missing parts count as 1).
bool IsValidADDate(std::string_view text);
// Trimmed yyy, yyymm or yyymmdd (ROC year of at least 1) forming a date.
bool IsValidROCDate(std::string_view text);
// The date (00:00) of a valid ROC or Western date text; empty for any other text.
std::optional<TDateTime> DateTextToDate(std::string_view text);
// The two ranges share at least one calendar day (times of day ignored).
bool DateRangesOverlap(TDateTime start1, TDateTime end1, TDateTime start2, TDateTime end2);
// Age in the filing year of a person born in the given ROC year (0 for an
// unreadable text; the year before ROC 1 is -1).
int AgeFromROCYear(std::string_view yearText);
// Days of the data year, by which amounts are prorated over days.
int GetDaysOfYear();

// --- Texts ---

// `c` prepended until the text has `length` bytes; a longer text unchanged.
std::string PadLeft(std::string_view text, size_t length, char c);
// `pad` appended until the text has at least `length` bytes (a longer pad can
// overshoot). An empty pad raises EEmptyPadString.
std::string PadRight(std::string_view text, size_t length, std::string_view pad);
// `pad` appended (right) or prepended until at least `length` bytes; with
// `cut`, the result is cut to exactly `length`, keeping the first (right) or
// the last bytes. An empty pad raises EEmptyPadString.
std::string PadString(std::string_view text, std::string_view pad, size_t length, bool right, bool cut);
// Mode 1 removes every `c`; even modes remove leading ones, modes divisible by
// 3 trailing ones (0 and 6 both ends, 5 nothing).
std::string StripChar(std::string_view text, char c, int mode);
// The n-th (1-based) comma-separated field that a comma follows; empty when
// there is none.
std::string GetCommaField(std::string_view text, int n);

enum TPathPart : int {
    ppFileName = 0,   // text after the last separator
    ppBaseName = 1,   // the file name up to its first point
    ppExtensions = 2, // the file name after its first point (empty without one)
    ppFolder = 3,     // text before the separator that precedes the file name
    ppPathNoExt = 4,  // folder, separator and base name
};
std::string ExtractPathPart(std::string_view path, int mode);
// "/" appended to a non-empty text that ends in neither "/" nor "\".
std::string AddBackslash(std::string_view text);

// Percent-encodes every byte but A-Z, a-z, 0-9, "-", ".", "_" and "~" of a
// CP950 text (the code page of request bodies).
std::string URLEscape(std::string_view cp950);
// The wide text in CP950 (characters it lacks become "?"), percent-encoded as
// URLEscape does. For Base64 values this escapes exactly CR, LF, "+", "/" and "=".
std::string URLEscapeWide(std::u16string_view text);

// A 10-character ID number as its first 3 characters, "XXXX" and its last 3;
// any other text unchanged.
std::string MaskedIDN(std::string_view idn);
