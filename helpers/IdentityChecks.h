#pragma once
// Checks of the numbers that identify persons and payers: national ID,
// resident certificate, foreigner without certificate, mainland-area person,
// business number, mobile number. Pure functions; the caller chooses the
// message. The Check... functions give the first fault found, IdFault::None
// for a valid number.
#include <string>
#include <string_view>

enum class IdFault {
    None,
    Length,     // not the number's length
    Letter,     // a letter position holds no letter A-Z
    SecondChar, // ID: not "1" or "2"; resident certificate: second letter not A-D
    Prefix,     // mainland number: not beginning "9"; mobile number: not beginning "09"
    Digits,     // a digit position holds something else (blanks included)
    Date,       // the date part is no calendar date
    Year,       // mainland number: no century makes the date exist
    CheckSum,
};

IdFault CheckIDN(std::string_view text);
IdFault CheckARC(std::string_view text);
IdFault CheckForeignIDN(std::string_view text);
IdFault CheckMainlandIDN(std::string_view text);
IdFault CheckBAN(std::string_view text);
IdFault CheckMobileNo(std::string_view text);

// A letter, "1" or "2", then eight digits (the first letter may be lower case).
bool IsIDNFormat(std::string_view text);
// Form and check sum of a national ID number.
bool IsValidIDN(std::string_view text);
// Two letters (the second A-D, either may be lower case), then eight digits.
bool IsARCFormat(std::string_view text);
// Form and check sum of a resident-certificate number.
bool IsValidARC(std::string_view text);
// An eight-digit date yyyymmdd, then two letters.
bool IsForeignIDNFormat(std::string_view text);
bool IsValidForeignIDN(std::string_view text);
// "9", two year digits, then month and day forming a date in a leap year.
bool IsMainlandIDNFormat(std::string_view text);
// The form, and some century makes the date exist (29 February only in years
// that can be leap years).
bool IsValidMainlandIDN(std::string_view text);
// Eight digits.
bool IsBANFormat(std::string_view text);
// Eight digits with a valid check sum.
bool IsValidBAN(std::string_view text);
// Ten characters beginning "09".
bool IsMobileNo(std::string_view text);

// The sample ID number printed on sample forms, and the one name that may go with it.
inline constexpr std::string_view SampleIDN = "A123456789";
// The sample name in CP950 (王大明).
std::string SampleIDName();
// False only when the trimmed ID is the sample ID and the trimmed name (CP950)
// is not the sample name.
bool IsSampleIDNameOK(std::string_view id, std::string_view name);

// The two-digit code of the first letter (A-Z, upper case) of an ID or
// resident-certificate number.
int IDNLetterCode(char letter);

// The weighted check sum of an ID number alone: an upper-case letter, then
// nine digits (any second digit); characters after the tenth are not looked at.
bool IDNCheckSumHolds(std::string_view text);
