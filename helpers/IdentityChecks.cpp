/*
 * Each checker goes from the coarse to the fine: the length, then the characters at their
 * positions, then the date or check sum where the number has one, and it returns at the first
 * fault. The length comes first because the indexing and substrings after it rely on it, and
 * characters are known to be digits before they are calculated with. National ID and resident
 * certificate share one weighted sum and differ in how the second character is valued. The format
 * and validity questions only interpret a checker's result, so a rule is changed in one place.
 */
#include "helpers/IdentityChecks.h"

#include "helpers/Cp950.h"
#include "helpers/ZVRLib.h"

#include <algorithm>

// The letter must already be A-Z in upper case, since it indexes the table directly: 'A' gives 10,
// 'I' gives 34.
int IDNLetterCode(char letter) {
    static constexpr int codes[26] = {10, 11, 12, 13, 14, 15, 16, 17, 34, 18, 19, 20, 21,
                                      22, 35, 23, 24, 25, 26, 27, 28, 29, 32, 30, 31, 33};
    return codes[letter - 'A'];
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// An empty text passes, so callers settle the length first.
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsDigit);
}
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
int Digit(char c) {
    return c - '0';
}
// Expects digits only; the longest text passed here is a four-digit year, which fits an int.
int Number(std::string_view digits) {
    int value = 0;
    for (char c : digits)
        value = value * 10 + Digit(c);
    return value;
}


// Sum over a ten-character number whose first letter has `letterCode`, whose
// second character is worth `second` and whose characters 3-10 are digits.
int WeightedSum(int letterCode, int second, std::string_view text) {
    static constexpr int weights[] = {7, 6, 5, 4, 3, 2, 1, 1};
    // The letter counts as two digits, tens times 1 and units times 9. For A123456789 the code 10
    // gives 1, the second character 8 and the other digits 121: together 130, a multiple of 10, so
    // the number holds.
    int sum = letterCode / 10 + letterCode % 10 * 9 + second * 8;
    for (size_t i = 0; i < 8; ++i)
        sum += Digit(text[i + 2]) * weights[i];
    return sum;
}

// The digit sum of a business-number product.
int Contribution(int product) {
    // Two digits are enough, as the largest product is 9 * 4 = 36, which gives 9.
    return product / 10 + product % 10;
}

IdFault DateFault(int year, int month, int day) {
    return IsValidYMD(year, month, day) ? IdFault::None : IdFault::Date;
}

// The form of a number holds when nothing but its check sum (or the year of
// a mainland number) fails.
bool FormHolds(IdFault fault) {
    // Check sum and year are the last tests of their checkers, so either fault means that the
    // earlier tests passed. A new test placed after them would break this.
    return fault == IdFault::None || fault == IdFault::CheckSum || fault == IdFault::Year;
}

} // namespace

bool IDNCheckSumHolds(std::string_view text) {
    // Lower case is refused here, while CheckIDN raises the first letter itself.
    if (text.size() < 10 || !IsUpperLetter(text[0]) || !AllDigits(text.substr(1, 9)))
        return false;
    return WeightedSum(IDNLetterCode(text[0]), Digit(text[1]), text) % 10 == 0;
}

IdFault CheckIDN(std::string_view text) {
    if (text.size() != 10)
        return IdFault::Length;
    if (!IsUpperLetter(Upper(text[0])))
        return IdFault::Letter;
    if (text[1] != '1' && text[1] != '2')
        return IdFault::SecondChar;
    if (!AllDigits(text.substr(2)))
        return IdFault::Digits;
    int sum = WeightedSum(IDNLetterCode(Upper(text[0])), Digit(text[1]), text);
    return sum % 10 == 0 ? IdFault::None : IdFault::CheckSum;
}

IdFault CheckARC(std::string_view text) {
    if (text.size() != 10)
        return IdFault::Length;
    if (!IsUpperLetter(Upper(text[0])) || !IsUpperLetter(Upper(text[1])))
        return IdFault::Letter;
    char second = Upper(text[1]);
    if (second < 'A' || second > 'D')
        return IdFault::SecondChar;
    if (!AllDigits(text.substr(2)))
        return IdFault::Digits;
    // Only the units digit of the second letter's code enters the sum: A to D, codes 10 to 13,
    // count as 0 to 3.
    int sum = WeightedSum(IDNLetterCode(Upper(text[0])), IDNLetterCode(second) % 10, text);
    return sum % 10 == 0 ? IdFault::None : IdFault::CheckSum;
}

IdFault CheckForeignIDN(std::string_view text) {
    if (text.size() != 10)
        return IdFault::Length;
    if (!AllDigits(text.substr(0, 8)))
        return IdFault::Digits;
    if (!IsUpperLetter(Upper(text[8])) || !IsUpperLetter(Upper(text[9])))
        return IdFault::Letter;
    return DateFault(Number(text.substr(0, 4)), Number(text.substr(4, 2)), Number(text.substr(6, 2)));
}

IdFault CheckMainlandIDN(std::string_view text) {
    if (text.size() != 7)
        return IdFault::Length;
    if (text[0] != '9')
        return IdFault::Prefix;
    if (!AllDigits(text.substr(1)))
        return IdFault::Digits;
    const int month = Number(text.substr(3, 2)), day = Number(text.substr(5, 2));
    // 1996 is a leap year, so 29 February passes here and month and day are judged apart from the
    // year.
    if (DateFault(1996, month, day) != IdFault::None)
        return IdFault::Date;
    const int yearInCentury = Number(text.substr(1, 2));
    // Only 29 February can still fail. Year digits 00 pass at century 20, as 2000 is a leap year
    // and 1900 is not; 01 is a leap year in no century and ends as Year.
    for (int century = 19; century <= 99; ++century)
        if (IsValidYMD(century * 100 + yearInCentury, month, day))
            return IdFault::None;
    return IdFault::Year;
}

// The products' digit sums are added up. 12345675 gives 1+4+3+8+5+3+10+5 = 39, which is no
// multiple of 10, but its seventh digit is 7 and 39 - 9 = 30 is one, so the number is valid.
IdFault CheckBAN(std::string_view text) {
    if (text.size() != 8)
        return IdFault::Length;
    if (!AllDigits(text))
        return IdFault::Digits;
    static constexpr int weights[] = {1, 2, 1, 2, 1, 2, 4, 1};
    int sum = 0;
    for (size_t i = 0; i < 8; ++i)
        sum += Contribution(Digit(text[i]) * weights[i]);
    // A seventh digit 7 gives 28, whose digit sum 10 may also count as 1.
    bool valid = sum % 10 == 0 || (text[6] == '7' && (sum - 9) % 10 == 0);
    return valid ? IdFault::None : IdFault::CheckSum;
}

IdFault CheckMobileNo(std::string_view text) {
    if (text.size() != 10)
        return IdFault::Length;
    return text.starts_with("09") ? IdFault::None : IdFault::Prefix;
}

bool IsIDNFormat(std::string_view text) {
    return FormHolds(CheckIDN(text));
}

bool IsValidIDN(std::string_view text) {
    return CheckIDN(text) == IdFault::None;
}

bool IsARCFormat(std::string_view text) {
    return FormHolds(CheckARC(text));
}

bool IsValidARC(std::string_view text) {
    return CheckARC(text) == IdFault::None;
}

bool IsForeignIDNFormat(std::string_view text) {
    return CheckForeignIDN(text) == IdFault::None;
}

bool IsValidForeignIDN(std::string_view text) {
    return IsForeignIDNFormat(text);
}

bool IsMainlandIDNFormat(std::string_view text) {
    return FormHolds(CheckMainlandIDN(text));
}

bool IsValidMainlandIDN(std::string_view text) {
    return CheckMainlandIDN(text) == IdFault::None;
}

bool IsBANFormat(std::string_view text) {
    return FormHolds(CheckBAN(text));
}

bool IsValidBAN(std::string_view text) {
    return CheckBAN(text) == IdFault::None;
}

bool IsMobileNo(std::string_view text) {
    return CheckMobileNo(text) == IdFault::None;
}

std::string SampleIDName() {
    static const std::string name = Utf8ToCp950("王大明");
    return name;
}

// Any ID but the sample one gives true before the name is looked at. Names are compared byte by
// byte, so a UTF-8 name would not match.
bool IsSampleIDNameOK(std::string_view id, std::string_view name) {
    return StripChar(id, ' ', 0) != SampleIDN || StripChar(name, ' ', 0) == SampleIDName();
}
