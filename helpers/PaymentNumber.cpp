/*
 * Builds the payment number from year, form code and ID number, and the check character of barcode
 * texts. Both reduce characters to numbers through small helpers that give 0 for what they do not
 * know, so odd input yields a result and no error. Positions are 1-based, as in the layout of the
 * numbers.
 */
#include "helpers/PaymentNumber.h"

#include "helpers/Cp950.h"
#include "helpers/IdentityChecks.h"
#include "helpers/ZVRLib.h"

namespace {

constexpr std::string_view CheckAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";


bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The character at 1-based `position`, NUL past the end.
char At(std::string_view text, size_t position) {
    return position <= text.size() ? text[position - 1] : '\0';
}

int DigitAt(std::string_view text, size_t position) {
    char c = At(text, position);
    return IsDigit(c) ? c - '0' : 0;
}

// The number formed by the digits at the 1-based positions.
int Digits(std::string_view text, std::initializer_list<size_t> positions) {
    int number = 0;
    for (size_t position : positions)
        number = number * 10 + DigitAt(text, position);
    return number;
}

// "15G" gives 15 * 100 + 16 = 1516 and "151" gives 1501. Any other third character, a lower-case
// letter included, makes the whole key 0.
int FormKey(std::string_view formCode) {
    int head = Digits(formCode, {1, 2});
    char third = At(formCode, 3);
    if (IsDigit(third))
        return head * 100 + (third - '0');
    if (IsUpperLetter(third))
        return head * 100 + IDNLetterCode(third);
    return 0;
}

int AlphabetPosition(char c) {
    if (IsUpperLetter(c))
        return c - 'A';
    if (IsLower(c))
        return c - 'a';
    return 0;
}

// Pads but never shortens; the callers' remainders by 1000 and 10000 keep the numbers within 3 and
// 4 digits.
std::string ZeroPadded(int number, size_t width) {
    std::string text = std::to_string(number);
    return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
}

int SymbolValue(char c) {
    switch (c) {
    case '+':
        return 1;
    case '%':
        return 2;
    case '-':
        return 6;
    case '.':
        return 7;
    case ' ':
        return 8;
    case '$':
        return 9;
    default:
        return 0;
    }
}

int BarcodeValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (IsUpperLetter(c) || IsLower(c))
        return AlphabetPosition(c) + 10;
    return SymbolValue(c);
}

} // namespace

// For "106", "15G" and A123456789 the letter is C (106 % 26 = 2) and the second character 1 + 2 =
// 3. g1 is 246 + 106 = 352 and g2 is 3578 + 1516 = 5094; interleaved they give C33550294. The
// weighted sum is 147, so the check digit is 3 and the number C335502943. The ID's tenth character
// is not used.
std::string MakePaymentNo(std::string_view yearText, std::string_view formCode, std::string_view idn) {
    // The year counts only modulo 26 (the letter) and 1000 (G1): keep it
    // modulo 13000, so that no year text overflows.
    constexpr int YearModulus = 13000;
    int year = 0;
    for (char c : yearText)
        year = (year * 10 + (IsDigit(c) ? c - '0' : 0)) % YearModulus;
    char letter = static_cast<char>('A' + (year + AlphabetPosition(At(idn, 1))) % 26);
    std::string s = std::to_string(DigitAt(idn, 2) + 2);
    std::string g1 = ZeroPadded((Digits(idn, {3, 5, 7}) + year) % 1000, 3);
    std::string g2 = ZeroPadded((Digits(idn, {4, 6, 8, 9}) + FormKey(formCode)) % 10000, 4);
    std::string n = std::string(1, letter) + s + g1[0] + g2[0] + g1[1] + g2[1] + g1[2] + g2[2] + g2[3];

    int code = IDNLetterCode(letter);
    int sum = code / 10 + code % 10 * 9;
    for (size_t position = 2; position <= 9; ++position)
        sum += DigitAt(n, position) * static_cast<int>(10 - position);
    // The outer remainder turns 10 into 0 when the sum is already a multiple of 10.
    return n + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The values are added without weights, so the order of texts and characters does not matter:
// "1A+" gives 1 + 10 + 1 = 12, which is "C".
char CalcPayBarcodeCheck(const std::vector<std::string>& texts) {
    int total = 0;
    for (const std::string& text : texts) {
        for (size_t i = 0; i < text.size(); ++i) {
            // Both bytes must be passed over, since a CP950 trail byte can look like an ASCII
            // letter and would be counted.
            if (Cp950CharLength(text, i) == 2) {
                ++i; // a double-byte character counts 0
                continue;
            }
            total += BarcodeValue(text[i]);
        }
    }
    return CheckAlphabet[total % 36];
}
