// The identity, payment, dependant and income records.
#include "barcode2d/tests/BarcodeFixture.h"

#include <gtest/gtest.h>

namespace {

using BarcodeRecords = BarcodeFixture;

// A fixed clock, passed as a function in place of the current time. Its one-digit month, day,
// hour, minute and second show the zero padding: 20170502090807.
TDateTime BuildingTime() { return EncodeDate(2017, 5, 2) + EncodeTime(9, 8, 7); }

// Taxpayer and spouse get the person numbers 01 and 02 from these IDs. The flags mix Y, N and
// empty, so that both digits appear in the record.
void EnterBasicRecord(TdmZVRMain& dm) {
    SetSingle(dm.mpBasic, {{"IDN", "A123456789"},
                           {"BIRTH", "65"},
                           {"SPOUS_IDN", "B223456789"},
                           {"SPOUS_BIRTH", "67"},
                           {"HSN", "A"},
                           {"TOWN", "01"},
                           {"VILL", "02"},
                           {"LIN", "3"},
                           {"RENT", "Y"},
                           {"COMU_HSN", "E"},
                           {"COMU_TOWN", "05"},
                           {"COMU_VILL", "10"},
                           {"COMU_LIN", "12"},
                           {"TEL_N", "0912345678"},
                           {"PAYER_DISAB", "Y"},
                           {"SPOUS_DISAB", "N"},
                           {"FLG_LAW_SEPARATE", ""},
                           {"FLG_YN_SEPARATE", "Y"},
                           {"EMAIL", "a@b.tw"}});
}

TEST_F(BarcodeRecords, ZVR01AHoldsIdentityAddressCodesFlagsAndTheBuildingTime) {
    EnterBasicRecord(dm());
    // SetSingle changes only the fields it is given: the values from EnterBasicRecord are still in
    // the record expected below.
    SetSingle(dm().mpBasic, {{"TEL_D1", "02"}, {"TEL_D2", "12345678"}});
    // MakeZVR01A replaces the printed text where MakeZVR01B appends to it. Called after another
    // record, it would therefore discard what that record had printed.
    printed = "an earlier run";
    EXPECT_EQ(MakeZVR01A(dm(), printed, BuildingTime),
              "ZVR01A,105,A123456789,65,B223456789,67,A,01,02,3,0,E,05,10,12,02-12345678,0912345678,0,1,1,0,"
              "20170502090807,a@b.tw;");
    // Started anew, with line ends after the mailing address codes and the time.
    EXPECT_EQ(printed,
              "ZVR01A,105,A123456789,65,B223456789,67,A,01,02,3,0,E,05,10,12,\r\n"
              "02-12345678,0912345678,0,1,1,0,20170502090807,\r\n"
              "a@b.tw," +
                  CRC8Text("ZVR01A,105,A123456789,65,B223456789,67,A,01,02,3,0,E,05,10,12,02-12345678,"
                           "0912345678,0,1,1,0,20170502090807,a@b.tw,") +
                  ";\r\n");
}

TEST_F(BarcodeRecords, ZVR01ATelephoneJoinsAreaNumberAndExtension) {
    struct Case {
        const char *area, *number, *extension, *expected;
    } cases[] = {
        {"02", "12345678", "", "02-12345678"},
        {"02", "12345678", "123", "02-12345678#123"},
        {"", "", "", "-"},
    };
    // The hyphen stays even when area and number are both empty, while the # appears only with an
    // extension.
    for (const Case& c : cases) {
        // All three parts are set in each round, since SetSingle would otherwise leave the
        // extension 123 standing for the next case. Field counts from 1 with the record name as
        // the first, which makes the telephone number 16.
        SetSingle(dm().mpBasic, {{"TEL_D1", c.area}, {"TEL_D2", c.number}, {"TEL_D3", c.extension}});
        EXPECT_EQ(Field(MakeZVR01A(dm(), printed, BuildingTime), 16), c.expected) << c.expected;
    }
}

// mpUploadData with every account field set, and the amounts due.
void EnterPayment(TdmZVRMain& dm, const std::string& status, const std::string& pay,
                  const std::string& payBack) {
    // The two accounts differ in owner, bank type, bank, number and account type, so the expected
    // text shows which of them a filing status picked.
    SetSingle(dm.mpUploadData, {{"STUS", status},
                                {"IDN", "A123456789"},
                                {"BANK_TP", "P"},
                                {"BANK", "7000010"},
                                {"ACCT_NO", "00112233445566"},
                                {"ACCT_TP", "1"},
                                {"PAYBACK_IDN", "B223456789"},
                                {"PAYBACK_BANK_TP", "B"},
                                {"PAYBACK_BANK", "0040037"},
                                {"PAYBACK_ACCT_NO", "99887766"},
                                {"PAYBACK_ACCT_TP", "2"},
                                {"REF_B_30_MK", "Y"}});
    SetSingle(dm.mpCalcAll, {{"Pay", pay}, {"PayBack", payBack}});
}

// The status decides which account fills the fields after it. 2 and 4 take the paying account of
// person 01, 1 and 5 take the PAYBACK account of person 02, and 3 and an empty status take none.
// Status 5 adds the paying account at the end as well. With neither tax due nor refund, 3 and 4
// are written as 0, while an empty status stays empty. REF_B_30_MK is passed on as Y and not
// turned into a digit.
TEST_F(BarcodeRecords, ZVR02FieldsFollowTheFilingStatus) {
    EnterBasicRecord(dm());
    // One build serves all cases, because they change only mpUploadData and mpCalcAll and leave
    // the IDs in mpBasic alone.
    const TPersonCodes persons = BuildPersonCodes(dm());
    struct Case {
        const char *status, *pay, *payBack, *expected;
    } cases[] = {
        {"2", "1500", "0", "ZVR02,2,01,P,7000010,00112233445566,1,Y,,,;"},
        {"4", "1500", "0", "ZVR02,4,01,P,7000010,00112233445566,1,Y,,,;"},
        {"4", "0", "0", "ZVR02,0,01,P,7000010,00112233445566,1,Y,,,;"},
        {"1", "0", "800", "ZVR02,1,02,B,0040037,99887766,,Y,,P,;"},
        {"5", "0", "800", "ZVR02,5,02,B,0040037,99887766,,Y,01,7000010,00112233445566;"},
        {"3", "0", "0", "ZVR02,0,,,,,,Y,,,;"},
        {"3", "1500", "0", "ZVR02,3,,,,,,Y,,,;"},
        {"", "0", "0", "ZVR02,,,,,,,Y,,,;"},
    };
    for (const Case& c : cases) {
        EnterPayment(dm(), c.status, c.pay, c.payBack);
        EXPECT_EQ(MakeZVR02(dm(), printed, persons), c.expected) << c.status << " " << c.pay;
    }
    // The account type only for the postal bank.
    EnterPayment(dm(), "1", "0", "800");
    // Only the bank type changes here. PAYBACK_ACCT_TP was already 2 in the cases above, where
    // bank type B left the seventh field empty.
    SetSingle(dm().mpUploadData, {{"PAYBACK_BANK_TP", "P"}});
    EXPECT_EQ(Field(MakeZVR02(dm(), printed, persons), 7), "2");
}

// The dependants are entered in reverse TITLE order. The row number in front and the person number
// both follow the TITLE order, so D123456789 becomes row 1 with number 03 although it was added
// last.
TEST_F(BarcodeRecords, ZVR03RowsCarryPersonNumbersAndFlagDigits) {
    EnterBasicRecord(dm());
    AppendRecord(dm().mpDepnt, {{"TITLE", "3"},
                                {"NM", "王小華"},
                                {"IDN", "C123456789"},
                                {"YR", "95"},
                                {"SCHL", "Y"},
                                {"RESD", "N"},
                                {"DEP_DISAB", ""}});
    AppendRecord(dm().mpDepnt, {{"TITLE", "1"},
                                {"NM", "王大明"},
                                {"IDN", "D123456789"},
                                {"YR", "30"},
                                {"SCHL", ""},
                                {"RESD", "Y"},
                                {"DEP_DISAB", "Y"}});
    const std::string form = MakeZVR03(dm(), printed, BuildPersonCodes(dm()));
    // The last three fields are SCHL, RESD and DEP_DISAB as digits. For the first row empty, Y, Y
    // gives 1,0,0, and for the second Y, N, empty gives 0,1,1.
    EXPECT_EQ(Cp950ToUtf8(form),
              "ZVR03,2;1,王大明,D123456789,03,1,30,1,0,0;2,王小華,C123456789,04,3,95,0,1,1;");
    const TRows rows = RowsOf(form);
    ASSERT_EQ(rows.rows.size(), 2u);
    // The expected rows are cut from the returned form, because the sums must run over its CP950
    // bytes and not over UTF-8 literals. For each row the closing semicolon is dropped and a comma
    // added, which is the text the check number covers; the number and a new semicolon follow.
    EXPECT_EQ(printed, "ZVR03,2;\r\n" + rows.rows[0].substr(0, rows.rows[0].size() - 1) + "," +
                           CRC8Text(rows.rows[0].substr(0, rows.rows[0].size() - 1) + ",") + ";\r\n" +
                           rows.rows[1].substr(0, rows.rows[1].size() - 1) + "," +
                           CRC8Text(rows.rows[1].substr(0, rows.rows[1].size() - 1) + ",") + ";\r\n");

    std::string untouched;
    // Without dependants there is no header with a count of 0 either: the form is empty and
    // nothing is printed.
    dm().mpDepnt.ClearRecords();
    EXPECT_EQ(MakeZVR03(dm(), untouched, BuildPersonCodes(dm())), "");
    EXPECT_EQ(untouched, "");
}

// ---- ZVR04 ----

class IncomeRecords : public BarcodeFixture {
protected:
    // The IDs must be in mpBasic before Rows builds the person codes, since the income rows carry
    // 01 or 02 in place of the ID.
    IncomeRecords() { SetSingle(dm().mpBasic, {{"IDN", "A123456789"}, {"SPOUS_IDN", "B223456789"}}); }
    // The amount goes into both INCM_AMT and RVNU_AMT, which is why fields 6 and 7 of a row agree
    // in these tests.
    void Income(const std::string& rank, const std::string& idn, const std::string& kind,
                const std::string& format, const std::string& amount, const std::string& withheld,
                FieldTexts extra = {}) {
        dm().mpIncom.Append();
        PutFields(dm().mpIncom, {{"RANK", rank},
                                 {"IDN", idn},
                                 {"INCM_CODE0", kind},
                                 {"INCM_CODE1", format},
                                 {"INCM_AMT", amount},
                                 {"WH_TAX", withheld},
                                 {"RVNU_AMT", amount}});
        // The extra fields are written after the standard ones, so a test can add to them or
        // replace one, and before Post, so that they belong to the same record.
        PutFields(dm().mpIncom, extra);
        dm().mpIncom.Post();
    }
    TRows Rows() { return RowsOf(MakeZVR04(dm(), printed, BuildPersonCodes(dm()))); }
};

TEST_F(IncomeRecords, AdjacentItemsOfOnePersonAndCodeMakeOneRowWithTheSums) {
    Income("01", "A123456789", "1", "1", "1000", "50", {{"BAN", "11111111"}, {"COST", "10"}});
    Income("01", "A123456789", "1", "1", "2000", "60", {{"BAN", "22222222"}});
    Income("01", "A123456789", "1", "1", "3000", "70", {{"BAN", "33333333"}});
    const TRows rows = Rows();
    EXPECT_EQ(rows.header, "ZVR04,1;");
    ASSERT_EQ(rows.rows.size(), 1u);
    // Three payers with different BAN still make one row, so the payer does not separate items.
    // The sums are 1000+2000+3000 = 6000 and 50+60+70 = 180, and the single COST of 10 stays 10.
    // The format 500 stands whole in field 14 and split into 50 and 0 in fields 3 and 4.
    EXPECT_EQ(rows.rows[0], "1,3,50,0,01,6000,6000,10,180,,0,0,,500,0,,,,,,,,,,,,,,;");
}

// Rows and sums follow different rules. A new row starts when the person or code changes from one
// item to the next, but its amounts cover all items of that person and code. The taxpayer's 1000
// and 2000 therefore give 3000 in both the first and the third row, and the withheld 50 and 60
// give 110. Adding up the rows would count them twice.
TEST_F(IncomeRecords, TheSamePersonAndCodeApartInTheOrderMakeTwoRowsEachWithTheFullSums) {
    Income("01", "A123456789", "1", "1", "1000", "50");
    Income("02", "B223456789", "1", "1", "500", "5");
    Income("03", "A123456789", "1", "1", "2000", "60");
    const TRows rows = Rows();
    EXPECT_EQ(rows.header, "ZVR04,3;");
    ASSERT_EQ(rows.rows.size(), 3u);
    EXPECT_EQ(Field(rows.rows[0], 5), "01");
    EXPECT_EQ(Field(rows.rows[0], 7), "3000");
    EXPECT_EQ(Field(rows.rows[1], 5), "02");
    EXPECT_EQ(Field(rows.rows[1], 7), "500");
    EXPECT_EQ(Field(rows.rows[2], 1), "3");
    EXPECT_EQ(Field(rows.rows[2], 7), "3000");
    EXPECT_EQ(Field(rows.rows[2], 9), "110");
}

TEST_F(IncomeRecords, CodeTablesDecideSplitStarAndRentalFields) {
    // A trust variant of the house sale, so that a non-empty trust mark is seen.
    AppendRecord(dm().mpCodeIncom1, {{"KIND", "E"},
                                     {"ID", "9"},
                                     {"INCM_CN", "7"},
                                     {"INCM_FMT", "76F"},
                                     {"INCM_NO", "B"},
                                     {"INCM_SC", "Y"}});
    // The values differ from each other so that swapped columns would show. LANO_TAX ends in .5 to
    // test the rounding: 1234.5 must become 1235, where rounding to the even neighbour would give
    // 1234.
    FieldTexts rental = {{"LOSN", " 台北市大安區 "},
                         {"REPAIR", "100"},
                         {"LANO_TAX", "1234.5"},
                         {"HOUSE_TAX", "200"},
                         {"COL13", "1"},
                         {"INSTEREST", "2"},
                         {"INSURANCE", "3"},
                         {"OTHER", "4"},
                         {"COL8", "5"},
                         {"COL9", "6"},
                         {"COL10", "7"},
                         {"COL11", "8"}};
    Income("01", "A123456789", "3", "23", "5000", "500");      // 1/54E
    Income("01", "A123456789", "5", "1", "7000", "0");         // 5/51L
    Income("01", "A123456789", "5", "2", "8000", "0", rental); // 5/512
    Income("01", "A123456789", "E", "6", "9000", "0", rental); // 7/76F/B
    // This item and the one before it agree in person, class, format and B, yet they stay two rows
    // with 9000 and 9500 and are not summed to 18500.
    Income("01", "A123456789", "E", "9", "9500", "0", rental); // 7/76F/B in trust
    Income("01", "A123456789", "Z", "1", "100", "0");          // in neither table
    const TRows rows = Rows();
    // The loop below indexes expected by row, so a further row would read past its six entries;
    // the assertion stops the test first.
    ASSERT_EQ(rows.rows.size(), 6u);
    // For the split code 54E the amounts move from fields 7 and 9 to fields 11 and 12, leaving 0
    // behind: 5000 and 500 appear there. Codes found in neither table keep their amount in field 7
    // but have no class, star or format.
    struct Expect {
        const char *incomeClass, *income, *withheld, *splitIncome, *splitWithheld, *star, *format;
    } expected[] = {
        {"1", "0", "0", "5000", "500", "", "54E"}, {"5", "7000", "0", "0", "0", "*", "51L"},
        {"5", "8000", "0", "0", "0", "*", "512"},  {"7", "9000", "0", "0", "0", "*", "76F"},
        {"7", "9500", "0", "0", "0", "*", "76F"},  {"", "100", "0", "0", "0", "", ""},
    };
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        const std::string& row = rows.rows[i];
        EXPECT_EQ(Field(row, 2), expected[i].incomeClass) << row;
        EXPECT_EQ(Field(row, 7), expected[i].income) << row;
        EXPECT_EQ(Field(row, 9), expected[i].withheld) << row;
        EXPECT_EQ(Field(row, 11), expected[i].splitIncome) << row;
        EXPECT_EQ(Field(row, 12), expected[i].splitWithheld) << row;
        EXPECT_EQ(Field(row, 13), expected[i].star) << row;
        EXPECT_EQ(Field(row, 14), expected[i].format) << row;
        // The field count is the same with and without expenses; unused ones stay as empty fields,
        // so positions hold for all rows.
        EXPECT_EQ(FieldsOf(row).size(), 29u) << row;
    }
    // Only the house sale outside a trust carries its expenses, the place untrimmed.
    EXPECT_EQ(FieldsOf(rows.rows[3]), (std::vector<std::string>{"4",
                                                                "7",
                                                                "76",
                                                                "F",
                                                                "01",
                                                                "9000",
                                                                "9000",
                                                                "0",
                                                                "0",
                                                                "",
                                                                "0",
                                                                "0",
                                                                "*",
                                                                "76F",
                                                                "B",
                                                                "",
                                                                " 台北市大安區",
                                                                "100",
                                                                "1235",
                                                                "200",
                                                                "1",
                                                                "2",
                                                                "3",
                                                                "4",
                                                                "5",
                                                                "6",
                                                                "7",
                                                                "8",
                                                                "236"}));
    // Rows 2 and 4 were entered with the full rental data, so their empty fields come from the
    // code's rules and not from lack of input.
    for (size_t i : {2u, 4u, 5u})
        for (size_t field = 17; field <= 29; ++field)
            EXPECT_EQ(Field(rows.rows[i], field), "") << rows.rows[i];
    // The unknown codes keep nothing of the row before.
    EXPECT_EQ(FieldsOf(rows.rows[5])[2], "");
    // FieldsOf counts from 0 and Field from 1, so index 14 is field 15, which held B in the row
    // before.
    EXPECT_EQ(FieldsOf(rows.rows[5])[14], "");
    // The printed row of the house sale breaks after the bookkeeping mark and the place.
    EXPECT_NE(Cp950ToUtf8(printed).find(
                  "\r\n4,7,76,F,01,9000,9000,0,0,,0,0,*,76F,B,,\r\n 台北市大安區,\r\n100,1235,"),
              std::string::npos);
}

} // namespace
