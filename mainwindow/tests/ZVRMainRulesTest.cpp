// The main window's rules without a window: tabs and page buttons, login
// modes, the checks on leaving the basic page, the closing questions and
// the record-set rules of the other pages.
#include "mainwindow/ZVRMainRules.h"

#include "helpers/IdentityChecks.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Checks the decisions behind the main window: which tabs and buttons a login mode gets, file
// filters and captions, whether the basic page may be left, whether the program may close, and
// what is written into the record sets. Most tests are tables of input and expected result. Where
// a rule asks questions, a scripted user interface hands out prepared answers and collects the
// messages, so the order and number of questions are tested too. The tests on records create the
// data module first, and the closing tests replace saving, login and page changes by a recorder.
std::vector<std::string> VisibleCaptions(int loginMode, bool receipts) {
    std::vector<std::string> captions;
    const TTabVisibility visible = VisibleTabs(loginMode, receipts);
    // Pages are visited by index, so the captions come out in the order of the tabs.
    for (int page = 0; page < MainPageCount; ++page)
        if (visible[page])
            captions.push_back(MainPageInfo(page).caption);
    return captions;
}

// These tabs are expected in all the login modes tested below; just the tabs behind them differ.
const std::vector<std::string> kFirstEleven = {
    "基本資料",     "扶養親屬",     "所得資料",           "標準或列舉扣除", "扣除額",      "應納稅額計算",
    "投資抵減稅額", "重購自用住宅", "大陸地區所得稅扣抵", "基本稅額",       "基本稅額計算"};

// The list is taken by value, so the shared constant is not changed.
std::vector<std::string> Plus(std::vector<std::string> list, std::initializer_list<const char*> more) {
    list.insert(list.end(), more.begin(), more.end());
    return list;
}

TEST(MainPagesTest, EachLoginModeShowsItsTabs) {
    const auto internet = Plus(kFirstEleven, {"列印計算表", "計算及上傳"});
    // These six modes show the same tabs, and receipts add one more at the end. The 2D mode
    // checked after the loop shows the same tabs with and without receipts.
    for (int mode : {LoginModeInternet, LoginModeHousehold, LoginModeCitizenCard, LoginModeFinancialCert,
                     LoginModeFirstScreen, LoginModeHealthCard}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(VisibleCaptions(mode, false), internet);
        EXPECT_EQ(VisibleCaptions(mode, true), Plus(internet, {"列印收執聯"}));
    }
    EXPECT_EQ(VisibleCaptions(LoginMode2D, false), Plus(kFirstEleven, {"二維申報"}));
    EXPECT_EQ(VisibleCaptions(LoginMode2D, true), Plus(kFirstEleven, {"二維申報"}));
}

TEST(MainPagesTest, TabIndexesCountOnlyVisibleTabs) {
    const TTabVisibility internet = VisibleTabs(LoginModeHousehold, true);
    // Page names do not follow the order of the tabs: page 11 stands at index 11 but page 9 at 12
    // and page 10 at 13. A hidden page has index -1.
    EXPECT_EQ(TabIndexOfPage(internet, pgPage14), 10);
    EXPECT_EQ(TabIndexOfPage(internet, TabSheet1), -1);
    EXPECT_EQ(TabIndexOfPage(internet, pgPage11), 11);
    EXPECT_EQ(TabIndexOfPage(internet, pgPage9), 12);
    EXPECT_EQ(TabIndexOfPage(internet, pgPage10), 13);
    EXPECT_EQ(PageOfTabIndex(internet, 12), pgPage9);
    // The fourteen visible tabs have indexes 0 to 13, so 14 belongs to no page and gives -1.
    EXPECT_EQ(PageOfTabIndex(internet, 14), -1);
    // In this mode index 11 is page 12, while the household mode has page 11 there. A tab index
    // means nothing without the visibility it was taken from.
    const TTabVisibility barcode = VisibleTabs(LoginMode2D, false);
    EXPECT_EQ(TabIndexOfPage(barcode, pgPage12), 11);
    EXPECT_EQ(PageOfTabIndex(barcode, 11), pgPage12);
}

TEST(MainPagesTest, NextAndPriorSkipHiddenPages) {
    const TTabVisibility noReceipts = VisibleTabs(LoginModeHousehold, false);
    const TTabVisibility receipts = VisibleTabs(LoginModeHousehold, true);
    const TTabVisibility barcode = VisibleTabs(LoginMode2D, false);
    struct Case {
        // A reference to one of the three locals above, which therefore have to outlive the table.
        const TTabVisibility& visible;
        int from, next, prior;
    } cases[] = {
        {noReceipts, pgPage14, pgPage11, pgPage13},
        {noReceipts, pgPage11, pgPage9, pgPage14},
        // Without the receipt page the next page after the filing page is the first.
        {noReceipts, pgPage9, pgPage0, pgPage11},
        {receipts, pgPage9, pgPage10, pgPage11},
        {barcode, pgPage14, pgPage12, pgPage13},
        {barcode, pgPage12, pgPage0, pgPage14},
        {barcode, pgPage0, pgPage1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // Going forward wraps from the last visible page to the first, but going back from the
        // first page gives -1, so callers must handle "no page" in one direction.
        EXPECT_EQ(NextVisiblePage(c.visible, c.from), c.next);
        EXPECT_EQ(PriorVisiblePage(c.visible, c.from), c.prior);
    }
}

TEST(MainPagesTest, PageButtonsFollowThePageIndex) {
    // The prior button is off on the first page alone. The next button is off on page 10 and,
    // without receipts, on page 12. It stays on for page 9 without receipts, where the next page
    // is the first one again.
    struct Case {
        int page;
        bool receipts, prior, next;
    } cases[] = {
        {pgPage0, false, false, true}, {pgPage1, false, true, true},   {pgPage11, false, true, true},
        {pgPage9, false, true, true},  {pgPage12, false, true, false}, {pgPage12, true, true, true},
        {pgPage10, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const TPageButtons states = PageButtonStates(c.page, c.receipts);
        EXPECT_EQ(states.prior, c.prior);
        EXPECT_EQ(states.next, c.next);
    }
}

TEST(LoginModeTest, FileDialogsAndCaptionOfEachMode) {
    const auto health = FilesOfMode(LoginModeHealthCard);
    // The result is optional, and the lines below read through it, so an empty one must stop the
    // test here.
    ASSERT_TRUE(health);
    EXPECT_EQ(health->ext, "NTH");
    // The mode's own format comes first in the open filter, followed by the others it can read;
    // the save filter offers its own format alone.
    EXPECT_EQ(health->openFilter,
              "綜所稅網路申報資料檔(健保卡) (*.NTH *.nth);;綜所稅網路申報資料檔(戶號) (*.NTW *.ntw);;"
              "綜所稅二維申報資料檔 (*.NTY *.nty)");
    EXPECT_EQ(health->saveFilter, "綜所稅網路申報資料檔(健保卡) (*.NTH *.nth)");
    const auto card = FilesOfMode(LoginModeCitizenCard);
    EXPECT_EQ(card->saveFilter, "綜所稅網路申報資料檔(憑證) (*.NTX *.ntx)");
    EXPECT_FALSE(card->checkNoShown);
    const auto household = FilesOfMode(LoginModeHousehold);
    EXPECT_EQ(household->ext, "NTW");
    EXPECT_EQ(household->openFilter,
              "綜所稅網路申報資料檔(戶號) (*.NTW *.ntw);;綜所稅二維申報資料檔 (*.NTY *.nty)");
    EXPECT_TRUE(household->checkNoShown);
    const auto barcode = FilesOfMode(LoginMode2D);
    EXPECT_EQ(barcode->openFilter, "綜所稅二維申報資料檔 (*.NTY *.nty)");
    EXPECT_EQ(barcode->saveFilter, barcode->openFilter);
    // The first screen has no file format, so the result is empty and not a record with empty
    // texts.
    EXPECT_FALSE(FilesOfMode(LoginModeFirstScreen));

    // Each mode takes its caption from a different member of this list. The last one is the
    // fallback used further down.
    const TLoginNames names{"", "戶號王", "卡片王", "憑證王", ""};
    EXPECT_EQ(WindowCaption(LoginModeInternet, names), "105年度Nomira - ");
    EXPECT_EQ(WindowCaption(LoginModeHousehold, names), "105年度Nomira - 戶號王");
    EXPECT_EQ(WindowCaption(LoginModeHealthCard, names), "105年度Nomira - 戶號王");
    EXPECT_EQ(WindowCaption(LoginModeCitizenCard, names), "105年度Nomira - 卡片王");
    EXPECT_EQ(WindowCaption(LoginModeFinancialCert, names), "105年度Nomira - 憑證王");
    EXPECT_FALSE(WindowCaption(LoginModeFirstScreen, names));
    // A login without a name (query code, a file opened): the return's taxpayer.
    const TLoginNames unnamed{"", " ", "", "", "王小明"};
    for (int mode : {LoginModeHousehold, LoginModeHealthCard, LoginModeCitizenCard, LoginModeFinancialCert})
        EXPECT_EQ(WindowCaption(mode, unnamed), "105年度Nomira - 王小明") << mode;
    EXPECT_EQ(WindowCaption(LoginModeInternet, unnamed), "105年度Nomira - ")
        << "the holder text, never filled";

    // The first three digits are the year and lose a leading zero, while month and day keep
    // theirs: "0991231" becomes 99, 12 and 31, and "1060518" keeps "05".
    EXPECT_EQ(ReleaseDateText("1060518"), "106年05月18日製");
    EXPECT_EQ(ReleaseDateText("0991231"), "99年12月31日製");
}

TEST(ReportCopyTest, NamesOnlyFromLettersAndDigits) {
    // Characters 5 to 7 of the ID are masked, so "456" becomes "XXX". A dash joins the year, which
    // is why the stored year "-05" gives two dashes.
    EXPECT_EQ(ReportCopyStem("A123456789", "60"), "A123XXX789-60");
    EXPECT_EQ(ReportCopyStem("A123456789", "-05"), "A123XXX789--05");
    // Dots and slashes would let the name point outside the report folder, so no name is given at
    // all. In the year, one leading minus is allowed and a second is not.
    EXPECT_FALSE(ReportCopyStem("../123456789", "60"));
    EXPECT_FALSE(ReportCopyStem("A12/456789", "60"));
    EXPECT_FALSE(ReportCopyStem("A123456789", "6/0"));
    EXPECT_FALSE(ReportCopyStem("A123456789", "--5"));
    EXPECT_FALSE(ReportCopyStem("", "60"));
    EXPECT_EQ(ReportCopyPath("/r/", "A123XXX789-60", "-RptB"), "/r/105-A123XXX789-60-RptB.Prx");
}

// ---- the checks on leaving the basic page ----

// A valid ID with the given first nine characters.
std::string WithCheckDigit(const std::string& nine) {
    // Tries the ten possible last digits against the real check. If none fits, the caller gets an
    // ID that does not pass it.
    for (char d = '0'; d <= '9'; ++d)
        if (IsValidIDN(nine + d))
            return nine + d;
    return nine + "0";
}

// Runs the rules for leaving the basic page on the data module. The constructor takes the two ID
// parts from the first row of the table of pairs, so the tests follow the table that is really
// loaded. Passing gives values that no rule objects to, a test spoils one or two of them, and Run
// calls the rules with a fixed day.
class LeavingRulesTest : public ModuleFixture {
protected:
    LeavingRulesTest() {
        CreateModule();
        TMemoryParsing& pairs = module->mpCodeCmpIDN;
        pairs.First();
        idn1 = pairs.GetFieldAsString("IDN1");
        idn2 = pairs.GetFieldAsString("IDN2");
    }

    // Values that pass every rule without a question.
    static TBasicPageValues Passing() {
        TBasicPageValues v;
        v.teNM = "王大明";
        // The house number is written in full-width digits; half-width ones would be refused.
        v.teADDR = "臺北市中正區重慶南路一段１２２號";
        v.teCOMU_ADDR = v.teADDR;
        v.IDN = "A123456789";
        v.BIRTH = "60";
        v.TEL_D1 = "02";
        v.TEL_D2 = "23113111";
        return v;
    }

    // The day is fixed at 10 June unless a test passes another, so results do not depend on when
    // the test runs. The callback stands in for the panel's own check and returns whether it
    // failed.
    TLeaveResult Run(const TBasicPageValues& values, bool panelFails = false, TMonthDay today = {6, 10}) {
        return BasicPageLeavingRules(
            values, module->mpCodeCmpIDN, [panelFails] { return panelFails; }, today);
    }

    std::string idn1, idn2;
};

// One way of leaving the page: a change to passing values, the answers in the order the questions
// come, and the expected outcome. An outcome that ended early stopped at the rule that refused;
// otherwise the later rules and questions still ran even if leaving was refused.
struct LeaveCase {
    const char* name;
    std::function<void(TBasicPageValues&)> change;
    std::vector<int> answers;
    bool allow;
    bool endedEarly;
    std::string focus;
    std::vector<std::string> messages;
};

TEST_F(LeavingRulesTest, RulesInTheirOrder) {
    // The part must have six characters: with the letter, the second digit and the "0" added below
    // that makes the nine that WithCheckDigit completes.
    ASSERT_EQ(idn1.size(), 6u);
    // Both IDs get "1" as second character, so the pair is unusual but listed, which calls for a
    // question rather than a refusal.
    const std::string payer = WithCheckDigit("A1" + idn1 + "0");
    const std::string spouse = WithCheckDigit("B1" + idn2 + "0");
    const std::string sameSecond = "納稅義務人與配偶之國民身分證統一編號第二碼相同，若需修改請按「取消」。";
    // Fills in a complete couple for three of the cases. The name is set twice because the typed
    // text and the stored name are separate values.
    auto couple = [&](TBasicPageValues& v) {
        v.IDN = payer;
        v.SPOUS = "王太太";
        v.teSpousNM = "王太太";
        v.SPOUS_IDN = spouse;
        v.SPOUS_BIRTH = "62";
    };
    // The ages in the case names are 105 minus the birth year, so 87 means 18. A payer with "1" as
    // second character is asked at 18 and refused at 17. Answering No to the question brings the
    // error message as well. Half-width text and symbols end the run at once with the focus on the
    // field, while age refusals let it go on and set no focus.
    const LeaveCase cases[] = {
        {"passing", [](TBasicPageValues&) {}, {}, true, false, "", {}},
        {"half-width letter in the name",
         [](auto& v) { v.teNM = "王A明"; },
         {},
         false,
         true,
         "teNM",
         {"納稅義務人本人姓名需為全形字，請重新輸入"}},
        {"full-width digit in the name",
         [](auto& v) { v.teNM = "王１明"; },
         {},
         false,
         true,
         "teNM",
         {"納稅義務人本人姓名錯誤，請重新輸入"}},
        {"a character the code page lacks", [](auto& v) { v.teNM = "王?明䶵"; }, {}, true, false, "", {}},
        {"half-width spouse name",
         [](auto& v) { v.teSpousNM = "Mary"; },
         {},
         false,
         true,
         "teSpousNM",
         {"配偶姓名需為全形字，請重新輸入"}},
        {"symbol in the spouse name",
         [](auto& v) { v.teSpousNM = "王（太）"; },
         {},
         false,
         true,
         "teSpousNM",
         {"納稅義務人配偶姓名錯誤，請重新輸入"}},
        {"listed pair, same second character, OK", couple, {mrOk}, true, false, "", {sameSecond}},
        {"listed pair, same second character, Cancel", couple, {mrCancel}, false, true, "", {sameSecond}},
        {"same second character, pair not listed",
         [&](auto& v) {
             // The couple is filled in first and its spouse ID replaced afterwards; the other way
             // round would restore the listed pair. The replacement takes "999998" if the listed
             // part happens to be "999999".
             couple(v);
             v.SPOUS_IDN = WithCheckDigit("B1" + std::string(idn2 == "999999" ? "999998" : "999999") + "0");
         },
         {},
         true,
         false,
         "",
         {}},
        {"separate filing with a spouse",
         [](auto& v) {
             // The spouse's ID alone, without a name, is enough to contradict this kind of
             // separate filing.
             v.SPOUS_IDN = "B223456782";
             v.flgLawSeparate = true;
         },
         {},
         false,
         true,
         "cedtBasic_SPOUS_IDN",
         {"Warning_Basic_FlgLaw1"}},
        {"separate computation without the spouse's ID",
         [](auto& v) {
             // The reverse case: this kind of separation needs the spouse, and a name without an
             // ID is not sufficient.
             v.SPOUS = "王太太";
             v.teSpousNM = "王太太";
             v.flgYNSeparate = true;
         },
         {},
         false,
         true,
         "cedtBasic_SPOUS_IDN",
         {"Warning_Basic_FlgYN1"}},
        {"half-width house address",
         [](auto& v) { v.teADDR = "臺北市5號"; },
         {},
         false,
         true,
         "teADDR",
         {"申報時戶籍地址需為全形字，請重新輸入"}},
        {"dash in the house address",
         [](auto& v) { v.teADDR = "臺北市１－２號"; },
         {},
         false,
         true,
         "teADDR",
         {"申報時戶籍地址錯誤，地址中不可包含符號！"}},
        {"symbol in the contact address",
         [](auto& v) { v.teCOMU_ADDR = "臺北市＃２號"; },
         {},
         false,
         true,
         "teCOMU_ADDR",
         {"通訊處/住居所地址錯誤，地址中不可包含符號！"}},
        {"age 18 asks, Yes",
         [](auto& v) { v.BIRTH = "87"; },
         {mrYes},
         true,
         false,
         "",
         {"Hint_Basic_BIRTH_Less20"}},
        {"age 18 asks, No",
         [](auto& v) { v.BIRTH = "87"; },
         {mrNo},
         false,
         false,
         "",
         {"Hint_Basic_BIRTH_Less20", "Error_Basic_BIRTH_Less20"}},
        {"age 17 refused",
         [](auto& v) { v.BIRTH = "88"; },
         {},
         false,
         false,
         "",
         {"Error_Basic_BIRTH_Less20"}},
        {"ID \"2\", age 16 asks",
         [](auto& v) {
             // With "2" as second character the limits lie two years lower: 105 - 89 = 16 is asked
             // about, and 15 in the next case is refused.
             v.IDN = "A223456788";
             v.BIRTH = "89";
         },
         {mrYes},
         true,
         false,
         "",
         {"Hint_Basic_BIRTH_Less20"}},
        {"ID \"2\", age 15 refused",
         [](auto& v) {
             v.IDN = "A223456788";
             v.BIRTH = "90";
         },
         {},
         false,
         false,
         "",
         {"Error_Basic_BIRTH_Less20"}},
        {"age 18 with a spouse passes",
         [](auto& v) {
             // A named spouse lifts the age question; the same year without one asks.
             v.BIRTH = "87";
             v.SPOUS = "王太太";
         },
         {},
         true,
         false,
         "",
         {}},
        {"before the ROC era passes",
         [](auto& v) {
             // In era 1 the year counts backwards, so "5" is a very old person and not a young
             // one. The age question must look at the era before the number.
             v.BIRTH = "5";
             v.birthType = 1;
         },
         {},
         true,
         false,
         "",
         {}},
        {"ROC era without a birth year", [](auto& v) { v.BIRTH = ""; }, {}, false, false, "", {}},
        {"spouse ID with a wrong check digit, Cancel",
         [](auto& v) { v.SPOUS_IDN = "B223456780"; },
         {mrCancel},
         false,
         false,
         "cedtBasic_SPOUS_IDN",
         {"Warning_Basic_SpousIDN"}},
        {"spouse ID with a wrong check digit, OK",
         [](auto& v) { v.SPOUS_IDN = "B223456780"; },
         {mrOk},
         true,
         false,
         "",
         {"Warning_Basic_SpousIDN"}},
        {"no house number, OK",
         [](auto& v) { v.teCOMU_ADDR = "臺北市中正區"; },
         {mrOk},
         true,
         false,
         "",
         {"Warning_Basic_AddrNumber"}},
        {"no house number, Cancel",
         [](auto& v) { v.teADDR = "臺北市中正區"; },
         {mrCancel},
         false,
         false,
         "teADDR",
         {"Warning_Basic_AddrNumber"}},
        {"day phone incomplete, no mobile",
         [](auto& v) { v.TEL_D2 = ""; },
         {},
         false,
         true,
         "",
         {"Warning_Basic_PhoneMobileNotEmpty"}},
        {"no day phone, a mobile",
         [](auto& v) {
             // A mobile number is enough by itself. The case before has half a day phone and no
             // mobile, which is refused.
             v.TEL_D1 = "";
             v.TEL_D2 = "";
             v.TEL_N1 = "0912345678";
         },
         {},
         true,
         false,
         "",
         {}},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        ui->messages.clear();
        // The answers are consumed in the order of the questions. Messages are cleared for each
        // case because all of them share one scripted interface.
        ui->messageAnswers.assign(c.answers.begin(), c.answers.end());
        TBasicPageValues values = Passing();
        c.change(values);
        const TLeaveResult result = Run(values);
        EXPECT_EQ(result.allow, c.allow);
        EXPECT_EQ(result.endedEarly, c.endedEarly);
        EXPECT_EQ(result.focus, c.focus);
        EXPECT_EQ(Messages(), c.messages);
        // An answer left over means that an expected question was not asked.
        EXPECT_TRUE(ui->messageAnswers.empty());
    }
}

TEST_F(LeavingRulesTest, QuestionsAfterTheCheckRunAlsoWhenRefused) {
    TBasicPageValues values = Passing();
    values.teADDR = "臺北市中正區";
    ui->messageAnswers = {mrOk};
    // The panel check fails, yet the question about the house number still comes. Answering OK
    // does not turn the refusal into permission.
    const TLeaveResult result = Run(values, true);
    EXPECT_FALSE(result.allow);
    EXPECT_FALSE(result.endedEarly);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Warning_Basic_AddrNumber"});
}

TEST_F(LeavingRulesTest, CorrectionDateLiesFromFirstMayToFirstJuneAndNotAfterToday) {
    // The last four digits are month and day, so "0000430" is 30 April. Both ends of the span
    // count as inside, and so does today: 1 June is accepted on 1 June, while 20 May is refused on
    // 19 May.
    struct Case {
        const char* date;
        TMonthDay today;
        bool accepted;
    } cases[] = {
        {"0000430", {6, 10}, false}, {"0000501", {6, 10}, true},  {"0000601", {6, 10}, true},
        {"0000601", {6, 1}, true},   {"0000602", {6, 10}, false}, {"0000520", {5, 19}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        // The rule is tested by itself first, then through the page rules, where a refused date
        // must also bring its message.
        EXPECT_EQ(CorrectionDateAccepted(c.date, c.today), c.accepted);
        ui->messages.clear();
        TBasicPageValues values = Passing();
        // The date is checked only if its field is shown and the box is ticked.
        values.updateDateShown = true;
        values.updateChecked = true;
        values.updateDateText = c.date;
        const TLeaveResult result = Run(values, false, c.today);
        EXPECT_EQ(result.allow, c.accepted);
        EXPECT_EQ(Messages(),
                  c.accepted ? std::vector<std::string>{} : std::vector<std::string>{"Hint_main_preDate"});
    }
    // Not ticked: no check.
    TBasicPageValues values = Passing();
    values.updateDateShown = true;
    values.updateDateText = "0000430";
    EXPECT_TRUE(Run(values).allow);
}

// ---- closing ----

class CloseActionsDouble : public ICloseQueryActions {
public:
    // Notes the page, and whether it was shown with its events, since the two kinds of change must
    // not be confused.
    void ShowPage(int page, bool withEvents) override {
        calls.push_back("page " + std::to_string(page) + (withEvents ? " entered" : ""));
    }
    // Records the attempt and returns the outcome the test has chosen, so failure and cancelling
    // can be played through without files.
    TSaveOutcome SaveReturn() override {
        calls.push_back("save");
        return saveOutcome;
    }
    void DeleteReportFiles() override { calls.push_back("delete copies"); }
    bool ReturnToLogin() override {
        calls.push_back("login");
        return loginCompletes;
    }
    // One list for all the actions, so that their order is compared as well: saving has to come
    // before the login.
    std::vector<std::string> calls;
    TSaveOutcome saveOutcome = TSaveOutcome::Saved;
    bool loginCompletes = false;
};

TEST(CloseQueryTest, DecisionTable) {
    const std::string notFiled = "本案尚未完成網路申報，是否要上傳後再離開";
    const std::string receipts = "請確認已列印「應檢送各項證明文件單據申報表」";
    const std::string general = "Hint_Main_CloseQuery";
    struct Case {
        const char* name;
        TCloseQueryState state;
        std::vector<int> answers;
        // Leaving with Yes needs a save that worked; failed or cancelled, the window stays. Going
        // back to the login goes on after a cancelled save and stops after a failed one, where no
        // login is called.
        TSaveOutcome save;
        // Whether the new login completes. If it does, the window is used again and must not
        // close; if it is cancelled, the program ends.
        bool login;
        bool canClose;
        std::vector<std::string> messages;
        std::vector<std::string> calls;
    };
    // After the login mode the flags mean, in order: remind of loan interest, return filed,
    // receipts to print, report copies present.
    const TCloseQueryState filed{LoginModeHousehold, false, true, false, false};
    const TCloseQueryState notFiledState{LoginModeHousehold, false, false, false, false};
    // A question about one of the flags comes before the general one, and an answer that stays
    // ends the run there. The barcode case has the receipt and copy flags set and still gets just
    // the general question. Staying for receipts or copies shows page 16 without events, while the
    // loan interest reminder enters page 3 with them. Escape and the close box count as staying.
    const Case cases[] = {
        {"not filed, stay to upload",
         notFiledState,
         {mrYes},
         TSaveOutcome::Saved,
         false,
         false,
         {notFiled},
         {}},
        {"not filed, leave unsaved",
         notFiledState,
         {mrNo, mrNo},
         TSaveOutcome::Saved,
         false,
         true,
         {notFiled, general},
         {}},
        {"barcode: no filing question",
         {LoginMode2D, false, false, true, true},
         {mrNo},
         TSaveOutcome::Saved,
         false,
         true,
         {general},
         {}},
        {"receipt reminder, go to receipts",
         {LoginModeHousehold, false, true, true, false},
         {mrYes},
         TSaveOutcome::Saved,
         false,
         false,
         {receipts},
         {"page 16"}},
        {"receipt reminder, OK",
         {LoginModeHousehold, false, true, true, false},
         {mrNo, mrNo},
         TSaveOutcome::Saved,
         false,
         true,
         {receipts, general},
         {}},
        {"report copies kept",
         {LoginModeHousehold, false, true, false, true},
         {mrYes, mrNo},
         TSaveOutcome::Saved,
         false,
         true,
         {"Warning_file_delete", general},
         {}},
        {"report copies deleted",
         {LoginModeHousehold, false, true, false, true},
         {mrNo, mrNo},
         TSaveOutcome::Saved,
         false,
         true,
         {"Warning_file_delete", general},
         {"delete copies"}},
        {"back to the export page",
         {LoginModeHousehold, false, true, false, true},
         {mrCancel},
         TSaveOutcome::Saved,
         false,
         false,
         {"Warning_file_delete"},
         {"page 16"}},
        {"loan interest reminder",
         {LoginModeHousehold, true, true, false, false},
         {mrYes},
         TSaveOutcome::Saved,
         false,
         false,
         {"Hint_main_CloseApp"},
         {"page 3 entered"}},
        {"save and leave", filed, {mrYes}, TSaveOutcome::Saved, false, true, {general}, {"save"}},
        {"save failed", filed, {mrYes}, TSaveOutcome::Failed, false, false, {general}, {"save"}},
        {"save cancelled", filed, {mrYes}, TSaveOutcome::Cancelled, false, false, {general}, {"save"}},
        {"back to the system", filed, {mrCancel}, TSaveOutcome::Saved, false, false, {general}, {}},
        {"Esc or the close box", filed, {mrNone}, TSaveOutcome::Saved, false, false, {general}, {}},
        {"new login", filed, {mrRetry}, TSaveOutcome::Saved, true, false, {general}, {"save", "login"}},
        {"login cancelled ends",
         filed,
         {mrRetry},
         TSaveOutcome::Cancelled,
         false,
         true,
         {general},
         {"save", "login"}},
        {"failed save keeps the window",
         filed,
         {mrRetry},
         TSaveOutcome::Failed,
         true,
         false,
         {general},
         {"save"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new interface per case, so that no answer or message is carried into the next one.
        ScopedScriptedUserInterface ui;
        ui->messageAnswers.assign(c.answers.begin(), c.answers.end());
        CloseActionsDouble actions;
        actions.saveOutcome = c.save;
        actions.loginCompletes = c.login;
        EXPECT_EQ(CloseQuery(c.state, actions), c.canClose);
        std::vector<std::string> texts;
        for (const MessageRequest& request : ui->messages)
            texts.push_back(request.text);
        EXPECT_EQ(texts, c.messages);
        EXPECT_EQ(actions.calls, c.calls);
    }
}

TEST(CloseQueryTest, CloseQuestionOffersFourButtonsInOrder) {
    ScopedScriptedUserInterface ui;
    ui->messageAnswers = {mrNo};
    CloseActionsDouble actions;
    // With this mode and no flag set, the general question is the only one, so it can be found at
    // index 0.
    CloseQuery({LoginMode2D, false, false, false, false}, actions);
    ASSERT_EQ(ui->messages.size(), 1u);
    // Captions and buttons have to match by position: the first text belongs to Yes, then No,
    // Cancel and Retry. Shifting one list alone would make "leave without saving" save.
    EXPECT_EQ(ui->messages[0].captions,
              (std::vector<std::string>{"儲存後離開", "不儲存直接離開", "回到系統", "回到登入方式"}));
    EXPECT_EQ(ui->messages[0].buttons, ButtonSet({mbYes, mbNo, mbCancel, mbRetry}));
}

// ---- rules over the record sets ----

class PageRecordsTest : public ModuleFixture {
protected:
    // The records are cleared after the module exists, so that the counts below cover just what a
    // test appends.
    PageRecordsTest() {
        CreateModule();
        module->ClearAllRecords();
    }
};

TEST_F(PageRecordsTest, RepurchaseCarryOverTakesTheAmountsOfTheSaleYear) {
    // Three groups of totals, for year 105 and the two before it. The numbers repeat the year, so
    // an amount that lands in the wrong year shows at once.
    SetSingle(module->mpRehouseSum, {{"PRE_HOUSE_AMT", "105"},
                                     {"PRE_AMT", "1050"},
                                     {"AMT", "10500"},
                                     {"PRE_HOUSE_AMT_lastYR", "104"},
                                     {"PRE_AMT_lastYR", "1040"},
                                     {"AMT_lastYR", "10400"},
                                     {"PRE_HOUSE_AMT_last2YR", "103"},
                                     {"PRE_AMT_last2YR", "1030"},
                                     {"AMT_last2YR", "10300"}});
    // All four records start with the amount 7. The one of year 102 is older than the totals
    // reach.
    for (const char* year : {"1020301", "1030301", "1040301", "1050301"})
        AppendRecord(module->mpRehouse, {{"SALE_YR", year}, {"AMT", "7"}});
    // The carry-over has to visit the records, so the current one is remembered by its sale date
    // and must be current again afterwards.
    module->mpRehouse.MoveTo(2);
    const std::string current = module->mpRehouse.GetFieldAsString("SALE_YR");
    CarryOverRehouseAmounts(*module);
    EXPECT_EQ(module->mpRehouse.GetFieldAsString("SALE_YR"), current);
    std::map<std::string, std::vector<std::string>> amounts;
    for (int n = 0; n < module->mpRehouse.GetRecordCount(); ++n) {
        module->mpRehouse.MoveTo(n);
        // Collected by sale date, because the position of a record in the set is not what is
        // tested.
        amounts[module->mpRehouse.GetFieldAsString("SALE_YR")] = {
            module->mpRehouse.GetFieldAsString("PRE_HOUSE_AMT"),
            module->mpRehouse.GetFieldAsString("PRE_AMT"), module->mpRehouse.GetFieldAsString("AMT")};
    }
    EXPECT_EQ(amounts["1050301"], (std::vector<std::string>{"105", "1050", "10500"}));
    EXPECT_EQ(amounts["1040301"], (std::vector<std::string>{"104", "1040", "10400"}));
    EXPECT_EQ(amounts["1030301"], (std::vector<std::string>{"103", "1030", "10300"}));
    // No totals exist for year 102, so its amount stays as it was entered.
    EXPECT_EQ(amounts["1020301"][2], "7");
}

TEST_F(PageRecordsTest, DisabilityCountWritesTheDeduction) {
    SetSingle(module->mpBasic, {{"IDN", "A123456789"}, {"PAYER_DISAB", "Y"}, {"SPOUS_DISAB", "N"}});
    AppendRecord(module->mpDepnt, {{"IDN", "C100000001"}, {"DEP_DISAB", "Y"}});
    AppendRecord(module->mpDepnt, {{"IDN", "C100000002"}, {"DEP_DISAB", "N"}});
    AppendRecord(module->mpDepnt, {{"IDN", "C100000003"}, {"DEP_DISAB", "Y"}});
    // The payer and two of the three dependants have "Y"; the spouse with "N" is not counted.
    EXPECT_EQ(CountDisabledPersons(*module), 3);
    // The second argument is the count known so far. 0 differs from 3, so the deduction is written
    // and true returned; the same call with "3" at the end reports no change.
    EXPECT_TRUE(UpdateDisabilityDeduction(*module, "0"));
    module->mpDeductTotal.MoveTo(0);
    EXPECT_EQ(module->mpDeductTotal.GetFieldAsString("DISAB_NO"), "3");
    // Three persons at 128000 each make 384000.
    EXPECT_EQ(StrToAmount(module->mpDeductTotal.GetFieldAsString("DISAB")), Currency::FromUnits(384000));
    EXPECT_FALSE(UpdateDisabilityDeduction(*module, "3"));
}

TEST_F(PageRecordsTest, DependantOfTitleFourLosesDeductionsOfKindsThreeSevenSeventeen) {
    // Three records should go. The other two each miss one condition: kind 2 belongs to the right
    // person, and the last has the right kind but another ID.
    for (auto [kind, idn] : {std::pair{"3", "C400000001"},
                             {"7", "C400000001"},
                             {"17", "C400000001"},
                             {"2", "C400000001"},
                             {"3", "C300000001"}})
        AppendRecord(module->mpDeduct, {{"DED_TP", kind}, {"IDN", idn}, {"AMT", "100"}});
    // For a dependant of title "3" nothing is deleted, although the ID has matching records.
    EXPECT_FALSE(DeleteDependantDeductions(*module, "3", "C400000001"));
    EXPECT_EQ(module->mpDeduct.GetRecordCount(), 5);
    EXPECT_TRUE(DeleteDependantDeductions(*module, "4", "C400000001"));
    // Kind and ID are read together, so the test shows which records are left and not just how
    // many.
    std::vector<std::string> left;
    for (int n = 0; n < module->mpDeduct.GetRecordCount(); ++n) {
        module->mpDeduct.MoveTo(n);
        left.push_back(module->mpDeduct.GetFieldAsString("DED_TP") + " " +
                       module->mpDeduct.GetFieldAsString("IDN"));
    }
    EXPECT_EQ(left, (std::vector<std::string>{"2 C400000001", "3 C300000001"}));
}

TEST_F(PageRecordsTest, ReportCopiesAreLookedForBesideTheTaxpayersName) {
    TemporaryFolder reports;
    const std::string folder = reports.path().string() + "/";
    // ID and birth year make up the file name, so they must be on record before a copy can be
    // found.
    SetSingle(module->mpBasic, {{"IDN", "A123456789"}, {"BIRTH", "60"}});
    EXPECT_FALSE(AnyReportCopyExists(*module, folder));
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is looked for.
    std::ofstream(folder + "105-A123XXX789-60-RptB.Prx") << "x";
    EXPECT_TRUE(AnyReportCopyExists(*module, folder));
    EXPECT_TRUE(ReportCopyExists(*module, folder, "-RptB"));
    // The ending is part of the name: a copy of one report does not count as a copy of another.
    EXPECT_FALSE(ReportCopyExists(*module, folder, "-RptC"));
}

TEST_F(PageRecordsTest, NoPaymentNoticeAndFilingText) {
    // Neither an amount to pay nor one to refund; both have to be zero for the notice.
    SetSingle(module->mpCalcAll, {{"c1", "1000"}, {"Pay", "0"}, {"PayBack", "0"}});
    EXPECT_TRUE(NothingToPayOrRefund(*module));
    EXPECT_EQ(NoPaymentNotice().substr(0, std::string("愛心叮嚀！\r\n一、").size()), "愛心叮嚀！\r\n一、");
    EXPECT_NE(FilingInfoText(*module, true).find("稅額計算結果為不退不補,無需繳納稅額"), std::string::npos);
    // Setting the amount to pay is enough to end the "nothing to pay" state, and the filing text
    // must then quote that amount.
    SetSingle(module->mpCalcAll, {{"Pay", "1200"}});
    EXPECT_FALSE(NothingToPayOrRefund(*module));
    const std::string text = FilingInfoText(*module, false);
    // Searching backwards from position 0 can match only at the start, so this checks how the text
    // begins.
    EXPECT_EQ(text.rfind("您選擇了計算及上傳頁籤", 0), 0u);
    EXPECT_NE(text.find("應自行繳納稅額1200元"), std::string::npos);
}

} // namespace
