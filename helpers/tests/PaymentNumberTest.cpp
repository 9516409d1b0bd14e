/*
 * Checks the making of payment numbers and the check character of payment barcodes. Fixed cases
 * compare MakePaymentNo with known results. A second test recomputes the national-ID check sum
 * independently, since every number made must pass as an ID. The barcode cases then pin the value
 * of each kind of character.
 */
#include "helpers/PaymentNumber.h"

#include <gtest/gtest.h>

namespace {

struct PaymentCase {
    // The year is text, so a case can hold one too long for any integer type.
    const char* year;
    const char* form;
    const char* idn;
    const char* paymentNo;
    const char* shows;
};

TEST(PaymentNumber, MakePaymentNo) {
    const PaymentCase cases[] = {
        {"106", "15G", "A123456789", "C335502943", "the worked example"},
        {"106", "151", "A123456789", "C335502792", "a digit as third form character: K 1501"},
        {"106", "15I", "B1A0000000", "D311056347",
         "letter code of I is 34; a letter among the digits counts 0"},
        {"106", "15g", "A123456789", "C333552785", "a lower-case third form character: K 0"},
        {"106", "15G", "A180909000", "C301055168", "G1 of 1005 keeps its zeros: 005"},
        {"106", "15G", "A108040840", "C310006002", "G2 of 10000 keeps its zeros: 0000"},
        {"106", "15G", "AA23456789", "C235502941", "a letter as second ID character: S 2"},
        {"105", "15G", "F2xx345678", "G411490835", "another year and letter, non-digits read as 0"},
        {"99999999999999999999", "15G", "A123456789", "V325405942",
         "a year text beyond 64 bits is reduced as the letter and G1 need it"},
    };
    for (const PaymentCase& c : cases)
        EXPECT_EQ(MakePaymentNo(c.year, c.form, c.idn), c.paymentNo) << c.shows;
}

// The national-ID check sum, written out here on its own.
bool PassesIdCheckSum(const std::string& number) {
    // Codes for A to Z in order; I, O, W and Z break the run, so they cannot be computed from the
    // letter.
    static const int codes[26] = {10, 11, 12, 13, 14, 15, 16, 17, 34, 18, 19, 20, 21,
                                  22, 35, 23, 24, 25, 26, 27, 28, 29, 32, 30, 31, 33};
    // Needs ten characters starting with an upper-case letter. For C335502943: C is 12, giving 1 +
    // 18, the last digit adds 3, the middle eight add 128, in all 150.
    int code = codes[number[0] - 'A'];
    int sum = code / 10 + code % 10 * 9 + (number[9] - '0');
    for (int i = 1; i <= 8; ++i)
        sum += (number[i] - '0') * (9 - i);
    return sum % 10 == 0;
}

TEST(PaymentNumber, EveryPaymentNumberPassesTheIdCheckSum) {
    for (const char* idn : {"A123456789", "Z298765432", "M100000001", "Q287654321", "AB12345678"})
        for (const char* year : {"105", "106", "125"}) {
            std::string number = MakePaymentNo(year, "15G", idn);
            // Stops the test on a wrong length, because the check sum reads the tenth character.
            ASSERT_EQ(number.size(), 10u) << idn;
            EXPECT_TRUE(PassesIdCheckSum(number)) << idn << " " << year << " " << number;
        }
}

// Character values are added over all texts and the sum is taken modulo 36, with 10 to 35 shown as
// A to Z. The payment barcode adds 18 + 46 + 10 = 74, which leaves 2.
TEST(PaymentNumber, CalcPayBarcodeCheck) {
    // The double-byte literal is split before its digit 1, which would otherwise be read as part
    // of the hex escape.
    struct {
        std::vector<std::string> texts;
        char check;
        const char* shows;
    } cases[] = {
        {{"abc"}, 'X', "letters count 10, 11, 12"},
        {{"ABC"}, 'X', "upper and lower case alike"},
        {{"12", "3"}, '6', "digits over several texts"},
        {{}, '0', "no texts"},
        {{"", ""}, '0', "empty texts"},
        {{"Z"}, 'Z', "35 gives Z"},
        {{"Z1"}, '0', "36 wraps to 0"},
        {{"+%-. $/"}, 'X', "the symbols 1, 2, 6, 7, 8, 9, 0"},
        {{"#*_1"}, '1', "other characters count 0"},
        {{"\xA4\x41"
          "1"},
         '1',
         "a double-byte character counts 0, its second byte A too"},
        {{"1060515", "C335502943", "000001234"}, '2', "a payment barcode"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalcPayBarcodeCheck(c.texts), c.check) << c.shows;
}

} // namespace
