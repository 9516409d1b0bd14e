/*
 * Reads back the texts that the prepared reference lists draw, and checks the sealed copies
 * written from them. The fixture enters a household of taxpayer, spouse and one dependant; the
 * tests append records to its data module, prepare a list through a counting pass and a kept pass,
 * then narrow the page texts to one section and its amounts before comparing. Page counters, login
 * mode, download person and copy folder are globals shared with the reports, so their values must
 * be set before a report is prepared and must not leak into the next test.
 */
#include "printing/tests/PrintedFormsFixture.h"

#include "helpers/FileIO.h"
#include "helpers/ZVRFolders.h"
#include "helpers/tests/TestFolder.h"
#include "printing/QRRptDldTitle.h"
#include "printing/QRRptDownload.h"
#include "printing/QRRptDownload2.h"
#include "printing/ReferenceListCopies.h"
#include "printing/ReportCopies.h"
#include "printing/ReportOutput.h"
#include "returndata/CalcLookups.h"

#include <regex>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Passed to SaveScreenshot throughout, so the pictures of these tests share one unit name.
const std::string ListsUnit = "reference-lists";

// Every text of every page, in drawing order.
std::vector<std::string> AllTexts(const TQRReportBase& report) {
    // Pages are joined with no mark between them, so a section that runs over a page break still
    // reads as one sequence.
    std::vector<std::string> texts;
    for (const TQRPage& page : report.QRPrinter().pages)
        for (std::string& text : page.Texts())
            texts.push_back(std::move(text));
    return texts;
}

// The texts from the first one equal to `from` up to (not with) the first
// later one equal to `to`.
std::vector<std::string> Between(const std::vector<std::string>& texts, const std::string& from,
                                 const std::string& to) {
    // A missing `from` leaves both iterators at the end, so the result is empty and the
    // expectation names the heading. A missing `to` is no failure: the range then runs to the last
    // text. Callers therefore use the heading of the following section as `to`.
    auto begin = std::find(texts.begin(), texts.end(), from);
    auto end = std::find(begin, texts.end(), to);
    EXPECT_NE(begin, texts.end()) << from;
    return {begin, end};
}

// Only the amounts ("1,234") and the words of the totals.
std::vector<std::string> AmountsAndTotals(const std::vector<std::string>& texts) {
    // regex_match must cover the whole text, so "1,234" and "0" stay while "A123456789", dates and
    // page numbers inside a sentence drop out. A text of bare digits would stay too, which is why
    // callers cut out a section first.
    static const std::regex amount("[0-9][0-9,]*");
    std::vector<std::string> kept;
    for (const std::string& text : texts)
        if (text == "個人小計" || text == "合計" || std::regex_match(text, amount))
            kept.push_back(text);
    return kept;
}

// Prepares a list as its writer does: a counting pass, then the kept pass.
void PrepareCounted(TQRReportBase& report) {
    // The reports advance ReportPageNo as they print, so after the first pass it holds the number
    // of pages. That becomes the total for the second pass, and the counter must return to 0 or
    // the kept pages would be numbered on from the counted ones.
    ReportPageNo = 0;
    report.Prepare();
    ReportPageTotal = ReportPageNo;
    ReportPageNo = 0;
    report.Prepare();
}

// Gives each test the same three people: taxpayer A123456789, spouse B223456789 and dependant
// C123456780. The module, the scripted messages and the record helpers come from the base fixture.
class ReferenceListsTest : public PrintedFormsTest {
protected:
    // The base must run first, because it provides the module the household is entered into.
    void SetUp() override {
        PrintedFormsTest::SetUp();
        EnterHousehold(*module, {"A", "王大明", "A123456789", "060"}, &spouse_,
                       {{"1", "王小華", "C123456780", "090"}});
        // Fixed so that the printed date lines can be compared word for word.
        DownloadDateTime = "106年05月01日 09:30:00";
        LoginMode = LoginModeCitizenCard;
    }
    void TearDown() override {
        // DownloadPersonIDN and DepDownloadMethod are set only by the family download tests. SetUp
        // doesn't touch them, so without this clearing a later test would start as a member's
        // download.
        DownloadDateTime.clear();
        DownloadPersonIDN.clear();
        DepDownloadMethod = 0;
        PrintedFormsTest::TearDown();
    }

    // Appends one income row. The name is the taxpayer's for A123456789 and the dependant's for
    // any other ID, so the helper suits those two people. RANK is taken from the household already
    // entered, since the list orders its rows by it, and WH_TAX2 stays "0" to give the third total
    // a known value.
    void Income(const std::string& idn, const std::string& code0, int amount, int withheld) {
        AppendRecord(module->mpIncomRpt, {{"INCM_CODE0", code0},
                                          {"INCM_CODE1", "50"},
                                          {"IDN", idn},
                                          {"NAME", idn == "A123456789" ? "王大明" : "王小華"},
                                          {"BAN", "12345678"},
                                          {"LOSN", "某某股份有限公司"},
                                          {"INCM_AMT", std::to_string(amount)},
                                          {"WH_TAX1", std::to_string(withheld)},
                                          {"WH_TAX2", "0"},
                                          {"RANK", GetPersonRank(*module, idn)}});
    }

    // Initialised with the fixture object, so it is complete when SetUp hands its address to
    // EnterHousehold.
    Person spouse_{"B", "林美麗", "B223456789", "062"};
};

TEST_F(ReferenceListsTest, IncomeListAddsOneNoIncomeRowPlacedByRankAndSumsTheRest) {
    // The dependant goes in before the taxpayer, so the expected order can't come from the order
    // of entry.
    Income("C123456780", "50", 300000, 6000);
    Income("A123456789", "50", 1200000, 60000);
    TQRRptDownload list(*module);
    PrepareCounted(list);
    // Four passes in all now run over the same table; a placeholder added per pass would show up
    // in the counts below.
    PrepareCounted(list); // a second preparation adds nothing

    const std::vector<std::string> texts = AllTexts(list);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "查無所得"), 1);
    // Rows follow the ranks: taxpayer, spouse (no income), dependant.
    const std::vector<std::string> rows = Between(texts, "註記", "合計");
    // Gives a text's position within the rows; one that isn't there gets rows.size(), after every
    // real position.
    auto at = [&](const std::string& text) { return std::find(rows.begin(), rows.end(), text) - rows.begin(); };
    EXPECT_LT(at("A123456789"), at("B223456789"));
    EXPECT_LT(at("B223456789"), at("查無所得"));
    EXPECT_LT(at("查無所得"), at("C123456780"));
    // 300,000 + 1,200,000 = 1,500,000 and 6,000 + 60,000 = 66,000; the last 0 is the sum of
    // WH_TAX2. The placeholder row adds nothing.
    EXPECT_THAT(AmountsAndTotals(Between(texts, "合計", "以下空白")), ElementsAre("合計", "1,500,000", "66,000", "0"));
    EXPECT_THAT(texts, testing::Contains("使用憑證種類：自然人憑證IC卡"));
    EXPECT_THAT(texts, testing::Contains("下載人身分證號：A123456789"));
    // The placeholder stays in the data module, once.
    EXPECT_EQ(module->mpIncomRpt.GetRecordCount(), 3);
    SaveScreenshot(RenderPage(list.QRPrinter().pages[0], 100), ListsUnit, "income-list");
}

TEST_F(ReferenceListsTest, ALongListCountsItsPagesAndBothPassesPrintTheSame) {
    // Enough rows to overflow one page; the amounts differ from 1,000 to 1,089.
    for (int i = 0; i < 90; ++i)
        Income("A123456789", "50", 1000 + i, 0);
    TQRRptDownload list(*module);
    // The steps of PrepareCounted are written out here because the page count of the first pass
    // has to be kept before the second replaces the pages.
    ReportPageNo = 0;
    list.Prepare();
    const int counted = list.QRPrinter().PageCount();
    ReportPageTotal = ReportPageNo;
    ReportPageNo = 0;
    list.Prepare();
    // With a single page the comparisons below would prove little, so the test stops here if the
    // list didn't overflow.
    ASSERT_GT(list.QRPrinter().PageCount(), 1);
    EXPECT_EQ(list.QRPrinter().PageCount(), counted);
    EXPECT_EQ(ReportPageTotal, counted);
    // Even the first page must carry the full total, which is known only because the counting pass
    // ran before it.
    for (int page = 0; page < counted; ++page)
        EXPECT_THAT(list.QRPrinter().pages[page].Texts(),
                    testing::Contains("第" + std::to_string(page + 1) + "頁／共" + std::to_string(counted) + "頁"));
}

TEST_F(ReferenceListsTest, DonationsAndMedicalCostsCloseEachPersonWithASubtotal) {
    // The donor is in DONATE_IDN, while IDN is "NPO" in all four rows. Subtotals grouped by IDN
    // would merge the two donors into one.
    for (const auto& [donor, amount] : std::vector<std::pair<std::string, std::string>>{
             {"A123456789", "1000"}, {"A123456789", "2000"}, {"B223456789", "300"}, {"B223456789", "400"}})
        AppendRecord(module->mpDonate,
                     {{"DONATE_IDN", donor}, {"IDN", "NPO"}, {"NAME", "某基金會"}, {"AMT", amount}, {"DONATE_TP", "3"}});
    AppendRecord(module->mpMedici, {{"IDN", "C123456780"}, {"AMT", "5000"}, {"HSPT_NM", "某醫院"}});
    TQRRptDownload2 list(*module);
    PrepareCounted(list);
    const std::vector<std::string> texts = AllTexts(list);

    // A subtotal closes the taxpayer at 1,000 + 2,000 = 3,000, the next starts afresh for the
    // spouse at 300 + 400 = 700, and the section total is 3,700. The subtotals themselves are not
    // added in again.
    EXPECT_THAT(AmountsAndTotals(Between(texts, "捐贈：", "醫療院所名稱")),
                ElementsAre("1,000", "2,000", "個人小計", "3,000", "300", "400", "個人小計", "700", "合計", "3,700"));
    // A person with a single row still gets a subtotal.
    EXPECT_THAT(AmountsAndTotals(Between(texts, "醫療院所名稱", "災害原因")),
                ElementsAre("5,000", "個人小計", "5,000", "合計", "5,000"));
    EXPECT_THAT(texts, testing::Contains("對機關或團體之捐贈(捐贈現金)"));
    SaveScreenshot(RenderPage(list.QRPrinter().pages[0], 100), ListsUnit, "deduction-list");
}

TEST_F(ReferenceListsTest, SectionRowsFollowTheirRules) {
    // INSURE_TP "1" is the health insurance row; the next record's "9" is a kind the list has no
    // word for.
    AppendRecord(module->mpInsure, {{"Holder_IDN", "A123456789"},
                                    {"IDN", "C123456780"},
                                    {"NAME", "王小華"},
                                    {"AMT", "9000"},
                                    {"INSURE_TP", "1"},
                                    {"INSURE_NM", "衛生福利部中央健康保險署"}});
    AppendRecord(module->mpInsure, {{"Holder_IDN", "A123456789"}, {"IDN", "A123456789"}, {"AMT", "500"},
                                    {"INSURE_TP", "9"}, {"INSURE_NM", "某保險公司"}});
    AppendRecord(module->mpDeb, {{"DEBTOR_IDN", "A123456789"}, {"AMT", "80000"}, {"DEBT_BANK", "某銀行"},
                                 {"DEBT_ACCOUNT", "0123456789"}, {"ADDRESS", "臺北市某路1號"}});
    // The amount 5 is there to be ignored: the list must print its own fixed figure. "F" is the
    // county code looked up for the name.
    AppendRecord(module->mpDisabl, {{"IDN", "C123456780"}, {"ADD", "F"}, {"AMT", "5"}});
    // A school name of 查無資料 marks a row that stands for no data in the household's list.
    AppendRecord(module->mpEdu, {{"IDN", "C123456780"}, {"SHL_NM", "查無資料"}});
    TQRRptDownload2 list(*module);
    PrepareCounted(list);
    const std::vector<std::string> texts = AllTexts(list);

    // The health insurance goes to its total; a kind neither 1 nor 2 prints no kind.
    EXPECT_THAT(AmountsAndTotals(Between(texts, "保險費：", "購屋借款利息：")), ElementsAre("9,000", "500", "9,000"));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "健保"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "非健保"), 0);
    // The loan account prints with four asterisks after its ten digits.
    EXPECT_THAT(texts, testing::Contains("0123456789****"));
    // Disability prints the fixed amount and the county's name.
    const std::vector<std::string> disability = Between(texts, "戶籍地縣市", "日期：106年05月01日 09:30:00");
    EXPECT_THAT(disability, testing::Contains("128,000"));
    EXPECT_THAT(disability, testing::Contains("新北市"));
    // A placeholder row says nothing was found and prints no amount.
    EXPECT_THAT(AmountsAndTotals(Between(texts, "學校名稱", "捐贈：")), ElementsAre());
    EXPECT_THAT(Between(texts, "學校名稱", "捐贈："), testing::Contains("查無資料"));
}

TEST_F(ReferenceListsTest, AnEmptyDeductionListPrintsItsFrame) {
    TQRRptDownload2 list(*module);
    PrepareCounted(list);
    const std::vector<std::string> texts = AllTexts(list);
    for (const char* text : {"請注意!", "下載人身分證號：A123456789", "保險費：", "購屋借款利息：", "捐贈：",
                             "身心障礙特別扣除額：", "健保費合計", "日期：106年05月01日 09:30:00"})
        EXPECT_THAT(texts, testing::Contains(text));
    // The three household members are named although no record was entered for them.
    for (const char* idn : {"A123456789", "B223456789", "C123456780"})
        EXPECT_THAT(texts, testing::Contains(idn));
    // The first 0 is the health insurance total: its label 健保費合計 isn't exactly 合計, so the filter
    // drops the word and keeps the number. Three sections with a plain 合計 follow.
    EXPECT_THAT(AmountsAndTotals(texts), ElementsAre("0", "合計", "0", "合計", "0", "合計", "0"));
    EXPECT_EQ(list.QRPrinter().PageCount(), 1);
}

TEST_F(ReferenceListsTest, AMembersListsNameTheDownloadedPersonAndKeepEveryRecordAsData) {
    // These two globals turn the lists into the dependant's own download; method 8 must win over
    // the citizen card login that SetUp chose.
    DownloadPersonIDN = "C123456780";
    DepDownloadMethod = 8;
    // Member lists read mpEdu1 and mpDonate1, not the household's mpEdu and mpDonate. The name
    // 查無資料 marks a placeholder there, but here the row is real data and its 25,000 must print.
    AppendRecord(module->mpEdu1, {{"IDN", "C123456780"}, {"AMT", "25000"}, {"SHL_NM", "查無資料"}});
    AppendRecord(module->mpDonate1, {{"DONATE_IDN", "C123456780"}, {"NAME", "查無資料"}});
    TQRRptDepDownload2 deductions(*module);
    PrepareCounted(deductions);
    const std::vector<std::string> texts = AllTexts(deductions);
    EXPECT_THAT(texts, testing::Contains("下載人身分證號：C123456780"));
    EXPECT_THAT(texts, testing::Contains("使用憑證種類：查詢碼"));
    EXPECT_THAT(texts, testing::Contains("健保合計"));
    EXPECT_THAT(Between(texts, "學校名稱", "捐贈："), testing::Contains("25,000"));
    // Preparing twice neither dropped the rows nor added any.
    EXPECT_EQ(module->mpEdu1.GetRecordCount(), 1);
    EXPECT_EQ(module->mpDonate1.GetRecordCount(), 1);

    // Income fills the same mpIncomRpt that the household list completes with placeholders; the
    // member list must leave it alone.
    Income("C123456780", "50", 1000, 0);
    TQRRptDepDownload income(*module);
    PrepareCounted(income);
    EXPECT_THAT(AllTexts(income), testing::Contains("下載人身分證號：C123456780"));
    EXPECT_EQ(module->mpIncomRpt.GetRecordCount(), 1); // no placeholder for the others
}

TEST_F(ReferenceListsTest, AFamilyDownloadsCopiesCarryThePersonAndOpenWithTheTaxpayersKey) {
    TestFolder prn;
    // Copies are written under this global folder, so it has to point to the test's own before the
    // first write.
    PrnDataDir = prn.Dir();
    std::vector<int> shown;
    // The previewer keeps a reference to `shown`, so it must be taken away again before this test
    // returns.
    SetReportPreviewer([&shown](const TQRPreparedPages& pages, const std::string&) { shown.push_back(pages.PageCount()); });
    DownloadPersonIDN = "C123456780";
    DepDownloadMethod = 8;
    AppendRecord(module->mpEdu1, {{"IDN", "C123456780"}, {"AMT", "25000"}, {"SHL_NM", "某大學"}});
    // Sorted, because directory iteration promises no order. It lists directories as well as
    // files.
    auto files = [&prn] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(prn.Dir()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };

    // The first flag asks for the lists to be shown, the second for the deduction list to be
    // written. With both set there are three copies, each with the masked member ID as suffix:
    // C123456780 becomes C123XXX780.
    WriteFamilyReferenceListCopies(*module, "C123456780", true, true);
    EXPECT_THAT(files(), ElementsAre("105-A123XXX789-060-Rpt2D-C123XXX780.Prx", "105-A123XXX789-060-Rpt2T-C123XXX780.Prx",
                                     "105-A123XXX789-060-RptD-C123XXX780.Prx"));
    // Each copy opens with the taxpayer's key through the saved-copy reader,
    // its owner trailer naming the household, and each was shown once.
    for (const std::string& name : files()) {
        const std::string stored = ReadFileBytes(PrnDataDir + name);
        EXPECT_TRUE(OpenReportCopy(PrnDataDir + name, "A123456789").has_value()) << name;
        // Passing false returns the contents with the owner trailer still attached, so that its
        // last bytes can be compared.
        const std::string whole = UnsealReportCopy(stored, "A123456789", false);
        EXPECT_EQ(whole.substr(whole.size() - OwnerTrailerSize), OwnerTrailer("A123XXX789-060")) << name;
    }
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_TRUE(ui->messages.empty());

    // The taxpayer's own lists carry no suffix; a re-download shows none;
    // without deductions there is no deduction list.
    WriteFamilyReferenceListCopies(*module, "A123456789", false, false);
    EXPECT_THAT(files(), testing::IsSupersetOf({"105-A123XXX789-060-Rpt2T.Prx", "105-A123XXX789-060-RptD.Prx"}));
    EXPECT_THAT(files(), testing::Not(testing::Contains("105-A123XXX789-060-Rpt2D.Prx")));
    // Still the three from the first call, so the re-download opened no preview.
    EXPECT_EQ(shown.size(), 3u);

    // A notes page that cannot be written does not stop the other two.
    std::filesystem::create_directories(PrnDataDir + "105-A123XXX789-060-Rpt2T-B223XXX789.Prx/keep");
    // A directory now stands under the notes copy's name, and "keep" inside it stops it from being
    // removed as an empty one, so that copy can't be written.
    WriteFamilyReferenceListCopies(*module, "B223456789", false, true);
    EXPECT_THAT(files(), testing::IsSupersetOf({"105-A123XXX789-060-RptD-B223XXX789.Prx",
                                                "105-A123XXX789-060-Rpt2D-B223XXX789.Prx"}));
    // One message for the one failed copy.
    EXPECT_THAT(Messages(), ElementsAre("Error_Print_CanNotCreateBakReport"));
    // The previewer's reference to `shown` and the folder path both outlive their targets if left
    // set.
    SetReportPreviewer({});
    PrnDataDir.clear();
}

TEST_F(ReferenceListsTest, MethodTextsFollowTheLoginOrTheFamilyDownload) {
    // Household lists take the text from the login mode, member lists from the download method,
    // which has its own numbering. LoginMode2D and method 1 both read as the citizen card.
    const std::pair<int, const char*> household[] = {
        {LoginModeCitizenCard, "自然人憑證IC卡"}, {LoginModeFinancialCert, "金融憑證"},
        {LoginModeHealthCard, "健保IC卡"},       {LoginModeHousehold, "查詢碼"},
        {LoginMode2D, "自然人憑證IC卡"}};
    for (const auto& [mode, text] : household)
        EXPECT_EQ(HouseholdMethodText(mode), text) << mode;
    const std::pair<int, const char*> member[] = {
        {2, "自然人憑證IC卡"}, {3, "金融憑證"}, {7, "健保IC卡"}, {8, "查詢碼"}, {1, "自然人憑證IC卡"}};
    for (const auto& [method, text] : member)
        EXPECT_EQ(MemberMethodText(method), text) << method;
}

TEST_F(ReferenceListsTest, TheNotesPageIsExactlyTwoPages) {
    TQRRptDldTitle notes;
    // One pass is enough here, with ReportPageTotal left unset.
    notes.Prepare();
    // Stops the test on any other count, since pages[1] is read below.
    ASSERT_EQ(notes.QRPrinter().PageCount(), 2);
    EXPECT_THAT(notes.QRPrinter().pages[0].Texts(), testing::Contains("第 1 頁 / 共 2 頁"));
    EXPECT_THAT(notes.QRPrinter().pages[1].Texts(), testing::Contains("第 2 頁 / 共 2 頁"));
    for (const TQRPage& page : notes.QRPrinter().pages)
        EXPECT_THAT(page.Texts(), testing::Contains("下載時間：106年05月01日 09:30:00"));
    SaveScreenshot(RenderPage(notes.QRPrinter().pages[0], 100), ListsUnit, "notes-page-1");
    SaveScreenshot(RenderPage(notes.QRPrinter().pages[1], 100), ListsUnit, "notes-page-2");
}

} // namespace
