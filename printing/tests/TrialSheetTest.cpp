// The trial-computation sheet on households of the real data module: its
// notice, persons, income, deductions, basic tax and payment table, the
// page total on every page, and the builder's PDF.
#include "printing/QRRptBack_pre.h"

#include "helpers/CusDialog.h"
#include "helpers/MsgList.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZVRLoginState.h"
#include "printing/PrintSettings.h"
#include "printing/ReportOutput.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <gmock/gmock.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <cstdio>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Runs a command and gives its output and exit code. Standard error is joined to standard output,
// so a tool's complaint is part of the text.
std::pair<std::string, int> Shell(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    std::array<char, 4096> buffer;
    size_t n;
    // Reads until the command closes its output. Closing the pipe earlier could break off a
    // command that is still writing. Only the n bytes just read are appended, so a short last
    // block adds nothing stale.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // pclose gives a wait status, not the exit code itself, so the code has to be taken out of it.
    return {out, WEXITSTATUS(status)};
}

// Builds one household with fixed amounts that the tests expect back on the sheet. The page
// counters, the login mode, MakePDF and FilePassword are globals, so values set by one test would
// reach the next if they were not put back.
class TrialSheetTest : public ModuleFixture {
protected:
    void SetUp() override {
        CreateModule();
        ReportPageNo = ReportPageTotal = 0;
        MakePDF = false;
        FilePassword.clear();
        TMemoryParsing& titles = module->mpCodeDepntTtl;
        // Keeps the name of each title code under its ID, so a test can look for the wording of
        // the table instead of repeating it. The loop moves the current record of the set.
        for (int i = 0; i < titles.GetRecordCount(); ++i) {
            titles.MoveTo(i);
            titleNames[TrimmedUtf8(titles, "ID")] = TrimmedUtf8(titles, "NAME");
        }
        // The two birth years lie on either side of the age limit for the higher exemption: 35
        // gets 127,500 and 36 gets 85,000.
        SetSingle(module->mpBasic, {{"TAX_PAYER", "王大明"},
                                    {"IDN", "A123456789"},
                                    {"BIRTH", "35"},
                                    {"SPOUS", "林美麗"},
                                    {"SPOUS_IDN", "B223456789"},
                                    {"SPOUS_BIRTH", "36"},
                                    {"ADDR", "八德路三段49號"},
                                    {"TEL_D1", "02"},
                                    {"TEL_D2", "27696211"},
                                    {"RENT", "Y"}});
        // mpAllDepnts holds the taxpayer, the spouse and then the dependants as entered. The
        // savings test relies on this order.
        AppendRecord(module->mpAllDepnts, {{"IDN", "A123456789"}, {"NM", "王大明"}});
        AppendRecord(module->mpAllDepnts, {{"IDN", "B223456789"}, {"NM", "林美麗"}});
        // Dependants entered out of print order.
        const std::pair<const char*, const char*> dependants[] = {{"C", "人丙"}, {"4", "人四"}, {"1", "人一"},
                                                                  {"0", "人零"}, {"9", "人九"}, {"3", "人三"},
                                                                  {"2", "人二"}};
        int n = 0;
        for (const auto& [title, name] : dependants) {
            // Counting from 10 keeps the suffix at two digits for all seven dependants, so each ID
            // has ten characters, from F100000010 to F100000016.
            const std::string idn = "F1000000" + std::to_string(10 + n++);
            AppendRecord(module->mpDepnt,
                         {{"TITLE", title}, {"NM", name}, {"IDN", idn}, {"YR", "90"}, {"EXEMP", "85000"}});
            AppendRecord(module->mpAllDepnts, {{"IDN", idn}, {"NM", name}});
        }
        // These totals do not come from the records of a test, so the sheet can be checked for
        // showing them rather than sums of its own rows.
        SetSingle(module->mpTestCalc, {{"CALC_TP", "A"}, {"t1", "1234567"}, {"t4", "400000"}});
        SetSingle(module->mpCalcAll, {{"c4", "3000"}, {"c5", "400"}});
        SetSingle(module->mpBasicImcomTot, {{"BASE_INCOM", "1500000"}});
        SetSingle(module->mpUploadData, {{"STUS", "4"}, {"AMT", "0"}});
    }
    void TearDown() override {
        ReportPageNo = ReportPageTotal = 0;
        LoginMode = LoginModeFirstScreen;
        MakePDF = false;
        FilePassword.clear();
    }

    // Gives a field of the current record without its trailing spaces, so MoveTo must come first.
    // A field of spaces only finds no other character: npos + 1 wraps to 0 and the whole text is
    // erased.
    static std::string TrimmedUtf8(TMemoryParsing& set, const char* field) {
        std::string text = Utf8Field(set, field);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    // Appends one income record. The kind and the item together select how the sheet treats the
    // amount, including its sign.
    void Income(const char* idn, const char* kind, const char* item, const char* amount,
                const char* withheld = "0") {
        AppendRecord(module->mpIncom, {{"IDN", idn},
                                       {"INCM_CODE0", kind},
                                       {"INCM_CODE1", item},
                                       {"INCM_AMT", amount},
                                       {"WH_TAX", withheld}});
    }

    // Prepares the sheet as the builder does and gives every page's texts.
    std::vector<std::vector<std::string>> Prepare(TQRRptBack_pre& sheet) {
        // The sheet's own sets are opened once, before the first of the two passes.
        sheet.OpenOwnSets();
        ReportPageNo = 0;
        sheet.Prepare();
        // The first pass serves to count: it leaves the number of pages in ReportPageNo. The total
        // is printed on every page, including the first, so it must be known before the second
        // pass starts.
        ReportPageTotal = ReportPageNo;
        sheet.Prepare();
        std::vector<std::vector<std::string>> pages;
        for (const TQRPage& page : sheet.QRPrinter().pages)
            pages.push_back(page.Texts());
        return pages;
    }
    // Joins the pages in order, so that positions can be compared across a page break.
    static std::vector<std::string> All(const std::vector<std::vector<std::string>>& pages) {
        std::vector<std::string> texts;
        for (const auto& page : pages)
            texts.insert(texts.end(), page.begin(), page.end());
        return texts;
    }
    // Gives the place of the first text that is equal as a whole, or -1 if there is none. As -1 is
    // below any real place, a missing text also fails a check that it comes after another one.
    static long IndexOf(const std::vector<std::string>& texts, const std::string& text) {
        auto it = std::find(texts.begin(), texts.end(), text);
        return it == texts.end() ? -1 : long(it - texts.begin());
    }

    std::map<std::string, std::string> titleNames;
};

TEST_F(TrialSheetTest, NoticeByLoginModeAndPageTotalOnEveryPage) {
    for (int mode : {int(LoginMode2D), int(LoginModeHousehold)}) {
        LoginMode = mode;
        TQRRptBack_pre sheet(*module);
        const auto pages = Prepare(sheet);
        ASSERT_FALSE(pages.empty());
        // Taken from the pages really laid out, so the check fails if the counting pass and the
        // final pass differ in length.
        const std::string total = "共" + std::to_string(pages.size()) + "頁";
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_THAT(pages[i], Contains(total)) << "page " << i + 1;
            EXPECT_THAT(pages[i], Contains("第" + std::to_string(i + 1))) << "page " << i + 1;
            EXPECT_THAT(pages[i], Contains("檢核用計算表"));
        }
        const auto texts = All(pages);
        const bool barcode = mode == LoginMode2D;
        // Each mode must show its own notice and not the other one. Checking only for presence
        // would let a sheet with both notices pass.
        EXPECT_THAT(
            texts, Contains(barcode ? HasSubstr("列印二維申報書") : HasSubstr("上傳申報資料，並列印收執聯")));
        EXPECT_THAT(texts, Not(Contains(barcode ? HasSubstr("上傳申報資料，並列印收執聯")
                                                : HasSubstr("列印二維申報書"))));
        // No filing data on the sheet.
        EXPECT_THAT(texts, Not(Contains("檔案編號：")));
        EXPECT_THAT(texts, Not(Contains("申報時間:")));
    }
}

TEST_F(TrialSheetTest, PersonsInTitleOrderWithTheirExemptions) {
    TQRRptBack_pre sheet(*module);
    const auto texts = All(Prepare(sheet));
    // The taxpayer born in 35 is 71 and gets the higher exemption; the spouse, born in 36, does not.
    const long payer = IndexOf(texts, "王大明"), spouse = IndexOf(texts, "林美麗");
    // A missing name gives -1, so this stops the test before places are compared.
    ASSERT_GE(payer, 0);
    ASSERT_GT(spouse, payer);
    // The exemption stands five texts after the relation label in a person's row.
    EXPECT_EQ(IndexOf(texts, "127,500"), IndexOf(texts, "本人") + 5);
    // Read by its place, because the dependants have 85,000 too and a search could find one of
    // theirs.
    EXPECT_EQ(texts[size_t(IndexOf(texts, "配偶") + 5)], "85,000");
    long last = spouse;
    // The titles must come out as 1, 2, 3, 0, 4, 9, C, although they were entered as C, 4, 1, 0,
    // 9, 3, 2. Each name has to stand after the one before it.
    for (const char* name : {"人一", "人二", "人三", "人零", "人四", "人九", "人丙"}) {
        const long at = IndexOf(texts, name);
        EXPECT_GT(at, last) << name;
        last = at;
    }
    // Nine bytes are three Chinese characters in UTF-8, so the cut does not fall inside one. The
    // start of the name is enough, wherever it stands in a longer text.
    EXPECT_THAT(texts, Contains(HasSubstr(titleNames.at("1").substr(0, 9))));
}

TEST_F(TrialSheetTest, IncomeRowsAndTotals) {
    // The two records are of the same kind and differ in item, so a difference in sign comes from
    // the item.
    Income("A123456789", "3", "19", "5000", "500");
    Income("B223456789", "3", "20", "6000", "600");
    TQRRptBack_pre sheet(*module);
    const auto texts = All(Prepare(sheet));
    // 3/19 takes the minus on income and withholding, 3/20 on income only.
    EXPECT_THAT(texts, Contains("-5,000"));
    EXPECT_THAT(texts, Contains("-500"));
    EXPECT_THAT(texts, Contains("-6,000"));
    EXPECT_THAT(texts, Contains("600"));
    // Contains compares whole texts, so the check for 600 above is not met by -600, and this one
    // rules out the minus.
    EXPECT_THAT(texts, Not(Contains("-600")));
    // The totals line shows t1 and c4 + c5, not the sums of the rows.
    EXPECT_THAT(texts, Contains("1,234,567"));
    EXPECT_THAT(texts, Contains("3,400"));
}

TEST_F(TrialSheetTest, SavingsShareTheAllowanceInListOrder) {
    // The first three persons of mpAllDepnts, in its order.
    TMemoryParsing& persons = module->mpAllDepnts;
    const char* interest[] = {"200000", "100000", "50000"};
    for (int i = 0; i < 3; ++i) {
        persons.MoveTo(i);
        // The temporary string lives until the end of the statement, so its c_str() stays valid
        // during the call.
        Income(TrimmedUtf8(persons, "IDN").c_str(), "2", "1", interest[i]);
    }
    TQRRptBack_pre sheet(*module);
    Prepare(sheet);
    std::vector<std::string> deductions;
    // mpSavingTmp belongs to the sheet and is read after Prepare has filled it, one record per
    // saver.
    for (int i = 0; i < sheet.mpSavingTmp.GetRecordCount(); ++i) {
        sheet.mpSavingTmp.MoveTo(i);
        deductions.push_back(TrimmedUtf8(sheet.mpSavingTmp, "sum2"));
    }
    // The deductions add up to 270,000. The first person uses 200,000 of it, the second has
    // interest of 100,000 but only 70,000 is left, and the third gets 0.
    EXPECT_EQ(deductions, (std::vector<std::string>{"200000", "70000", "0"}));
}

TEST_F(TrialSheetTest, WayDPutsTheSpousesPropertyRowFirst) {
    // Replaces the way A entered by SetUp, and the other fields of the household stay as they
    // were.
    SetSingle(module->mpTestCalc, {{"CALC_TP", "D"}});
    SetSingle(module->mpDeductTotal, {{"PROP", "50000"}});
    SetSingle(module->mpBasic,
              {{"PAYER_PROC_AMT", "30000"}, {"SPOUS_PROC_AMT", "20000"}, {"SPOUS_DEP_PROP", "20000"}});
    TQRRptBack_pre sheet(*module);
    const auto texts = All(Prepare(sheet));
    std::vector<std::string> order;
    for (int i = 0; i < sheet.mpPropTmp.GetRecordCount(); ++i) {
        sheet.mpPropTmp.MoveTo(i);
        order.push_back(TrimmedUtf8(sheet.mpPropTmp, "idn"));
    }
    // The household lists the taxpayer first everywhere else, so the spouse's ID in front shows
    // that the order was turned round for this way.
    EXPECT_EQ(order, (std::vector<std::string>{"B223456789", "A123456789"}));
    EXPECT_THAT(texts, Contains("可扣"));
}

TEST_F(TrialSheetTest, BasicTaxTotalsWithoutItems) {
    TQRRptBack_pre sheet(*module);
    const auto texts = All(Prepare(sheet));
    EXPECT_THAT(texts, Not(Contains("無申報資料")));
    // BASE_INCOM − t4.
    EXPECT_THAT(texts, Contains("1,100,000"));
    EXPECT_THAT(texts, Contains("不繳不退"));
}

TEST_F(TrialSheetTest, PagesOfALongSheet) {
    // Sixty rows are too many for one page. The amounts differ, from 1,000 to 1,059, so each row
    // can be told apart.
    for (int i = 0; i < 60; ++i)
        Income("A123456789", "5", "1", std::to_string(1000 + i).c_str());
    TQRRptBack_pre sheet(*module);
    const auto pages = Prepare(sheet);
    // With a single page the loop would say nothing about page breaks, so the test stops here.
    ASSERT_GT(pages.size(), 1u);
    for (size_t i = 0; i < sheet.QRPrinter().pages.size(); ++i) {
        EXPECT_THAT(pages[i], Contains("共" + std::to_string(pages.size()) + "頁"));
        QLabel view;
        const QImage image = RenderPage(sheet.QRPrinter().pages[i], 100);
        view.setPixmap(QPixmap::fromImage(image));
        // The label is in no layout, so it must be given the size of the image or the screenshot
        // could cut the page.
        view.resize(image.size());
        EXPECT_TRUE(HasContent(SaveScreenshot(view, "TrialSheet", "page" + std::to_string(i + 1))));
    }
}

// Runs MakeTrialSheet up to the written file. The answers to its dialogs are queued in ui
// beforehand, and two counters record the calls that suspend and resume the notices.
class TrialSheetPDFTest : public TrialSheetTest {
protected:
    void SetUp() override {
        // The base set-up must come first, because it switches MakePDF off and clears the
        // password.
        TrialSheetTest::SetUp();
        // The data file only needs a path here: its folder is the one the save dialog is expected
        // to propose.
        CurrentDataFile = (folder.path() / "return.NTW").string();
        MakePDF = true;
    }
    void TearDown() override {
        CurrentDataFile.clear();
        TrialSheetTest::TearDown();
    }
    void Make() {
        MakeTrialSheet(
            *module, "王大明", [this] { ++suspended; }, [this] { ++resumed; });
    }
    TemporaryFolder folder;
    int suspended = 0, resumed = 0;
};

TEST_F(TrialSheetPDFTest, AWeakStoredPasswordIsAskedAgain) {
    // Too weak to be used for the file, so the password dialog must be shown although one is
    // stored.
    FilePassword = "abc1234";
    const std::string pdf = (folder.path() / "sheet.pdf").string();
    ui->fileAnswers = {pdf};
    ui->passwordAnswers = {std::string("Sheet2016x")};
    Make();
    ASSERT_EQ(ui->fileRequests.size(), 1u);
    EXPECT_EQ(ui->fileRequests[0].title, "儲存試算表資料PDF檔");
    EXPECT_EQ(ui->fileRequests[0].fileName, "105年度-王大明-計算表.pdf");
    EXPECT_EQ(ui->fileRequests[0].folder, folder.path().string());
    // qpdf exits with 0 here when the file cannot be opened without a password, so 0 means
    // protected.
    EXPECT_EQ(Shell("qpdf --requires-password '" + pdf + "'").second, 0);
    EXPECT_EQ(Shell("qpdf --password=Sheet2016x --check '" + pdf + "'").second, 0);
    // The password typed in serves this file only, and the stored one is not replaced.
    EXPECT_EQ(FilePassword, "abc1234");
    EXPECT_EQ(suspended, 1);
    EXPECT_EQ(resumed, 1);
}

TEST_F(TrialSheetPDFTest, NoPasswordAndNoProtectsWithTheID) {
    const std::string pdf = (folder.path() / "sheet.pdf").string();
    ui->fileAnswers = {pdf};
    ui->messageAnswers = {mrNo};
    // The real message texts must be loaded before Make, because the check below looks for the ID
    // inside one of them.
    LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
    Make();
    LoadMessageList("/nonexistent/MsgList.Txt");
    EXPECT_EQ(Shell("qpdf --requires-password '" + pdf + "'").second, 0);
    // The full ID opens the file, while the message may show it only with its four middle digits
    // masked: A123456789 becomes A12XXXX789.
    EXPECT_EQ(Shell("qpdf --password=A123456789 --check '" + pdf + "'").second, 0);
    bool masked = false;
    for (const std::string& text : Messages())
        masked = masked || text.find("A12XXXX789") != std::string::npos;
    EXPECT_TRUE(masked);
}

TEST_F(TrialSheetPDFTest, AFailureIsReportedAndTheNoticesComeBack) {
    // The sheet's page is prepared, then no file can be written there.
    ui->fileAnswers = {(folder.path() / "missing" / "sheet.pdf").string()};
    ui->messageAnswers = {mrNo};
    Make();
    // The notices must be resumed on the failing path too, and only once.
    EXPECT_EQ(resumed, 1);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing" / "sheet.pdf"));
    EXPECT_FALSE(Messages().empty());
}

} // namespace
