// The rules of the family download and re-download dialogs, as tables.
#include "exchange/widgets/DownldDepRules.h"

#include "helpers/ZVRFolders.h"
#include "helpers/tests/TestFolder.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The last two steps of a case are equal where a method has reached its end: dmFinancialCert goes
// 1, 2 and stays at 2, while dmCitizenCard is at 2 after one advance. dmChoosing and dmSavedFile
// do not move from 0.
TEST(DepSteps, EachMethodAdvancesToItsDownloadStepAndStays) {
    struct Case {
        int method;
        std::vector<int> steps; // after each advance
    } cases[] = {
        {dmCitizenCard, {2, 2}},
        {dmFinancialCert, {1, 2, 2}},
        {dmHealthCard, {1, 1}},
        {dmQueryCode, {1, 1}},
        {dmChoosing, {0}},
        {dmSavedFile, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // New for each case, since the counters would otherwise carry over from the method before.
        TDepSteps steps;
        for (int expected : c.steps) {
            AdvanceDepStep(steps, c.method);
            EXPECT_EQ(DepStepOf(steps, c.method), expected);
        }
    }
    TDepSteps steps;
    AdvanceDepStep(steps, dmFinancialCert);
    // The sum checks in one line that the other three counters still have their starting 0.
    EXPECT_EQ(steps.card + steps.health + steps.query, 0) << "one method's step moves only";
}

// In the table -1 means that nothing is chosen in that list. The two lists number their entries
// differently: dmHealthCard is 3 among the downloads but 4 among the imports, so an index means
// nothing without its list.
TEST(DepChoice, TheFirstRuleThatAppliesDecides) {
    struct Case {
        int download, import, method;
    } cases[] = {
        {0, -1, dmCitizenCard}, {-1, 0, dmCitizenCard},   {1, -1, dmFinancialCert}, {-1, 1, dmFinancialCert},
        {-1, 2, dmTaxOfficeFile}, {-1, 3, dmSavedFile},   {2, -1, dmQueryCode},     {3, -1, dmHealthCard},
        {-1, 4, dmHealthCard},    {-1, -1, dmChoosing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DepMethodOfChoice(c.download, c.import), c.method) << c.download << "/" << c.import;
}

// Each argument is the position in one of three lists, and 0 in all of them gives -1. The
// positions are looked up, not shifted by a fixed amount: in the first list 1 gives 8, but 6 gives
// 33.
TEST(DepIssuers, TheListsGiveTheTableIndexesAndNoChoiceGivesNone) {
    EXPECT_EQ(DepIssuerIndexOf(1, 0, 0), 8);   // 土地銀行
    EXPECT_EQ(DepIssuerIndexOf(6, 0, 0), 33);  // 臺灣企銀
    EXPECT_EQ(DepIssuerIndexOf(0, 1, 0), 10);  // 元大證券
    EXPECT_EQ(DepIssuerIndexOf(0, 23, 0), 108); // 大昌證券
    EXPECT_EQ(DepIssuerIndexOf(0, 0, 1), 17);  // 南山人壽
    EXPECT_EQ(DepIssuerIndexOf(0, 0, 0), -1);
    EXPECT_EQ(DepIssuerIndexOf(-1, 3, 0), -1) << "a list never touched leaves no index";
    // Without an issuer the code is empty, never one left by an earlier probe.
    EXPECT_EQ(DepIssuerCodeOf(-1, "0D009"), "");
    // The second argument is the code known so far. It is replaced when the index has a code of
    // its own, as with 101 and 51, and kept when it has none, as with 13.
    EXPECT_EQ(DepIssuerCodeOf(101, ""), "YUANTA");
    EXPECT_EQ(DepIssuerCodeOf(51, ""), "01");
    EXPECT_EQ(DepIssuerCodeOf(13, "0B013"), "0B013") << "an index without a code keeps the code";
    EXPECT_EQ(DepProbeModuleOf(-1), TDepProbeModule::CertAuthority);
    EXPECT_EQ(DepProbeModuleOf(51), TDepProbeModule::P7Client);
    EXPECT_EQ(DepProbeModuleOf(101), TDepProbeModule::ETax);
}

// A row gives the index probed and its result, then the index to go on with. The fallbacks run
// both ways: 10 with 3017 goes to 101, and 101 with 0xE0000005 goes back to 10; 34 and 106 are
// paired likewise. An unchanged index with found false means that there is no other one to try.
// Between the two rows for 10, reDownload changes the message but not the index.
TEST(DepProbe, FallBacksMoveTheIndexAndNameTheTextShown) {
    using M = TDepProbeOutcome;
    struct Case {
        int index;
        uint32_t result;
        bool reDownload;
        bool found;
        int next;
        M::Message message;
    } cases[] = {
        {8, 0, false, true, 8, M::None},
        {10, 3017, false, false, 101, M::None},
        {10, 3017, true, false, 101, M::ETaxText},
        {34, 3021, false, false, 106, M::None},
        {16, 3022, false, false, 103, M::None},
        {8, 3017, false, false, 8, M::CertAuthorityText}, // 3017 of another issuer
        {8, 3016, false, false, 51, M::None},
        {-1, 3005, false, false, -1, M::CertAuthorityText},
        {51, 5, false, false, 51, M::None},
        {101, 0xE0000005, false, false, 10, M::None},
        {106, 0xE0000005, false, false, 34, M::None},
        {104, 0xE0000005, false, false, 104, M::None},
        {101, 0xE0000001, false, false, 101, M::ETaxText},
    };
    for (const Case& c : cases) {
        // Index and result together name the row in a failure; the two rows for 10 and 3017 share
        // a name and differ only in reDownload.
        SCOPED_TRACE(std::to_string(c.index) + "/" + std::to_string(c.result));
        const TDepProbeOutcome outcome = AfterDepProbe(c.index, c.result, c.reDownload);
        EXPECT_EQ(outcome.found, c.found);
        EXPECT_EQ(outcome.index, c.next);
        EXPECT_EQ(outcome.message, c.message);
    }
}

// Three of the cases spoil two entries at once and expect the message of the earlier check: with
// no person chosen and no household number, the person is asked for first. Swapping two checks in
// the rules would make such a case fail.
TEST(DepQueryCode, TheChecksRunInOrder) {
    // Passes all the checks, as the first case shows. The birth date 0750530 turns into a format
    // error as 0751340, where month and day read 13 and 40.
    const TQueryCodeEntry full{true, "A1234567", 0, "0750530", "ABCDE", "12345"};
    struct Case {
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(TQueryCodeEntry&);
        const char* error;
    } cases[] = {
        {[](TQueryCodeEntry&) {}, ""},
        {[](TQueryCodeEntry& e) { e.personChosen = false, e.householdNo.clear(); }, "請選擇配偶或扶養親屬!"},
        {[](TQueryCodeEntry& e) { e.householdNo = "  ", e.yearType = -1; }, "Error_Startup_Houhld"},
        {[](TQueryCodeEntry& e) { e.yearType = -1, e.birth.clear(); }, "Hint_Startup_INQ_YRTypeNotEmpty"},
        {[](TQueryCodeEntry& e) { e.birth.clear(), e.code1.clear(); }, "Hint_Startup_INQ_BdayNotEmpty"},
        {[](TQueryCodeEntry& e) { e.birth = "0751340"; }, "Hint_Startup_INQ_BdayFormatErr"},
        {[](TQueryCodeEntry& e) { e.code2 = " "; }, "Hint_Startup_INQCode_NotEmpty"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that the changes do not add up.
        TQueryCodeEntry entry = full;
        c.change(entry);
        EXPECT_EQ(QueryCodeEntryError(entry), c.error);
    }
    // The flag only puts a minus sign before the date; the digits stay as entered.
    EXPECT_EQ(DepQueryBirthOf(true, "0010101"), "-0010101");
    EXPECT_EQ(DepQueryBirthOf(false, "0750530"), "0750530");
    // Two leading letters select the longer field and the passport caption, while a number with
    // one letter keeps the caption passed in.
    EXPECT_EQ(DepHouseholdFieldOf("AC12345678", "所屬戶號：").maxLength, 15);
    EXPECT_EQ(DepHouseholdFieldOf("AC12345678", "所屬戶號：").caption, "護照號碼/居留證號/許可證號：");
    EXPECT_EQ(DepHouseholdFieldOf("A123456789", "所屬戶號：").caption, "所屬戶號：");
}

TEST(TaxOfficeFile, TheOwnerIsReadWithinTheFirstLine) {
    // Eight characters of mark and 60 blanks put the owner's number at offset 68, and it ends at
    // 78. The rest behind it shows that only ten characters are taken.
    const std::string line = "ZVR01105" + std::string(60, ' ') + "B223456780" + "rest";
    EXPECT_EQ(TaxOfficeFileOwner(line + "\r\nZVR02105"), "B223456780");
    // The second line here does hold an owner at the right offset, so an empty result proves that
    // the search stops at the first line break.
    EXPECT_EQ(TaxOfficeFileOwner("ZVR01105 short\r\n" + line), "") << "a short first line has no owner";
    EXPECT_EQ(TaxOfficeFileOwner(""), "");
    std::string bytes = line;
    // Works on the string in place, hence the copy of line; the mark ZVR01105 becomes ZVR01087.
    ASSERT_TRUE(RelabelTaxOfficeFile(bytes));
    EXPECT_EQ(bytes.substr(0, 8), "ZVR01087");
    // Shorter than the mark itself: the call must report false and leave the bytes untouched.
    std::string tiny = "ZVR01";
    EXPECT_FALSE(RelabelTaxOfficeFile(tiny));
    EXPECT_EQ(tiny, "ZVR01");
}

TEST(DepResult, TheTextCarriesTheCounts) {
    EXPECT_EQ(DepResultText(3, 2, true),
              "下載完成，共3筆所得資料及2筆扣除額資料，請見[所得資料][標準或列舉扣除]及[扣除額]頁");
    // Without deductions the sentence leaves that part out instead of reporting a count of 0.
    EXPECT_EQ(DepResultText(4, 0, false), "下載完成，共4筆所得資料資料，請見[所得資料]頁");
    EXPECT_EQ(DepMethodOfCertTp("A", 4), dmHealthCard);
    EXPECT_EQ(DepMethodOfCertTp("4", 4), dmFinancialCert);
    EXPECT_EQ(DepMethodOfCertTp("7", 4), dmFinancialCert);
    EXPECT_EQ(DepMethodOfCertTp("2", 4), dmCitizenCard);
    EXPECT_EQ(DepMethodOfCertTp("8", 4), dmQueryCode);
    // A blank type says nothing about the method, so the second argument comes back unchanged,
    // here 3.
    EXPECT_EQ(DepMethodOfCertTp(" ", 3), 3);
}

// Gives each test a household of taxpayer, spouse and one child, and an empty folder of its own
// for the saved lists.
class DepLists : public ModuleFixture {
protected:
    DepLists() {
        CreateModule();
        // PrnDataDir is shared by the whole program, so the old value is kept and the destructor
        // puts it back; otherwise later tests would look in this test's folder.
        savedPrnDataDir_ = PrnDataDir;
        // The slash is needed because Touch appends the file name directly.
        PrnDataDir = folder.Path("PrnData") + "/";
        std::filesystem::create_directories(PrnDataDir);
        const Person payer{"A", "王大明", "A123456789", "065"};
        const Person spouse{"B", "林美麗", "B223456780", "066"};
        EnterHousehold(*module, payer, &spouse, {{"3", "王小明", "A133456781", "095"}});
    }
    ~DepLists() override { PrnDataDir = savedPrnDataDir_; }
    // The stream is a temporary that closes at the end of the statement, so the file is on disk
    // when Touch returns.
    void Touch(const std::string& name) { std::ofstream(PrnDataDir + name) << "x"; }

    TestFolder folder;
    std::string savedPrnDataDir_;
};

TEST_F(DepLists, SavedListsAreFoundByKindAndPerson) {
    // The name carries the taxpayer's number with its fifth to seventh characters masked,
    // A123456789 becoming A123XXX789. A spouse's or dependant's number is added at the end in the
    // same form, while the taxpayer's own number gives the same name as an empty one.
    EXPECT_EQ(ReportListFileName(*module, "RptD", ""), "105-A123XXX789-065-RptD.Prx");
    EXPECT_EQ(ReportListFileName(*module, "RptD", "A123456789"), "105-A123XXX789-065-RptD.Prx");
    EXPECT_EQ(ReportListFileName(*module, "Rpt2D", "B223456780"), "105-A123XXX789-065-Rpt2D-B223XXX780.Prx");
    // Checked before any file exists, so the true below can only come from the file made in
    // between.
    EXPECT_FALSE(AnyReportListOfKind(*module, "RptD"));
    Touch("105-A123XXX789-065-RptD-B223XXX780.Prx");
    EXPECT_TRUE(AnyReportListOfKind(*module, "RptD")) << "a dependant's list counts";
    EXPECT_FALSE(AnyReportListOfKind(*module, "Rpt2D"));
    // Unlike AnyReportListOfKind, this looks for the list of one person, so the spouse's file does
    // not count for the child.
    EXPECT_TRUE(ReportListExists(*module, "RptD", "B223456780"));
    EXPECT_FALSE(ReportListExists(*module, "RptD", "A133456781"));
    EXPECT_FALSE(ReportListExists(*module, "RptD", "")) << "the taxpayer's own list is another file";
    Touch("105-A123XXX789-065-Rpt2D.PRX");
    EXPECT_TRUE(ReportListExists(*module, "Rpt2D", "")) << "any extension";
}

TEST_F(DepLists, PersonListsLeaveOutWhomTheyShould) {
    // Reduces the persons to their numbers, so that one comparison covers both who is listed and
    // in which order.
    auto ids = [](const std::vector<TDepPerson>& persons) {
        std::vector<std::string> out;
        for (const TDepPerson& p : persons)
            out.push_back(p.idn);
        return out;
    };
    // A person whose number has only five digits: listed among all persons but the taxpayer, yet
    // left out of the card persons below.
    AppendRecord(module->mpAllDepnts, {{"TITLE", "3"}, {"NM", "外人"}, {"IDN", "12345"}, {"YR", "090"}});
    // In the order of mpAllDepnts (kept sorted by the set).
    EXPECT_EQ(ids(DepPersonsButTaxpayer(*module)),
              (std::vector<std::string>{"12345", "A133456781", "B223456780"}));
    EXPECT_EQ(ids(DepCardPersons(*module)), (std::vector<std::string>{"A133456781", "B223456780"}));
    // No record has a DL_CERTTP yet, and that field is what makes a person count as downloaded.
    EXPECT_TRUE(DownloadedPersons(*module).empty());
    EXPECT_FALSE(AnyPersonDownloaded(*module));
    // Edit changes the current record, so the test must stop here if the spouse is not found;
    // going on would mark somebody else.
    ASSERT_TRUE(module->mpAllDepnts.Locate({"IDN"}, {"B223456780"}, true));
    module->mpAllDepnts.Edit();
    module->mpAllDepnts.SetFieldAsString("DL_CERTTP", "4");
    module->mpAllDepnts.Post();
    // ASSERT and not EXPECT, because the next lines read element 0, which an empty list does not
    // have.
    ASSERT_EQ(ids(DownloadedPersons(*module)), (std::vector<std::string>{"B223456780"}));
    EXPECT_EQ(DownloadedPersons(*module)[0].certTp, "4");
    EXPECT_EQ(DownloadedPersons(*module)[0].shown, u"B223456780 林美麗");
    EXPECT_TRUE(AnyPersonDownloaded(*module));
    EXPECT_TRUE(IsHouseholdPerson(*module, "A133456781"));
    EXPECT_FALSE(IsHouseholdPerson(*module, "C100000001"));
}

} // namespace
