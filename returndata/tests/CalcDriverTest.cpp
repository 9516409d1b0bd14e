/*
 * Checks the whole computation from the household's tables to the amount due or refunded,
 * including the upkeep of linked items, login data and payment state around it. Tests fill dm
 * through home or SetSingleRecord, run RecalculateFully or CalculateAll, and read the totals from
 * dm.mpCalcAll through All. The driver may run a second pass when the first shows that the basic
 * income or the tax rate withdraws a deduction; state() tells whether it did. Login settings are
 * globals outside dm, so tests that change them hold a LoginStateGuard.
 */
#include "returndata/CalcDriver.h"
#include "returndata/tests/CalcFixture.h"

#include <string>

namespace {

constexpr const char* kPayer = "A100000001";

class CalcDriverTest : public CalcFixture {
protected:
    int64_t All(const char* field) { return Units(dm.mpCalcAll, field); }
};

// Restores the login state the tests change.
struct LoginStateGuard {
    // These globals outlive the fixture. Resetting them in a destructor also covers a test that
    // leaves early through a failed ASSERT, so the next test starts from the first-screen mode
    // with empty names.
    ~LoginStateGuard() {
        LoginMode = LoginModeFirstScreen;
        LoginHouseholdIDN.clear();
        LoginCertIDN.clear();
        LoginTaxpayerName.clear();
        TaxpayerName.clear();
        TaxpayerNameCode.clear();
    }
};

TEST_F(CalcDriverTest, EmptyReturn) {
    home.Payer(kPayer, "60");
    RecalculateFully(dm);
    EXPECT_EQ(Units(dm.mpTestCalc, "t1"), 0);
    // The standard deduction is granted even without income; the tax stays at 0 because nothing is
    // there to be taxed.
    EXPECT_EQ(Units(dm.mpDeductTotal, "COMMON"), 90000);
    EXPECT_EQ(All("c1"), 0);
    EXPECT_EQ(All("Pay"), 0);
    EXPECT_EQ(All("PayBack"), 0);
    EXPECT_EQ(Text(dm.mpUploadData, "STUS"), "0");
    EXPECT_EQ(dm.mpHint.FieldByName("Hint_7").Def().GetDisplayLabel(), "不補不退");
    EXPECT_FALSE(state().SecondPassRan);
}

TEST_F(CalcDriverTest, PaymentStateKeepsTheKindWhileTheDirectionStays) {
    // Salary 1000000, single: tax 47240; withholding 100000 gives a refund, none a payment.
    const struct {
        const char* before;
        int64_t withheld;
        const char* after;
    } cases[] = {
        {"3", 0, "2"},      {"5", 0, "5"},      {"I", 0, "I"},      {"6", 0, "6"},      {"0", 0, "2"},
        {"3", 100000, "3"}, {"4", 100000, "4"}, {"2", 100000, "4"}, {"5", 100000, "4"},
    };
    home.Payer(kPayer, "60").Income(kPayer, "1/1", 1000000);
    for (const auto& c : cases) {
        dm.mpIncom.First();
        dm.mpIncom.Edit();
        dm.mpIncom.SetFieldAsString("WH_TAX", std::to_string(c.withheld));
        dm.mpIncom.Post();
        // The earlier state is written just before the run, because the preceding case has left
        // its own result in this record.
        SetSingleRecord(dm.mpUploadData, {{"STUS", c.before}});
        RecalculateFully(dm);
        EXPECT_EQ(Text(dm.mpUploadData, "STUS"), c.after) << c.before << " " << c.withheld;
        // AMT has no sign: a refund of 52760 and a payment of 47240 are both positive, and the
        // state tells them apart.
        EXPECT_EQ(Units(dm.mpUploadData, "AMT"), c.withheld ? 100000 - 47240 : 47240);
    }
}

TEST_F(CalcDriverTest, BarcodeFilingKeepsItsGeneralPayment) {
    LoginStateGuard guard;
    home.Payer(kPayer, "60").Income(kPayer, "1/1", 1000000);
    // State 1 survives in 2D mode but becomes 2 under the household login. The bank type is kept
    // either way.
    for (const auto& [mode, after] : {std::pair{LoginMode2D, "1"}, std::pair{LoginModeHousehold, "2"}}) {
        LoginMode = mode;
        SetSingleRecord(dm.mpUploadData, {{"STUS", "1"}, {"BANK_TP", "3"}});
        RecalculateFully(dm);
        EXPECT_EQ(Text(dm.mpUploadData, "STUS"), after) << mode;
        EXPECT_EQ(Text(dm.mpUploadData, "BANK_TP"), "3") << mode;
    }
}

TEST_F(CalcDriverTest, EarlierYearsRepurchaseCreditsAreNotLimitedByTheTax) {
    home.Payer(kPayer, "60").Income(kPayer, "1/1", 1000000);
    SetSingleRecord(dm.mpRehouseSum, {{"AMT_lastYR", "50000"}, {"AMT_last2YR", "10000"}});
    RecalculateFully(dm);
    EXPECT_EQ(All("c1"), 47240);
    EXPECT_EQ(All("c3"), 60000);
    // The 60000 of earlier credits exceeds the tax of 47240, and the excess is refunded instead of
    // being cut off.
    EXPECT_EQ(All("PayBack"), 60000 - 47240);
    EXPECT_EQ(dm.mpHint.FieldByName("Hint_7").Def().GetDisplayLabel(), "應退還稅額");
}

TEST_F(CalcDriverTest, ThisYearsRepurchaseCreditUpToTheTax) {
    // 300000 + 600000 - 85000 - 218000 = 597000: 35240; without the sale the net is below 0,
    // so the credit is the whole tax and nothing is left to pay.
    home.Payer(kPayer, "60").Income(kPayer, "1/1", 300000);
    // The number is taken before the income is added, so it is the one that the sale item will
    // receive. The repurchase record needs it to point to that item.
    const int sale = home.NextSeqno();
    home.Income(kPayer, "9/1", 600000, {{"RebuyChk", "1"}}).Rehouse("1050501", sale);
    RecalculateFully(dm);
    EXPECT_EQ(Units(dm.mpRehouseSum, "AMT"), 35240);
    EXPECT_EQ(All("c3"), 35240);
    EXPECT_EQ(All("Pay"), 0);
    EXPECT_EQ(All("PayBack"), 0);
}

TEST_F(CalcDriverTest, WithoutTaxOnlyEarlierCreditsCount) {
    home.Payer(kPayer, "60");
    SetSingleRecord(dm.mpRehouseSum, {{"AMT_lastYR", "5000"}});
    RecalculateFully(dm);
    // The tax is 0, yet the credit from last year is still paid out in full.
    EXPECT_EQ(All("c3"), 5000);
    EXPECT_EQ(All("PayBack"), 5000);
}

TEST_F(CalcDriverTest, NoMainlandIncomeNoMainlandCredit) {
    home.Payer(kPayer, "60").Income(kPayer, "1/1", 1000000);
    SetSingleRecord(dm.mpMainland, {{"Mainland_E", "30000"}});
    RecalculateFully(dm);
    EXPECT_EQ(Units(dm.mpMainland, "Mainland_A"), 0);
    EXPECT_EQ(Units(dm.mpMainland, "Mainland_F"), 0);
    // The tax paid on the mainland is input and stays on record; without mainland income it just
    // produces no credit.
    EXPECT_EQ(Units(dm.mpMainland, "Mainland_E"), 30000);
    EXPECT_EQ(All("c6"), 0);
}

TEST_F(CalcDriverTest, BasicIncomeOfExactlyTheDeductionKeepsThePreschoolDeduction) {
    // 500000 - 170000 - 243000 = 87000 at 5 %; 87000 + 6613000 = 6700000 is not above the deduction.
    home.Payer(kPayer, "60").Dependant("C", "C300000003", "103").Income(kPayer, "1/1", 500000);
    home.BasicItem(kPayer, "4/1", 6613000);
    RecalculateFully(dm);
    EXPECT_EQ(Units(dm.mpBasicImcomTot, "BASE_INCOM"), 6700000);
    EXPECT_FALSE(state().ChildDedBarred);
    EXPECT_FALSE(state().SecondPassRan);
    EXPECT_EQ(Units(dm.mpDeductTotal, "CHILD_DED"), 25000);
    // One unit more withdraws it in the second pass.
    SetSingleRecord(dm.mpBasicImcom, {{"INCM_AMT", "6613001"}});
    CalculateAll(dm);
    EXPECT_TRUE(state().ChildDedBarred);
    EXPECT_TRUE(state().SecondPassRan);
    EXPECT_EQ(Units(dm.mpDeductTotal, "CHILD_DED"), 0);
    // Withdrawing the preschool deduction raises the net income by its 25000, which shows that the
    // second pass recomputed the regular tax lines as well.
    EXPECT_EQ(Units(dm.mpTestCalc, "t4"), 87000 + 25000);
}

TEST_F(CalcDriverTest, ItemsLinkedToDeletedIncomeGo) {
    home.Payer(kPayer, "60").Income(kPayer, "9/1", 100000); // Seqno 1
    // Income 77 does not exist, so this 4/1 item goes. The 4/3 item has no link and stays, and so
    // does the 1/1 item, although its link 78 leads nowhere either.
    home.BasicItem(kPayer, "4/1", 10, {{"ImcomSeqno", "77"}})
        .BasicItem(kPayer, "4/2", 20, {{"ImcomSeqno", "1"}})
        .BasicItem(kPayer, "4/3", 30)
        .BasicItem(kPayer, "1/1", 40, {{"ImcomSeqno", "78"}});
    home.Rehouse("1050101", 77).Rehouse("1050102", 1).Rehouse("1040101", 79);
    RecalculateFully(dm);
    std::vector<std::string> basic;
    for (int i = 0; i < dm.mpBasicImcom.GetRecordCount(); ++i) {
        dm.mpBasicImcom.MoveTo(i);
        basic.push_back(dm.mpBasicImcom.GetFieldAsString("INCM_AMT"));
    }
    // The expected order is that of the item codes, 1/1 before 4/2 and 4/3, not the order in which
    // they were added.
    EXPECT_EQ(basic, (std::vector<std::string>{"40", "20", "30"}));
    // The 105 sale of a deleted item goes in the driver, the 104 one in the repurchase step.
    ASSERT_EQ(dm.mpRehouse.GetRecordCount(), 1);
    EXPECT_EQ(Text(dm.mpRehouse, "SALE_YR"), "1050102");
}

TEST_F(CalcDriverTest, DonationsInKindBecomeBasicIncomeItems) {
    home.Payer(kPayer, "60").Income(kPayer, "1/1", 1000000);
    home.Deduction(kPayer, 15, 5000).Deduction(kPayer, 16, 7000);
    // These leftovers show that the 3/x items follow the deductions: the stale 999 disappears, and
    // the 1 is replaced by the donation of 7000.
    home.BasicItem("", "3/1", 999).BasicItem("", "3/3", 1);
    RecalculateFully(dm);
    const auto item = [&](const char* format) -> std::string {
        if (!dm.mpBasicImcom.Locate({"INCM_CODE0", "INCM_CODE1"}, {"3", format}, true))
            return "none";
        return dm.mpBasicImcom.GetFieldAsString("INCM_AMT");
    };
    EXPECT_EQ(item("1"), "none"); // no donation of land
    EXPECT_EQ(item("2"), "5000");
    EXPECT_EQ(item("3"), "7000");
}

TEST_F(CalcDriverTest, PropertyIncomeOfEachPersonIsWrittenBack) {
    home.Payer(kPayer, "60").Spouse("B200000002", "60").Dependant("0", "C300000003", "80");
    home.Income(kPayer, "9/1", 100).Income(kPayer, "E/6", 20).Income("B200000002", "F/1", 3000);
    home.Income("C300000003", "G/1", 40000).Income("C300000003", "1/1", 500000);
    RecalculateFully(dm);
    // The kinds 9, E, F and G count as property income, here 100 + 20. The dependant's salary of
    // 500000 is not part of the 40000 below.
    EXPECT_EQ(Units(dm.mpBasic, "PAYER_PROC_INCM"), 120);
    EXPECT_EQ(Units(dm.mpBasic, "SPOUS_PROC_INCM"), 3000);
    EXPECT_EQ(Units(dm.mpDepnt, "PROC_INCM"), 40000);
    // This is the sum over the household: 120 + 3000 + 40000.
    EXPECT_EQ(Units(dm.mpDeductTotal, "PROP_LIM"), 43120);
}

TEST_F(CalcDriverTest, ComputationAskedForWhileOneRunsFollowsIt) {
    // A handler run by the one moment the computation lets events run changes
    // the salary and asks for a recompute.
    struct ReentrantUserInterface : ScriptedUserInterface {
        TdmZVRMain* module = nullptr;
        bool sawRunning = false;
        void ProcessPendingEvents() override {
            if (module == nullptr)
                return;
            TdmZVRMain& dm = *module;
            // Clearing the pointer first makes the handler act once. The computation that follows
            // may let events run again, and it must not ask for yet another one.
            module = nullptr;
            sawRunning = CalculationRunning(dm);
            dm.mpIncom.First();
            dm.mpIncom.Edit();
            dm.mpIncom.SetFieldAsString("INCM_AMT", "2000000");
            dm.mpIncom.Post();
            // This call comes while the outer computation is running, so it is noted and carried
            // out afterwards, not nested inside.
            CalculateAll(dm);
        }
    };
    home.Payer(kPayer, "60").Income(kPayer, "1/1", 1000000);
    auto reentrant = std::make_unique<ReentrantUserInterface>();
    // The reference stays usable after the move because the object itself does not move; the
    // installed interface keeps it alive.
    ReentrantUserInterface& events = *reentrant;
    std::unique_ptr<UserInterface> previous = InstallUserInterface(std::move(reentrant));
    events.module = &dm;
    CalculateAll(dm);
    // The result is copied out before the old interface is put back, since that call gives up the
    // test's interface and destroys it.
    const bool sawRunning = events.sawRunning;
    InstallUserInterface(std::move(previous));
    EXPECT_TRUE(sawRunning);
    EXPECT_FALSE(CalculationRunning(dm));
    // The second computation saw the new salary: 2000000 - 85000 - 218000 = 1697000 at 20 %.
    EXPECT_EQ(All("c1"), 209400);
}

TEST_F(CalcDriverTest, FilingNumberAndAddressOfTheLastUploadGoOnlyIntoEmptyFields) {
    LoginStateGuard guard;
    LoginMode = LoginModeHousehold;
    LoginHouseholdIDN = kPayer;
    // "%1s%2s%2s%3s%60s": HSN, TOWN, VILL, LIN, ADDR right-aligned.
    dm.WriteSetting(std::string("PfnAddr-") + kPayer, "105;PFN0001;A0102  5" + std::string(57, ' ') + "XYZ");
    home.Payer(kPayer, "60");
    RecalculateFully(dm);
    EXPECT_EQ(Text(dm.mpUploadData, "PFN"), "PFN0001");
    EXPECT_EQ(Text(dm.mpBasic, "HSN") + Text(dm.mpBasic, "TOWN") + Text(dm.mpBasic, "VILL"), "A0102");
    EXPECT_EQ(Text(dm.mpBasic, "LIN"), "5");
    EXPECT_EQ(Text(dm.mpBasic, "ADDR"), "XYZ");
    // An address and a filing number written since stay.
    SetSingleRecord(dm.mpBasic, {{"HSN", "B"}, {"TOWN", ""}, {"VILL", ""}, {"LIN", ""}, {"ADDR", "MINE"}});
    SetSingleRecord(dm.mpUploadData, {{"PFN", "NEW"}});
    RecalculateFully(dm);
    EXPECT_EQ(Text(dm.mpBasic, "HSN"), "B");
    // A single filled part marks the whole address as present. Filling the empty ones would mix
    // two addresses.
    EXPECT_EQ(Text(dm.mpBasic, "TOWN"), "");
    EXPECT_EQ(Text(dm.mpBasic, "ADDR"), "MINE");
    EXPECT_EQ(Text(dm.mpUploadData, "PFN"), "NEW");
}

TEST_F(CalcDriverTest, SettingOfAnotherYearChangesNothing) {
    LoginStateGuard guard;
    LoginMode = LoginModeHousehold;
    LoginHouseholdIDN = kPayer;
    // The leading year is 104, while the passing case above uses 105, so neither the filing number
    // nor the address is taken over.
    dm.WriteSetting(std::string("PfnAddr-") + kPayer, "104;PFN0001;A0102  5XYZ");
    home.Payer(kPayer, "60");
    RecalculateFully(dm);
    EXPECT_EQ(Text(dm.mpUploadData, "PFN"), "");
    EXPECT_EQ(Text(dm.mpBasic, "HSN"), "");
}

TEST_F(CalcDriverTest, TaxpayerOfTheLogin) {
    LoginStateGuard guard;
    home.Payer(kPayer, "60", {{"NMCODE", "OLD"}});
    LoginMode = LoginModeHousehold; // no recorded name: nothing changes
    RecalculateFully(dm);
    EXPECT_EQ(Text(dm.mpBasic, "IDN"), kPayer);
    LoginMode = LoginModeFinancialCert;
    TaxpayerName = "CERTNAME";
    LoginCertIDN = "Z123456789";
    TaxpayerNameCode = "  ";
    CalculateAll(dm);
    EXPECT_EQ(Text(dm.mpBasic, "TAX_PAYER"), "CERTNAME");
    EXPECT_EQ(Text(dm.mpBasic, "IDN"), "Z123456789");
    // A name code of blanks counts as absent and leaves the old one, while the name and the ID of
    // the certificate are taken over.
    EXPECT_EQ(Text(dm.mpBasic, "NMCODE"), "OLD");
    TaxpayerNameCode = "0x4142";
    CalculateAll(dm);
    EXPECT_EQ(Text(dm.mpBasic, "NMCODE"), "0x4142");
}

TEST_F(CalcDriverTest, ALoginWithoutAnIdLeavesTheTaxpayerAndTheItems) {
    LoginStateGuard guard;
    LoginMode = LoginModeInternet; // no certificate login has filled the signing control
    home.Payer(kPayer, "60").Income(kPayer, "1/1", 1000000);
    RecalculateFully(dm);
    // The second run starts from what the first left behind, so an ID emptied or an item dropped
    // in the first would show here.
    RecalculateFully(dm);
    EXPECT_EQ(Text(dm.mpBasic, "IDN"), kPayer);
    EXPECT_EQ(dm.mpIncom.GetRecordCount(), 1);
    EXPECT_EQ(All("c1"), 47240);
    dm.gcaMain.CertUserName = "CERT";
    dm.gcaMain.CertUserIDN = kPayer;
    CalculateAll(dm);
    EXPECT_EQ(Text(dm.mpBasic, "TAX_PAYER"), "CERT");
}

TEST_F(CalcDriverTest, SecondPassWithoutRecomputationWithoutMainlandLeavesTheWaysOwnLines) {
    // Way C reaches 20 % (900000 + 600000 mainland salary - 85000 - 128000 = 1287000); without
    // mainland income every way stays below 20 %, so only the ways run again, and the spouse's
    // line without mainland income keeps its exclusion (200000 - 80000), unlike the
    // recomputation without mainland income (200000).
    home.Payer(kPayer, "60").Spouse("B200000002", "60");
    home.Income(kPayer, "1/1", 900000).Income(kPayer, "1/7", 600000).Income("B200000002", "1/1", 100000);
    home.Income("B200000002", "3/1", 60000, {{"BAN", "55555555"}})
        .Income("B200000002", "3/19", 40000, {{"BAN", "55555555"}});
    CalculateAll(dm);
    EXPECT_TRUE(state().HighRateWay[WayC]);
    // This flag set being all false is what keeps the computation without mainland income from
    // running again.
    EXPECT_EQ(state().HighRateFlagsNoML, (TWayFlags{false, false, false, false, false}));
    EXPECT_TRUE(state().SecondPassRan);
    // The 120000 is the line the ways wrote, 100000 + 60000 + 40000 less 80000. A value of 200000
    // would mean that the other recomputation had overwritten it.
    EXPECT_EQ(Units(dm.mpTestCalc, "d1_NoML"), 120000);
}

} // namespace
