#pragma once
// Cross-checks of the records that leave the program (the upload copy of the
// return record file, the comma-and-semicolon text of the barcode return)
// against the figures of the last computation, and the CRC-8 check number
// of the barcode records.
#include "helpers/Currency.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

// The figures of the last computation that the records must add up to.
struct TComputedTotals {
    Currency income;       // chkIncm of mpTestCalc: the sum of INCM_AMT of all income items
    Currency withheldTax;  // chkWH of mpTestCalc: the sum of WH_TAX of all income items
    Currency deductions;   // r1 + ... + r13 of mpDeductCalcDetail
    Currency investCredit; // c2 of mpCalcAll
};

// The messages of the checks (UTF-8).
inline constexpr std::string_view DependantDataErrorText = "扶養親屬資料錯誤";
inline constexpr std::string_view IncomeDataErrorText = "所得資料錯誤";
inline constexpr std::string_view DeductionDataErrorText = "列舉扣除資料錯誤";
inline constexpr std::string_view InvestCreditErrorText = "投資抵減資料錯誤";
// A text that is no run of whole records of the known record types.
inline constexpr std::string_view RecordTextFormatErrorText = "申報資料格式錯誤，無法檢核";

// The length of a record of the return record file by its two-digit type
// (1 for "ZVR01"); 0 for a type that does not exist. The record layouts of
// the return-file module are checked against this one table.
constexpr size_t ReturnRecordLength(int type) {
    constexpr size_t lengths[] = {
        106, 670, 218, 211, 433, 513, 204, 333, 117, 259, // 00-09
        515, 62,  145, 75,  16,  103, 0,   285, 253, 97,  // 10-19
        255, 355, 63,  209, 117, 0,   49,  163, 163, 233, // 20-29
        233, 41,                                          // 30-31
    };
    if (type == 98)
        return 208;
    if (type < 0 || type >= static_cast<int>(std::size(lengths)))
        return 0;
    return lengths[type];
}

// The two-digit type of a record identifier: "ZVR" and two decimal digits at
// the start of the text ("ZVR04..." gives 4); -1 for any other text.
constexpr int ReturnRecordType(std::string_view id) {
    if (id.size() < 5 || id.substr(0, 3) != "ZVR")
        return -1;
    char tens = id[3], units = id[4];
    if (tens < '0' || tens > '9' || units < '0' || units > '9')
        return -1;
    return (tens - '0') * 10 + (units - '0');
}

// The first disagreement of the return record text with the totals, as its
// message; nullopt when everything agrees. The text is walked record by
// record from its start by the record lengths, so that record identifiers
// inside field texts are never taken for records; a text that does not walk
// gives RecordTextFormatErrorText. In this order: an ID number of a
// dependant (ZVR03) that another dependant record holds too (empty IDs never
// match); the sums of INCM_AMT and WH_TAX of ZVR04 against income and
// withheld tax; the sum of AMT of ZVR05 against the deductions; the sum of
// ZSY_CTX of ZVR06 against the credit. A kind without records is not
// checked. A blank amount reads as 0; an amount that is no number raises
// EConvertError.
std::optional<std::string> FindUploadDataError(std::string_view uploadText, const TComputedTotals& totals);

// The same for the barcode record text: records "TAG,field,...;" one after
// another, the kinds with several rows (ZVR03, ZVR04, ZVR06, ZVR09, ZVR10) as
// a header "TAG,count;" followed by that many rows each ended by ";". Checks:
// the ID number (field 3) of a ZVR03 row held again by a later row; fields 7
// and 11 (income) and 9 and 12 (withheld tax) of ZVR04 against the totals;
// field 10 of ZVR06 against the credit. No deduction check. The text is
// walked from its start, record by record and row by row; a text that does not walk
// (a header whose rows are cut short, a record without its ";") gives
// RecordTextFormatErrorText.
std::optional<std::string> Find2DDataError(std::string_view barcodeText, const TComputedTotals& totals);

// The checks as the filing runs them: the first disagreement is shown as an
// error message and the result is false.
bool CheckUploadData(std::string_view uploadText, const TComputedTotals& totals);
bool Check2DData(std::string_view barcodeText, const TComputedTotals& totals);

// The CRC-8 of the bytes: polynomial 0x07, initial value 0, no reflection,
// no final exclusive-or (CRC-8/SMBUS).
uint8_t CRC8(std::string_view bytes);
// The CRC-8 of the text's bytes in decimal, three digits with leading zeros
// ("095" for "abc", "000" for the empty text).
std::string CRC8Text(std::string_view text);
