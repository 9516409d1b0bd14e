/*
 * Tests how the persons of a return and their items are made ready for the computation.
 * NormalizeDependants sets exemption and marks from title, age and schooling; BuildAllPersons then
 * joins dependants, taxpayer and spouse in one list, with titles A and B for the last two. Income,
 * deductions and investments are held against that list, so it has to be current before orphans
 * are dropped. PrepareCalculation is used where the steps are tested together, the single
 * functions where one rule is meant.
 */
#include "returndata/CalcPersons.h"
#include "returndata/CalcDriver.h"
#include "returndata/ReturnFormats.h"
#include "returndata/tests/CalcFixture.h"

#include <algorithm>
#include <string>

namespace {

class CalcPersonsTest : public CalcFixture {};

// One dependant before and after NormalizeDependants. The first five fields are what is stored,
// with resdBefore and nomlBefore as the old marks; the last three are what must be read back. An
// old mark that differs from the expected one shows whether a mark is set, cleared or left alone.
struct DependantCase {
    const char* title;
    const char* year;
    const char* school;
    const char* resdBefore;
    const char* nomlBefore;
    const char* exemption;
    const char* resd;
    const char* noml;
};

// Ages are 106 - year: year 35 is 71, 45 is 61, 46 is 60, 84 is 22, 85 is 21.
const DependantCase kDependantCases[] = {
    {"1", "35", "", "", "Y", "127500", "", ""},   // parent above 70
    {"1", "45", "", "", "Y", "85000", "", ""},    // parent aged 61
    {"1", "46", "", "", "", "85000", "", "Y"},    // parent aged 60
    {"5", "", "", "", "", "85000", "", "Y"},      // no birth year: age 0
    {"3", "84", "Y", "", "Y", "85000", "", ""},   // aged 22 at school
    {"3", "84", "N", "", "", "85000", "", "Y"},   // aged 22 not at school
    {"7", "85", "N", "", "Y", "85000", "", ""},   // aged 21
    {"C", "100", "", "", "Y", "85000", "", ""},   // a child
    {"0", "76", "", "N", "Y", "85000", "N", "Y"}, // aged 30: marks unchanged
    {"0", "90", "", "", "", "85000", "Y", ""},    // aged 16
    {"4", "40", "", "", "", "85000", "Y", "Y"},   // aged 66
    {"9", "30", "", "", "", "127500", "", ""},    // grandparent aged 76
    {"9", "40", "", "", "", "85000", "", ""},     // aged 66
    {"", "30", "", "N", "N", "85000", "N", "N"},  // no title
};

TEST_F(CalcPersonsTest, DependantsGetExemptionAndMarksByTitleAndAge) {
    // The higher exemption is one and a half times the normal one: 85000 × 1.5 = 127500. It takes
    // both an age above 70 and a fitting title: title 1 aged 71 gets it, title 9 aged 66 doesn't,
    // and neither does a person of 76 without a title.
    int n = 0;
    for (const DependantCase& c : kDependantCases)
        home.Dependant(c.title, "D" + std::to_string(n++), c.year,
                       {{"SCHL", c.school}, {"RESD", c.resdBefore}, {"NOML", c.nomlBefore}});
    NormalizeDependants(dm);
    n = 0;
    for (const DependantCase& c : kDependantCases) {
        SCOPED_TRACE(std::string("title ") + c.title + " year " + c.year);
        // The ID, made from the same counter as when adding, ties a record to its case whatever
        // order the set keeps its records in.
        ASSERT_TRUE(dm.mpDepnt.Locate({"IDN"}, {"D" + std::to_string(n++)}, true));
        EXPECT_EQ(dm.mpDepnt.GetFieldAsString("EXEMP"), c.exemption);
        EXPECT_EQ(dm.mpDepnt.GetFieldAsString("RESD"), c.resd);
        EXPECT_EQ(dm.mpDepnt.GetFieldAsString("NOML"), c.noml);
    }
}

TEST_F(CalcPersonsTest, AllPersonsHoldDependantsTaxpayerAndSpouse) {
    // Taxpayer and spouse are stored in fields of their own names, which the list brings to the
    // common ones: PAYER_PROC_AMT is read back as PROP_AMT and SPOUS_PROC_INCM as PROC_INCM. The
    // spouse has no birth year, which counts as age 0 and so gives the normal exemption.
    home.Payer("A100000001", "30", {{"PAYER_DISAB", "Y"}, {"PAYER_PROC_AMT", "5000"}})
        .Spouse("B200000002", "", {{"SPOUS_PROC_INCM", "7000"}})
        .Dependant("3", "C300000003", "95", {{"DEP_EDU", "12345"}, {"NMCODE", "0x1234"}});
    BuildAllPersons(dm);
    TMemoryParsing& all = dm.mpAllDepnts;
    ASSERT_EQ(all.GetRecordCount(), 3);
    ASSERT_TRUE(all.Locate({"TITLE"}, {"A"}, true));
    EXPECT_EQ(all.GetFieldAsString("IDN"), "A100000001");
    EXPECT_EQ(all.GetFieldAsString("EXEMP"), "127500"); // aged 76
    EXPECT_EQ(all.GetFieldAsString("DEP_DISAB"), "Y");
    EXPECT_EQ(all.GetFieldAsString("PROP_AMT"), "5000");
    ASSERT_TRUE(all.Locate({"TITLE"}, {"B"}, true));
    EXPECT_EQ(all.GetFieldAsString("EXEMP"), "85000"); // no birth year
    EXPECT_EQ(all.GetFieldAsString("PROC_INCM"), "7000");
    ASSERT_TRUE(all.Locate({"IDN"}, {"C300000003"}, true));
    EXPECT_EQ(all.GetFieldAsString("DEP_EDU"), "12345");
    EXPECT_EQ(all.GetFieldAsString("NMCODE"), "0x1234");
    // The two exemptions are also left in the calculation state, where they must agree with the
    // EXEMP of records A and B.
    EXPECT_EQ(state().PayerExemption, 127500);
    EXPECT_EQ(state().SpouseExemption, 85000);
}

TEST_F(CalcPersonsTest, WithoutSpouseNameNoSpouseRecordAndSpouseExemptionKept) {
    // The spouse has an ID and a birth year but no name. The name alone decides whether a record B
    // is made.
    home.Payer("A100000001", "70").Spouse("B200000002", "40", {{"SPOUS", ""}});
    // No exemption is ever 1, so finding it again proves that BuildAllPersons didn't write the
    // field, neither with an amount nor with 0.
    state().SpouseExemption = 1;
    BuildAllPersons(dm);
    EXPECT_EQ(dm.mpAllDepnts.GetRecordCount(), 1);
    EXPECT_FALSE(dm.mpAllDepnts.Locate({"TITLE"}, {"B"}, false));
    EXPECT_EQ(state().SpouseExemption, 1);
}

TEST_F(CalcPersonsTest, SpouseWithoutIdKeepsItemsWithoutId) {
    // The reverse case: with a name but no ID the spouse enters the list under an empty ID. Items
    // without an ID then belong to a listed person and must survive the removal of orphans.
    home.Payer("A100000001", "70").Spouse("", "70", {{"SPOUS", "Wife"}});
    home.Income("", "1/1", 100000).Deduction("", 3, 5000);
    PrepareCalculation(dm);
    ASSERT_TRUE(dm.mpAllDepnts.Locate({"TITLE"}, {"B"}, true));
    EXPECT_EQ(dm.mpAllDepnts.GetFieldAsString("IDN"), "");
    EXPECT_EQ(dm.mpIncom.GetRecordCount(), 1);
    EXPECT_EQ(dm.mpDeduct.GetRecordCount(), 1);
}

TEST_F(CalcPersonsTest, ItemsOfNobodyAndUnknownCodesAreRemoved) {
    home.Payer("A100000001", "70").Dependant("3", "C300000003", "95");
    // The amounts are tags again, naming the items that remain. An item needs a listed person and
    // a known code, and failing either test is enough to lose it.
    home.Income("A100000001", "1/1", 1)  // kept
        .Income("X999999999", "1/1", 2)  // person removed from the dependants
        .Income("A100000001", "Z/1", 3)  // kind in neither code table
        .Income("*0000001", "5/1", 4)    // a "*" ID skips the person test
        .Income("*0000002", "Z/1", 5)    // but not the code test
        .Income("C300000003", "8/2", 6); // kind 8 is in the kind table
    // Deductions and investments go through the same person test: of each pair, only the item of a
    // listed person may remain.
    home.Deduction("A100000001", 3, 1).Deduction("X999999999", 3, 2);
    home.Invest("X999999999", "105", "N", 100).Invest("C300000003", "105", "N", 200);
    PrepareCalculation(dm);
    std::vector<std::string> kept;
    for (int i = 0; i < dm.mpIncom.GetRecordCount(); ++i) {
        dm.mpIncom.MoveTo(i);
        kept.push_back(dm.mpIncom.GetFieldAsString("INCM_AMT"));
    }
    // Sorting makes the comparison independent of the order in which the set holds its records.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"1", "4", "6"}));
    ASSERT_EQ(dm.mpDeduct.GetRecordCount(), 1);
    EXPECT_EQ(Text(dm.mpDeduct, "IDN"), "A100000001");
    ASSERT_EQ(dm.mpInvest.GetRecordCount(), 1);
    EXPECT_EQ(Text(dm.mpInvest, "IDN"), "C300000003");
}

// The income rows kept from the last run decide only while the income set
// is unchanged; a person removed since still loses the items, and with no
// orphan the set stays on its record.
TEST_F(CalcPersonsTest, ItemsOfAPersonRemovedAfterARunAreRemoved) {
    home.Payer("A100000001", "70").Dependant("3", "C300000003", "95");
    home.Income("A100000001", "1/1", 1).Income("C300000003", "8/2", 2).Income("A100000001", "2/1", 3);
    RecalculateFully(dm);
    // The set is placed away from its first record, so that a preparation which walks the items
    // and forgets to return would be noticed.
    dm.mpIncom.MoveTo(1);
    const std::string current = dm.mpIncom.GetFieldAsString("INCM_AMT");
    PrepareCalculation(dm);
    EXPECT_EQ(dm.mpIncom.GetRecordCount(), 3);
    EXPECT_EQ(dm.mpIncom.GetRecNo(), 1);
    EXPECT_EQ(dm.mpIncom.GetFieldAsString("INCM_AMT"), current);
    ASSERT_TRUE(dm.mpDepnt.Locate({"IDN"}, {"C300000003"}, true));
    // Deleting the dependant leaves the income set untouched, so the rows kept from the last run
    // still look current. The item can only go if its ID is tested against the newly built persons
    // list.
    dm.mpDepnt.Delete();
    PrepareCalculation(dm);
    ASSERT_EQ(dm.mpIncom.GetRecordCount(), 2);
    EXPECT_FALSE(dm.mpIncom.Locate({"IDN"}, {"C300000003"}, false));
}

TEST_F(CalcPersonsTest, ACodePairOfTheFormatTableIsEnoughToKeepAnItem) {
    // With the kind table empty, only the format table can vouch for an item. It holds the pair
    // 8/3 but not 8/4, so exactly one of the two stays.
    dm.mpCodeIncom0.ClearRecords();
    home.Payer("A100000001", "70");
    home.Income("A100000001", "8/3", 1).Income("A100000001", "8/4", 2);
    // DropOrphanIncome is called directly here, so the persons list must be built first; against
    // an empty list both items would fail the person test.
    BuildAllPersons(dm);
    DropOrphanIncome(dm);
    ASSERT_EQ(dm.mpIncom.GetRecordCount(), 1);
    EXPECT_EQ(Text(dm.mpIncom, "INCM_CODE1"), "3");
}

// The persons list is a byte copy of the dependants: both layouts must cut
// their records alike.
TEST(PersonsLayoutTest, DependantsAndAllPersonsShareTheirByteLayout) {
    // A fatal check, because the loop below uses one index for both field lists and would run past
    // the end of a shorter second one.
    ASSERT_EQ(kDepntFormat.fields.size(), kAllDepntsFormat.fields.size());
    for (size_t i = 0; i < kDepntFormat.fields.size(); ++i) {
        EXPECT_EQ(kDepntFormat.fields[i].name, kAllDepntsFormat.fields[i].name);
        EXPECT_EQ(kDepntFormat.fields[i].size, kAllDepntsFormat.fields[i].size);
        EXPECT_EQ(kDepntFormat.fields[i].alignment, kAllDepntsFormat.fields[i].alignment);
        EXPECT_EQ(kDepntFormat.fields[i].fillChar, kAllDepntsFormat.fields[i].fillChar);
    }
}

} // namespace
