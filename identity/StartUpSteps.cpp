/*
 * Decides what the start-up dialog shows, as tables over the login mode and the current steps.
 * AdvanceStartUpStep changes the caller's step values, StartUpPageOf turns them into a page, and
 * StartUpViewOf turns the page into control names, prompt and focus. StartUpPageControls is the
 * full set from which the controls not shown are hidden. ActionPageViewOf then refines the action
 * page by login, and the remaining functions build texts, mostly from the filing or tax year.
 */
#include "identity/StartUpSteps.h"

#include "helpers/FormatText.h"
#include "helpers/TaxYear.h"
#include "helpers/ZVRLoginState.h"

#include <algorithm>

// The step numbers identify pages and do not follow the order of the dialog, so a step must not be
// compared to see how far the user has come.
void AdvanceStartUpStep(TStartUpSteps& steps, int loginMode) {
    switch (loginMode) {
    case LoginModeHousehold:
    case LoginMode2D:
        // Counting down ends at 1: from there neither branch runs. Step 0 is a track of its own
        // that this function never enters from a higher step, only toggling its two panels.
        if (steps.HouseholdStep > 1)
            --steps.HouseholdStep;
        else if (steps.HouseholdStep == 0)
            steps.CodePanel = steps.CodePanel == 0 ? 1 : 0;
        break;
    case LoginModeCitizenCard:
        if (steps.CardStep == 0)
            steps.CardStep = 2;
        break;
    case LoginModeFinancialCert:
        // The else-if chain matters: as separate ifs, one call at step 0 would run on through 2
        // and 1 to 3 and skip both entry pages.
        if (steps.CertStep == 0)
            steps.CertStep = 2;
        else if (steps.CertStep == 2)
            steps.CertStep = 1;
        else if (steps.CertStep == 1)
            steps.CertStep = 3;
        break;
    case LoginModeHealthCard:
        if (steps.HealthStep < 2)
            ++steps.HealthStep;
        break;
    default:
        break;
    }
}

// Step values without a case of their own fall to the action page, such as household step 4,
// certificate step 3 or health card step 1. A mode without steps ignores them.
TStartUpPage StartUpPageOf(const TStartUpSteps& steps, int loginMode) {
    switch (loginMode) {
    case LoginModeHousehold:
    case LoginMode2D:
        switch (steps.HouseholdStep) {
        case 0:
            return steps.CodePanel == 0 ? TStartUpPage::CodePanel1 : TStartUpPage::CodePanel2;
        case 1:
            return TStartUpPage::HouseholdEntry;
        case 2:
            return TStartUpPage::NameEntry;
        case 3:
            return TStartUpPage::IDEntry;
        default:
            return TStartUpPage::ActionPage;
        }
    case LoginModeCitizenCard:
        return steps.CardStep == 0 ? TStartUpPage::IDEntry : TStartUpPage::ActionPage;
    case LoginModeFinancialCert:
        switch (steps.CertStep) {
        case 0:
            return TStartUpPage::IssuerPage;
        case 1:
            return TStartUpPage::IDEntry;
        case 2:
            return TStartUpPage::NameEntry;
        default:
            return TStartUpPage::ActionPage;
        }
    case LoginModeHealthCard:
        switch (steps.HealthStep) {
        case 0:
            return TStartUpPage::IDEntry;
        case 2:
            return TStartUpPage::NameEntry;
        default:
            return TStartUpPage::ActionPage;
        }
    case LoginModeInternet:
        return TStartUpPage::MethodPage;
    default:
        return TStartUpPage::FirstScreen;
    }
}

namespace {

// The order gives the button numbers 1 to 9 that ActionPageViewOf uses: btnLoadFile is number 6,
// btnVersionCheck number 8. Reordering the names would disable the wrong buttons.
const std::vector<std::string> kActionButtons = {"btnLoadLastFile", "btnDownLoad",     "btnSelCodeDownload",
                                                 "btnLoadRpt",      "btnLoadIWI",      "btnLoadFile",
                                                 "btnNoAction",     "btnVersionCheck", "btnExit"};

// The frame shared by the pages where something is typed: the login labels, both buttons and the
// hint, followed by the page's own controls.
std::vector<std::string> EntryControls(std::vector<std::string> more) {
    std::vector<std::string> shown = {"labLoginA", "labLoginB", "labLoginC",
                                      "btnOk",     "btnCancel", "labValidHint"};
    shown.insert(shown.end(), more.begin(), more.end());
    return shown;
}

} // namespace

// Each name that StartUpViewOf can show must also stand here; one left out would stay visible
// after the page changes. The list is built on the first call and shared afterwards, so the
// returned reference stays valid.
const std::vector<std::string>& StartUpPageControls() {
    static const std::vector<std::string> controls = [] {
        std::vector<std::string> all = {
            "RGLoginFst", "gdbtCancel2",   "RGLogin",       "lbCheckKTQ", "lbKTQService1", "lbKTQService2",
            "gbCert",     "labStepHint",   "edPassword",    "edNM",       "labValidHint",  "HouhldMsg",
            "HouhldMsg2", "pnlCodeLogin1", "pnlCodeLogin2", "labLoginA",  "labLoginB",     "labLoginC",
            "btnOk",      "btnCancel",     "lsbShowBtnMsg"};
        all.insert(all.end(), kActionButtons.begin(), kActionButtons.end());
        return all;
    }();
    return controls;
}

TStartUpView StartUpViewOf(TStartUpPage page) {
    const std::string askID = "請輸入國民身分證統一編號";
    const std::string askName = "請輸入姓名";
    switch (page) {
    case TStartUpPage::FirstScreen:
        return {{"RGLoginFst", "gdbtCancel2"}, {}, {}};
    case TStartUpPage::MethodPage:
        return {{"RGLogin", "lbCheckKTQ", "lbKTQService1", "lbKTQService2", "gdbtCancel2"}, {}, {}};
    case TStartUpPage::IssuerPage:
        return {{"gbCert", "btnOk", "btnCancel"}, {}, {}};
    case TStartUpPage::CodePanel1:
        // edIDN here and jdbeBirDay below are named only as focus targets. They are not in
        // StartUpPageControls, so the page logic does not switch their visibility itself.
        return {EntryControls({"pnlCodeLogin1"}), {}, "edIDN"};
    case TStartUpPage::CodePanel2:
        return {EntryControls({"pnlCodeLogin2"}), {}, "jdbeBirDay"};
    case TStartUpPage::HouseholdEntry:
        return {EntryControls({"labStepHint", "edPassword", "HouhldMsg", "HouhldMsg2"}),
                "請輸入戶號(戶口名簿戶號)", "edPassword"};
    case TStartUpPage::NameEntry:
        return {EntryControls({"labStepHint", "edNM"}), askName, "edNM"};
    case TStartUpPage::IDEntry:
        return {EntryControls({"labStepHint", "edPassword"}), askID, "edPassword"};
    case TStartUpPage::ActionPage: {
        std::vector<std::string> shown = kActionButtons;
        shown.push_back("lsbShowBtnMsg");
        return {shown, {}, "btnLoadLastFile"};
    }
    }
    // Reached only with a value outside the enumeration; the empty view shows no control.
    return {};
}

TActionPageView ActionPageViewOf(int loginMode, bool lastFileKnown) {
    TActionPageView view;
    // Everything starts as shown and usable, and the cases below only take usability away. A
    // forbidden button therefore remains visible but disabled.
    std::fill(std::begin(view.shown), std::end(view.shown), true);
    std::fill(std::begin(view.usable), std::end(view.usable), true);
    // Takes button numbers from 1 to 9 and subtracts 1 for the array index; a number outside that
    // range would write past the array. The numbers in each notice must match those passed here.
    auto unusable = [&view](std::initializer_list<int> numbers) {
        for (int n : numbers)
            view.usable[n - 1] = false;
    };
    switch (loginMode) {
    case LoginModeHousehold:
        unusable({1, 2});
        view.notice = "注意：選擇此項登入方式，項目１、２無法使用";
        view.versionTakesLoadPicture = true;
        break;
    case LoginMode2D:
        unusable({1, 2, 3, 4, 5});
        view.notice = "注意：選擇此項登入方式，項目１、２、３、４、５無法使用";
        view.versionTakesLoadPicture = true;
        break;
    case LoginModeCitizenCard:
    case LoginModeFinancialCert:
        unusable({3});
        // Only these two logins look at lastFileKnown: household and 2D have button 1 disabled
        // anyway, and the default case leaves it usable.
        if (!lastFileKnown)
            unusable({1});
        break;
    default: // health card
        unusable({3});
        break;
    }
    return view;
}

std::string LoadFileCaption(const std::string& dataFileExt) {
    return "6.選擇讀取儲存的申報資料(例:*." + dataFileExt + ")";
}

std::string StartUpPeriodMessage(const std::string& webSite) {
    const std::string periods = "系統開放課稅資料查詢期間為%d年%d月%d日上午%d時至%d年%d月%d日24時，"
                                "系統開放申報期間為%d年5月1日凌晨至%d年%d月%d日24時，"
                                "每年申報期間需重新安裝，欲下載新版申報程式請至報稅網站（";
    // The address joins after formatting: a "%" in it stays as it is.
    return Format(periods, {FilingYear, 4, 28, 8, FilingYear, 6, 1, FilingYear, FilingYear, 6, 1}) + webSite +
           "）下載最新程式，無需出門至國稅局索取";
}

std::string BuildDateCaption(const std::string& dateSetting) {
    // The digit check comes before std::stoi, which would throw on other text.
    if (dateSetting.size() != 7 ||
        !std::all_of(dateSetting.begin(), dateSetting.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    // The year passes through a number and loses its leading zero, while month and day keep
    // theirs: "0990518" gives "99年05月18日製".
    return std::to_string(std::stoi(dateSetting.substr(0, 3))) + "年" + dateSetting.substr(3, 2) + "月" +
           dateSetting.substr(5, 2) + "日製";
}

std::string InternetDeadlineNotice() {
    // The June 1 deadline is also written into BarcodeDeadlineNotice and StartUpPeriodMessage, so
    // the three must change together.
    return "網路申報【須於" + std::to_string(FilingYear) + "年" + "6" + "月" + "1" +
           "日前以網際網路傳送資料成功（系統會回傳檔案編號號碼）才算完成申報】";
}

std::string BarcodeDeadlineNotice() {
    return "二維申報須以列印之二維申報書於" + std::to_string(FilingYear) + "年" + "6" + "月" + "1" +
           "日前送至稽徵機關才算完成申報作業";
}

std::string HouseholdDataNotice() {
    // Uses TaxYear, not FilingYear: the household data is that of the end of the taxed year.
    return "＊本系統採用之檢查戶號，以" + std::to_string(TaxYear) + "年12月31日之戶政資料為準";
}
