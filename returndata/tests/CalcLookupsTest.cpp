/*
 * Tests the lookups around the computation: classing and mapping income codes, ranking persons,
 * counting days of rent and loans, finding a repurchase year, reading a tax office and exchanging
 * taxpayer and spouse. Apart from the plain code test, each fills the sets of a fresh data module,
 * calls the function and reads back its result or the changed records. Side effects count as
 * results too: which record stays current, whether a table is closed again and which global login
 * values are reset.
 */
#include "returndata/CalcLookups.h"
#include "returndata/CalcPersons.h"
#include "returndata/tests/CalcFixture.h"

#include "helpers/Cp950.h"

#include <filesystem>

#include <string>
#include <tuple>
#include <vector>

namespace {

class CalcLookupsTest : public CalcFixture {
protected:
    // Adds one deduction of the given kind for each period, all for the same person and with the
    // same amount, so that only kind and dates can make the counts differ. Dates are year, month
    // and day with the year counted from 1911: 1050101 is 1 January 2016.
    void Periods(int kind, const std::vector<std::pair<std::string, std::string>>& periods) {
        for (const auto& [start, end] : periods)
            home.Deduction("A100000001", kind, 1000, {{"RENTSDATE", start}, {"RENTEDATE", end}});
    }
};

// Needs no data module, as the answer rests on the two codes alone. Most true pairs stand beside a
// near miss of the same kind, such as 2/91 and 2/92, so a range drawn too wide is noticed.
TEST(MainlandIncomeTest, CodesOfMainlandSourceIncome) {
    const std::tuple<const char*, int, bool> cases[] = {
        {"1", 7, true},  {"1", 8, false},  {"2", 90, true}, {"2", 91, true}, {"2", 92, false},
        {"3", 51, true}, {"3", 52, true},  {"3", 1, false}, {"5", 91, true}, {"5", 92, true},
        {"6", 3, true},  {"6", 4, false},  {"7", 87, true}, {"7", 88, true}, {"A", 3, true},
        {"A", 4, true},  {"B", 2, true},   {"B", 3, false}, {"C", 91, true}, {"D", 92, true},
        {"E", 7, true},  {"E", 8, true},   {"E", 6, false}, {"F", 81, true}, {"F", 82, true},
        {"9", 1, false}, {"G", 81, false}, {"8", 1, false},
    };
    for (auto [kind, format, mainland] : cases)
        EXPECT_EQ(IsMainlandIncome(kind, format), mainland) << kind << "/" << format;
}

TEST_F(CalcLookupsTest, PersonRanksByRoleAndTitle) {
    home.Payer("A100000001", "60").Spouse("B200000002", "60");
    // Several titles share a rank, and title 9 ranks 2 like the spouse. A title outside the list,
    // here X, gives an empty rank, the same answer as for an ID that belongs to nobody.
    const std::pair<const char*, const char*> titles[] = {{"9", "2"}, {"1", "3"}, {"5", "3"}, {"3", "4"},
                                                          {"7", "4"}, {"C", "4"}, {"2", "5"}, {"6", "5"},
                                                          {"4", "6"}, {"8", "6"}, {"0", "7"}, {"X", ""}};
    int n = 0;
    for (auto [title, rank] : titles)
        home.Dependant(title, "D" + std::to_string(n++), "80");
    // The taxpayer stored as a dependant too still ranks first.
    home.Dependant("0", "A100000001", "80");
    EXPECT_EQ(GetPersonRank(dm, "A100000001"), "1");
    EXPECT_EQ(GetPersonRank(dm, "B200000002"), "2");
    // Counting starts again at 0 so that D0, D1 and so on meet the titles in the order in which
    // they were added.
    n = 0;
    for (auto [title, rank] : titles)
        EXPECT_EQ(GetPersonRank(dm, "D" + std::to_string(n++)), rank) << "title " << title;
    EXPECT_EQ(GetPersonRank(dm, "Z000000000"), "");
}

TEST_F(CalcLookupsTest, EveryIncomeItemGetsItsPersonsRank) {
    home.Payer("A100000001", "60").Spouse("B200000002", "60").Dependant("0", "C300000003", "80");
    // The amounts 1 to 5 serve as tags for the items. After ranking, a text such as 7:4 tells that
    // the fourth item added belongs to the person of rank 7.
    home.Income("C300000003", "1/1", 1).Income("B200000002", "1/1", 2).Income("A100000001", "1/1", 3);
    home.Income("C300000003", "5/1", 4).Income("A100000001", "5/1", 5);
    UpdateIncomeRanks(dm);
    std::vector<std::string> ranks;
    for (int i = 0; i < dm.mpIncom.GetRecordCount(); ++i) {
        dm.mpIncom.MoveTo(i);
        ranks.push_back(dm.mpIncom.GetFieldAsString("RANK") + ":" + dm.mpIncom.GetFieldAsString("INCM_AMT"));
    }
    // Sorted by RANK, then IDN, codes and amount.
    EXPECT_EQ(ranks, (std::vector<std::string>{"1:3", "1:5", "2:2", "7:1", "7:4"}));
}

// One set of periods with the two counts expected from it. Both ends of a period count, so 1 to 31
// January is 31 days. Rent days are the days covered at least once, while loan days are the sum
// over the periods: a full year with March inside it gives 366 for rent but 397 for loans.
struct DayCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> periods;
    int rentDays;
    int loanDays;
};

TEST_F(CalcLookupsTest, RentPeriodsMergeLoanPeriodsCountEach) {
    const DayCase cases[] = {
        {"one inside the other", {{"1050101", "1051231"}, {"1050301", "1050331"}}, 366, 366 + 31},
        {"apart", {{"1050101", "1050131"}, {"1050201", "1050228"}}, 31 + 28, 31 + 28},
        // 1 January to 10 March 2016: 31 + 29 + 10.
        {"overlapping", {{"1050101", "1050215"}, {"1050201", "1050310"}}, 70, 46 + 39},
        {"the same twice", {{"1050101", "1050131"}, {"1050101", "1050131"}}, 31, 62},
        // Two full-year loans count 732 days: the loan limit then prorates above 300000.
        {"two full years", {{"1050101", "1051231"}, {"1050101", "1051231"}}, 366, 732},
        // Periods are not cut to the tax year: December 104 counts too.
        {"crossing the year", {{"1041201", "1050131"}}, 62, 62},
        // A reversed period counts positive.
        {"reversed", {{"1050131", "1050101"}}, 31, 31},
        {"no valid dates", {{"1050230", "1050301"}, {"", "1050301"}, {"abc", "1050101"}}, 0, 0},
        {"none", {}, 0, 0},
    };
    for (const DayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The deductions of the previous case must go first, or their days would add to this one.
        // The same periods are then stored for both kinds, which lets each counter show that it
        // passes over the items of the other.
        dm.mpDeduct.ClearRecords();
        Periods(7, c.periods);
        Periods(6, c.periods);
        Periods(3, {{"1050101", "1051231"}}); // another kind counts in neither
        // Empty dates with record number -1 stand for no period under edit, so only stored items
        // count.
        EXPECT_EQ(CountRentDays(dm, "", "", -1), c.rentDays);
        EXPECT_EQ(CountLoanDays(dm, "", "", -1), c.loanDays);
    }
}

TEST_F(CalcLookupsTest, EditedPeriodReplacesItsItemNewPeriodAdds) {
    Periods(7, {{"1050101", "1050131"}, {"1050301", "1050331"}});
    // Record numbers follow DED_TP;IDN order: both are rent items of one person.
    EXPECT_EQ(CountRentDays(dm, "1050601", "1050610", 0), 10 + 31);
    // With -1 the period replaces no record and is added to both: 31 + 31 + 10 = 72. With record 0
    // above, the 10 days of June took the place of January, giving 41.
    EXPECT_EQ(CountRentDays(dm, "1050601", "1050610", -1), 31 + 31 + 10);
    // A period without an end date is no period yet and adds nothing to the stored 62 days.
    EXPECT_EQ(CountRentDays(dm, "1050601", "", -1), 62);
    // Both stored items are rent, so the loan count consists of the new period alone.
    EXPECT_EQ(CountLoanDays(dm, "1050601", "1050610", -1), 0 + 10);
    // The current deduction record is kept.
    dm.mpDeduct.MoveTo(1);
    CountRentDays(dm, "", "", -1);
    EXPECT_EQ(dm.mpDeduct.GetRecNo(), 1);
}

TEST_F(CalcLookupsTest, RepurchaseRecordOfAYear) {
    home.Rehouse("1040615", 0).Rehouse("1050615", 0).Rehouse("1030101", 0);
    EXPECT_TRUE(HasRehouseSaleYear(dm, "105"));
    // The function leaves the set on the record it found. Record 2, counted from 0, fits the date
    // order 103, 104, 105 and not the order in which the records were added.
    EXPECT_EQ(dm.mpRehouse.GetRecNo(), 2);
    EXPECT_TRUE(HasRehouseSaleYear(dm, "104"));
    EXPECT_FALSE(HasRehouseSaleYear(dm, "106"));
}

TEST_F(CalcLookupsTest, IncomeCodesOfOtherFormatsAreMapped) {
    AppendRecord(dm.mpCodeIncomTns, {{"SrcINCM_CN", "5"},
                                     {"SrcINCM_FMT", "9A"},
                                     {"SrcINCM_NO", "1"},
                                     {"INCM_CN", "9"},
                                     {"INCM_FMT", "9B"},
                                     {"INCM_NO", "2"}});
    std::string cls = "5", format = "9A", number = "1";
    // The three codes are changed in place, and only when a row matches all of them. Number 3
    // below has no row, so class and format stay too, although both occur in the table.
    MapIncomeCode(dm, cls, format, number);
    EXPECT_EQ(cls + format + number, "99B2");
    cls = "5", format = "9A", number = "3";
    MapIncomeCode(dm, cls, format, number);
    EXPECT_EQ(cls + format + number, "59A3");
}

TEST_F(CalcLookupsTest, TaxOfficeOfAFilingNumber) {
    // The program folder of the fixture is empty, so the table has to be copied there before the
    // first lookup.
    std::filesystem::copy_file(std::filesystem::path(ZVR_BIN_DIR) / "TaxUnit.Dat", ExeDir + "TaxUnit.Dat");
    const TUnitArray office = GetTaxUnit(dm, "105000A04123");
    // The table holds its texts in code page 950. Names and addresses are converted before
    // comparing, while postcode and telephone number are plain ASCII and need no conversion.
    EXPECT_EQ(Cp950ToUtf8(office[0]), "財政部臺北國稅局大安分局");
    EXPECT_EQ(office[1], "10669");
    EXPECT_EQ(Cp950ToUtf8(office[2]), "臺北市大安區大安路二段13號");
    EXPECT_EQ(office[3], "02-27096201");
    EXPECT_FALSE(dm.mpTaxUnit.GetActive());
    // An unknown office gives an array of empty texts, not an exception. The table must be closed
    // after this outcome as well as after a hit.
    EXPECT_EQ(GetTaxUnit(dm, "105000Z99"), TUnitArray{});
    EXPECT_EQ(GetTaxUnit(dm, "10500"), TUnitArray{}); // shorter than 7 characters
    EXPECT_FALSE(dm.mpTaxUnit.GetActive());
}

TEST_F(CalcLookupsTest, TaxOfficeTableMissingClosesTheTable) {
    // Nothing was copied into the program folder here, so opening the table fails. The exception
    // reaches the caller, and the table must not be left active behind it.
    EXPECT_ANY_THROW(GetTaxUnit(dm, "105000A04"));
    EXPECT_FALSE(dm.mpTaxUnit.GetActive());
}

TEST_F(CalcLookupsTest, TaxpayerAndSpouseExchanged) {
    home.Payer("A100000001", "60",
               {{"PAYER_DISAB", "Y"}, {"NMCODE", "0x1"}, {"HSN", "A"}, {"ADDR", "ROAD"}, {"TEL_N", "0912"}});
    home.Spouse("B200000002", "62", {{"SPOUS_DISAB_DNLD", "Y"}, {"SPOUSCODE", "0x2"}});
    AppendRecord(dm.mpTmpUpload, {{"IDN", "A100000001"}, {"BANK", "0070000"}, {"ACCT_NO", "123"}});
    // These globals get values first, so that the empty values expected after the exchange can
    // only come from SwapPayerAndSpouse.
    HouseholdChecked = true;
    HouseholdNo = "F1234567";
    TaxpayerNameCode = "0x1";
    SwapPayerAndSpouse(dm);
    EXPECT_EQ(Text(dm.mpBasic, "TAX_PAYER"), "SB200000002");
    EXPECT_EQ(Text(dm.mpBasic, "IDN"), "B200000002");
    EXPECT_EQ(Text(dm.mpBasic, "BIRTH"), "62");
    EXPECT_EQ(Text(dm.mpBasic, "SPOUS_IDN"), "A100000001");
    EXPECT_EQ(Text(dm.mpBasic, "SPOUS_DISAB"), "Y");
    // Each disability mark follows its person into the field of the other role: PAYER_DISAB moves
    // to SPOUS_DISAB, and SPOUS_DISAB_DNLD to PAYER_DISAB_DNLD. The new taxpayer had no mark of
    // the first sort, so this field must be emptied and not keep the old Y.
    EXPECT_EQ(Text(dm.mpBasic, "PAYER_DISAB"), "");
    EXPECT_EQ(Text(dm.mpBasic, "PAYER_DISAB_DNLD"), "Y");
    EXPECT_EQ(Text(dm.mpBasic, "NMCODE"), "0x2");
    // Joined texts are empty only if each one is, so a single comparison covers all three fields.
    EXPECT_EQ(Text(dm.mpBasic, "HSN") + Text(dm.mpBasic, "ADDR") + Text(dm.mpBasic, "TEL_N"), "");
    EXPECT_EQ(LoginTaxpayerName, "SB200000002");
    EXPECT_EQ(LoginHouseholdIDN, "B200000002");
    EXPECT_EQ(TaxpayerNameCode, "");
    EXPECT_FALSE(HouseholdChecked);
    EXPECT_EQ(HouseholdNo, "");
    EXPECT_EQ(Text(dm.mpTmpUpload, "IDN") + Text(dm.mpTmpUpload, "BANK") + Text(dm.mpTmpUpload, "ACCT_NO"),
              "");
    // The test never builds the persons list itself, so finding the new taxpayer under title A
    // shows that the exchange brings the list up to date too.
    ASSERT_TRUE(dm.mpAllDepnts.Locate({"TITLE"}, {"A"}, true));
    EXPECT_EQ(dm.mpAllDepnts.GetFieldAsString("IDN"), "B200000002");
    // The login values are globals and outlive the fixture; left filled, they would reach the
    // tests that run later in the same process.
    LoginTaxpayerName.clear();
    LoginHouseholdIDN.clear();
}

} // namespace
