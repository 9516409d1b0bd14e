/*
 * Checks how downloaded deduction records become entries of a return held in memory. The fixture
 * enters a household of five, EnterDownloads appends raw rows to the download sets, and the merge
 * functions then write to mpDeduct, mpDepnt, mpBasic and mpDeductTotal. Deductions reads mpDeduct
 * back as sorted texts for comparison. Rows whose ISDOWNLOAD is Y belong to the merge and may be
 * replaced, while rows without it were typed and have to survive.
 */
#include "returndata/DownloadMerge.h"

#include "ModuleFixture.h"
#include "ReturnHousehold.h"
#include "returndata/CalcRecordAccess.h"

#include <gtest/gtest.h>

namespace {

const Person Payer{"A", "王大明", "A123456789", "060"};
const Person Spouse{"B", "林美麗", "B223456789", "062"};
const Person Student{"3", "王小明", "A134567890", "088"}; // 18 in the filing year
const Person Young{"3", "王小華", "A145678901", "090"};   // 16: no school fees
const Person Parent{"1", "王老先生", "A156789012", "030"};
// Belongs to nobody the fixture enters, so a premium held under this number must not count.
const std::string Outsider = "Z199999999";

class DownloadMergeTest : public ModuleFixture {
protected:
    // The base constructor has filled the program folder by now, so the module can be created here
    // instead of in SetUp. Clearing has to come before EnterHousehold, or it would empty the sets
    // just filled.
    DownloadMergeTest() {
        CreateModule();
        module->ClearAllRecords();
        EnterHousehold(*module, Payer, &Spouse, {Student, Young, Parent});
        // Starting from zero means that the 30000 expected later can only come from the merge.
        SetSingle(module->mpDeductTotal, {{"EDU", "0"}});
    }

    // The deduction items as "type idn amount deductible downloaded".
    std::vector<std::string> Deductions() {
        std::vector<std::string> rows;
        TMemoryParsing& deduct = module->mpDeduct;
        for (int i = 0; i < deduct.GetRecordCount(); ++i) {
            // The fields are read from the current record, so the walk leaves mpDeduct on its last
            // one.
            deduct.MoveTo(i);
            rows.push_back(std::to_string(FieldInteger(deduct, "DED_TP")) + " " +
                           TrimmedField(deduct, "IDN") + " " + FieldAmount(deduct, "AMT").ToText() + " " +
                           FieldAmount(deduct, "DEDUCT_AMT").ToText() + " " +
                           TrimmedField(deduct, "ISDOWNLOAD"));
        }
        // Sorting makes the comparison independent of the order in which the merge appends. The
        // order is that of text, so kind 17 comes before kind 2 and an amount of 1500 before 999.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    void EnterDownloads() {
        TdmZVRMain& dm = *module;
        // Two fees of one student add up to 30000 in that dependant's record. The 5000 of the
        // younger child below must leave no trace.
        AppendRecord(dm.mpEdu, {{"IDN", Student.idn}, {"AMT", "20000"}});
        AppendRecord(dm.mpEdu, {{"IDN", Student.idn}, {"AMT", "10000"}});
        AppendRecord(dm.mpEdu, {{"IDN", Young.idn}, {"AMT", "5000"}});
        AppendRecord(dm.mpDisabl, {{"IDN", Spouse.idn}, {"AMT", "200000"}});
        AppendRecord(dm.mpDisabl, {{"IDN", Parent.idn}, {"AMT", "200000"}});
        // Two equal disaster rows are two losses and stay two items; they are neither summed nor
        // taken for duplicates.
        AppendRecord(dm.mpDisast, {{"IDN", Payer.idn}, {"AMT", "10000"}});
        AppendRecord(dm.mpDisast, {{"IDN", Payer.idn}, {"AMT", "10000"}});
        // Medical rows are summed by person: 2000 + 3000 gives one item of 5000. The zero amount
        // of the spouse gives no item.
        AppendRecord(dm.mpMedici, {{"IDN", Payer.idn}, {"AMT", "2000"}});
        AppendRecord(dm.mpMedici, {{"IDN", Payer.idn}, {"AMT", "3000"}});
        AppendRecord(dm.mpMedici, {{"IDN", Spouse.idn}, {"AMT", "0"}});
        // Donations of type 4 stay separate under kind 8, even when equal. Those of type 3 are
        // summed under kind 2, here 100 + 50 = 150, and type 9 ends up under kind 1.
        AppendRecord(dm.mpDonate, {{"DONATE_IDN", Payer.idn}, {"DONATE_TP", "4"}, {"AMT", "500"}});
        AppendRecord(dm.mpDonate, {{"DONATE_IDN", Payer.idn}, {"DONATE_TP", "4"}, {"AMT", "500"}});
        AppendRecord(dm.mpDonate, {{"DONATE_IDN", Spouse.idn}, {"DONATE_TP", "3"}, {"AMT", "100"}});
        AppendRecord(dm.mpDonate, {{"DONATE_IDN", Spouse.idn}, {"DONATE_TP", "3"}, {"AMT", "50"}});
        AppendRecord(dm.mpDonate, {{"DONATE_IDN", Payer.idn}, {"DONATE_TP", "9"}, {"AMT", "200"}});
        AppendRecord(dm.mpInsure,
                     {{"Holder_IDN", Payer.idn}, {"IDN", Student.idn}, {"INSURE_TP", "1"}, {"AMT", "1500"}});
        // The insured person is in the household but the holder is not, so these 900 stay out of
        // the student's 1500.
        AppendRecord(dm.mpInsure,
                     {{"Holder_IDN", Outsider}, {"IDN", Student.idn}, {"INSURE_TP", "1"}, {"AMT", "900"}});
        // A dependant may be the holder too. INSURE_TP 2 becomes kind 3, where type 1 becomes kind
        // 17, and the item goes to the insured person, not to the holder.
        AppendRecord(dm.mpInsure,
                     {{"Holder_IDN", Parent.idn}, {"IDN", Payer.idn}, {"INSURE_TP", "2"}, {"AMT", "700"}});
        // What the user typed: a premium of the student and a medical expense of
        // the taxpayer.
        AppendRecord(dm.mpDeduct, {{"DED_TP", "17"}, {"IDN", Student.idn}, {"AMT", "999"}});
        AppendRecord(dm.mpDeduct,
                     {{"DED_TP", "4"}, {"IDN", Payer.idn}, {"AMT", "123"}, {"DEDUCT_AMT", "123"}});
    }
};

TEST_F(DownloadMergeTest, ApplyTurnsDownloadsIntoEntries) {
    EnterDownloads();
    ApplyDownloadedData(*module);
    // Only the medical and disaster items get a deductible amount from the merge; the other
    // downloaded kinds show 0 there.
    EXPECT_EQ(Deductions(), (std::vector<std::string>{
                                "1 " + Payer.idn + " 200 0 Y",
                                "17 " + Student.idn + " 1500 0 Y",
                                "17 " + Student.idn + " 999 0 ",
                                "2 " + Spouse.idn + " 150 0 Y",
                                "3 " + Payer.idn + " 700 0 Y",
                                "4 " + Payer.idn + " 123 123 ",
                                "4 " + Payer.idn + " 5000 5000 Y",
                                "5 " + Payer.idn + " 10000 10000 Y",
                                "5 " + Payer.idn + " 10000 10000 Y",
                                "8 " + Payer.idn + " 500 0 Y",
                                "8 " + Payer.idn + " 500 0 Y",
                            }));
    TMemoryParsing& depnt = module->mpDepnt;
    ASSERT_TRUE(depnt.Locate({"IDN"}, {Student.idn}, true));
    EXPECT_EQ(TrimmedField(depnt, "SCHL"), "Y");
    EXPECT_EQ(FieldAmount(depnt, "DEP_EDU"), 30000_cur);
    EXPECT_EQ(TrimmedField(depnt, "EDU_DOWNLOAD"), "Y");
    // The school fee of this child is dropped without marking the record as downloaded.
    ASSERT_TRUE(depnt.Locate({"IDN"}, {Young.idn}, true));
    EXPECT_EQ(TrimmedField(depnt, "EDU_DOWNLOAD"), "");
    ASSERT_TRUE(depnt.Locate({"IDN"}, {Parent.idn}, true));
    EXPECT_EQ(TrimmedField(depnt, "DEP_DISAB"), "Y");
    EXPECT_EQ(TrimmedField(depnt, "DISAB_DOWNLOAD"), "Y");
    module->mpBasic.First();
    EXPECT_EQ(TrimmedField(module->mpBasic, "SPOUS_DISAB"), "Y");
    EXPECT_EQ(TrimmedField(module->mpBasic, "SPOUS_DISAB_DNLD"), "Y");
    // The taxpayer has no disability row, so the flag must not spill over from the spouse, whose
    // flag sits in the same record.
    EXPECT_EQ(TrimmedField(module->mpBasic, "PAYER_DISAB"), "");
    module->mpDeductTotal.First();
    EXPECT_EQ(FieldAmount(module->mpDeductTotal, "EDU"), 30000_cur);
}

// A second run has to replace its own earlier rows. If it only appended, the medical item of 5000
// would appear twice, and adding to the old total would turn 30000 of school fees into 60000.
TEST_F(DownloadMergeTest, RunTwiceGivesTheSameAsOnceAndKeepsTypedEntries) {
    EnterDownloads();
    ApplyDownloadedData(*module);
    const auto deductions = Deductions();
    const auto dependants = Records(module->mpDepnt);
    const auto basic = Records(module->mpBasic);
    const auto totals = Records(module->mpDeductTotal);
    ApplyDownloadedData(*module);
    EXPECT_EQ(Deductions(), deductions);
    EXPECT_EQ(Records(module->mpDepnt), dependants);
    EXPECT_EQ(Records(module->mpBasic), basic);
    EXPECT_EQ(Records(module->mpDeductTotal), totals);
}

// Uses mpInsure1, a different set from the mpInsure of the full merge. The holders in the
// household give 800 + 200 = 1000, and the outsider's 5000 is left out.
TEST_F(DownloadMergeTest, InsuranceOfASpouseOrDependantReplacesOnlyDownloadedItems) {
    TdmZVRMain& dm = *module;
    AppendRecord(dm.mpInsure1,
                 {{"Holder_IDN", Spouse.idn}, {"IDN", Parent.idn}, {"INSURE_TP", "1"}, {"AMT", "800"}});
    AppendRecord(dm.mpInsure1,
                 {{"Holder_IDN", Student.idn}, {"IDN", Parent.idn}, {"INSURE_TP", "1"}, {"AMT", "200"}});
    AppendRecord(dm.mpInsure1,
                 {{"Holder_IDN", Outsider}, {"IDN", Parent.idn}, {"INSURE_TP", "1"}, {"AMT", "5000"}});
    AppendRecord(dm.mpDeduct, {{"DED_TP", "17"}, {"IDN", Parent.idn}, {"AMT", "300"}});
    AddDownloadedInsurance(dm, Parent.idn, "1");
    // The repeated call must leave one item of 1000 beside the typed 300.
    AddDownloadedInsurance(dm, Parent.idn, "1");
    EXPECT_EQ(Deductions(),
              (std::vector<std::string>{"17 " + Parent.idn + " 1000 0 Y", "17 " + Parent.idn + " 300 0 "}));
    // Nothing of the kind: nothing changes.
    AddDownloadedInsurance(dm, Parent.idn, "2");
    EXPECT_EQ(Deductions().size(), 2u);
}

// A row counts when the insured person and the kind match and the holder belongs to the household:
// 400 + 100 = 500 for kind 03, without the outsider's 900.
TEST_F(DownloadMergeTest, PremiumsPaidByHoldersOfTheHousehold) {
    TdmZVRMain& dm = *module;
    AppendRecord(dm.mpDedDlList,
                 {{"DED_TP", "03"}, {"IDN", Parent.idn}, {"INS_IDN", Payer.idn}, {"DOWNLOAD_AMT", "400"}});
    AppendRecord(dm.mpDedDlList,
                 {{"DED_TP", "03"}, {"IDN", Parent.idn}, {"INS_IDN", Spouse.idn}, {"DOWNLOAD_AMT", "100"}});
    AppendRecord(dm.mpDedDlList,
                 {{"DED_TP", "03"}, {"IDN", Parent.idn}, {"INS_IDN", Outsider}, {"DOWNLOAD_AMT", "900"}});
    AppendRecord(dm.mpDedDlList,
                 {{"DED_TP", "17"}, {"IDN", Parent.idn}, {"INS_IDN", Payer.idn}, {"DOWNLOAD_AMT", "50"}});
    EXPECT_EQ(SumDownloadedPremiums(dm, Parent.idn, "03"), 500_cur);
    EXPECT_EQ(SumDownloadedPremiums(dm, Parent.idn, "17"), 50_cur);
    // The taxpayer appears in these rows only as a holder, and being a holder is not enough to be
    // given a sum.
    EXPECT_EQ(SumDownloadedPremiums(dm, Payer.idn, "03"), 0_cur);
}

} // namespace
