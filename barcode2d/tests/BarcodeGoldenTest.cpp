// The whole barcode text and its printed form of three households after a
// computation, byte for byte against the files under tests/data, and the
// cross-check of what was built.
#include "barcode2d/tests/BarcodeFixture.h"
#include "returndata/CalcDriver.h"
#include "returndata/UploadTotals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A fixed clock, handed to MakeBarcodeRecordText as a function and not as a value. With the real
// time in its place, a text that carried the building time would differ from the files under
// tests/data on every run. The date is whole days and the time a fraction of a day, so the sum is
// 12 May 2017, 14:30:05.
TDateTime BuildingTime() { return EncodeDate(2017, 5, 12) + EncodeTime(14, 30, 5); }

// Tells a file that can't be opened (nullopt) from an empty one (an empty string), since the
// caller writes a new file only in the first case. Binary mode keeps "\r\n" as two bytes on
// Windows, where text mode would turn it into "\n" and break the byte comparison.
std::optional<std::string> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A missing file is written from the text (to be looked over) and fails the test.
void ExpectSameAsFile(const std::string& text, const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(ZVR_TEST_DATA) / name;
    const std::optional<std::string> golden = ReadBytes(path);
    if (!golden) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the failure is reported. ADD_FAILURE doesn't end the test: ExpectGolden goes on
        // to its second file, so one run can write both the barcode and the printed file.
        std::ofstream(path, std::ios::binary) << text;
        ADD_FAILURE() << path << " was missing and is written now";
        return;
    }
    EXPECT_EQ(text, *golden) << name;
}

// The order of the record types of a barcode text.
std::vector<std::string> RecordTags(const std::string& barcode) {
    // Splits at ";" and keeps the parts that open a record, cutting each at its first comma. Rows
    // that follow a multi-row header don't start with "ZVR" and are passed over:
    // "ZVR02,a;ZVR03,2;x,y;z,w;" gives ZVR02 and ZVR03. A tag that occurs twice is listed twice,
    // so the tests also catch a repeated record.
    std::vector<std::string> tags;
    for (size_t start = 0; start < barcode.size();) {
        const size_t end = barcode.find(';', start);
        const std::string part = barcode.substr(start, end - start);
        if (part.starts_with("ZVR"))
            tags.push_back(part.substr(0, part.find(',')));
        start = end + 1;
    }
    return tags;
}

// A test first fills the module's tables with one of the three households, then calls Build, which
// computes and makes the text, and last compares the result. The golden files depend on each value
// entered here, so a changed name or amount that reaches the text needs new files for that
// household.
class BarcodeGolden : public BarcodeFixture {
protected:
    // Shared by the three households and called after EnterHousehold. The COMU_ fields repeat the
    // first address here; FullHousehold sets several of them again, so it is the household in
    // which the two addresses differ.
    void Address() {
        SetSingle(dm().mpBasic, {{"HSN", "A"},
                                 {"TOWN", "03"},
                                 {"VILL", "01"},
                                 {"LIN", "12"},
                                 {"ADDR", "復興南路一段100號5樓"},
                                 {"COMU_HSN", "A"},
                                 {"COMU_TOWN", "03"},
                                 {"COMU_VILL", "01"},
                                 {"COMU_LIN", "12"},
                                 {"COMU_ADDR", "復興南路一段100號5樓"},
                                 {"TEL_D1", "02"},
                                 {"TEL_D2", "27001234"},
                                 {"RENT", "N"}});
    }
    // Puts the same amount into RVNU_AMT and INCM_AMT, as no COST is entered. The cross-check test
    // relies on this: it looks for the amount 900000 twice in a row in the built text.
    void Salary(const char* idn, const char* amount, const char* withheld, const char* ban) {
        AppendRecord(dm().mpIncom, {{"INCM_CODE0", "1"},
                                    {"INCM_CODE1", "1"},
                                    {"IDN", idn},
                                    {"BAN", ban},
                                    {"LOSN", "好公司"},
                                    {"RVNU_AMT", amount},
                                    {"INCM_AMT", amount},
                                    {"WH_TAX", withheld}});
    }

    // The smallest household: a null spouse, no dependants, and no income, deduction or account
    // rows. Its expected tags therefore lack ZVR03 and ZVR04, which the couple's text has.
    void SingleFiler() {
        EnterHousehold(dm(), {"A", "林一", "A123456789", "70"}, nullptr, {});
        Address();
    }

    // Three incomes of two earners: 900000 + 600000 + 12000 = 1512000 in INCM_AMT, with 27000 +
    // 18000 = 45000 withheld. The cross-check test starts from this household too, so changing the
    // first salary also means changing the text it searches for.
    void CoupleWithTwoChildren() {
        const Person spouse{"B", "陳美", "B223456789", "72"};
        EnterHousehold(dm(), {"A", "林一", "A123456789", "70"}, &spouse,
                       {{"3", "林小安", "C123456789", "98"}, {"3", "林小平", "C123456790", "100"}});
        Address();
        SetSingle(dm().mpBasic, {{"TEL_D3", "321"}, {"TEL_N", "0912345678"}, {"EMAIL", "lin@example.tw"}});
        Salary("A123456789", "900000", "27000", "11111111");
        Salary("B223456789", "600000", "18000", "22222222");
        // LOSN, RVNU_AMT and WH_TAX are left out on purpose of coverage: the builder also has to
        // cope with an income row that has no value for them.
        AppendRecord(dm().mpIncom, {{"INCM_CODE0", "2"},
                                    {"INCM_CODE1", "1"},
                                    {"IDN", "A123456789"},
                                    {"BAN", "03000000"},
                                    {"INCM_AMT", "12000"}});
        // A refund into the spouse's bank account.
        SetSingle(dm().mpUploadData, {{"STUS", "4"},
                                      {"IDN", "B223456789"},
                                      {"BANK_TP", "B"},
                                      {"BANK", "0040037"},
                                      {"ACCT_NO", "12345678901"},
                                      {"REF_B_30_MK", "N"}});
    }

    // Five people with rows in the income, investment, securities, basic income and deduction
    // tables. Compared with the couple, the expected text gains ZVR06, ZVR09, ZVR10 and ZVR17. The
    // amounts within a row agree with each other, so keep them in step when changing one.
    void FullHousehold() {
        const Person spouse{"B", "陳美", "B223456789", "72"};
        EnterHousehold(dm(), {"A", "林一", "A123456789", "60"}, &spouse,
                       {{"3", "林小安", "C123456789", "98"},
                        {"1", "林老爹", "D123456789", "20"},
                        {"4", "林小妹", "E223456789", "85"}});
        Address();
        SetSingle(dm().mpBasic, {{"COMU_HSN", "E"},
                                 {"COMU_TOWN", "01"},
                                 {"COMU_VILL", "01"},
                                 {"COMU_ADDR", "中正路8號"},
                                 {"PAYER_DISAB", "Y"},
                                 {"TEL_N", "0912345678"}});
        // EnterHousehold takes no disability mark for a dependant, so it is added to the stored
        // row afterwards. First picks the row, Edit has to come before the field is written, and
        // Post stores the change; without Post the row would still be in edit mode when the
        // computation starts.
        dm().mpDepnt.First();
        dm().mpDepnt.Edit();
        PutFields(dm().mpDepnt, {{"DEP_DISAB", "Y"}});
        dm().mpDepnt.Post();
        Salary("A123456789", "1500000", "60000", "11111111");
        Salary("A123456789", "300000", "6000", "11111112");
        Salary("B223456789", "800000", "24000", "22222222");
        AppendRecord(dm().mpIncom, {{"INCM_CODE0", "3"},
                                    {"INCM_CODE1", "23"},
                                    {"IDN", "B223456789"},
                                    {"BAN", "33333333"},
                                    {"LOSN", "台灣電力"},
                                    {"INCM_AMT", "50000"},
                                    {"WH_TAX", "5000"}});
        // The income is the revenue less the cost: 240000 - 103200 = 136800. All three are entered
        // here, so the test data must keep the subtraction right by itself.
        AppendRecord(dm().mpIncom, {{"INCM_CODE0", "5"},
                                    {"INCM_CODE1", "1"},
                                    {"IDN", "A123456789"},
                                    {"LOSN", "和平東路二段10號"},
                                    {"RVNU_AMT", "240000"},
                                    {"COST", "103200"},
                                    {"INCM_AMT", "136800"}});
        // Here 8000000 - 7500000 = 500000, and the four smaller costs below are not taken off in
        // INCM_AMT. LANO_TAX is the one amount in these households with a fraction, so keep its
        // ".5" to cover amounts that aren't whole.
        AppendRecord(dm().mpIncom, {{"INCM_CODE0", "E"},
                                    {"INCM_CODE1", "6"},
                                    {"IDN", "A123456789"},
                                    {"LOSN", "臺北市信義區松仁路1號"},
                                    {"RVNU_AMT", "8000000"},
                                    {"COST", "7500000"},
                                    {"INCM_AMT", "500000"},
                                    {"HOUSE_TAX", "12000"},
                                    {"REPAIR", "3000"},
                                    {"LANO_TAX", "4500.5"},
                                    {"OTHER", "800"}});
        // This income belongs to the third dependant, E223456789, so the household has an earner
        // besides the filer and the spouse.
        AppendRecord(dm().mpIncom, {{"INCM_CODE0", "2"},
                                    {"INCM_CODE1", "1"},
                                    {"IDN", "E223456789"},
                                    {"BAN", "03000000"},
                                    {"INCM_AMT", "30000"}});
        // The credit splits without a remainder: PREV_CTX 10000 + UN_CTX 40000 = T_CTX 50000.
        AppendRecord(dm().mpInvest, {{"IDN", "A123456789"},
                                     {"CO", "創新科技"},
                                     {"BAN", "44444444"},
                                     {"DOCU_NO", "經字第1040001號"},
                                     {"GET_DATE", "104"},
                                     {"PAY_DIVD", "500000"},
                                     {"T_CTX", "50000"},
                                     {"PREV_CTX", "10000"},
                                     {"UN_CTX", "40000"},
                                     {"NEW_INVEST", "K"}});
        AppendRecord(dm().mpSecuIncm, {{"INCM_CODE0", "1"},
                                       {"INCM_CODE1", "1"},
                                       {"IDN", "A123456789"},
                                       {"LOSN", "台積電"},
                                       {"BAN", "22099131"},
                                       {"STOCK_NUM", "2000"},
                                       {"RVNU_AMT", "300000"},
                                       {"COST", "200000"},
                                       {"INCM_AMT", "100000"}});
        // A loss, 90000 - 91500 = -1500, so that a negative amount passes through the computation
        // and the builders. The securities rows before and after it are gains of 100000 and 10000.
        AppendRecord(dm().mpSecuIncm, {{"INCM_CODE0", "1"},
                                       {"INCM_CODE1", "3"},
                                       {"IDN", "B223456789"},
                                       {"LOSN", "鴻海"},
                                       {"BAN", "04541302"},
                                       {"STOCK_NUM", "1000"},
                                       {"RVNU_AMT", "90000"},
                                       {"COST", "91500"},
                                       {"INCM_AMT", "-1500"}});
        // Unlike the two rows above, this one also has an INCM_CODE2, which covers a three-part
        // income code.
        AppendRecord(dm().mpSecuIncm, {{"INCM_CODE0", "2"},
                                       {"INCM_CODE1", "1"},
                                       {"INCM_CODE2", "1"},
                                       {"IDN", "A123456789"},
                                       {"LOSN", "中華電"},
                                       {"BAN", "96979933"},
                                       {"STOCK_NUM", "500"},
                                       {"RVNU_AMT", "60000"},
                                       {"COST", "50000"},
                                       {"INCM_AMT", "10000"}});
        AppendRecord(
            dm().mpBasicImcom,
            {{"INCM_CODE0", "1"}, {"INCM_CODE1", "1"}, {"IDN", "A123456789"}, {"INCM_AMT", "2000000"}});
        AppendRecord(
            dm().mpBasicImcom,
            {{"INCM_CODE0", "2"}, {"INCM_CODE1", "1"}, {"IDN", "A123456789"}, {"INCM_AMT", "800000"}});
        AppendRecord(dm().mpDeduct, {{"DED_TP", "1"}, {"IDN", "A123456789"}, {"AMT", "60000"}});
        // The dates are in the Republic of China calendar, year first: 1050101 is 1 January 2016,
        // as 105 + 1911 = 2016. This rent runs to 30 June and the next deduction starts on 1 July,
        // so the two periods fill the year without overlapping.
        AppendRecord(dm().mpDeduct, {{"DED_TP", "7"},
                                     {"IDN", "A123456789"},
                                     {"AMT", "90000"},
                                     {"LANDLORD_NM", "王房東"},
                                     {"LANDLORD_IDN", "F123456789"},
                                     {"LAND_HSN", "A"},
                                     {"LAND_TOWN", "03"},
                                     {"LAND_VILL", "02"},
                                     {"LAND_ADD", "和平東路二段10號"},
                                     {"LAND_NO", "01234567"},
                                     {"RENTSDATE", "1050101"},
                                     {"RENTEDATE", "1050630"}});
        // The address is the one Address enters and the landlord fields name the filer, in
        // contrast to the deduction above. It also fills LAND_REG, which that row leaves out.
        AppendRecord(dm().mpDeduct, {{"DED_TP", "6"},
                                     {"IDN", "A123456789"},
                                     {"AMT", "150000"},
                                     {"LANDLORD_NM", "林一"},
                                     {"LANDLORD_IDN", "A123456789"},
                                     {"LAND_HSN", "A"},
                                     {"LAND_TOWN", "03"},
                                     {"LAND_VILL", "01"},
                                     {"LAND_ADD", "復興南路一段100號5樓"},
                                     {"LAND_NO", "H0001"},
                                     {"LAND_REG", "1"},
                                     {"RENTSDATE", "1050701"},
                                     {"RENTEDATE", "1051231"}});
        // The PAYBACK_ fields name the same account as the first group. The couple's row has no
        // PAYBACK_ fields and uses bank type B, so the two households cover different forms of the
        // account data.
        SetSingle(dm().mpUploadData, {{"STUS", "5"},
                                      {"IDN", "A123456789"},
                                      {"BANK_TP", "P"},
                                      {"BANK", "7000010"},
                                      {"ACCT_NO", "00012345678901"},
                                      {"ACCT_TP", "1"},
                                      {"PAYBACK_IDN", "A123456789"},
                                      {"PAYBACK_BANK_TP", "P"},
                                      {"PAYBACK_BANK", "7000010"},
                                      {"PAYBACK_ACCT_NO", "00012345678901"},
                                      {"PAYBACK_ACCT_TP", "1"},
                                      {"REF_B_30_MK", "Y"}});
    }

    // The computation has to run first, because the text is checked against the computed totals
    // before it is handed out. If the text is refused, the failure shows the collected messages
    // and an empty text is returned, so the caller can go on without reading an empty optional.
    TBarcodeRecordText Build(const std::string& docListKind) {
        RecalculateFully(dm());
        const std::optional<TBarcodeRecordText> text =
            MakeBarcodeRecordText(dm(), {BuildPersonCodes(dm()), docListKind, BuildingTime});
        EXPECT_TRUE(text) << ::testing::PrintToString(Messages());
        return text.value_or(TBarcodeRecordText{});
    }
    void ExpectGolden(const TBarcodeRecordText& text, const std::string& name) {
        ExpectSameAsFile(text.barcode, name + "_barcode.txt");
        ExpectSameAsFile(text.printed, name + "_printed.txt");
        // The printed form closes with a checksum record on a line of its own. The checksum is
        // taken over the barcode text, not over the printed one, and it is worked out afresh here,
        // so this check holds even on a run that has just written the golden files.
        EXPECT_TRUE(text.printed.ends_with("\r\nZVR00," + CRC8Text(text.barcode) + ";"));
    }
};

TEST_F(BarcodeGolden, SingleFilerWithBasicDataOnly) {
    SingleFiler();
    const TBarcodeRecordText text = Build("");
    // The tags are compared before the bytes, so a missing or misplaced record shows up by name
    // and not just as a difference somewhere in a long text.
    EXPECT_EQ(RecordTags(text.barcode), (std::vector<std::string>{"ZVR01A", "ZVR01B", "ZVR02", "ZVR11",
                                                                  "ZVR12", "ZVR13", "ZVR15", "ZVR16"}));
    ExpectGolden(text, "single");
}

TEST_F(BarcodeGolden, MarriedCoupleWithTwoDependants) {
    CoupleWithTwoChildren();
    const TBarcodeRecordText text = Build("");
    EXPECT_EQ(RecordTags(text.barcode),
              (std::vector<std::string>{"ZVR01A", "ZVR01B", "ZVR02", "ZVR03", "ZVR04", "ZVR11", "ZVR12",
                                        "ZVR13", "ZVR15", "ZVR16"}));
    ExpectGolden(text, "couple");
}

TEST_F(BarcodeGolden, FullHouseholdWithEveryRecordType) {
    FullHousehold();
    // The list kind is "1" here and empty in the other tests; this is also the one expected text
    // that ends with ZVR17.
    const TBarcodeRecordText text = Build("1");
    EXPECT_EQ(RecordTags(text.barcode),
              (std::vector<std::string>{"ZVR01A", "ZVR01B", "ZVR02", "ZVR03", "ZVR04", "ZVR06", "ZVR09",
                                        "ZVR10", "ZVR11", "ZVR12", "ZVR13", "ZVR15", "ZVR16", "ZVR17"}));
    ExpectGolden(text, "full");
}

TEST_F(BarcodeGolden, CrossCheckRefusesIncomeSumsThatDisagreeWithTheComputation) {
    CoupleWithTwoChildren();
    const TBarcodeRecordText text = Build("");
    // The unchanged text has to pass first. Otherwise the refusals below could come from something
    // other than the changes made here, so the test stops at this point.
    ASSERT_TRUE(Check2DData(text.barcode, ComputedTotals(dm())));

    // One ZVR04 income sum changed in the text.
    std::string tampered = text.barcode;
    // The commas on both sides keep the search from matching inside a longer number. The position
    // must be found before replace is called, since replace throws when given npos.
    const size_t salary = tampered.find(",900000,900000,");
    ASSERT_NE(salary, std::string::npos);
    // The searched text is 15 characters long (three commas and two numbers of six digits), and so
    // is its replacement. Just one digit changes and the rest of the text keeps its place, so the
    // refusal is due to a sum that is off by 1.
    tampered.replace(salary, 15, ",900000,900001,");
    EXPECT_FALSE(Check2DData(tampered, ComputedTotals(dm())));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"所得資料錯誤"}));

    // An income changed after the computation: the routine refuses to finish the text.
    dm().mpIncom.First();
    // No RecalculateFully follows this edit, so the computed totals are still those of the earlier
    // Build while the income table already has the new amount. Calling Build here would compute
    // again and remove the disagreement the test needs.
    dm().mpIncom.Edit();
    PutFields(dm().mpIncom, {{"INCM_AMT", "950000"}});
    dm().mpIncom.Post();
    EXPECT_FALSE(MakeBarcodeRecordText(dm(), {BuildPersonCodes(dm()), "", BuildingTime}));
    // Messages are collected over the whole test and not cleared between checks: the first entry
    // comes from the tampered text, the second from this refusal.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"所得資料錯誤", "所得資料錯誤"}));
}

} // namespace
