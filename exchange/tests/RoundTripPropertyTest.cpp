// Households made by a small generator, each saved as a return record file,
// loaded and computed again: the computed figures stay what they were.
#include "ZVRIOFixture.h"
#include "helpers/ZVRLoginState.h"
#include "returndata/CalcDriver.h"
#include "returndata/SaleRepurchase.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

// Seeds run from 1 to this number, one household for each, so the seed printed with a failure is
// enough to make that household again with the same standard library.
constexpr int HouseholdCount = 300;

const std::string PayerIDN = "A123456789";
const std::string SpouseIDN = "B223456789";
// Taken by the number of persons so far, modulo 3. With at most three dependants in a household,
// no ID is used twice.
const char* const DependantIDNs[] = {"C123456789", "D123456789", "E123456789"};

// One household drawn from the seed, and what it holds, for the failure text.
class THouseholdGenerator {
public:
    // The seed fixes each later draw, so the same seed and the same order of calls give the same
    // household. The module is only referred to and must outlive the generator.
    THouseholdGenerator(TdmZVRMain& dm, unsigned seed) : dm_(dm), random_(seed) {}

    // Persons() has to run first, because the item methods draw their owner from the list it
    // fills. Each draw moves the one random sequence on, so adding, removing or reordering a draw
    // changes what the seeds produce.
    void Make() {
        // Items read from another program's file may be numbered from 0.
        if (Chance(30)) {
            // The counter otherwise starts at 1, so this gives the first income item the number 0.
            seqno_ = 0;
            about_ << "items from 0; ";
        }
        Persons();
        // At least one income item is made, while the other kinds of item may be missing
        // altogether.
        const int items = Pick(1, 7);
        for (int i = 0; i < items; ++i)
            IncomeItem();
        // The count is drawn once, in the loop's initializer. Drawing it in the condition would
        // draw again on each round.
        for (int i = Pick(0, 4); i > 0; --i)
            DeductionItem();
        for (int i = Pick(0, 3); i > 0; --i)
            Investment();
        EarlierRepurchases();
        BasicIncome();
        MainlandCredit();
    }
    std::string Description() const { return about_.str(); }

private:
    // Both bounds are included, and low must not exceed high. The distribution is made anew for
    // each call, so the whole state of the sequence is in random_.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    // Of the numbers 1 to 100, exactly percent of them pass: Chance(30) is true for 1 to 30.
    bool Chance(int percent) { return Pick(1, 100) <= percent; }
    // Whole thousands: Amount(10, 1500) gives texts from "10000" to "1500000".
    std::string Amount(int low, int high) { return std::to_string(Pick(low, high) * 1000); }
    // A birth year as the pages keep it: three digits.
    std::string Year(int low, int high) {
        const std::string year = std::to_string(Pick(low, high));
        // Fills with zeros on the left, so 40 becomes "040" and 104 stays "104". The year must
        // have at most three digits, or the unsigned subtraction would wrap.
        return std::string(3 - year.size(), '0') + year;
    }
    // Needs at least one person in the list, since an empty one would ask Pick for the range 0 to
    // -1.
    const std::string& Someone() { return persons_[static_cast<size_t>(Pick(0, int(persons_.size()) - 1))]; }

    void Persons() {
        const std::string birth = Year(40, 80);
        // The same birth text goes into the basic record and the list of all persons, so the two
        // agree before the save.
        SetSingle(dm_.mpBasic, {{"TAX_PAYER", "王大明"}, {"IDN", PayerIDN}, {"BIRTH", birth}});
        AppendRecord(dm_.mpAllDepnts, {{"TITLE", "A"}, {"NM", "王大明"}, {"IDN", PayerIDN}, {"YR", birth}});
        persons_ = {PayerIDN};
        // Three equally likely households: 0 falls to the default and has no spouse, 1 has a
        // complete one, 2 one without an ID.
        switch (Pick(0, 2)) {
        case 1: {
            const std::string year = Year(40, 80);
            SetSingle(dm_.mpBasic, {{"SPOUS", "林美麗"}, {"SPOUS_IDN", SpouseIDN}, {"SPOUS_BIRTH", year}});
            AppendRecord(dm_.mpAllDepnts,
                         {{"TITLE", "B"}, {"NM", "林美麗"}, {"IDN", SpouseIDN}, {"YR", year}});
            // From here on, items may also be drawn for the spouse.
            persons_.push_back(SpouseIDN);
            about_ << "spouse; ";
            break;
        }
        case 2:
            // Saved while the spouse's ID was still to be entered.
            SetSingle(dm_.mpBasic, {{"SPOUS", "林美麗"}, {"SPOUS_BIRTH", "070"}});
            // This spouse enters neither persons_ nor mpAllDepnts, so no item can belong to
            // someone without an ID.
            about_ << "spouse without ID; ";
            break;
        default:
            break;
        }
        for (int i = Pick(0, 3); i > 0; --i) {
            // With the taxpayer alone the size is 1, so the dependants take places 1, 2 and 0.
            // With a spouse it starts at 2 and they take 2, 0 and 1.
            const std::string idn = DependantIDNs[persons_.size() % 3];
            // The countdown mixes both groups: three dependants have i = 3, 2, 1 and so the titles
            // "1", "9", "1", with late, early and late birth years.
            const std::string year = i % 2 ? Year(90, 104) : Year(20, 40);
            const std::string title = i % 2 ? "1" : "9";
            // Dependants are kept in two sets, which must get the same record. The taxpayer and
            // spouse are added to mpAllDepnts only.
            for (TMemoryParsing* set : {&dm_.mpDepnt, &dm_.mpAllDepnts})
                AppendRecord(
                    *set, {{"TITLE", title}, {"NM", "陳" + std::to_string(i)}, {"IDN", idn}, {"YR", year}});
            persons_.push_back(idn);
            about_ << "dependant " << title << "/" << year << "; ";
        }
    }

    void IncomeItem() {
        static const std::pair<const char*, const char*> codes[] = {{"1", "1"}, {"2", "1"}, {"3", "1"},
                                                                    {"5", "1"}, {"5", "2"}, {"9", "1"}};
        const auto [kind, format] = codes[Pick(0, 5)];
        const std::string idn = Someone();
        const std::string amount = Amount(10, 1500);
        // The number also goes into BAN and LOSN, which keeps the items of a household apart: item
        // 3 gets BAN 12345673.
        const int seqno = seqno_++;
        // The second chance is drawn only for kind 9, so other kinds use up no draw here.
        const bool rebuy = std::string(kind) == "9" && Chance(60);
        // The members of a braced list are evaluated from left to right, so the draws inside it
        // happen in a fixed order. DEPR and REPAIR are drawn for kind 5 and left empty otherwise.
        AppendRecord(dm_.mpIncom, {{"INCM_CODE0", kind},
                                   {"INCM_CODE1", format},
                                   {"IDN", idn},
                                   {"BAN", std::to_string(12345670 + seqno)},
                                   {"LOSN", "所得" + std::to_string(seqno)},
                                   {"INCM_AMT", amount},
                                   {"WH_TAX", std::to_string(Pick(0, 30) * 100)},
                                   {"Seqno", std::to_string(seqno)},
                                   {"RebuyChk", rebuy ? "1" : "0"},
                                   {"DEPR", std::string(kind) == "5" ? Amount(0, 20) : ""},
                                   {"REPAIR", std::string(kind) == "5" ? Amount(0, 20) : ""}});
        about_ << "income " << kind << "/" << format << " " << amount << (rebuy ? " rebuy" : "");
        if (rebuy) {
            // ImcomSeqno repeats the item's Seqno and is what ties the repurchase to its income
            // item.
            AppendRecord(dm_.mpRehouse, {{"SALE_YR", "1050301"},
                                         {"REBUY_YR", "1050901"},
                                         {"SALE_PRICE", "5000000"},
                                         {"REBUY_PRICE", "8000000"},
                                         {"ImcomSeqno", std::to_string(seqno)}});
            // The repurchase taken back by a later change of the item, as the
            // income page does it (an item numbered 0 owns no record there).
            if (seqno != 0 && Chance(30)) {
                WithdrawSaleRepurchase(dm_.mpIncom, dm_.mpRehouse, std::to_string(seqno));
                about_ << " withdrawn";
            }
        }
        about_ << "; ";
    }

    void DeductionItem() {
        static const int kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 15};
        // The upper bound is the last place of the array, so a kind added to the list needs a
        // higher bound here as well.
        const int kind = kinds[Pick(0, 8)];
        std::string amount = Amount(1, 200);
        std::string landNo, reg;
        // Only this kind fills LAND_NO and LAND_REG. The amount drawn above is replaced, though
        // its draw stays spent.
        if (kind == 6) {
            // Loan interest on a house registered as the home or not, with
            // its date written whole or as a short text.
            amount = Amount(100, 400);
            landNo = Chance(50) ? "1020315" : std::to_string(Pick(1, 999));
            reg = Chance(70) ? "1" : "0";
        }
        AppendRecord(dm_.mpDeduct, {{"DED_TP", std::to_string(kind)},
                                    {"IDN", Someone()},
                                    {"AMT", amount},
                                    {"LAND_NO", landNo},
                                    {"LAND_REG", reg},
                                    {"LAND_ADD", kind == 7 ? "台北市中山路1號" : ""},
                                    {"RECER_BAN", kind == 15 ? "1234" : ""},
                                    {"RECER_NM", kind == 15 ? "某基金會" : ""}});
        about_ << "deduction " << kind << " " << amount << (landNo.empty() ? "" : " " + landNo + reg) << "; ";
    }

    void Investment() {
        const std::string year = std::to_string(Pick(101, 105));
        const std::string mark = Chance(50) ? "K" : "N";
        // One draw fills both T_CTX and UN_CTX, so the two amounts start out equal.
        const std::string unused = Amount(1, 300);
        AppendRecord(dm_.mpInvest, {{"IDN", Someone()},
                                    {"CO", "公司"},
                                    {"BAN", std::to_string(20000000 + Pick(0, 9999))},
                                    {"DOCU_NO", std::to_string(Pick(1, 9999))},
                                    {"GET_DATE", year},
                                    {"NEW_INVEST", mark},
                                    {"T_CTX", unused},
                                    {"UN_CTX", unused}});
        about_ << "investment " << year << mark << " " << unused << "; ";
    }

    // Items of the basic (minimum) tax: overseas income and insurance payments.
    void BasicIncome() {
        static const char* const codes[][2] = {{"6", "1"}, {"1", "2"}, {"2", "1"}};
        for (int i = Pick(0, 2); i > 0; --i) {
            // Binds to a row of two texts, the code and its sub-code, so the pair is drawn
            // together and not mixed with another row.
            const auto& [kind, sub] = codes[Pick(0, 2)];
            const std::string amount = Amount(100, 8000);
            AppendRecord(dm_.mpBasicImcom, {{"INCM_CODE0", kind},
                                            {"INCM_CODE1", sub},
                                            {"IDN", Someone()},
                                            {"RVNU_AMT", amount},
                                            {"INCM_AMT", amount},
                                            {"ImcomSeqno", "0"}});
            about_ << "basic income " << kind << "/" << sub << " " << amount << "; ";
        }
    }

    // Tax paid in the mainland on mainland income.
    void MainlandCredit() {
        // About four households in five have no such record values.
        if (!Chance(20))
            return;
        const std::string paid = Amount(1, 80);
        SetSingle(dm_.mpMainland, {{"Mainland_A", Amount(100, 900)},
                                   {"Mainland_B", Amount(100, 200)},
                                   {"Mainland_C", Amount(10, 90)},
                                   {"Mainland_D", Amount(10, 100)},
                                   {"Mainland_E", paid},
                                   {"Mainland_F", paid}});
        about_ << "mainland credit " << paid << "; ";
    }

    // Houses sold in the two years before, with the tax amounts of their
    // sale year, as the repurchase page takes them.
    void EarlierRepurchases() {
        static const std::pair<const char*, const char*> years[] = {{"104", "_lastYR"}, {"103", "_last2YR"}};
        // Each year is drawn on its own, so a household may have both sales, one or neither.
        for (const auto& [year, suffix] : years) {
            if (!Chance(30))
                continue;
            AppendRecord(dm_.mpRehouse, {{"SALE_YR", std::string(year) + "0601"},
                                         {"REBUY_YR", "1050201"},
                                         {"SALE_PRICE", "4000000"},
                                         {"REBUY_PRICE", "6000000"},
                                         {"ImcomSeqno", "0"}});
            // withGain is set before it bounds the second draw, so the difference is never
            // negative: 150 and 60 give 150000, 60000 and 90000.
            const int withGain = Pick(20, 200), withoutGain = Pick(0, withGain);
            const std::string s(suffix);
            // The suffix makes field names such as PRE_HOUSE_AMT_lastYR. The joined strings are
            // temporaries that live until the end of this statement, so their c_str() pointers
            // must not be kept longer.
            SetSingle(dm_.mpRehouseSum,
                      {{("PRE_HOUSE_AMT" + s).c_str(), std::to_string(withGain * 1000)},
                       {("PRE_AMT" + s).c_str(), std::to_string(withoutGain * 1000)},
                       {("AMT" + s).c_str(), std::to_string((withGain - withoutGain) * 1000)}});
            about_ << "repurchase of " << year << "; ";
        }
    }

    TdmZVRMain& dm_;
    std::mt19937 random_;
    // IDs an item may be drawn for; the taxpayer is the first.
    std::vector<std::string> persons_;
    int seqno_ = 1;
    std::ostringstream about_;
};

class RoundTripPropertyTest : public ZVRIOFixture {
protected:
    // These are globals shared with the code under test, so they are set anew for each test.
    RoundTripPropertyTest() {
        LoginMode = LoginModeCitizenCard;
        DownloadIncomeCount = 0;
        LastIncomSeqno = 0;
    }
    ~RoundTripPropertyTest() override { LoginMode = LoginModeInternet; }

    // Every field of the two computed records, as "set FIELD=value".
    std::vector<std::string> Figures() {
        // The sets and their fields are walked in a fixed order, so two calls give lists that can
        // be compared by place. Blanks around a value are trimmed and do not count as a
        // difference.
        std::vector<std::string> figures;
        for (TMemoryParsing* set : {&module->mpCalcAll, &module->mpTestCalc}) {
            set->First();
            for (int f = 0; f < set->FieldDefs().Count(); ++f) {
                const std::string& field = set->FieldDefs()[f].GetFieldName();
                figures.push_back(std::string(set == &module->mpCalcAll ? "mpCalcAll " : "mpTestCalc ") +
                                  field + "=" + std::string(TrimBlanks(set->GetFieldAsString(field))));
            }
        }
        return figures;
    }
};

TEST_F(RoundTripPropertyTest, ASavedAndLoadedHouseholdComputesTheSameFigures) {
    for (unsigned seed = 1; seed <= HouseholdCount; ++seed) {
        // The generator appends records, so those of the previous household have to go first.
        module->ClearAllRecords();
        THouseholdGenerator household(*module, seed);
        household.Make();
        // The figures before the save come from the same full computation as those after the load,
        // which leaves the saved inputs as what can make them differ.
        RecalculateFully(*module);
        const std::vector<std::string> before = Figures();
        TMemoryFile work;
        ASSERT_TRUE(io->SaveFile(work.Path(), false));
        // Emptied so that a value the file does not carry cannot survive in memory and hide the
        // loss.
        module->ClearAllRecords();
        ASSERT_TRUE(io->LoadFile(work.Path())) << household.Description();
        RecalculateFully(*module);
        const std::vector<std::string> after = Figures();
        // Stops on unequal lengths, since the loop below reads both lists by the same index.
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(before[i], after[i]) << "household " << seed << ": " << household.Description();
        // All differing figures of one household are listed, then the run ends, so that later
        // households do not bury the first failure.
        if (HasFailure())
            break;
    }
}

} // namespace
