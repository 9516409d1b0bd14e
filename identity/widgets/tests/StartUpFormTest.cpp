/*
 * Drives the login dialog TfrmStartUp through its pages and checks what each one shows, focuses,
 * logs and clears. The dialog reaches the outside through TStartUpHooks, which the fixture fills
 * with lambdas that record calls or give fixed answers; LoginStepDouble plays the login logic and
 * moves the dialog by setting LoginMode and the form's Steps. LoginMode and the login data are
 * globals shared by dialog and tests, so they are cleared around each test. Hooks must be set
 * before Open builds the form. Tests then click buttons or call AdvanceStep and compare the
 * visible controls with expected sets.
 */
#include "identity/widgets/ZVRStartUp.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/tests/TestFiles.h"
#include "helpers/tests/TestFolder.h"
#include "printing/PrintSettings.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

void Shot(QWidget& widget, const std::string& state) { SaveScreenshot(widget, "ZVRStartUp", state); }

void Key(int key) { PressKey(key); }

// The controls of the pages that show, by object name.
std::set<std::string> Shown(TfrmStartUp& form) {
    // isVisibleTo asks whether a control would show if the form did, so a control inside a hidden
    // panel is left out even when it was not hidden itself. Names the form has no widget for are
    // skipped.
    std::set<std::string> shown;
    for (const std::string& name : StartUpPageControls())
        if (QWidget* w = form.findChild<QWidget*>(QString::fromStdString(name)); w && w->isVisibleTo(&form))
            shown.insert(name);
    return shown;
}

// Gives each test a temporary ExeDir, cleared login globals and a full set of hooks. The hooks
// capture the fixture by this, so a form must not outlive it; the tests hold their forms in local
// variables, which go first.
class StartUpForm : public ::testing::Test {
protected:
    void SetUp() override {
        savedExeDir_ = ExeDir;
        ExeDir = folder_.Dir();
        ClearLoginState();
        AccessibleVersion = false;
        AccessibleMode.clear();
        // Starts as true so that the first test can see the dialog turn it to false when shown.
        PrintSettingOK = true;
        hooks_.WebSite = "https://www.tax.example";
        hooks_.ServiceHost = "https://svc.tax.example";
        hooks_.LoginStep = [this](TfrmStartUp& form) { LoginStepDouble(form); };
        hooks_.FirstAction = [this](TfrmStartUp&, const QString& name) {
            actions_.push_back(name.toStdString());
        };
        hooks_.OpenLink = [this](const std::string& url) { links_.push_back(url); };
        hooks_.ReopenRecordSets = [this] { ++reopened_; };
        // The date setting is seven digits, three for the year and two each for month and day:
        // 1060518 appears on the form as 106年05月18日製. Other settings read as empty.
        hooks_.ReadSetting = [](const std::string& name) { return name == "Date" ? "1060518" : ""; };
        hooks_.VersionText = [] { return "1.05"; };
        hooks_.CheckVersion = [this] {
            ++versionChecks_;
            return true;
        };
        hooks_.LastFileKnown = [this] { return lastFileKnown_; };
    }
    void TearDown() override {
        ClearLoginState();
        AccessibleVersion = false;
        ExeDir = savedExeDir_;
    }

    // Stands for the login steps of "下一步": the filing mode and the method
    // chosen by their radio buttons, every other press advances.
    void LoginStepDouble(TfrmStartUp& form) {
        // Counts each call, whichever branch follows, so a test can tell whether a key or button
        // reached the login step at all.
        ++okPresses_;
        // HouseholdStep 4 is the action page. 2D filing uses the same step, which is why it lands
        // there at once; for internet filing the value has no visible effect yet, as the method
        // page comes next.
        if (LoginMode == LoginModeFirstScreen) {
            SetLoginMode(form.rdo4->isChecked() ? LoginMode2D : LoginModeInternet);
            form.Steps.HouseholdStep = 4;
        } else if (LoginMode == LoginModeInternet) {
            // A household login also begins at step 4, on the action page, and asks for its
            // identity data only afterwards. The other three methods begin at step 0 of their own
            // counter.
            if (form.rdo3->isChecked()) {
                SetLoginMode(LoginModeHousehold);
                form.Steps.HouseholdStep = 4;
                form.Steps.CodePanel = 1;
            } else if (form.rdo1->isChecked()) {
                SetLoginMode(LoginModeCitizenCard);
                form.Steps.CardStep = 0;
            } else if (form.rdo2->isChecked()) {
                SetLoginMode(LoginModeFinancialCert);
                form.Steps.CertStep = 0;
            } else {
                SetLoginMode(LoginModeHealthCard);
                form.Steps.HealthStep = 0;
            }
        } else {
            // AdvanceStep shows the new page itself, so this branch leaves before the ShowPage
            // call below, which serves the branches that only set the mode and the steps.
            form.AdvanceStep();
            return;
        }
        form.ShowPage();
    }

    // Builds the form from hooks_ as they are now, so a test that needs another hook assigns it
    // first. Pending events are run before returning, so that the work done on showing is finished
    // when the test looks at the form.
    std::unique_ptr<TfrmStartUp> Open() {
        auto form = std::make_unique<TfrmStartUp>(hooks_);
        form->show();
        QApplication::processEvents();
        return form;
    }

    ScopedScriptedUserInterface ui_;
    TestFolder folder_;
    std::string savedExeDir_;
    TStartUpHooks hooks_;
    std::vector<std::string> actions_;
    std::vector<std::string> links_;
    int reopened_ = 0;
    int versionChecks_ = 0;
    int okPresses_ = 0;
    // Read through the hook at each call, so a test can change it while a form is open and the
    // next action page will follow it.
    bool lastFileKnown_ = true;
};

// What the entry pages have in common; Entry adds the controls of one particular step to it.
const std::set<std::string> kEntry = {"labLoginA", "labLoginB", "labLoginC",
                                      "btnOk",     "btnCancel", "labValidHint"};
std::set<std::string> Entry(std::initializer_list<const char*> more) {
    std::set<std::string> shown = kEntry;
    shown.insert(more.begin(), more.end());
    return shown;
}
// The action page with its notice line, as the household and 2D logins show it.
const std::set<std::string> kActionPage = {
    "btnLoadLastFile", "btnDownLoad", "btnSelCodeDownload", "btnLoadRpt", "btnLoadIWI",
    "btnLoadFile",     "btnNoAction", "btnVersionCheck",    "btnExit",    "lsbShowBtnMsg"};
// The card and certificate logins show no notice.
const std::set<std::string> kCardActionPage = [] {
    // kActionPage is defined above in the same file and is therefore already filled when this copy
    // is taken.
    std::set<std::string> shown = kActionPage;
    shown.erase("lsbShowBtnMsg");
    return shown;
}();

} // namespace

TEST_F(StartUpForm, ShowingTellsThePeriodsLogsAndClearsWhatANewLoginMustNotInherit) {
    // These values play the remains of an earlier login. Without them the checks for empty and
    // zero further down would pass even if the dialog cleared nothing.
    FilePassword = "secret12";
    LoginTaxpayerName = "王小明";
    TaxOfficeImportMark = "Y";
    CardPayKind = "1";
    LastIncomSeqno = 17;
    auto form = Open();

    // An assertion that stops the test, since the next lines index the first message.
    ASSERT_FALSE(ui_->messages.empty());
    EXPECT_EQ(ui_->messages[0].kind, MessageKindInformation);
    EXPECT_EQ(
        ui_->messages[0].text,
        "系統開放課稅資料查詢期間為106年4月28日上午8時至106年6月1日24時，系統開放申報期間為106年5月1日凌晨至"
        "106年6月1日24時，每年申報期間需重新安裝，欲下載新版申報程式請至報稅網站（https://www.tax.example）"
        "下載最新程式，無需出門至國稅局索取");
    const std::string log = ReadBytes(ActionLogPath());
    EXPECT_NE(log.find("使用者嘗試登入"), std::string::npos);
    ASSERT_FALSE(OSVersionText.empty());
    EXPECT_NE(log.find("作業系統版本 : " + OSVersionText), std::string::npos);
    // Both entries were found just above, so comparing their positions really tells that the login
    // attempt is logged before the system version.
    EXPECT_LT(log.find("使用者嘗試登入"), log.find("作業系統版本 : "));
    EXPECT_TRUE(HouseholdAddrEditable);
    EXPECT_EQ(reopened_, 1);

    EXPECT_EQ(form->labTitle->text(), QStringLiteral("105年度Nomira"));
    EXPECT_EQ(form->labVersion->text(), QStringLiteral("1.05版"));
    EXPECT_EQ(form->labVersion2->text(), QStringLiteral("1.05版"));
    EXPECT_EQ(form->labDate->text(), QStringLiteral("106年05月18日製"));
    EXPECT_EQ(
        form->Label16->text(),
        QStringLiteral(
            "網路申報【須於106年6月1日前以網際網路傳送資料成功（系統會回傳檔案編號號碼）才算完成申報】"));
    EXPECT_EQ(form->Label9->text(), form->Label16->text());
    EXPECT_EQ(form->Label17->text(),
              QStringLiteral("二維申報須以列印之二維申報書於106年6月1日前送至稽徵機關才算完成申報作業"));
    EXPECT_EQ(form->HouhldMsg->text(),
              QStringLiteral("＊本系統採用之檢查戶號，以105年12月31日之戶政資料為準"));
    EXPECT_FALSE(form->labTest->isVisible());

    EXPECT_TRUE(FilePassword.empty());
    EXPECT_TRUE(LoginTaxpayerName.empty());
    EXPECT_TRUE(TaxOfficeImportMark.empty());
    EXPECT_TRUE(CardPayKind.empty());
    EXPECT_EQ(LastIncomSeqno, 0);
    EXPECT_FALSE(PrintSettingOK);
    EXPECT_TRUE(std::filesystem::exists(folder_.Path("SetPath.ini")));
    EXPECT_FALSE(PrintTypeStored);

    EXPECT_EQ(LoginMode, LoginModeFirstScreen);
    // Only the filing choice and its cancel button belong to the first screen; any leftover
    // control from another page would make the sets differ.
    EXPECT_EQ(Shown(*form), (std::set<std::string>{"RGLoginFst", "gdbtCancel2"}));
    EXPECT_EQ(form->size(), QSize(708, 547));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    Shot(*form, "first-screen");
}

TEST_F(StartUpForm, EachMethodWalksThroughItsPages) {
    struct Step {
        std::set<std::string> shown;
        const char* prompt;
        const char* focus;
        const char* shot;
    };
    struct Method {
        // A pointer to member, so the table can name a button before any form exists; it is
        // applied to the open form in the loop.
        TGradBtn* TfrmStartUp::*button;
        std::vector<Step> steps; // the page after the method button, then after each advance
    };
    // The order of pages differs by method. The household login opens on the action page and then
    // asks for number, name and household; the card login asks for the number first; the
    // certificate login goes through issuer, name and number; the health card login meets the
    // action page between number and name.
    const std::vector<Method> methods = {
        {&TfrmStartUp::GradBtn7,
         {{kActionPage, "", "btnLoadFile", "household-action-page"},
          {Entry({"labStepHint", "edPassword"}), "請輸入國民身分證統一編號", "edPassword", "household-id"},
          {Entry({"labStepHint", "edNM"}), "請輸入姓名", "edNM", "household-name"},
          {Entry({"labStepHint", "edPassword", "HouhldMsg", "HouhldMsg2"}), "請輸入戶號(戶口名簿戶號)",
           "edPassword", "household-number"}}},
        {&TfrmStartUp::GradBtn4,
         {{Entry({"labStepHint", "edPassword"}), "請輸入國民身分證統一編號", "edPassword", "card-id"},
          {kCardActionPage, "", "btnLoadLastFile", "card-action-page"}}},
        {&TfrmStartUp::GradBtn5,
         {{{"gbCert", "btnOk", "btnCancel"}, "", "", "cert-issuer"},
          {Entry({"labStepHint", "edNM"}), "請輸入姓名", "edNM", "cert-name"},
          {Entry({"labStepHint", "edPassword"}), "請輸入國民身分證統一編號", "edPassword", "cert-id"},
          {kCardActionPage, "", "btnLoadLastFile", "cert-action-page"}}},
        {&TfrmStartUp::GradBtn6,
         {{Entry({"labStepHint", "edPassword"}), "請輸入國民身分證統一編號", "edPassword", "health-id"},
          {kCardActionPage, "", "btnLoadLastFile", "health-action-page"},
          {Entry({"labStepHint", "edNM"}), "請輸入姓名", "edNM", "health-name"}}},
    };
    auto form = Open();
    // Focus is checked at each step below, and a widget can only be the application's focus widget
    // while its window is active.
    ShowActive(*form);
    for (const Method& method : methods) {
        // The first method finds the form on the first screen already; later ones have to come
        // back from the last page of the method before.
        if (LoginMode != LoginModeFirstScreen)
            form->btnCancelClick();
        form->GradBtn2->Click();
        ASSERT_EQ(LoginMode, LoginModeInternet);
        // Choosing internet filing shows its deadline notice in a message, with the same text as
        // Label16. The later 2D check does the same with Label17.
        EXPECT_EQ(ui_->messages.back().text, form->Label16->text().toStdString());
        EXPECT_EQ(Shown(*form), (std::set<std::string>{"RGLogin", "lbCheckKTQ", "lbKTQService1",
                                                       "lbKTQService2", "gdbtCancel2"}));
        Shot(*form, "method-page");
        ((*form).*method.button)->Click();
        for (size_t i = 0; i < method.steps.size(); ++i) {
            const Step& step = method.steps[i];
            SCOPED_TRACE(step.shot);
            // The first entry is the page the method button opens, so no advance comes before it.
            // With four entries there are three advances.
            if (i > 0)
                form->AdvanceStep();
            EXPECT_EQ(Shown(*form), step.shown);
            EXPECT_EQ(form->labStepHint->text().toStdString(), step.prompt);
            // An empty name means the focus is not checked, as on the issuer page.
            if (*step.focus) {
                ASSERT_TRUE(QApplication::focusWidget());
                EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), step.focus);
            }
            Shot(*form, step.shot);
        }
    }

    // The query-code path: step 0 of the household login toggles its two panels.
    form->btnCancelClick();
    form->GradBtn2->Click();
    form->GradBtn7->Click();
    form->Steps.HouseholdStep = 0;
    // CodePanel 0 is the first panel and 1 the second. Starting from 1, the advance below flips it
    // to 0 and shows pnlCodeLogin1; the next advance flips it back to 1 and shows pnlCodeLogin2.
    form->Steps.CodePanel = 1;
    form->AdvanceStep();
    EXPECT_EQ(Shown(*form), Entry({"pnlCodeLogin1"}));
    EXPECT_EQ(form->PictureCode().size(), 4);
    // The code is spread over four labels, one character each, and must read the same from left to
    // right as the stored one.
    EXPECT_EQ(form->pnlVd1->text() + form->pnlVd2->text() + form->pnlVd3->text() + form->pnlVd4->text(),
              form->PictureCode());
    const std::string log = ReadBytes(ActionLogPath());
    EXPECT_LT(log.find("畫面初始化後，產生驗證碼!開始..."), log.find("畫面初始化後，產生驗證碼!結束..."));
    Shot(*form, "query-code-1");
    // Filled in while the second panel is still hidden, so that the checks after the advance show
    // that the panel starts fresh: edCode1 is emptied and the picture code of the first panel is
    // dropped.
    form->cbxBIRTH_TYPE->setCurrentIndex(1);
    form->edCode1->setText(QStringLiteral("AB12C"));
    form->AdvanceStep();
    EXPECT_EQ(Shown(*form), Entry({"pnlCodeLogin2"}));
    EXPECT_TRUE(form->PictureCode().isEmpty());
    EXPECT_EQ(form->cbxBIRTH_TYPE->currentText(), QStringLiteral("民國"));
    EXPECT_TRUE(form->edCode1->text().isEmpty());
    Shot(*form, "query-code-2");

    // 2D filing goes straight to its action page.
    form->btnCancelClick();
    // One click passes from the first screen to the action page, without the method page in
    // between. The radio buttons must follow the click, because the login step reads its choice
    // from them.
    form->GradBtn3->Click();
    EXPECT_EQ(ui_->messages.back().text, form->Label17->text().toStdString());
    EXPECT_TRUE(form->rdo4->isChecked());
    EXPECT_FALSE(form->rdo0->isChecked());
    EXPECT_EQ(Shown(*form), kActionPage);
    Shot(*form, "2d-action-page");
}

TEST_F(StartUpForm, CancelReturnsToTheFirstScreenFromEveryPage) {
    auto form = Open();
    // Covers the method page, entry pages of the different methods and the action page. One form
    // serves all entries, which works because each round ends with cancel and so starts the next
    // on the first screen.
    const std::vector<std::function<void()>> reach = {
        [&] { form->GradBtn2->Click(); },
        [&] { form->GradBtn2->Click(), form->GradBtn4->Click(); },
        [&] { form->GradBtn2->Click(), form->GradBtn5->Click(); },
        [&] { form->GradBtn2->Click(), form->GradBtn5->Click(), form->AdvanceStep(); },
        [&] { form->GradBtn2->Click(), form->GradBtn6->Click(), form->AdvanceStep(); },
        [&] { form->GradBtn2->Click(), form->GradBtn7->Click(), form->AdvanceStep(); },
        [&] { form->GradBtn3->Click(); },
    };
    for (size_t i = 0; i < reach.size(); ++i) {
        SCOPED_TRACE(i);
        reach[i]();
        // Makes sure the path really left the first screen; otherwise the checks after cancel
        // would hold without cancel doing anything.
        ASSERT_NE(LoginMode, LoginModeFirstScreen);
        for (QLineEdit* edit :
             std::initializer_list<QLineEdit*>{form->edIDN, form->edHould, form->edVcode, form->edNM,
                                               form->edCode1, form->edCode2, form->jdbeBirDay})
            edit->setText(QStringLiteral("12345"));
        FilePassword = "abcd1234";
        LoginCardIDN = "A123456789";
        HouseholdNo = "F1234567";
        CardPIN = TSecretText("123456");
        // Each kind of page has its own way back: btnCancel on entry pages, btnExit on the action
        // page and gdbtCancel2 on the method page. The one that shows is pressed, as a user would.
        TGradBtn* cancel = form->btnCancel->isVisibleTo(form.get()) ? form->btnCancel
                           : form->btnExit->isVisibleTo(form.get()) ? form->btnExit
                                                                    : form->gdbtCancel2;
        cancel->Click();
        EXPECT_EQ(LoginMode, LoginModeFirstScreen);
        EXPECT_EQ(Shown(*form), (std::set<std::string>{"RGLoginFst", "gdbtCancel2"}));
        for (QLineEdit* edit :
             std::initializer_list<QLineEdit*>{form->edIDN, form->edHould, form->edVcode, form->edNM,
                                               form->edCode1, form->edCode2, form->jdbeBirDay})
            EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
        EXPECT_TRUE(FilePassword.empty());
        EXPECT_TRUE(CardPIN.Empty()) << "a cancelled login wipes its secrets";
        // Cancel wipes the password and the PIN but keeps these two identifiers, so code after a
        // cancel may still find them set.
        EXPECT_EQ(LoginCardIDN, "A123456789");
        EXPECT_EQ(HouseholdNo, "F1234567");
        EXPECT_TRUE(form->isVisible());
    }
    form->gdbtCancel2->Click();
    EXPECT_FALSE(form->isVisible()) << "取消 on the first screen ends the dialog";
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(StartUpForm, EscapeClosesOnlyFromAnEntryStepOrTheActionPage) {
    struct Case {
        std::function<void(TfrmStartUp&)> reach;
        bool closes;
    };
    const Case cases[] = {
        {[](TfrmStartUp&) {}, false},
        {[](TfrmStartUp& f) { f.GradBtn2->Click(); }, false},
        {[](TfrmStartUp& f) { f.GradBtn2->Click(), f.GradBtn4->Click(); }, true},
        {[](TfrmStartUp& f) { f.GradBtn2->Click(), f.GradBtn5->Click(); }, true},
        {[](TfrmStartUp& f) { f.GradBtn3->Click(); }, true},
    };
    for (const Case& c : cases) {
        // LoginMode is global and keeps the value the previous case left, so it is put back before
        // the next form opens.
        SetLoginMode(LoginModeFirstScreen);
        auto form = Open();
        ShowActive(*form);
        c.reach(*form);
        Key(Qt::Key_Escape);
        // Visibility is what tells the cases apart. The result reads Rejected either way, since a
        // QDialog that has not finished also reports 0, the value of Rejected.
        EXPECT_EQ(form->isVisible(), !c.closes) << "mode " << LoginMode;
        EXPECT_EQ(form->result(), QDialog::Rejected);
    }
}

TEST_F(StartUpForm, EnterRunsTheLoginStepWhileNextIsShown) {
    auto form = Open();
    ShowActive(*form);
    Key(Qt::Key_Return);
    EXPECT_EQ(okPresses_, 0) << "the first screen has no 下一步";
    form->GradBtn2->Click();
    form->GradBtn4->Click();
    // Taken after the clicks that led here, so that the check counts only what the Enter key adds.
    const int before = okPresses_;
    ASSERT_EQ(QApplication::focusWidget(), form->edPassword);
    Key(Qt::Key_Return);
    EXPECT_EQ(okPresses_, before + 1);
    EXPECT_EQ(LoginMode, LoginModeCitizenCard);
    // A single advance takes the card login from step 0 to 2, the action page, so step numbers are
    // not a count of pages passed.
    EXPECT_EQ(form->Steps.CardStep, 2);
}

TEST_F(StartUpForm, TheActionPageFollowsTheLogin) {
    struct Case {
        TGradBtn* TfrmStartUp::*filing;
        TGradBtn* TfrmStartUp::*method; // null for 2D filing
        bool lastFileKnown;
        // One digit per button in page order, 1 for enabled. In "110111111" only the third button,
        // btnSelCodeDownload, is disabled; in "000001111" the first five are.
        const char* usable; // buttons 1 to 9
        const char* notice;
        const char* loadFileCaption;
    };
    // The last file matters to some logins only. With none known, the certificate login loses
    // button 1 ("010111111"), while the health card login keeps it ("110111111").
    const Case cases[] = {
        {&TfrmStartUp::GradBtn2, &TfrmStartUp::GradBtn4, true, "110111111", "",
         "6.選擇讀取儲存的申報資料(例:*.NTX)"},
        {&TfrmStartUp::GradBtn2, &TfrmStartUp::GradBtn5, false, "010111111", "",
         "6.選擇讀取儲存的申報資料(例:*.NTX)"},
        {&TfrmStartUp::GradBtn2, &TfrmStartUp::GradBtn6, false, "110111111", "",
         "6.選擇讀取儲存的申報資料(例:*.NTH)"},
        {&TfrmStartUp::GradBtn2, &TfrmStartUp::GradBtn7, true, "001111111",
         "注意：選擇此項登入方式，項目１、２無法使用", "6.選擇讀取儲存的申報資料(例:*.NTW)"},
        {&TfrmStartUp::GradBtn3, nullptr, true, "000001111",
         "注意：選擇此項登入方式，項目１、２、３、４、５無法使用", "6.選擇讀取儲存的申報資料(例:*.NTY)"},
    };
    auto form = Open();
    for (const Case& c : cases) {
        lastFileKnown_ = c.lastFileKnown;
        if (LoginMode != LoginModeFirstScreen)
            form->btnCancelClick();
        ((*form).*c.filing)->Click();
        if (c.method) {
            ((*form).*c.method)->Click();
            // The action page lies at a different distance for each method: no advance for the
            // household login, one for the cards and three for the certificate. btnExit shows on
            // that page alone, so it marks the arrival.
            while (!form->btnExit->isVisibleTo(form.get()))
                form->AdvanceStep();
        }
        SCOPED_TRACE(c.loadFileCaption);
        TGradBtn* const buttons[] = {form->btnLoadLastFile, form->btnDownLoad,     form->btnSelCodeDownload,
                                     form->btnLoadRpt,      form->btnLoadIWI,      form->btnLoadFile,
                                     form->btnNoAction,     form->btnVersionCheck, form->btnExit};
        std::string usable;
        for (TGradBtn* b : buttons) {
            EXPECT_TRUE(b->isVisibleTo(form.get()));
            usable += b->isEnabled() ? '1' : '0';
        }
        EXPECT_EQ(usable, c.usable);
        // An empty notice must hide the line altogether, not merely leave it blank.
        EXPECT_EQ(form->lsbShowBtnMsg->isVisibleTo(form.get()), *c.notice != '\0');
        EXPECT_EQ(form->lsbShowBtnMsg->text().toStdString(), c.notice);
        EXPECT_EQ(form->btnLoadFile->text().toStdString(), c.loadFileCaption);
        // The shared picture depends on the login mode, not on whether button 1 is disabled: in
        // the certificate case button 1 is disabled too, yet the pictures must differ.
        const bool sharedPicture =
            form->btnVersionCheck->Picture().toImage() == form->btnLoadLastFile->Picture().toImage();
        EXPECT_EQ(sharedPicture, LoginMode == LoginModeHousehold || LoginMode == LoginMode2D);
    }
    // The loop ends in 2D filing, where buttons 6 and 7 are both enabled. The hook receives the
    // object name of the pressed button, in the order of the clicks.
    form->btnNoAction->Click();
    form->btnLoadFile->Click();
    EXPECT_EQ(actions_, (std::vector<std::string>{"btnNoAction", "btnLoadFile"}));
}

TEST_F(StartUpForm, AGivenFileOpensInPlaceOfTheActionPage) {
    // Returning true says that a file was opened. Reaching the action page then ends the dialog as
    // accepted in place of showing the choices.
    hooks_.OpenGivenFile = [](TfrmStartUp&) { return true; };
    auto form = Open();
    form->GradBtn3->Click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(StartUpForm, AtMostOneIssuerIsChosen) {
    auto form = Open();
    form->GradBtn2->Click();
    form->GradBtn5->Click();
    EXPECT_EQ(form->cbCA1->itemText(0), QStringLiteral("請選擇"));
    // The first of the 24 entries is the 請選擇 prompt, which leaves 23 issuers to choose from.
    EXPECT_EQ(form->cbCA2->count(), 24);
    form->cbCA2->setCurrentIndex(3);
    // Choosing in one list sends the others back to entry 0. That reset changes an index as well,
    // and it must not in turn clear the choice just made, so cbCA1 is checked along with cbCA2.
    form->cbCA1->setCurrentIndex(2);
    EXPECT_EQ(form->cbCA2->currentIndex(), 0);
    EXPECT_EQ(form->cbCA2->currentText(), QStringLiteral("請選擇"));
    EXPECT_EQ(form->cbCA1->currentText(), QStringLiteral("兆豐商銀"));
    form->cbCA3->setCurrentIndex(1);
    EXPECT_EQ(form->cbCA1->currentIndex(), 0);
    EXPECT_EQ(form->cbCA3->currentText(), QStringLiteral("南山人壽"));
    form->cbCA3->setCurrentIndex(0);
    EXPECT_EQ(form->cbCA3->currentIndex(), 0);
}

TEST_F(StartUpForm, ThePictureCodeAvoidsLookAlikesAndRedrawsOnRequest) {
    // A fixed seed makes every run draw the same codes. Four equal characters have a chance of 1
    // in 32768 per code, so over 4000 codes an unseeded run could fail the repeat check by pure
    // luck.
    QRandomGenerator random(7);
    std::set<QChar> seen;
    bool repeats = false;
    for (int n = 0; n < 4000; ++n) {
        const std::array<TPictureChar, 4> code = DrawPictureCode(random);
        for (const TPictureChar& c : code) {
            EXPECT_FALSE(c.character == '0' || c.character == '1' || c.character == 'I' ||
                         c.character == 'O');
            EXPECT_TRUE((c.character >= '2' && c.character <= '9') ||
                        (c.character >= 'A' && c.character <= 'Z'));
            EXPECT_GE(c.pointSize, 20);
            EXPECT_LE(c.pointSize, 30);
            // The low six bits of each channel must be zero, which leaves the values 0, 64, 128
            // and 192.
            EXPECT_EQ(qRed(c.color) & 0x3F, 0);
            EXPECT_EQ(qGreen(c.color) & 0x3F, 0);
            EXPECT_EQ(qBlue(c.color) & 0x3F, 0);
            seen.insert(c.character);
        }
        repeats =
            repeats || (code[0].character == code[1].character && code[1].character == code[2].character &&
                        code[2].character == code[3].character);
    }
    EXPECT_EQ(seen.size(), 32u) << "every character of the alphabet is drawn";
    EXPECT_FALSE(repeats) << "four equal characters in a row would show a generator drawing the same value";

    auto form = Open();
    form->GradBtn2->Click();
    form->GradBtn7->Click();
    form->Steps.HouseholdStep = 0;
    form->Steps.CodePanel = 0;
    // ShowPage keeps the panel that was set. AdvanceStep would flip CodePanel to 1 and show the
    // second panel, which has no picture code.
    form->ShowPage();
    std::set<QString> codes;
    for (int n = 0; n < 5; ++n) {
        form->GradBtn1->Click();
        codes.insert(form->PictureCode());
    }
    // Asks only for more than one value in five draws, because two random codes may happen to be
    // equal.
    EXPECT_GT(codes.size(), 1u);
    const std::string log = ReadBytes(ActionLogPath());
    EXPECT_NE(log.find("按鈕事件觸發產生查詢碼!開始..."), std::string::npos);
    EXPECT_NE(log.find("按鈕事件觸發產生查詢碼!結束..."), std::string::npos);
}

TEST_F(StartUpForm, TheVersionButtonIsUsableAgainAfterAFailedCheck) {
    struct Case {
        std::function<bool()> check;
        bool accessible;
        size_t messages; // shown by the dialog itself
    };
    const Case cases[] = {
        {[] { return false; }, false, 0},
        {[]() -> bool { throw std::runtime_error("目前無法透過網路檢查最新版次！"); }, false, 1},
        {[] { return true; }, true, 0},
    };
    for (const Case& c : cases) {
        // The hook below needs the form, which does not exist until Open returns. The pointer is
        // captured by reference and set right after that, before the button that runs the check is
        // clicked.
        TfrmStartUp* shown = nullptr;
        bool disabledDuring = false;
        hooks_.CheckVersion = [&] {
            // Seen from inside the check, the panel and the button must both be disabled, so that
            // a second check cannot be started while one is running.
            disabledDuring = !shown->pnlMain->isEnabled() && !shown->btnVersionCheck->isEnabled();
            return c.check();
        };
        AccessibleMode = c.accessible ? "yes" : "";
        auto form = Open();
        shown = form.get();
        form->GradBtn3->Click();
        // Choosing 2D filing has just shown its notice; clearing here leaves only what the version
        // check itself produces.
        ui_->waitTexts.clear();
        ui_->messages.clear();
        form->btnVersionCheck->Click();
        EXPECT_TRUE(disabledDuring);
        EXPECT_TRUE(form->btnVersionCheck->isEnabled());
        EXPECT_TRUE(form->pnlMain->isEnabled());
        EXPECT_EQ(ui_->waitTexts,
                  c.accessible ? std::vector<std::string>{} : std::vector<std::string>{"檢查版本資料中..."});
        // Each wait text that was opened must be closed again, also when the check ends by
        // throwing. The exception becomes the one message counted in that case.
        EXPECT_EQ(ui_->waitDepth, 0);
        EXPECT_EQ(ui_->messages.size(), c.messages);
    }
}

TEST_F(StartUpForm, LinksOpenTheTaxAuthoritysPages) {
    auto form = Open();
    // The link text carries no address, only "#"; the dialog picks the target by label and builds
    // it from WebSite or ServiceHost. Both lbKTQService labels lead to the same page.
    emit form->Label2->linkActivated(QStringLiteral("#"));
    form->GradBtn2->Click();
    for (QLabel* link : {form->lbCheckKTQ, form->lbKTQService1, form->lbKTQService2})
        emit link->linkActivated(QStringLiteral("#"));
    form->GradBtn5->Click();
    emit form->Label18->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(links_, (std::vector<std::string>{"https://www.tax.example",
                                                "https://www.tax.example/info_KTQ_search.html?id=6#",
                                                "https://svc.tax.example/ktq/ktq_index.jsp",
                                                "https://svc.tax.example/ktq/ktq_index.jsp",
                                                "https://www.tax.example/ralist.html"}));
}

TEST_F(StartUpForm, TheAccessibleVersionReadsThePromptOut) {
    for (bool accessible : {false, true}) {
        AccessibleVersion = accessible;
        auto form = Open();
        ShowActive(*form);
        form->GradBtn2->Click();
        // Counted after GradBtn2, whose filing notice is also a message, so that only the reading
        // of the prompt is measured.
        const size_t before = ui_->messages.size();
        form->GradBtn4->Click();
        ASSERT_EQ(QApplication::focusWidget(), form->edPassword);
        if (accessible) {
            ASSERT_EQ(ui_->messages.size(), before + 1);
            EXPECT_EQ(ui_->messages.back().text, "請輸入國民身分證統一編號");
            // The box closed gives the focus back with the window: no second reading.
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(form->edPassword, &out);
            QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(form->edPassword, &back);
            EXPECT_EQ(ui_->messages.size(), before + 1);
        } else {
            EXPECT_EQ(ui_->messages.size(), before);
        }
    }
}

TEST_F(StartUpForm, TabFollowsTheDialogsOrder) {
    auto form = Open();
    // Hidden controls are no part of the chain, so each page has its own order and has to be shown
    // before it is checked.
    EXPECT_EQ(FocusChain(*form), (std::vector<std::string>{"GradBtn2", "GradBtn3", "gdbtCancel2"}));
    form->GradBtn2->Click();
    form->GradBtn7->Click();
    form->Steps.HouseholdStep = 0;
    form->Steps.CodePanel = 0;
    form->ShowPage();
    EXPECT_EQ(FocusChain(*form),
              (std::vector<std::string>{"edIDN", "edHould", "edVcode", "GradBtn1", "btnOk", "btnCancel"}));
    // Flips CodePanel from 0 to 1, so the second chain belongs to the other query-code panel; both
    // end with btnOk and btnCancel.
    form->AdvanceStep();
    EXPECT_EQ(FocusChain(*form), (std::vector<std::string>{"cbxBIRTH_TYPE", "jdbeBirDay", "edCode1",
                                                           "edCode2", "btnOk", "btnCancel"}));
}
