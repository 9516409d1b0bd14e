/*
 * Checks the sums that the tax computation is built on: sums by key, sums capped per person,
 * limited income matched by payer, savings, income with and without mainland source, and property
 * of dependants. Each test adds records, asks for sums and compares them with amounts picked so
 * that a wrongly included item shows. Several also check that the current record stays where it
 * was. The overflow test works on income rows read once from the set instead of on the set itself.
 */
#include "returndata/CalcSums.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/tests/CalcFixture.h"

#include <string>

namespace {

class CalcSumsTest : public CalcFixture {};

// KEY has room for the blanks around " ab ", which the trimming test needs.
constexpr FieldDecl kKeyedFields[] = {
    {"KEY", 6, ftString, paLeft, '*', -1, false, true},
    {"AMT", 14, ftCurrency, paRight, '0', 0, true, true},
};
constexpr RecordFormatDecl kKeyedFormat{"Keyed", kKeyedFields};

TEST(GetSumTest, KeysCompareTrimmedAndCountMustMatch) {
    ScopedScriptedUserInterface ui;
    TMemoryParsing set(kKeyedFormat);
    set.Open();
    AppendRecord(set, {{"KEY", " ab "}, {"AMT", "10"}});
    AppendRecord(set, {{"KEY", "ab"}, {"AMT", "5"}});
    AppendRecord(set, {{"KEY", "abc"}, {"AMT", "7"}});
    set.MoveTo(1);
    // The stored " ab " counts as "ab", giving 10 + 5; "abc" is no match, since the whole key has
    // to be equal.
    EXPECT_EQ(GetSUM(set, {"KEY"}, "AMT", {"ab"}), 15_cur);
    // The value asked for is not trimmed, so a leading blank finds nothing.
    EXPECT_EQ(GetSUM(set, {"KEY"}, "AMT", {" ab"}), 0_cur);
    // Without key fields the whole set is summed: 10 + 5 + 7.
    EXPECT_EQ(GetSUM(set, {}, "AMT", {}), 22_cur);
    EXPECT_EQ(set.GetRecNo(), 1);
    try {
        // Two values for one key field are refused with an exception instead of being matched in
        // part.
        GetSUM(set, {"KEY"}, "AMT", {"ab", "cd"});
        FAIL() << "no exception";
    } catch (const ECalculationError& e) {
        EXPECT_STREQ(e.what(), "GetSUM: 錯誤的關鍵值欄位數");
    }
    TMemoryParsing empty(kKeyedFormat);
    empty.Open();
    EXPECT_EQ(GetSUM(empty, {"KEY"}, "AMT", {"ab"}), 0_cur);
    EXPECT_EQ(SumField(empty, "AMT"), 0_cur);
}

TEST_F(CalcSumsTest, CappedPerPersonSumOfOneKind) {
    // The two items of A100000001 are added together before the cap. Capping each item by itself
    // would give 20000 + 10000 + 5000 = 35000.
    home.Deduction("A100000001", 3, 20000).Deduction("B200000002", 3, 5000).Deduction("A100000001", 3, 10000);
    home.Deduction("A100000001", 4, 90000);
    dm.mpDeduct.MoveTo(2);
    EXPECT_EQ(SumPerPersonCapped(dm, "3", 24000_cur), 29000_cur); // min(24000, 30000) + 5000
    EXPECT_EQ(SumPerPersonCapped(dm, "4", 24000_cur), 24000_cur);
    EXPECT_EQ(SumPerPersonCapped(dm, "5", 24000_cur), 0_cur);
    EXPECT_EQ(dm.mpDeduct.GetRecNo(), 2);
    EXPECT_EQ(dm.mpDeduct.GetSortFields(), "DED_TP;IDN");
}

TEST_F(CalcSumsTest, LimitedIncomeMatchedAgainstTheSamePayer) {
    // An item of 3/19 or 3/20 is matched with the mp54 amount of the same person and the same BAN,
    // and the smaller of the two counts. The payers 22222222 and 44444444 have no mp54 record, so
    // their items match nothing.
    home.Income("A100000001", "3/1", 30000, {{"BAN", "11111111"}, {"WH_TAX", "3000"}})
        .Income("A100000001", "3/19", 50000, {{"BAN", "11111111"}, {"WH_TAX", "5000"}})
        .Income("A100000001", "3/19", 8000, {{"BAN", "22222222"}, {"WH_TAX", "800"}})
        .Income("B200000002", "3/6", 10000, {{"BAN", "33333333"}})
        .Income("B200000002", "3/20", 4000, {{"BAN", "33333333"}})
        .Income("B200000002", "3/20", 2000, {{"BAN", "44444444"}});
    // mp54 holds the 3/1 and 3/6 items, as the computation fills it.
    AppendRecord(
        dm.mp54,
        {{"FLG", "C"}, {"IDN", "A100000001"}, {"BAN", "11111111"}, {"INCOM", "30000"}, {"WH", "3000"}});
    AppendRecord(dm.mp54,
                 {{"FLG", "0"}, {"IDN", "B200000002"}, {"BAN", "33333333"}, {"INCOM", "10000"}, {"WH", "0"}});
    TLimitedIncome all;
    SumLimitedIncome(dm, "", all);
    EXPECT_EQ(all.I19, 58000_cur);
    EXPECT_EQ(all.L19, 30000_cur); // min(30000, 50000) + nothing for the other payer
    EXPECT_EQ(all.W19, 5800_cur);
    EXPECT_EQ(all.LW19, 3000_cur); // min(3000, 5000)
    EXPECT_EQ(all.I20, 6000_cur);
    EXPECT_EQ(all.L20, 4000_cur); // min(10000, 4000)
    TLimitedIncome spouse;
    // Narrowed to one person, the result holds the 4000 + 2000 of format 3/20 and the matched
    // 4000.
    SumLimitedIncome(dm, "B200000002", spouse);
    EXPECT_EQ(spouse.Excluded(), 6000_cur + 4000_cur);
    EXPECT_EQ(spouse.I19, 0_cur);
}

TEST_F(CalcSumsTest, SavingIncomeOfPersonsAndDependants) {
    home.Income("A100000001", "2/1", 100).Income("A100000001", "2/4", 200).Income("A100000001", "2/7", 300);
    // Format 2/2 is not among the savings formats; its 9000 would stand out in the sum of 1500.
    home.Income("A100000001", "3/4", 400).Income("A100000001", "3/11", 500).Income("A100000001", "2/2", 9000);
    EXPECT_EQ(GetSavingIncome(dm, "A100000001"), 1500_cur);
    // "Depnt" is no person's number but stands for the dependants taken together.
    EXPECT_EQ(GetSavingIncome(dm, "Depnt"), 0_cur); // no dependants
    home.Dependant("3", "C300000003", "90").Dependant("4", "D400000004", "40");
    home.Income("C300000003", "2/1", 1000)
        .Income("D400000004", "3/11", 2000)
        .Income("D400000004", "5/1", 3000);
    // 1000 + 2000 from two dependants; the 3000 of format 5/1 is left out.
    EXPECT_EQ(GetSavingIncome(dm, "Depnt"), 3000_cur);
}

TEST_F(CalcSumsTest, IncomeWithAndWithoutMainlandSource) {
    // Of these, 1/7 and 2/91 have a mainland source, 200 + 30 = 230. Format 2/92 has none, so its
    // 4 belongs to the other sum: 1000 + 4 + 50000. The first two checks cover both persons and
    // both kinds, the later ones a single kind, a single person or both.
    home.Income("A100000001", "1/1", 1000).Income("A100000001", "1/7", 200).Income("B200000002", "2/91", 30);
    home.Income("B200000002", "2/92", 4).Income("B200000002", "1/1", 50000);
    EXPECT_EQ(GetIncomeWithoutMainland(dm, "", ""), 51004_cur);
    EXPECT_EQ(GetMainlandIncome(dm, "", ""), 230_cur);
    EXPECT_EQ(GetIncomeWithoutMainland(dm, "1", "A100000001"), 1000_cur);
    EXPECT_EQ(GetMainlandIncome(dm, "2", ""), 30_cur);
    EXPECT_EQ(GetMainlandIncome(dm, "", "B200000002"), 30_cur);
}

TEST_F(CalcSumsTest, PropertyOfDependantsOtherThanTaxpayerAndSpouse) {
    home.Payer("A100000001", "60").Spouse("B200000002", "60");
    home.Dependant("3", "C300000003", "90", {{"PROP_AMT", "100"}, {"PROC_INCM", "10"}});
    // The taxpayer and the spouse can also be listed as dependants. Their amounts are left out
    // here; counting them would give 32100 instead of 100.
    home.Dependant("0", "A100000001", "90", {{"PROP_AMT", "2000"}, {"PROC_INCM", "20"}});
    home.Dependant("0", "B200000002", "90", {{"PROP_AMT", "30000"}, {"PROC_INCM", "30"}});
    EXPECT_EQ(GetDepntsPropAmt(dm), 100_cur);
    EXPECT_EQ(GetDepntsPropIncome(dm), 10_cur);
    EXPECT_EQ(dm.mpDepnt.GetRecNo(), 2);
}

TEST_F(CalcSumsTest, KeyExistsLeavesTheCurrentRecord) {
    home.Income("A100000001", "1/1", 1).Income("B200000002", "1/1", 2);
    dm.mpIncom.MoveTo(0);
    // The match is record 1, yet record 0 must still be current afterwards.
    EXPECT_TRUE(KeyExists(dm.mpIncom, {"IDN"}, {"B200000002"}));
    EXPECT_FALSE(KeyExists(dm.mpIncom, {"IDN"}, {"C300000003"}));
    EXPECT_EQ(dm.mpIncom.GetRecNo(), 0);
    EXPECT_TRUE(IsEmptyText(""));
    // A blank counts as text, because nothing is trimmed.
    EXPECT_FALSE(IsEmptyText(" "));
}

} // namespace

// Income sums by source over kept rows: a sum that leaves the range raises
// for its own kind and person (and the sums that hold it) each time it is
// asked; the other sums are given, in whatever order they are asked.
TEST_F(CalcSumsTest, IncomeBySourceOverflowStaysWithItsSums) {
    // Ten of these make 999999999999990, which leaves the range of Currency although each amount
    // fits.
    for (int i = 0; i < 10; ++i)
        home.Income("A100000001", "1/1", 99999999999999);
    home.Income("A100000001", "2/1", 7).Income("B200000002", "1/1", 5);
    for (bool overflowFirst : {true, false}) {
        // Read anew for each order, so that nothing remembered from the first order can help the
        // second.
        const TRecordRows incom = ReadIncomeRows(dm.mpIncom);
        // The second round asks the same rows again: a failed sum must fail again, and the others
        // must still be given.
        for (int round = 0; round < 2; ++round) {
            if (overflowFirst) {
                EXPECT_THROW(GetIncomeWithoutMainland(incom, "1", "A100000001"), EOverflow);
            }
            EXPECT_EQ(GetIncomeWithoutMainland(incom, "2", "A100000001"), 7_cur);
            EXPECT_EQ(GetIncomeWithoutMainland(incom, "1", "B200000002"), 5_cur);
            EXPECT_EQ(GetIncomeWithoutMainland(incom, "", "B200000002"), 5_cur);
            // The overflow lies in the income without mainland source, so the mainland sums of the
            // same person are given.
            EXPECT_EQ(GetMainlandIncome(incom, "1", "A100000001"), 0_cur);
            EXPECT_EQ(GetMainlandIncome(incom, "", ""), 0_cur);
            EXPECT_THROW(GetIncomeWithoutMainland(incom, "1", ""), EOverflow);
            EXPECT_THROW(GetIncomeWithoutMainland(incom, "", "A100000001"), EOverflow);
            EXPECT_THROW(GetIncomeWithoutMainland(incom, "", ""), EOverflow);
            EXPECT_THROW(GetIncomeWithoutMainland(incom, "1", "A100000001"), EOverflow);
        }
    }
}
