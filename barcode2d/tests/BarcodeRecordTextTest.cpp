// The conventions of the barcode record text: separators, headers, line
// ends and check numbers, the Y/N digits and the person numbers.
#include "barcode2d/tests/BarcodeFixture.h"

#include <gtest/gtest.h>

namespace {

using BarcodeRecordText = BarcodeFixture;

TEST_F(BarcodeRecordText, PrintedRecordBreaksAfterItsMarkedFieldAndEndsWithItsCheckNumber) {
    SetSingle(dm().mpBasic, {{"TAX_PAYER", "A"}, {"SPOUS", "B"}, {"ADDR", "C"}, {"COMU_ADDR", "D"}});
    // MakeZVR01B appends: the text already in printed stays in front of the new record.
    printed = "before\r\n";
    EXPECT_EQ(MakeZVR01B(dm(), printed), "ZVR01B,A,B,C,D;");
    // The check number goes in as one more field of three digits, zero-padded (068), and only in
    // the printed form; the returned text has none.
    EXPECT_EQ(printed, "before\r\nZVR01B,A,B,C,\r\nD,068;\r\n");
}

TEST_F(BarcodeRecordText, CheckNumberIsTakenOverTheCp950Bytes) {
    SetSingle(dm().mpBasic,
              {{"TAX_PAYER", "王小明"}, {"SPOUS", ""}, {"ADDR", "ADDR"}, {"COMU_ADDR", "COMU"}});
    EXPECT_EQ(MakeZVR01B(dm(), printed), Utf8ToCp950("ZVR01B,王小明,,ADDR,COMU;"));
    EXPECT_EQ(Cp950ToUtf8(printed), "ZVR01B,王小明,,ADDR,\r\nCOMU,178;\r\n");
    // The sum covers the text up to and including the last comma, without the line break. Over
    // CP950 the same record gives 178, so converting after the sum would print a wrong number.
    EXPECT_EQ(CRC8Text("ZVR01B,王小明,,ADDR,COMU,"), "098"); // the UTF-8 bytes give another number
}

TEST_F(BarcodeRecordText, RowsComeAfterAHeaderWithoutCheckNumberAndNoRowsGiveNothing) {
    TBarcodeRecord first, second;
    first.Add("1").Add("x").BreakAfter().Add("y");
    second.Add("2").Add("").Add("");
    EXPECT_EQ(WriteRows("ZVR03", {first, second}, printed), "ZVR03,2;1,x,y;2,,;");
    // A row's sum starts at its own first field and leaves out the header and the break after x.
    // Empty fields keep their commas, so the second row is summed as "2,,,".
    EXPECT_EQ(printed,
              "ZVR03,2;\r\n1,x,\r\ny," + CRC8Text("1,x,y,") + ";\r\n2,,," + CRC8Text("2,,,") + ";\r\n");

    std::string untouched = "kept";
    EXPECT_EQ(WriteRows("ZVR06", {}, untouched), "");
    EXPECT_EQ(untouched, "kept");
}

TEST(YesNoToDigit, OnlyYGivesZero) {
    EXPECT_EQ(YesNoToDigit("Y"), "0");
    for (const char* flag : {"N", "", "y", "X"})
        EXPECT_EQ(YesNoToDigit(flag), "1") << flag;
}

TEST_F(BarcodeRecordText, PersonCodesNumberTaxpayerSpouseAndDependantsInOrder) {
    SetSingle(dm().mpBasic, {{"IDN", "A123456789"}, {"SPOUS_IDN", "B22345"}});
    AppendRecord(dm().mpDepnt, {{"TITLE", "3"}, {"IDN", "C123456789"}});
    AppendRecord(dm().mpDepnt, {{"TITLE", "1"}, {"IDN", "D123456789"}});
    // Each ID is followed by its two-digit number, and a dependant's entry also by a hyphen. The
    // spouse's six characters are filled with blanks to ten.
    const TPersonCodes persons = BuildPersonCodes(dm());
    // mpDepnt is kept in TITLE order: the parent first.
    EXPECT_EQ(persons.text, "A12345678901B22345    02D12345678903-C12345678904-");
    EXPECT_EQ(persons.NumberOf("A123456789"), "01");
    // A trailing blank in the ID asked for does not prevent the match.
    EXPECT_EQ(persons.NumberOf("B22345 "), "02");
    EXPECT_EQ(persons.NumberOf("D123456789"), "03");
    EXPECT_EQ(persons.NumberOf("C123456789"), "04");
    EXPECT_EQ(persons.NumberOf("E123456789"), "");
    EXPECT_EQ(persons.NumberOf(""), "");
    EXPECT_EQ(persons.repeatedID, "");
}

TEST_F(BarcodeRecordText, PersonCodesWithoutSpouseStartTheDependantsAtThree) {
    SetSingle(dm().mpBasic, {{"IDN", "A12"}});
    AppendRecord(dm().mpDepnt, {{"TITLE", "3"}, {"IDN", "A1"}});
    const TPersonCodes persons = BuildPersonCodes(dm());
    // Number 02 stays reserved for a spouse, so the first dependant gets 03. The taxpayer's short
    // ID is not padded, while the dependant's is filled to ten.
    EXPECT_EQ(persons.text, "A1201A1        03-");
    // Neither the short ID nor the ID held inside the taxpayer's gives another's number.
    EXPECT_EQ(persons.NumberOf("A12"), "01");
    EXPECT_EQ(persons.NumberOf("A1"), "03");
}

TEST_F(BarcodeRecordText, RepeatedDependantIDIsFoundAndKeepsItsFirstNumber) {
    SetSingle(dm().mpBasic, {{"IDN", "A123456789"}});
    AppendRecord(dm().mpDepnt, {{"TITLE", "1"}, {"IDN", "C123456789"}});
    AppendRecord(dm().mpDepnt, {{"TITLE", "3"}, {"IDN", "C123456789"}});
    TPersonCodes persons = BuildPersonCodes(dm());
    EXPECT_EQ(persons.repeatedID, "C123456789");
    // The second entry would be 04, but the lookup stops at the first.
    EXPECT_EQ(persons.NumberOf("C123456789"), "03");

    dm().mpDepnt.First();
    dm().mpDepnt.Edit();
    PutFields(dm().mpDepnt, {{"IDN", "A123456789"}}); // the taxpayer again
    dm().mpDepnt.Post();
    // TPersonCodes is built from the records as they stand, so an edit shows only after Post and a
    // new build.
    persons = BuildPersonCodes(dm());
    EXPECT_EQ(persons.repeatedID, "A123456789");
}

} // namespace
