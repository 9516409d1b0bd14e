// The records of credits, securities, the computation and the deductions.
#include "barcode2d/tests/BarcodeFixture.h"
#include "returndata/CalcSecurities.h"

#include <gtest/gtest.h>

namespace {

using BarcodeCalcRecords = BarcodeFixture;

TEST_F(BarcodeCalcRecords, ZVR06MapsTheStrategicMarkAndPutsTheRowNumberLast) {
    SetSingle(dm().mpBasic, {{"IDN", "A123456789"}});
    // Three records that differ in NEW_INVEST alone, so a difference between the rows can come
    // just from the mark or the row number.
    for (const char* mark : {"K", "N", ""})
        AppendRecord(dm().mpInvest, {{"IDN", "A123456789"},
                                     {"CO", "甲公司"},
                                     {"BAN", "12345678"},
                                     {"DOCU_NO", "經1050001"},
                                     {"GET_DATE", "103"},
                                     {"PAY_DIVD", "100000"},
                                     {"T_CTX", "20000"},
                                     {"PREV_CTX", "5000"},
                                     {"UN_CTX", "15000"},
                                     {"ZSY_CTX", "3000"},
                                     {"NEW_INVEST", mark}});
    // K becomes 1, N becomes 0 and an empty mark stays empty, followed by the row number. The year
    // 103 in GET_DATE is written out as the full date 1030101.
    const std::string form = MakeZVR06(dm(), printed, BuildPersonCodes(dm()));
    EXPECT_EQ(Cp950ToUtf8(form), "ZVR06,3;"
                                 "01,甲公司,12345678,經1050001,1030101,100000,20000,5000,15000,3000,1,1;"
                                 "01,甲公司,12345678,經1050001,1030101,100000,20000,5000,15000,3000,0,2;"
                                 "01,甲公司,12345678,經1050001,1030101,100000,20000,5000,15000,3000,,3;");
    // The printed form breaks each row after its eighth field, here the 5000. The search text
    // starts with the break before the row, so it also proves that the row begins on a new line.
    EXPECT_NE(Cp950ToUtf8(printed).find(
                  "\r\n01,甲公司,12345678,經1050001,1030101,100000,20000,5000,\r\n15000,3000,1,1,"),
              std::string::npos);
}

TEST_F(BarcodeCalcRecords, ZVR09GainLossAndCodesOfEachSecuritiesItem) {
    // A loss, a zero result and a gain; the last item has a category that gets no codes.
    struct Item {
        const char *kind, *category, *detail, *amount;
    } items[] = {{"1", "1", "", "-1500"}, {"2", "1", "1", "0"}, {"2", "9", "", "2500"}};
    for (const Item& item : items)
        AppendRecord(dm().mpSecuIncm, {{"INCM_CODE0", item.kind},
                                       {"INCM_CODE1", item.category},
                                       {"INCM_CODE2", item.detail},
                                       {"IDN", "A123456789"},
                                       {"LOSN", "台積電"},
                                       {"BAN", "22099131"},
                                       {"STOCK_NUM", "1000"},
                                       {"RVNU_AMT", "50000"},
                                       {"COST", "51500"},
                                       {"INCM_AMT", item.amount},
                                       {"INCM_AMT_S", "0"}});
    // The signed amount is split into a gain field and a loss field: -1500 gives 0,1500, zero
    // gives 0,0 and 2500 gives 2500,0. The zero after them is INCM_AMT_S. Category 9 leaves the
    // three code fields after the row number empty.
    EXPECT_EQ(Cp950ToUtf8(MakeZVR09(dm(), printed)),
              "ZVR09,3;"
              "1,7,55,A,1,1,,A123456789,台積電,22099131,1000,50000,51500,0,1500,0;"
              "2,7,55,E,2,1,1,A123456789,台積電,22099131,1000,50000,51500,0,0,0;"
              "3,,,,2,9,,A123456789,台積電,22099131,1000,50000,51500,2500,0,0;");
}

TEST_F(BarcodeCalcRecords, ZVR10HasOneRowAPersonInFirstOccurrenceOrderAndPutsTheSetBack) {
    // The first and third IDs differ just in the case of the letter and count as one person, so
    // three records give two rows.
    for (const char* idn : {"b223456789", "A123456789", "B223456789"})
        AppendRecord(dm().mpSecuIncm,
                     {{"INCM_CODE0", "1"}, {"INCM_CODE1", "3"}, {"IDN", idn}, {"INCM_AMT", "1000"}});
    // The table is put on a record that is neither the first nor the last, so that the later
    // GetRecNo check can tell a restored position from one left by a loop.
    dm().mpSecuIncm.MoveTo(1);
    const TRows rows = RowsOf(MakeZVR10(dm(), printed));
    EXPECT_EQ(rows.header, "ZVR10,2;");
    // An assertion and not an expectation, as the lines below index both rows.
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(Field(rows.rows[0], 1), "1");
    // The row keeps the spelling of the person's first record, with the small letter.
    EXPECT_EQ(Field(rows.rows[0], 2), "b223456789");
    EXPECT_EQ(Field(rows.rows[1], 2), "A123456789");
    EXPECT_EQ(dm().mpSecuIncm.GetRecNo(), 1);
    // The seven amounts of the person's summary, in their order.
    const std::unique_ptr<TSecuSubRec> summary = BuildSecuSubRec(dm(), "A123456789");
    // The expected amounts come from BuildSecuSubRec itself, so this checks the order of the
    // fields and not how they are computed; the single figure below pins one of them to a known
    // value.
    EXPECT_EQ(FieldsOf(rows.rows[1]),
              (std::vector<std::string>{"2", "A123456789", summary->STK_HOLD_INCM_A, summary->STK_HOLD_INCM_B,
                                        summary->STK_HOLD_INCM_C, summary->SCTS_TRADE_INCM,
                                        summary->TRST_SCTS_TRADE_INCM, summary->FLG_COST_INCM,
                                        summary->FLG_NON_ACT_COST_INCM}));
    // The person's one record, kind 1 and code 3 with 1000, ends up in this amount.
    EXPECT_EQ(summary->STK_HOLD_INCM_C, "1000");
}

// Without records the result is an empty text, not a header with a count of zero, and nothing is
// added to the printed form either.
TEST_F(BarcodeCalcRecords, MultiRowTypesWithoutRecordsAreAbsent) {
    EXPECT_EQ(MakeZVR06(dm(), printed, BuildPersonCodes(dm())), "");
    EXPECT_EQ(MakeZVR09(dm(), printed), "");
    EXPECT_EQ(MakeZVR10(dm(), printed), "");
    EXPECT_EQ(MakeZVR17(dm(), printed), "");
    EXPECT_EQ(printed, "");
}

TEST_F(BarcodeCalcRecords, ZVR11WritesTheWayAndTheIncomeItChose) {
    SetSingle(dm().mpMainland, {{"Mainland_A", "300"}});
    SetSingle(dm().mpSecuCalc, {{"A_1", "400"}, {"A_3", "60"}});
    // The letters A, C, D and E become 1, 3, 4 and 5, and an empty way stays empty. The field
    // after 2000 is the chosen income: D takes d1 (2000), E takes e1 (3000), and the others give
    // 0.
    struct Case {
        const char *way, *expected;
    } cases[] = {
        {"A", "ZVR11,1,5000,3000,2000,0,300,400,60;"},    {"C", "ZVR11,3,5000,3000,2000,0,300,400,60;"},
        {"D", "ZVR11,4,5000,3000,2000,2000,300,400,60;"}, {"E", "ZVR11,5,5000,3000,2000,3000,300,400,60;"},
        {"", "ZVR11,,5000,3000,2000,0,300,400,60;"},
    };
    for (const Case& c : cases) {
        // The three incomes differ from each other, so the expected text shows which one was
        // chosen. The way is added to the failure message to tell the cases apart.
        SetSingle(dm().mpTestCalc, {{"CALC_TP", c.way}, {"t1", "5000"}, {"e1", "3000"}, {"d1", "2000"}});
        EXPECT_EQ(MakeZVR11(dm(), printed), c.expected) << c.way;
    }
}

TEST_F(BarcodeCalcRecords, ZVR12ListsTheResultsAndMarksBookkeepingCases) {
    // Most values equal the number in their field name, which makes the order visible: c11 stands
    // between c6 and c7, and PayBack comes before Pay.
    SetSingle(dm().mpCalcAll, {{"c1", "1"},
                               {"c2", "2"},
                               {"c3", "3"},
                               {"c4", "4"},
                               {"c5", "5"},
                               {"c6", "6"},
                               {"c11", "11"},
                               {"c7", "7"},
                               {"PayBack", "0"},
                               {"Pay", "9"}});
    EXPECT_EQ(MakeZVR12(dm(), printed), "ZVR12,1,2,3,4,5,6,11,7,0,9,;");
    // The last field is empty until an income record carries the bookkeeping mark; one record of
    // kind 7 with Y turns it into 1.
    AppendRecord(dm().mpIncom, {{"INCM_CODE0", "7"}, {"INCM_CODE1", "1"}, {"ACC_CASE_MK", "Y"}});
    EXPECT_EQ(MakeZVR12(dm(), printed), "ZVR12,1,2,3,4,5,6,11,7,0,9,1;");
}

TEST_F(BarcodeCalcRecords, ZVR13SumsSavingsIncomeAndTheDependantsPropertyFigures) {
    SetSingle(dm().mpBasic, {{"IDN", "A123456789"},
                             {"SPOUS_IDN", "B223456789"},
                             {"PAYER_PROC_AMT", "10"},
                             {"SPOUS_PROC_AMT", "20"},
                             {"PAYER_PROC_INCM", "30"},
                             {"SPOUS_PROC_INCM", "40"}});
    // The dependant's two figures fill the third place of each group, after the taxpayer's and the
    // spouse's: 10,20,7 and 30,40,8.
    AppendRecord(dm().mpDepnt,
                 {{"TITLE", "3"}, {"IDN", "C123456789"}, {"PROP_AMT", "7"}, {"PROC_INCM", "8"}});
    AppendRecord(dm().mpIncom,
                 {{"INCM_CODE0", "2"}, {"INCM_CODE1", "1"}, {"IDN", "A123456789"}, {"INCM_AMT", "100"}});
    AppendRecord(dm().mpIncom,
                 {{"INCM_CODE0", "3"}, {"INCM_CODE1", "4"}, {"IDN", "B223456789"}, {"INCM_AMT", "200"}});
    AppendRecord(dm().mpIncom,
                 {{"INCM_CODE0", "2"}, {"INCM_CODE1", "7"}, {"IDN", "C123456789"}, {"INCM_AMT", "300"}});
    // Income of kind 1 is not savings income. If it were counted, the dependants' figure would be
    // 1200 instead of 300.
    AppendRecord(dm().mpIncom,
                 {{"INCM_CODE0", "1"}, {"INCM_CODE1", "1"}, {"IDN", "C123456789"}, {"INCM_AMT", "900"}});
    SetSingle(dm().mpDeductTotal, {{"COMMON", "1"},
                                   {"INCOM", "2"},
                                   {"PROP", "3"},
                                   {"SAVING", "4"},
                                   {"DISAB", "5"},
                                   {"EDU", "6"},
                                   {"CHILD_DED", "7"}});
    // After the seven deduction totals come the savings incomes of taxpayer, spouse and
    // dependants: 100 from 2/1, 200 from 3/4 and 300 from 2/7.
    EXPECT_EQ(MakeZVR13(dm(), printed), "ZVR13,1,2,3,4,5,6,7,100,200,300,10,20,7,30,40,8;");
    // The checksum is taken over the text without the line breaks but with the comma that follows
    // the last field; the breaks exist just in the printed form.
    EXPECT_EQ(printed, "ZVR13,1,2,3,4,5,6,7,\r\n100,200,300,10,20,7,\r\n30,40,8," +
                           CRC8Text("ZVR13,1,2,3,4,5,6,7,100,200,300,10,20,7,30,40,8,") + ";\r\n");
}

TEST_F(BarcodeCalcRecords, ZVR15PutsR14BeforeR13AndTheAllowedThirdAndFourthItems) {
    // The values tell similar fields apart: 3 and 4 in r3 and r4 must not appear, as the allowed
    // 33 and 44 from s3 and s4 take their places. The name "HOU _DAYS" contains a blank and has to
    // be written that way to reach the field.
    SetSingle(dm().mpDeductCalcDetail,
              {{"r1_1", "11"},      {"r1_2", "12"}, {"r1_3", "13"}, {"r1_4", "14"}, {"r1_5", "15"},
               {"r2", "2"},         {"r3", "3"},    {"s3", "33"},   {"r4", "4"},    {"s4", "44"},
               {"r5", "5"},         {"r6", "6"},    {"r7", "7"},    {"r8", "8"},    {"r9", "9"},
               {"r10", "10"},       {"r11", "111"}, {"r12", "112"}, {"r13", "113"}, {"HOU _DAYS", "120"},
               {"RENT_DAYS", "200"}});
    // r1_4 comes before r1_3, hence 14 before 13; the other fields follow their numbers.
    EXPECT_EQ(MakeZVR15(dm(), printed), "ZVR15,11,12,14,13,15,2,33,44,5,6,7,8,9,10,111,112,113,120,200;");
    EXPECT_EQ(printed, "ZVR15,11,12,14,13,15,2,33,\r\n44,5,6,7,8,9,10,\r\n111,112,113,120,200," +
                           CRC8Text("ZVR15,11,12,14,13,15,2,33,44,5,6,7,8,9,10,111,112,113,120,200,") +
                           ";\r\n");
}

// ---- ZVR16 ----

class HouseRecords : public BarcodeFixture {
protected:
    // Sets the household and the mailing address that house addresses are compared with. Both
    // housing items start with nothing allowed, so a test has to call Allow to see their details.
    HouseRecords() {
        SetSingle(dm().mpBasic, {{"ADDR", "大安路一段1號"}, {"COMU_ADDR", "中山路2號"}});
        SetSingle(dm().mpDeductCalcDetail, {{"s5", "0"}, {"s6", "0"}});
    }
    // Sets one allowed amount and leaves the others: a test below allows s6 and then s5 and
    // expects the details of both.
    void Allow(const char* field) { SetSingle(dm().mpDeductCalcDetail, {{field, "1000"}}); }
    // Appends one deduction record with complete details. Kind 7 is the rented house, allowed
    // through s6, and kind 6 the financed one, allowed through s5.
    void House(const char* kind, const char* idn, const std::string& address, FieldTexts extra = {}) {
        dm().mpDeduct.Append();
        PutFields(dm().mpDeduct, {{"DED_TP", kind},
                                  {"IDN", idn},
                                  {"LANDLORD_NM", std::string("屋主") + idn},
                                  {"LANDLORD_IDN", "L123456789"},
                                  {"LAND_HSN", "A"},
                                  {"LAND_TOWN", "03"},
                                  {"LAND_VILL", "01"},
                                  {"LAND_ADD", address},
                                  {"LAND_NO", "1234"},
                                  {"LAND_REG", "Y"}});
        // Written after the defaults, so a test can override or empty single fields before the
        // record is posted.
        PutFields(dm().mpDeduct, extra);
        dm().mpDeduct.Post();
    }
    // Index 0 is the type name and 1 to 17 are the allowed amounts. The rented house follows at 18
    // to 21 and the financed one at 22 to 25; 26 is the "2" passed here and 27 the registration
    // mark.
    std::vector<std::string> Fields() { return FieldsOf(MakeZVR16(dm(), printed, "2")); }
};

TEST_F(HouseRecords, RentedHouseIsMarkedByTheAddressItHolds) {
    Allow("s6");
    // An address that contains the household address gives Ａ even with more text around it, one
    // that contains the mailing address gives Ｂ, and any other is written out with the city,
    // district and village of its codes in front.
    struct Case {
        std::string address, expected;
    } cases[] = {
        {"臺北市大安路一段1號3樓", "Ａ"},
        {"臺北市中山路2號", "Ｂ"},
        {"和平東路3號", "臺北市大安區民炤里和平東路3號"},
    };
    for (const Case& c : cases) {
        // The house of the previous case is removed, so that each case is judged by its own
        // record.
        dm().mpDeduct.ClearRecords();
        House("7", "A123456789", c.address);
        const std::vector<std::string> fields = Fields();
        ASSERT_EQ(fields.size(), 28u);
        EXPECT_EQ(fields[18], "屋主A123456789");
        EXPECT_EQ(fields[19], "L123456789");
        EXPECT_EQ(fields[20], c.expected);
        EXPECT_EQ(fields[21], "1234");
    }
    // An empty household or mailing address is held by no address.
    SetSingle(dm().mpBasic, {{"ADDR", ""}, {"COMU_ADDR", ""}});
    // The house of the last case is still stored. An empty text is found in every text, so without
    // a check for it this address would have turned into a mark.
    EXPECT_EQ(Fields()[20], "臺北市大安區民炤里和平東路3號");
}

TEST_F(HouseRecords, TheLatestRecordWithDetailsWinsAndUnallowedItemsStayEmpty) {
    House("7", "A123456789", "和平東路3號");
    House("7", "B223456789", "和平東路5號");
    // The last rent record has no name, ID, address, number or city code. Its district and village
    // codes remain, which shows that these alone do not count as details.
    House("7", "C323456789", "",
          {{"LANDLORD_NM", ""}, {"LANDLORD_IDN", ""}, {"LAND_NO", ""}, {"LAND_HSN", ""}});
    House("6", "A123456789", "大安路一段1號", {{"LAND_NO", "  77"}});
    House("6", "B223456789", "仁愛路4號", {{"LAND_REG", "N"}});
    std::vector<std::string> fields = Fields();
    // Houses are on record, but s5 and s6 are still zero, so all eight detail fields stay empty.
    // The passed "2" is written regardless.
    for (size_t i = 18; i < 26; ++i)
        EXPECT_EQ(fields[i], "") << i + 1;
    EXPECT_EQ(fields[26], "2");
    EXPECT_EQ(fields[27], "");

    Allow("s6");
    Allow("s5");
    fields = Fields();
    EXPECT_EQ(fields[18], "屋主B223456789"); // the last rent record gives nothing
    EXPECT_EQ(fields[20], "臺北市大安區民炤里和平東路5號");
    EXPECT_EQ(fields[22], "屋主B223456789");
    // The financed house's address stands as stored, without the city and district that the rented
    // one gets above.
    EXPECT_EQ(fields[24], "仁愛路4號");
    EXPECT_EQ(fields[27], "N");

    // Removes the latest financed house so that the earlier one takes over. The loop stops right
    // after Delete, as the deletion changes the count and the positions it runs on.
    for (int i = 0; i < dm().mpDeduct.GetRecordCount(); ++i) {
        dm().mpDeduct.MoveTo(i);
        if (Utf8Field(dm().mpDeduct, "LAND_ADD") == "仁愛路4號") {
            dm().mpDeduct.Delete();
            break;
        }
    }
    fields = Fields();
    // The remaining record holds exactly the household address, so the mark replaces it. Its
    // registration is the default Y.
    EXPECT_EQ(fields[24], "Ａ");
    EXPECT_EQ(fields[25], "  77"); // the financed house's reference untrimmed
    EXPECT_EQ(fields[27], "Y");
}

TEST_F(BarcodeCalcRecords, ZVR16PrintsItsLineBreaks) {
    // Amounts that are not set come out as 0, while the ten fields after them stay empty.
    SetSingle(dm().mpDeductCalcDetail, {{"s1_1", "1"}, {"s5", "0"}, {"s6", "0"}, {"s13", "13"}});
    const std::string allowed = "1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,13"; // s1_1 ... s13
    EXPECT_EQ(MakeZVR16(dm(), printed, ""), "ZVR16," + allowed + ",,,,,,,,,,;");
    // The checksum text has one comma more than the form, the one after the last field. The empty
    // fields are spread over three printed lines, and the checksum follows the last of them
    // directly.
    EXPECT_EQ(printed, "ZVR16,1,0,0,0,0,0,0,0,\r\n0,0,0,0,0,0,0,0,13,\r\n,,,\r\n,,,,\r\n,,," +
                           CRC8Text("ZVR16," + allowed + ",,,,,,,,,,,") + ";\r\n");
}

// The amounts are chosen so that each sum shows its parts: 1/1 and 1/2 give 300, 2/3 and 2/4 give
// 70, 2/5 and 2/6 give 110, and 5/1 and 5/2 give 81. Items 2/1, 2/2 and 3/4 stand alone, and the
// 999 of 3/1 must appear nowhere.
TEST_F(BarcodeCalcRecords, ZVR17SumsTheBasicIncomeByCodeAndListsTheMinimumTaxTotals) {
    struct Item {
        const char *code0, *code1, *amount;
    } items[] = {{"1", "1", "100"}, {"1", "2", "200"}, {"2", "1", "10"}, {"2", "2", "20"},
                 {"2", "3", "30"},  {"2", "4", "40"},  {"2", "5", "50"}, {"2", "6", "60"},
                 {"3", "4", "70"},  {"5", "1", "80"},  {"5", "2", "1"},  {"3", "1", "999"}};
    for (const Item& item : items)
        AppendRecord(dm().mpBasicImcom, {{"INCM_CODE0", item.code0},
                                         {"INCM_CODE1", item.code1},
                                         {"IDN", "A123456789"},
                                         {"INCM_AMT", item.amount}});
    SetSingle(dm().mpBasicImcomTot, {{"OVERSEA_TOT", "1"},
                                     {"BASE_OVERSEA", "2"},
                                     {"BASE_OVERSEA_DIF", "3"},
                                     {"BASE_OVERSEA_PAIED", "4"},
                                     {"OVRSE_CRD_LMT", "5"},
                                     {"NO_CASH_DED", "6"},
                                     {"SCTS_TRADE_INCM", "7"},
                                     {"BASE_INCOM", "8"},
                                     {"BASE_TAX", "9"},
                                     {"BASE_GENE_INCM_TAX", "10"},
                                     {"BASE_GENE_TAX_DIF", "11"}});
    // The second field of that name holds another amount; the first is read.
    TParsingFields& fields = dm().mpBasicImcomTot.Fields();
    dm().mpBasicImcomTot.Edit();
    // Searching from the end finds the last field of that name. It gets 77 while the first keeps
    // 7, so the 7 expected below proves which of the two is read.
    for (int i = fields.GetCount() - 1; i >= 0; --i)
        if (fields.GetField(i).GetFieldName() == "SCTS_TRADE_INCM") {
            fields.GetField(i).SetAsString("77");
            break;
        }
    dm().mpBasicImcomTot.Post();
    // The seven sums come first, then the eleven totals, numbered 1 to 11 in the order in which
    // they are written.
    EXPECT_EQ(MakeZVR17(dm(), printed), "ZVR17,300,10,20,70,110,70,81,1,2,3,4,5,6,7,8,9,10,11;");
    EXPECT_NE(printed.find("ZVR17,300,10,20,70,110,70,81,\r\n1,2,"), std::string::npos);
}

} // namespace
