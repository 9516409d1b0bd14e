/*
 * Checks the start-up window's logic without a window. A login mode and a set of step counters
 * decide the page, advancing changes the counter that belongs to the mode, and each page yields
 * the controls, prompt and focus to show. The action page and the household check have views of
 * their own, which are plain data and can be compared field by field. The household view is
 * changed in place from call to call, so the order of the calls matters there.
 */
#include "identity/StartUpSteps.h"
#include "identity/HouseholdCheck.h"

#include "helpers/ZVRLoginState.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The steps one method passes through from its first step by advancing,
// with the page of each.
std::vector<std::pair<int, TStartUpPage>> Walk(int mode, TStartUpSteps steps, int TStartUpSteps::*step,
                                               int count) {
    // The member pointer chooses which counter is recorded, while the mode alone decides which one
    // advances. The steps come in by value, so the caller's copy stays as it was.
    std::vector<std::pair<int, TStartUpPage>> walk;
    for (int i = 0; i < count; ++i) {
        // Recorded before advancing, so the first pair is the starting state and the last advance
        // is not seen.
        walk.emplace_back(steps.*step, StartUpPageOf(steps, mode));
        AdvanceStartUpStep(steps, mode);
    }
    return walk;
}

using P = TStartUpPage;
using Walked = std::vector<std::pair<int, TStartUpPage>>;

} // namespace

// The numbers are labels, not an order: the financial certificate goes 0, 2, 1, 3 and the
// household counts down from 4 to 1. Where the last pair is repeated, it shows that advancing on
// the final page changes nothing.
TEST(StartUpSteps, EachMethodAdvancesThroughItsPages) {
    TStartUpSteps household;
    household.HouseholdStep = 4;
    EXPECT_EQ(Walk(LoginModeHousehold, household, &TStartUpSteps::HouseholdStep, 5),
              (Walked{{4, P::ActionPage},
                      {3, P::IDEntry},
                      {2, P::NameEntry},
                      {1, P::HouseholdEntry},
                      {1, P::HouseholdEntry}}));
    // The 2D login uses the household counter and the same pages.
    EXPECT_EQ(Walk(LoginMode2D, household, &TStartUpSteps::HouseholdStep, 4),
              (Walked{{4, P::ActionPage}, {3, P::IDEntry}, {2, P::NameEntry}, {1, P::HouseholdEntry}}));
    EXPECT_EQ(Walk(LoginModeCitizenCard, {}, &TStartUpSteps::CardStep, 3),
              (Walked{{0, P::IDEntry}, {2, P::ActionPage}, {2, P::ActionPage}}));
    EXPECT_EQ(
        Walk(LoginModeFinancialCert, {}, &TStartUpSteps::CertStep, 5),
        (Walked{
            {0, P::IssuerPage}, {2, P::NameEntry}, {1, P::IDEntry}, {3, P::ActionPage}, {3, P::ActionPage}}));
    EXPECT_EQ(Walk(LoginModeHealthCard, {}, &TStartUpSteps::HealthStep, 4),
              (Walked{{0, P::IDEntry}, {1, P::ActionPage}, {2, P::NameEntry}, {2, P::NameEntry}}));

    TStartUpSteps query; // step 0 toggles between the two query-code panels
    // The panel counts from zero, so 1 is CodePanel2.
    query.CodePanel = 1;
    EXPECT_EQ(Walk(LoginModeHousehold, query, &TStartUpSteps::CodePanel, 3),
              (Walked{{1, P::CodePanel2}, {0, P::CodePanel1}, {1, P::CodePanel2}}));
    EXPECT_EQ(query.HouseholdStep, 0);

    // These two modes have no steps: the page follows from the mode alone, and a counter left at 3
    // by another method is neither used nor changed.
    for (int mode : {LoginModeFirstScreen, LoginModeInternet}) {
        TStartUpSteps steps;
        steps.HouseholdStep = 3;
        AdvanceStartUpStep(steps, mode);
        EXPECT_EQ(steps.HouseholdStep, 3);
        EXPECT_EQ(StartUpPageOf(steps, mode), mode == LoginModeInternet ? P::MethodPage : P::FirstScreen);
    }
}

TEST(StartUpSteps, EachPageShowsItsControls) {
    struct Case {
        TStartUpPage page;
        std::vector<std::string> shown;
        const char* prompt;
        const char* focus;
    };
    const std::vector<std::string> entry = {"labLoginA", "labLoginB", "labLoginC",
                                            "btnOk",     "btnCancel", "labValidHint"};
    // The parameter is a copy, so the shared list of entry controls is not altered from row to
    // row.
    auto with = [&entry](std::vector<std::string> more) {
        more.insert(more.end(), entry.begin(), entry.end());
        return more;
    };
    // The household and ID pages use the same edit field, edPassword, so the prompt is what tells
    // the user which number is wanted.
    const Case cases[] = {
        {P::FirstScreen, {"RGLoginFst", "gdbtCancel2"}, "", ""},
        {P::MethodPage, {"RGLogin", "lbCheckKTQ", "lbKTQService1", "lbKTQService2", "gdbtCancel2"}, "", ""},
        {P::IssuerPage, {"gbCert", "btnOk", "btnCancel"}, "", ""},
        {P::CodePanel1, with({"pnlCodeLogin1"}), "", "edIDN"},
        {P::CodePanel2, with({"pnlCodeLogin2"}), "", "jdbeBirDay"},
        {P::HouseholdEntry, with({"labStepHint", "edPassword", "HouhldMsg", "HouhldMsg2"}),
         "請輸入戶號(戶口名簿戶號)", "edPassword"},
        {P::NameEntry, with({"labStepHint", "edNM"}), "請輸入姓名", "edNM"},
        {P::IDEntry, with({"labStepHint", "edPassword"}), "請輸入國民身分證統一編號", "edPassword"},
        {P::ActionPage,
         {"btnLoadLastFile", "btnDownLoad", "btnSelCodeDownload", "btnLoadRpt", "btnLoadIWI", "btnLoadFile",
          "btnNoAction", "btnVersionCheck", "btnExit", "lsbShowBtnMsg"},
         "",
         "btnLoadLastFile"},
    };
    for (const Case& c : cases) {
        TStartUpView view = StartUpViewOf(c.page);
        std::vector<std::string> shown = view.shown, expected = c.shown;
        // Both lists are sorted because the order of the controls does not matter; a control
        // listed twice would still fail.
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected) << static_cast<int>(c.page);
        EXPECT_EQ(view.prompt, c.prompt);
        EXPECT_EQ(view.focus, c.focus);
        // A page may show only controls that StartUpPageControls() knows, so a new control has to
        // be entered in both places.
        for (const std::string& name : view.shown)
            EXPECT_NE(std::find(StartUpPageControls().begin(), StartUpPageControls().end(), name),
                      StartUpPageControls().end())
                << name << " is managed by the pages";
    }
}

// The string is read from the left: "110111111" blocks button 3 only. An unknown last file also
// blocks button 1 for the two certificate logins, but not for the health card. The household login
// blocks 1 and 2, the 2D login 1 to 5, and these two also carry a notice.
TEST(StartUpSteps, TheActionPageFollowsTheLogin) {
    struct Case {
        int mode;
        bool lastFileKnown;
        const char* usable; // buttons 1 to 9, "1" usable
        const char* notice;
        bool versionPicture;
    };
    const Case cases[] = {
        {LoginModeCitizenCard, true, "110111111", "", false},
        {LoginModeFinancialCert, true, "110111111", "", false},
        {LoginModeCitizenCard, false, "010111111", "", false},
        {LoginModeFinancialCert, false, "010111111", "", false},
        {LoginModeHealthCard, false, "110111111", "", false},
        {LoginModeHousehold, true, "001111111", "注意：選擇此項登入方式，項目１、２無法使用", true},
        {LoginMode2D, true, "000001111", "注意：選擇此項登入方式，項目１、２、３、４、５無法使用", true},
    };
    for (const Case& c : cases) {
        TActionPageView view = ActionPageViewOf(c.mode, c.lastFileKnown);
        std::string usable;
        for (int i = 0; i < 9; ++i) {
            // A blocked button stays visible; only its use changes.
            EXPECT_TRUE(view.shown[i]);
            usable += view.usable[i] ? '1' : '0';
        }
        EXPECT_EQ(usable, c.usable) << "mode " << c.mode;
        EXPECT_EQ(view.notice, c.notice);
        EXPECT_EQ(view.versionTakesLoadPicture, c.versionPicture);
    }
    EXPECT_EQ(LoadFileCaption("NTH"), "6.選擇讀取儲存的申報資料(例:*.NTH)");
}

TEST(StartUpSteps, TheShowTextsAreTheFixedOnes) {
    // The "%d" must come out untouched: the address is inserted as plain text and never serves as
    // a format.
    EXPECT_EQ(
        StartUpPeriodMessage("https://tax.example/%d"),
        "系統開放課稅資料查詢期間為106年4月28日上午8時至106年6月1日24時，系統開放申報期間為106年5月1日凌晨至"
        "106年6月1日24時，每年申報期間需重新安裝，欲下載新版申報程式請至報稅網站（https://tax.example/%d）"
        "下載最新程式，無需出門至國稅局索取");
    // Seven digits are read as a three-digit year, month and day. The year loses its leading zero,
    // as 099 becomes 99, while the month keeps it.
    EXPECT_EQ(BuildDateCaption("1060518"), "106年05月18日製");
    EXPECT_EQ(BuildDateCaption("0991231"), "99年12月31日製");
    // A wrong length or a character that is no digit gives an empty caption, not a partial date.
    EXPECT_EQ(BuildDateCaption("106051"), "");
    EXPECT_EQ(BuildDateCaption("10605x8"), "");
    EXPECT_EQ(InternetDeadlineNotice(),
              "網路申報【須於106年6月1日前以網際網路傳送資料成功（系統會回傳檔案編號號碼）才算完成申報】");
    EXPECT_EQ(BarcodeDeadlineNotice(),
              "二維申報須以列印之二維申報書於106年6月1日前送至稽徵機關才算完成申報作業");
    EXPECT_EQ(HouseholdDataNotice(), "＊本系統採用之檢查戶號，以105年12月31日之戶政資料為準");
}

TEST(HouseholdCheckRules, EachAnswerShowsItsState) {
    // One view goes through all the calls, so each must also undo what the one before it had set.
    THouHldView view;
    ShowHouHldEntry(view);
    EXPECT_EQ(view.state, HouHldEntry);
    EXPECT_EQ(view.prompt, "戶號：");
    EXPECT_EQ(view.message, "請輸入戶號（戶口名簿戶號）");

    ShowHouHldChecking(view);
    EXPECT_EQ(view.message, "戶號檢核中,請稍後．．．");
    // Answer -1 keeps the message already in the view, so the server's reason has to be there
    // before the call. Answer 1 ends in the same state but overwrites the message with a fixed
    // text.
    view.message = "戶號與身分證號不符"; // the server's reason
    ShowHouHldAnswer(view, -1, "F1234567");
    EXPECT_EQ(view.state, HouHldRejected);
    EXPECT_EQ(view.okCaption, "重新輸入");
    EXPECT_EQ(view.prompt, "戶號：F1234567");
    EXPECT_FALSE(view.editShown);
    EXPECT_EQ(view.message, "戶號與身分證號不符");

    // Going back to the entry must bring back the edit field and the normal caption that the
    // rejection took away.
    ShowHouHldEntry(view);
    EXPECT_TRUE(view.editShown);
    EXPECT_EQ(view.okCaption, "確定");
    ShowHouHldAnswer(view, 1, "F1234567");
    EXPECT_EQ(view.state, HouHldRejected);
    EXPECT_EQ(view.message, "網路傳輸過程錯誤.");

    // Answer 0 is given directly after a rejection, without a new entry between, and must still
    // reach the finished state.
    ShowHouHldAnswer(view, 0, "F1234567");
    EXPECT_EQ(view.state, HouHldDone);
    EXPECT_EQ(view.message, "戶號檢核正確.");
    // The four flags are joined, so a single one still set fails the check; only the moved OK
    // button is expected to remain.
    EXPECT_FALSE(view.promptShown || view.editShown || view.noticesShown || view.cancelShown);
    EXPECT_TRUE(view.okMoved);
    EXPECT_EQ(view.okCaption, "確定");
}
