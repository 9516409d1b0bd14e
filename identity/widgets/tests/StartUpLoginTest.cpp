// The login steps of the start-up dialog, press by press, over the scripted
// signing modules, the health-card stand-in and the local tax server.
#include "identity/widgets/StartUpLogin.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include "exchange/ServerAddresses.h"
#include "exchange/ZVRServerExchange.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/tests/TestFolder.h"
#include "identity/FrontEndSigner.h"
#include "identity/HouseholdCheck.h"
#include "identity/tests/ComTestHive.h"
#include "identity/tests/SecurityClientCard.h"
#include "identity/widgets/ZVRStartUp.h"
#include "identity/widgets/tests/TaxModuleSupport.h"
#include "platform/IniFile.h"
#include "platform/tests/TestEnvironment.h"
#include "platform/Registry.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "returndata/tests/ModuleFixture.h"
#include "tools/taxserver/LocalTaxServer.h"
#include "tools/taxserver/TestCertificates.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <deque>
#include <map>

namespace {

void Shot(QWidget& form, const std::string& state) { SaveScreenshot(form, "login", state); }

class LoginPress : public ::testing::Test {
protected:
    // The login state, the server addresses, ExeDir and the front ends are global, so the old
    // values are saved here and put back in TearDown. ExeDir moves to a fresh folder for each
    // test. The message list is loaded from the build's own MsgList.Txt because the tests compare
    // the texts shown word for word.
    void SetUp() override {
        savedExeDir_ = ExeDir;
        ExeDir = program_.Dir();
        LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
        ClearLoginState();
        FinalizeFrontEnds();
        savedAddresses_ = ServerAddresses;
        ServerAddresses.CitizenCertAuthority = "https://moica.test";
        ServerAddresses.HealthCardService = "https://nhi.test";

        services_.Today = [this] { return today_; };
        // Reading a name that was never written gives an empty string, since operator[] creates
        // the entry. The map belongs to the fixture and not to the form, so an agreement stored by
        // one dialog is still there when the test opens the next.
        services_.ReadSetting = [this](const std::string& name) { return settings_[name]; };
        services_.WriteSetting = [this](const std::string& name, const std::string& value) {
            settings_[name] = value;
        };
        // The answer is read from agree_ at the moment of the call, so a test can change it
        // between two dialogs. The counter tells whether the terms were shown at all, which the
        // stored setting alone cannot tell.
        services_.ShowTerms = [this]() -> std::optional<bool> {
            ++termsShown_;
            return agree_;
        };
        services_.ClearRecords = [this] { ++cleared_; };
        // Takes one queued result per check: 0 accepts the number, -1 refuses it and 1 stands for
        // a reply that was empty. An empty queue accepts, so tests that do not care about the
        // check need no set-up.
        services_.CheckHousehold = [this] {
            if (checks_.empty())
                return 0;
            const int answer = checks_.front();
            checks_.pop_front();
            return answer;
        };
        services_.ReadLastOpenPath = [this] { ++lastOpenReads_; };
        // Links are recorded instead of opened, so no browser starts and the tests can compare the
        // whole address, which is built from the host names set above.
        hooks_.OpenLink = [this](const std::string& url) { links_.push_back(url); };
        hooks_.FirstAction = [this](TfrmStartUp&, const QString& name) { actions_.push_back(name.toStdString()); };
        hooks_.ReadSetting = [](const std::string&) { return std::string(); };
        hooks_.ReopenRecordSets = [] {};
        hooks_.VersionText = [] { return "1.05"; };
        hooks_.LastFileKnown = [] { return false; };
    }
    void TearDown() override {
        // The form goes first, while the hooks, the services and the login state it works with are
        // still in place.
        form_.reset();
        FinalizeFrontEnds();
        ClearLoginState();
        ServerAddresses = savedAddresses_;
        LoadMessageList(program_.Path("none.txt"));
        ExeDir = savedExeDir_;
    }

    TfrmStartUp& Open() {
        // The login step is built from services_ here, so a test that replaces one of the services
        // must do it before opening the dialog. Fields such as today_ and checks_ may change
        // later, because the lambdas read them on each call.
        hooks_.LoginStep = ::StartUpLogin(services_);
        // The new form is constructed before the assignment destroys the previous one. A reference
        // returned by an earlier Open is dangling from then on, which is why loops take a new one
        // in each round.
        form_ = std::make_unique<TfrmStartUp>(hooks_);
        form_->show();
        QApplication::processEvents();
        // Messages shown while the dialog starts are dropped, so indexes and counts in a test
        // begin with its own first click.
        ui_->messages.clear();
        return *form_;
    }
    void Press() { Click(form_->btnOk); }
    void Type(QLineEdit* edit, const QString& text) {
        // TypeText enters keys into whatever the field holds, so the field is emptied first.
        // Several tests type into the same field more than once.
        edit->clear();
        TypeText(edit, text);
    }
    // Answers the next messages in turn (the rest take their first button).
    void Answer(std::initializer_list<int> answers) { ui_->messageAnswers.assign(answers); }
    // Compares whole texts, not parts, and looks at all messages since the list was last cleared.
    // Use it where the order does not matter, and LastText where the final message does.
    bool Showed(const std::string& text) {
        for (const MessageRequest& m : ui_->messages)
            if (m.text == text)
                return true;
        return false;
    }
    std::string LastText() { return ui_->messages.empty() ? "" : ui_->messages.back().text; }
    // A log that does not exist reads as empty. A check that some text is absent therefore needs a
    // companion check that finds a line in the log, as the tests with the PIN and the ID have.
    std::string Log() const { return TryReadFileBytes(ActionLogPath()).value_or(""); }

    // From the first screen to the identity-method page.
    void ToMethodPage() {
        Click(form_->GradBtn2);
        // A failed ASSERT in a helper leaves the helper alone and not the test that called it, so
        // the test would go on from the wrong page and report further failures after this one.
        ASSERT_EQ(LoginMode, LoginModeInternet);
        ui_->messages.clear();
    }

    // Declared first because later members and the derived fixtures build paths from it in their
    // initialisers. Being first, it is also destroyed after the fixture's other members.
    TestFolder program_;
    std::string savedExeDir_;
    TServerAddresses savedAddresses_;
    ComTestHive hive_;
    // A reference to the script registered with hive_, so hive_ has to be declared before it.
    // Codes and messages set through script_ are what the scripted modules answer, and the calls
    // they received can be read back from it.
    TScriptedSigning& script_ = hive_.RegisterScriptedSigning();
    ScopedScriptedUserInterface ui_;
    TStartUpLoginServices services_;
    TStartUpHooks hooks_;
    std::unique_ptr<TfrmStartUp> form_;
    // 10 May 2017 lies before the deadline of 1 June 2017 that the texts give as 106年6月1日, the ROC
    // year being 2017 minus 1911. Tests therefore see no deadline notice unless they move the
    // date.
    TDateTime today_ = EncodeDate(2017, 5, 10);
    std::map<std::string, std::string> settings_;
    std::optional<bool> agree_ = true;
    int termsShown_ = 0;
    int cleared_ = 0;
    int lastOpenReads_ = 0;
    std::deque<int> checks_;
    std::vector<std::string> links_;
    std::vector<std::string> actions_;
};

// ---- first screen ----

TEST_F(LoginPress, The2DQuestionHasThreeWays) {
    struct Case {
        int answer;
        int mode;
        const char* state;
    } cases[] = {
        {mrRetry, LoginModeFirstScreen, "2d-advantages"},
        {mrYes, LoginModeHousehold, "2d-to-household"},
        {mrNo, LoginMode2D, "2d-action-page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        TfrmStartUp& form = Open();
        // The click brings up a notice before the question, so the answer under test is the second
        // one and the question is messages[1].
        Answer({mrOk, c.answer});
        Click(form.GradBtn3);
        ASSERT_GE(ui_->messages.size(), 2u);
        const MessageRequest& question = ui_->messages[1];
        EXPECT_NE(question.text.find("106年6月12日前"), std::string::npos) << question.text;
        EXPECT_EQ(question.buttons, ButtonSet({mbYes, mbNo, mbRetry}));
        EXPECT_EQ(question.captions, (std::vector<std::string>{"改用網路申報", "不使用網路申報", "網路申報好處多"}));
        EXPECT_EQ(LoginMode, c.mode);
        if (c.answer == mrRetry) {
            EXPECT_EQ(LastText(), "網路申報好處多：免列印、免郵寄，退稅較快入帳，申報期間內可隨時重新上傳更正。");
        }
        if (c.answer == mrYes) {
            EXPECT_EQ(DataFileExt, "NTW");
            EXPECT_EQ(form.Steps.HouseholdStep, 4);
            EXPECT_EQ(form.Steps.CodePanel, 1);
        }
        if (c.answer == mrNo) {
            EXPECT_EQ(DataFileExt, "NTY");
            EXPECT_EQ(form.Steps.HouseholdStep, 4);
            // The barcode component is not registered here: said and logged, the login goes on.
            EXPECT_EQ(LastText(), "二維條碼元件未註冊，請用最大權限登入系統，重新安裝申報程式");
            EXPECT_NE(Log().find("二維條碼元件(IDAuto.PDF417)未註冊"), std::string::npos);
            EXPECT_TRUE(form.btnNoAction->isVisible());
        }
        Shot(form, c.state);
        // The mode is global and outlasts the form. Without this the next round would open its
        // dialog in the mode the last answer chose.
        SetLoginMode(LoginModeFirstScreen);
    }
    // Registered, nothing is said.
    RegisterComClass(MakeGUID("{00000000-0000-0000-0000-00000000A417}"), "IDAuto.PDF417", "/none/libPDF417.so");
    Open();
    Answer({mrOk, mrNo});
    Click(form_->GradBtn3);
    // Two messages are the notice and the question. With the component unregistered, the same
    // answer adds a further message, as the mrNo case above shows. The library path is only an
    // entry in the registration.
    EXPECT_EQ(ui_->messages.size(), 2u);
}

TEST_F(LoginPress, TheDeadlineIsNoticedFromTheSecondOfJune) {
    // The two days sit on either side of the limit: 1 June is the last day in time and shows
    // nothing, 2 June is the first late day and shows the notice.
    for (int day : {1, 2}) {
        SCOPED_TRACE(day);
        today_ = EncodeDate(2017, 6, day);
        TfrmStartUp& form = Open();
        Answer({mrOk, mrOk, mrRetry});
        Click(form.GradBtn3);
        const bool after = day == 2;
        EXPECT_EQ(Showed("本年度綜合所得稅結算申報期間已於106年6月1日截止，逾期之二維條碼申報案件請逕洽戶籍所在地之國稅局辦理。"),
                  after);
        // The mode is put back by hand so the second half starts at the first screen whatever the
        // 2D question led to. The two ways have different notices, one for barcode returns and one
        // for returns sent over the network, so both are looked at.
        SetLoginMode(LoginModeFirstScreen);
        ui_->messages.clear();
        ToMethodPage();
        Click(form.GradBtn5);
        EXPECT_EQ(LoginMode, LoginModeFinancialCert) << "the login goes on";
        EXPECT_EQ(Showed("本年度綜合所得稅結算申報期間已於106年6月1日截止，逾期申報之案件請逕洽戶籍所在地之國稅局辦理。"),
                  after);
        if (after) {
            // The list was cleared on the way to the method page, so the first entry is the first
            // message caused by choosing the financial certificate.
            EXPECT_EQ(ui_->messages.front().kind, MessageKindWarning);
        }
    }
}

// ---- citizen card ----

TEST_F(LoginPress, ACitizenCardLoginOverTheBuiltModule) {
    // The card is emulated by SoftHSM2, an outside program. Where it is missing the test is
    // skipped and not failed.
    if (!TSecurityClientCard::SoftHsmInstalled())
        GTEST_SKIP() << "SoftHSM2 is not installed";
    TemporaryFolder folder;
    const TTestCertificates ca = MakeTestCertificates(folder / "ca");
    TSecurityClientCard card(folder.path()); // in place of the scripted client
    // The identity carries the holder's name, the last four digits of the ID and an expiry in
    // 2030, well after today_. The PIN given here has to equal the one typed into the PIN dialog
    // below.
    card.InsertSoftHsmCard(
        IssueShapedIdentity(ca, folder / "ids", "card", "x", "x", CitizenCardShape("王小明", "6789", "20300415000000Z")),
        "975310");
    TfrmStartUp& form = Open();
    ToMethodPage();
    ui_->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("975310"));
    Click(form.GradBtn4);

    EXPECT_EQ(LoginMode, LoginModeCitizenCard);
    EXPECT_EQ(ui_->cardPrompts.size(), 1u);
    EXPECT_EQ(Cp950ToUtf8(TaxpayerName), "王小明");
    EXPECT_EQ(LoginPIN.View(), "975310");
    // The card yields just the last four digits of the ID. LoginCardIDN holds these until the user
    // types the whole number, which is why the password field is shown next.
    EXPECT_EQ(LoginCardIDN, "6789");
    EXPECT_TRUE(form.edPassword->isVisible());
    Shot(form, "card-id-module");
}

TEST_F(LoginPress, ABlockedCardIsExplainedAndTheNextReadSucceeds) {
    TfrmStartUp& form = Open();
    ToMethodPage();
    // One code is used per signing: the first PIN, 111111, meets 0x6983 and the second, 975310,
    // succeeds. That gives two prompts for a single click, and the PIN kept afterwards is the
    // second one.
    script_.signCodes = {0x6983, 0};
    script_.clientMessages[0x6983] = u"卡片已鎖住";
    ui_->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("111111"));
    ui_->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("975310"));
    Click(form.GradBtn4);

    EXPECT_EQ(LoginMode, LoginModeCitizenCard);
    EXPECT_TRUE(Showed("請確定已插入申報人本人的憑證IC卡."));
    EXPECT_TRUE(Showed("卡片已鎖住，如已忘記PIN碼或是已輸入三次以上，請至卡片背後的網址進行忘記PIN碼/鎖卡解碼作業，讓卡片得以繼續使用。"));
    EXPECT_EQ(ui_->cardPrompts.size(), 2u);
    EXPECT_EQ(Cp950ToUtf8(TaxpayerName), "王小明");
    // The name as UTF-16 code units, each written with its own 0x prefix: 王 is 738B, 小 is 5C0F and
    // 明 is 660E.
    EXPECT_EQ(TaxpayerNameCode, "0x738B0x5C0F0x660E");
    EXPECT_EQ(LoginPIN.View(), "975310");
    EXPECT_EQ(LoginCardIDN, "6789");
    EXPECT_NE(LastText().find("Holder ID：6789"), std::string::npos) << "the certificate's description";
    // Every object the scripted module handed out during the failed and the successful read has
    // been released again.
    EXPECT_EQ(script_.liveObjects, 0);
    EXPECT_TRUE(form.edPassword->isVisible());
    Shot(form, "card-id");

    // Digits 7 to 10 must be the card's.
    Type(form.edPassword, QStringLiteral("A123451234"));
    Press();
    EXPECT_EQ(LastText(), "輸入之國民身分證統一編號與憑證中資料不符。");
    EXPECT_EQ(form.Steps.CardStep, 0);

    // The right four digits with a wrong check digit pass once confirmed.
    Answer({mrCancel});
    // B123456789 ends in the card's 6789 but fails the ID checksum. B counts as 11, giving 1 + 1×9
    // = 10; the next eight digits with weights 8 down to 1 give 120; with the last digit 9 the sum
    // is 139, which is not a multiple of 10.
    Type(form.edPassword, QStringLiteral("B123456789"));
    Press();
    EXPECT_EQ(ui_->messages.back().kind, MessageKindWarning);
    EXPECT_EQ(form.Steps.CardStep, 0) << "Cancel stays";
    Answer({mrOk});
    // The typed ID is still in the field after Cancel, so a second press alone repeats the
    // warning, this time answered with OK.
    Press();
    EXPECT_EQ(form.Steps.CardStep, 2);
    // The four digits from the card have been replaced by the whole typed ID, and the agreement to
    // the terms is stored under that ID.
    EXPECT_EQ(LoginCardIDN, "B123456789");
    EXPECT_EQ(settings_["PactAgree-B123456789"], "Yes");
    EXPECT_NE(Log().find("使用者王小明登入成功"), std::string::npos);
    EXPECT_TRUE(form.btnDownLoad->isVisible());
    EXPECT_EQ(Log().find("975310"), std::string::npos) << "the PIN is never logged";
    Shot(form, "card-action-page");
}

TEST_F(LoginPress, ACardErrorOrAFailingClientGoesBackToTheMethodPage) {
    struct Case {
        const char* name;
        std::deque<uint32_t> readCodes;
        std::deque<bool> raises;
        const char* shown;
    } cases[] = {
        {"card error", {0x6A82}, {}, "[6A82]Unknown Error Message"},
        {"exception", {}, {true}, "憑證連線錯誤"},
    };
    // Both failures happen while the certificate is read, before any PIN is needed. A code without
    // a text of its own is shown in hexadecimal with a general text, and an exception is turned
    // into a connection message instead of leaving the click handler.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmStartUp& form = Open();
        ToMethodPage();
        script_.readCertCodes = c.readCodes;
        script_.readCertRaises = c.raises;
        Click(form.GradBtn4);
        EXPECT_EQ(LastText(), c.shown);
        EXPECT_EQ(LoginMode, LoginModeInternet);
        EXPECT_TRUE(form.RGLogin->isVisible());
        EXPECT_TRUE(ui_->cardPrompts.empty()) << "no PIN is asked of a card that was not read";
        EXPECT_TRUE(LoginPIN.Empty());
        SetLoginMode(LoginModeFirstScreen);
    }
    // Cancel in the PIN dialog is a card error too.
    TfrmStartUp& form = Open();
    ToMethodPage();
    // No card answer is queued, which the scripted PIN dialog treats as Cancel. The certificate
    // itself was read, so this failure comes one stage later than the two above and still ends on
    // the method page.
    Click(form.GradBtn4);
    EXPECT_EQ(LoginMode, LoginModeInternet);
    EXPECT_EQ(LastText(), "[8010006E]使用者已取消此動作。");
}

TEST_F(LoginPress, AHexHolderNameIsDecodedAndAnExpiredCardIsNoticed) {
    // The value is a DER string in hexadecimal: 0C is the tag of a UTF8String, 09 the length, then
    // nine bytes for three characters, E78E8B 王, E5A4A7 大 and E6988E 明.
    script_.subject = u"CN=#0C09E78E8BE5A4A7E698" u"8E,C=TW";
    // Valid from 1 January 2012 to 1 January 2017, so the card has expired on 10 May 2017. Eight
    // years from the start run to 2020, which is why the user is told to renew.
    script_.notBefore = u"120101000000Z";
    script_.notAfter = u"170101000000Z";
    ui_->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("123456"));
    TfrmStartUp& form = Open();
    ToMethodPage();
    // The fourth message is the expiry notice. mrNo is its second button, the one that opens the
    // web site, and the login goes on all the same.
    Answer({mrOk, mrOk, mrOk, mrNo});
    Click(form.GradBtn4);
    EXPECT_EQ(Cp950ToUtf8(TaxpayerName), "王大明");
    ASSERT_FALSE(ui_->messages.empty());
    const MessageRequest& notice = ui_->messages.back();
    EXPECT_EQ(notice.text, "您的自然人憑證已逾有效期限，請儘速至戶政事務所辦理展期。") << "five years, within eight of the start";
    EXPECT_EQ(notice.captions, (std::vector<std::string>{"確定", "開啟相關網站"}));
    EXPECT_EQ(links_, (std::vector<std::string>{"https://moica.test/html/index.htm"}));
    EXPECT_EQ(LoginMode, LoginModeCitizenCard) << "the login goes on";

    // A name whose length does not fit stays as read.
    script_.subject = u"CN=#0C20E78E8B,C=TW";
    script_.notAfter = u"300101000000Z";
    ui_->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("123456"));
    Open();
    ToMethodPage();
    Click(form_->GradBtn4);
    EXPECT_EQ(Cp950ToUtf8(TaxpayerName), "#0C20E78E8B");
}

// ---- financial certificate ----

class CertificateLogin : public LoginPress {
protected:
    // Issuer, name and ID typed; the press of the ID step is left to the test.
    void ToIDStep(QComboBox* TfrmStartUp::*box, int item) {
        // The form does not exist until this call, so the caller names the issuer box by a pointer
        // to member, which is applied to the new form below.
        TfrmStartUp& form = Open();
        ToMethodPage();
        Click(form.GradBtn5);
        Shot(form, "cert-issuer");
        (form.*box)->setCurrentIndex(item);
        Press();
        // The step numbers do not follow the order of the pages: 0 is the issuer, 2 the name, 1
        // the ID and 3 the action page.
        ASSERT_EQ(form.Steps.CertStep, 2);
        Type(form.edNM, QStringLiteral("林小華"));
        Press();
        ASSERT_EQ(form.Steps.CertStep, 1);
        EXPECT_EQ(Cp950ToUtf8(CertLoginName), "林小華");
        Type(form.edPassword, QStringLiteral("F123456784"));
        ui_->messages.clear();
    }
};

// One press can ask two modules. The CA module's 3017 moves the login to the e-tax module under
// the name YUANTA-CA; when that answers 0xE0000005 the login returns to issuer 10 with code 0D009
// and waits on the ID step. The second press takes the CA module's next code, 0, and logs in.
TEST_F(CertificateLogin, Yuanta3017TriesTheETaxModuleThenTheCAModuleAgain) {
    ToIDStep(&TfrmStartUp::cbCA2, 1);
    EXPECT_EQ(CertIssuerIndex, 10);
    Shot(*form_, "cert-id");
    script_.ca.codes = {3017, 0};
    script_.ovex.codes = {0xE0000005};
    Press();
    ASSERT_EQ(script_.ovex.signs.size(), 1u);
    EXPECT_EQ(script_.ovex.signs[0][1], u"YUANTA-CA");
    EXPECT_EQ(CertIssuerIndex, 10);
    EXPECT_EQ(CertIssuerCode, "0D009");
    EXPECT_TRUE(ui_->messages.empty()) << "no message for the move back";
    EXPECT_EQ(form_->Steps.CertStep, 1);

    Press();
    // The first of the two calls was the one answered with 3017. The second repeats the code and
    // the typed ID, which shows that the detour left neither of them changed.
    ASSERT_EQ(script_.ca.signs.size(), 2u);
    EXPECT_EQ(script_.ca.signs[1], (std::vector<std::u16string>{u"CREATE", u"0D009", u"F123456784"}));
    EXPECT_EQ(form_->Steps.CertStep, 3);
    EXPECT_EQ(settings_["PactAgree-F123456784"], "Yes");
    EXPECT_NE(Log().find("使用者林小華登入成功"), std::string::npos);
    Shot(*form_, "cert-action-page");
}

TEST_F(CertificateLogin, TheCAModuleHandsOverToTheP7ClientAndTheFallBackIssuers) {
    struct Case {
        QComboBox* TfrmStartUp::*box;
        int item;
        uint32_t caCode;
        const char* module; // which module is probed next
        const char16_t* code;
    } cases[] = {
        {&TfrmStartUp::cbCA1, 1, 3016, "p7", u"01"},
        {&TfrmStartUp::cbCA2, 10, 3021, "ovex", u"Cathaysec"},
        {&TfrmStartUp::cbCA2, 18, 3022, "ovex", u"The Capital Group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caCode);
        // Assigning through the reference empties the script in place, so codes and recorded calls
        // of the round before are gone. The next module gets no code of its own and then succeeds,
        // so each round ends on the action page after one press.
        script_ = TScriptedSigning{};
        FinalizeFrontEnds();
        ToIDStep(c.box, c.item);
        script_.ca.codes = {c.caCode};
        Press();
        const TScriptedCertModule& next = std::string(c.module) == "p7" ? script_.p7 : script_.ovex;
        ASSERT_EQ(next.signs.size(), 1u);
        // The issuer code stands at a different place in each recorded call: third for the P7
        // client, second for the e-tax module.
        EXPECT_EQ(next.signs[0][std::string(c.module) == "p7" ? 2 : 1], c.code);
        EXPECT_EQ(form_->Steps.CertStep, 3) << "the next module found the certificate";
        SetLoginMode(LoginModeFirstScreen);
    }
}

// The tax signing module itself in place of the scripted one, with the
// current user's certificate store in the test's folder.
class CertificateLoginOverTheModule : public CertificateLogin {
protected:
    void SetUp() override {
        CertificateLogin::SetUp();
        // Has to come after the base SetUp, since this registration takes the place of the
        // scripted one that the fixture made. The e-tax module stays scripted, so a hand-over to
        // it can still be observed.
        ComTestHive::RegisterModule(ZVR_RUSKTAX_MODULE);
        ASSERT_TRUE(module_.Load(ZVR_RUSKTAX_MODULE)) << module_.LastError();
        // The module is loaded here as well so that its passphrase question can be answered
        // without a dialog. The passphrase is the one AddToMyStore gives the certificates.
        ASSERT_TRUE(AnswerTaxModulePassphrases(module_, "pw"));
    }
    void TearDown() override {
        QuietTaxModulePrompts(module_);
        CertificateLogin::TearDown();
    }
    void AddToMyStore(const std::vector<TNameAttribute>& subject, const std::vector<TNameAttribute>& issuer) {
        ::AddToMyStore(ca_, program_.Path("ids"), subject, issuer, "pw");
    }
    // Set as a member and not in SetUp, so the variable already points into the test's folder when
    // the module is first loaded. program_ belongs to the base class and is therefore ready. The
    // old value returns when the fixture is destroyed.
    ScopedEnvironment data_{"XDG_DATA_HOME", program_.Path("share")};
    TTestCertificates ca_ = MakeTestCertificates(program_.Path("pki"));
    TSharedModule module_;
};

TEST_F(CertificateLoginOverTheModule, AStoreCertificateLogsInAndARow22CertificateTurnsToTheETaxModule) {
    const std::string setPath = program_.Path("SetPath.ini");
    TIniFile(setPath).WriteString("SetPath", "PelcaPath", program_.Dir());
    // This certificate names YUANTA and the right ID, but no issuer is given for it. The module
    // does not accept it and answers 3017, the same code the scripted test uses to start the
    // detour.
    AddToMyStore(Utf8Names({{"C", "TW"}, {"O", "Public Certification Authority"}, {"OU", "YUANTA"}, {"CN", "F123456784"}}),
                 {});
    ToIDStep(&TfrmStartUp::cbCA2, 1);
    ASSERT_EQ(CertIssuerIndex, 10);
    script_.ovex.codes = {0xE0000005};
    Press();
    ASSERT_EQ(script_.ovex.signs.size(), 1u) << "3017 from the module turns to the e-tax module";
    EXPECT_EQ(script_.ovex.signs[0][1], u"YUANTA-CA");
    EXPECT_EQ(form_->Steps.CertStep, 1);
    EXPECT_TRUE(script_.ca.signs.empty()) << "the scripted CA module is not used";

    // The second certificate joins the first in the store. It has an issuer, the unit YUANTA-CA
    // and the ID with TW in front of it, and now the same press succeeds without the e-tax module
    // being asked again.
    AddToMyStore(Utf8Names({{"OU", "YUANTA"}, {"OU", "YUANTA-CA"}, {"CN", "TWF123456784"}}),
                 Utf8Names({{"C", "TW"}, {"O", "Halvetra Inc."}, {"OU", "Certification Service Provider"},
                        {"CN", "Pelca Secure CA"}}));
    Press();
    EXPECT_EQ(form_->Steps.CertStep, 3);
    EXPECT_NE(Log().find("使用者林小華登入成功"), std::string::npos);
    // PelcaPath was written before the login, so finding the same value shows that the login did
    // not replace it.
    EXPECT_EQ(TIniFile(setPath).ReadString("SetPath", "PelcaPath", ""), program_.Dir())
        << "a store certificate names no folder";
    EXPECT_TRUE(ui_->messages.empty()) << "registered: no message";
}

// The e-tax signing module itself in place of the scripted one, with the
// current user's certificate store in the test's folder.
class CertificateLoginOverTheETaxModule : public CertificateLogin {
protected:
    void SetUp() override {
        CertificateLogin::SetUp();
        ComTestHive::RegisterModule(ZVR_OVEXCOM_MODULE);
        ASSERT_TRUE(module_.Load(ZVR_OVEXCOM_MODULE)) << module_.LastError();
        ASSERT_TRUE(AnswerOvexModulePins(module_, "pw"));
    }
    void TearDown() override {
        // The prompts are silenced while the module is still loaded; the base TearDown then lets
        // go of the front ends.
        QuietOvexModulePrompts(module_);
        CertificateLogin::TearDown();
    }
    void AddToMyStore(const char* unit, bool acceptedIssuer) {
        // The ID is fixed to the one ToIDStep types, so a test varies just the unit and whether
        // the issuer is accepted.
        AddETaxCertificate(ca_, program_.Path("ids"), unit, "F123456784", acceptedIssuer, "pw");
    }
    ScopedEnvironment data_{"XDG_DATA_HOME", program_.Path("share")};
    TTestCertificates ca_ = MakeTestCertificates(program_.Path("pki"));
    TSharedModule module_;
};

TEST_F(CertificateLoginOverTheETaxModule, AStoreCertificateOfTheAcceptedIssuerLogsIn) {
    AddToMyStore("TSS", true);
    ToIDStep(&TfrmStartUp::cbCA2, 20);
    // Row 20 of this box stands for issuer 104, which the e-tax module handles. One press is
    // enough when the store holds a matching certificate.
    ASSERT_EQ(CertIssuerIndex, 104);
    Press();
    EXPECT_EQ(form_->Steps.CertStep, 3);
    EXPECT_NE(Log().find("使用者林小華登入成功"), std::string::npos);
    EXPECT_TRUE(script_.ovex.signs.empty()) << "the scripted e-tax module is not used";
    EXPECT_TRUE(ui_->messages.empty());
}

// The counterpart of the scripted 3017 test: here the CA module is scripted and the 0xE0000005
// comes from the e-tax module itself, because its store holds nothing from an accepted issuer. The
// second press is needed because the return to the CA module does not sign again by itself.
TEST_F(CertificateLoginOverTheETaxModule, OnlyAnotherIssuersCertificateSendsTheLoginBackToTheCAModule) {
    AddToMyStore("YUANTA-CA", false);
    ToIDStep(&TfrmStartUp::cbCA2, 1);
    script_.ca.codes = {3017, 0};
    Press();
    EXPECT_EQ(CertIssuerIndex, 10) << "0xE0000005 of the module";
    EXPECT_EQ(CertIssuerCode, "0D009");
    EXPECT_EQ(form_->Steps.CertStep, 1);
    EXPECT_TRUE(script_.ovex.signs.empty());
    Press();
    ASSERT_EQ(script_.ca.signs.size(), 2u);
    EXPECT_EQ(form_->Steps.CertStep, 3);
}

TEST_F(CertificateLogin, AnIssuerMustBeChosen) {
    TfrmStartUp& form = Open();
    ToMethodPage();
    Click(form.GradBtn5);
    // With no box touched the press must not move on: the step stays 0. Choosing a row in the
    // third box then gives issuer 17, so each box has its own mapping from rows to issuers.
    Press();
    EXPECT_EQ(LastText(), "請選擇憑證");
    EXPECT_EQ(form.Steps.CertStep, 0);
    form.cbCA3->setCurrentIndex(1);
    Press();
    EXPECT_EQ(CertIssuerIndex, 17);
    EXPECT_EQ(form.Steps.CertStep, 2);
}

TEST_F(CertificateLogin, OtherCodesShowTheModulesText) {
    ToIDStep(&TfrmStartUp::cbCA1, 2);
    // One code per press: 3005 has a text and shows it, while 3017 is the code that sends Yuanta
    // to the e-tax module and here must not.
    script_.ca.codes = {3005, 3017};
    script_.ca.messages[3005] = u"憑證已過期";
    Press();
    EXPECT_EQ(LastText(), "憑證已過期");
    EXPECT_EQ(form_->Steps.CertStep, 1);
    ui_->messages.clear();
    Press(); // 3017 of another issuer than 元大: nothing more, no message
    EXPECT_TRUE(ui_->messages.empty());
    EXPECT_EQ(form_->Steps.CertStep, 1);
    EXPECT_EQ(script_.ovex.signs.size(), 0u);

    // A module that is not registered says so in one message, no class id, and the step stays.
    UnregisterComClass(CLASS_CAPI, CAPIProgID);
    FinalizeFrontEnds();
    ui_->messages.clear();
    Press();
    EXPECT_EQ(form_->Steps.CertStep, 1);
    ASSERT_EQ(ui_->messages.size(), 1u) << LastText();
    EXPECT_EQ(LastText(), "金融憑證元件未註冊，請用最大權限登入系統，重新安裝申報程式");
}

// ---- health card ----

class HealthCardLogin : public LoginPress {
protected:
    void SetUp() override {
        LoginPress::SetUp();
        ComTestHive::RegisterModule(ZVR_NHIICC_MODULE);
        card_ = program_.Write("card.ini", "[Card]\r\nVersion=2.1\r\nBasicData=000012345678,A123456789,王小明,0750530\r\n");
        // The module finds its card through this registry value. The file stands in for the card
        // in the reader, so a test changes the card by writing the file again.
        TRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey("\\Software\\NHIICC", true));
        registry.WriteString("CardFile", card_);
    }
    std::string card_;
};

TEST_F(HealthCardLogin, TheTypedIDMustBeTheCards) {
    TfrmStartUp& form = Open();
    ToMethodPage();
    // mrNo takes the button that opens the health insurance site. The card is read all the same,
    // and its ID is kept for comparison with the typed one.
    Answer({mrNo});
    Click(form.GradBtn6);
    EXPECT_EQ(links_, (std::vector<std::string>{"https://nhi.test/cloudic/system/Login.aspx"}));
    EXPECT_EQ(LoginMode, LoginModeHealthCard);
    EXPECT_EQ(LoginHealthCardIDN, "A123456789");
    EXPECT_EQ(DataFileExt, "NTH");
    Shot(form, "health-id");

    Type(form.edPassword, QStringLiteral("B120000005"));
    Press();
    EXPECT_EQ(LastText(), "輸入之身分證統一編號與健保卡資料不符。");
    EXPECT_EQ(form.Steps.HealthStep, 0);

    Type(form.edPassword, QStringLiteral("A123456789"));
    Press();
    EXPECT_EQ(form.Steps.HealthStep, 1);
    EXPECT_EQ(LoginHouseholdIDN, "A123456789");
    // The log shows the first six characters of the ID and four stars, A12345****.
    EXPECT_NE(Log().find("使用者A12345****登入成功"), std::string::npos);
    EXPECT_EQ(Log().find("A123456789"), std::string::npos) << "the log never holds the whole ID";
    Shot(form, "health-action-page");

    // A new return (action page button 7): the name closes the dialog on an empty return.
    // The card holds the sample ID, which goes only with the sample name.
    form.Steps.HealthStep = 2;
    form.ShowPage();
    Type(form.edNM, QStringLiteral("王小明"));
    Press();
    EXPECT_EQ(LastText(), "此姓名與身分證統一編號不符，請重新輸入");
    // The name check does not consult the card: its own 王小明 is refused, because A123456789 is the
    // sample ID and is accepted with 王大明 alone. With no records in the return the accepted name
    // closes the dialog and the old records are cleared once.
    Type(form.edNM, QStringLiteral("王大明"));
    Press();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Cp950ToUtf8(LoginTaxpayerName), "王大明");
    EXPECT_EQ(cleared_, 1);
}

TEST_F(HealthCardLogin, ACardErrorGoesBackToTheMethodPage) {
    // Overwrites the card written by SetUp before it is read. The message joins the code, the
    // operation that failed and the text the file lists for that code.
    program_.Write("card.ini", "[Card]\r\nBasicDataError=4011\r\n[Errors]\r\n4011=卡片已註銷\r\n");
    TfrmStartUp& form = Open();
    ToMethodPage();
    Click(form.GradBtn6);
    EXPECT_EQ(LastText(), "[4011] [取得健保卡基本資料]卡片已註銷");
    EXPECT_EQ(ui_->messages.back().kind, MessageKindError);
    EXPECT_EQ(LoginMode, LoginModeInternet);

    // Without the card server at all.
    UnregisterComClass(MakeGUID("{E7891ABB-8ACA-4AD3-AE94-8AA7BC3D9BBB}"), "");
    // The same form can be used again because the first error led back to the method page. Without
    // the server there is no code to show, so the general connection message appears.
    Click(form.GradBtn6);
    EXPECT_EQ(LastText(), "健保卡連線錯誤");
    EXPECT_EQ(LoginMode, LoginModeInternet);
}

// ---- household number and terms ----

class HouseholdLogin : public LoginPress {
protected:
    // The household login at its ID step, as after "new return" on the action page.
    void ToIDStep() {
        TfrmStartUp& form = Open();
        ToMethodPage();
        Click(form.GradBtn7);
        ASSERT_EQ(LoginMode, LoginModeHousehold);
        // The household steps count down: 4 is the action page, 3 the ID, 2 the name, 1 the
        // household number, and 0 the query code. Setting the step changes nothing on screen until
        // ShowPage is called.
        form.Steps.HouseholdStep = 3;
        form.ShowPage();
        Type(form.edPassword, QStringLiteral("F123456784"));
        Press();
        ASSERT_EQ(form.Steps.HouseholdStep, 2);
        Type(form.edNM, QStringLiteral("王小明"));
        ui_->messages.clear();
    }
};

TEST_F(HouseholdLogin, TheHouseholdNumberIsCheckedOnTheTaxServer) {
    // The tax server runs on this machine, and a proxy named in the environment would send the
    // requests elsewhere. The variables stay unset for the rest of the process.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(name);
    TestFolder pki;
    const TTestCertificates certificates = MakeTestCertificates(pki.Path("pki"));
    TLocalTaxServer server(certificates.server);
    ServerAddresses.TaxServer = server.BaseURL();
    ServerAddresses.ExtraCAFile = certificates.caFile.string();
    // Must be done before ToIDStep opens the dialog, as the login step is built from the services
    // at that point.
    services_.CheckHousehold = nullptr; // the module's own check
    CheckHouseholdFunction = nullptr;

    struct Case {
        std::vector<std::string> replies;
        bool retry;           // Yes to the question after a refused number
        const char* question; // what the question says; none when accepted at once
    } cases[] = {
        {{"result_id=0>"}, false, nullptr},
        {{"result_id=-1>result_data=" + Utf8ToCp950("查無此戶號") + ">", "result_id=0>"}, true, "戶號檢核未通過"},
        {{"result_id=-1>result_data=" + Utf8ToCp950("查無此戶號") + ">"}, false, "戶號檢核未通過"},
        {{""}, false, "戶號檢核沒有回應"},
    };
    int expectedRequests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replies.size());
        for (const std::string& reply : c.replies)
            server.Queue(HouseholdPath, TScriptedReply::Text(reply));
        ToIDStep();
        // No answer is queued for the question, so it takes its first button, Yes, and the dialog
        // goes on to the number instead of closing.
        Press(); // the name: Yes to the household check
        ASSERT_EQ(form_->Steps.HouseholdStep, 1);
        Shot(*form_, "household-number");
        Type(form_->edPassword, QStringLiteral("F1234567"));
        // The two messages come one after the other, so the first answer is for the reason and the
        // second decides between another try and going on without a checked number.
        if (c.question)
            ui_->messageAnswers.assign({mrOk, c.retry ? mrYes : mrNo}); // the server's reason, the question
        Press();
        if (c.retry) {
            EXPECT_EQ(form_->result(), 0) << "Yes stays for another try";
            EXPECT_TRUE(HouseholdNo.empty());
            Type(form_->edPassword, QStringLiteral("F7654321"));
            Press();
        }
        // The replies add up to 1 + 2 + 1 + 1 = 5 requests. The second round sends the requests
        // with index 1 and 2, so requests[2] below is its second try with F7654321.
        expectedRequests += static_cast<int>(c.replies.size());
        EXPECT_EQ(form_->result(), QDialog::Accepted);
        // Going on after a refused or missing reply still accepts the login but leaves the number
        // marked as unchecked. It counts as checked when it passed at once or on the second try.
        EXPECT_EQ(HouseholdChecked, c.question == nullptr || c.retry);
        if (c.question) {
            bool asked = false;
            for (const MessageRequest& m : ui_->messages)
                asked = asked || m.text.find(c.question) != std::string::npos;
            EXPECT_TRUE(asked);
        }
        EXPECT_EQ(Cp950ToUtf8(LoginTaxpayerName), "王小明");
    }
    const std::vector<TRecordedRequest> requests = server.Requests();
    ASSERT_EQ(static_cast<int>(requests.size()), expectedRequests);
    EXPECT_EQ(requests[0].Field("idn"), "F123456784");
    EXPECT_EQ(requests[0].Field("houhldPfn"), "F1234567");
    EXPECT_EQ(requests[2].Field("houhldPfn"), "F7654321");
    // Once for each of the four rounds, since every one of them ends in an accepted login, checked
    // or not.
    EXPECT_EQ(cleared_, 4);
    server.Stop();
}

TEST_F(HouseholdLogin, TermsRefusedEndTheLoginAndAgreedOnceAreNotShownAgain) {
    // Three dialogs share one settings map. The refusal stores No, which does not count as an
    // answer for next time, so the terms come up again. The agreement stores Yes, and the third
    // dialog skips them, leaving the count at 2.
    agree_ = false;
    ToIDStep();
    Answer({mrNo}); // no household check
    Press();
    EXPECT_EQ(form_->result(), QDialog::Rejected);
    EXPECT_EQ(settings_["PactAgree-F123456784"], "No");
    // A refusal ends the login before the records are cleared, so existing data is left alone.
    EXPECT_EQ(cleared_, 0);

    agree_ = true;
    ToIDStep();
    Answer({mrNo});
    Press();
    EXPECT_EQ(form_->result(), QDialog::Accepted);
    EXPECT_EQ(settings_["PactAgree-F123456784"], "Yes");
    EXPECT_EQ(termsShown_, 2);
    EXPECT_NE(Log().find("使用者登入成功"), std::string::npos) << "logged with an empty name";

    ToIDStep();
    Answer({mrNo});
    Press();
    EXPECT_EQ(form_->result(), QDialog::Accepted);
    EXPECT_EQ(termsShown_, 2) << "agreed once, not shown again";
}

TEST_F(HouseholdLogin, NamesAreChecked) {
    ToIDStep();
    Shot(*form_, "household-name");
    struct Case {
        QString name;
        const char* message;
    } cases[] = {
        {QStringLiteral("王A明"), "姓名需為中文字，請重新輸入"},
    };
    for (const Case& c : cases) {
        Type(form_->edNM, c.name);
        Press();
        EXPECT_EQ(LastText(), c.message);
        EXPECT_EQ(form_->Steps.HouseholdStep, 2);
    }
    // The sample ID goes only with the sample name.
    form_->Steps.HouseholdStep = 3;
    form_->ShowPage();
    Type(form_->edPassword, QStringLiteral("A123456789"));
    Press();
    ASSERT_EQ(LoginHouseholdIDN, "A123456789");
    // The ID is valid and the name is Chinese, so neither earlier check applies and the refusal
    // comes from the pairing. The field is emptied for a new name.
    Type(form_->edNM, QStringLiteral("李四"));
    Press();
    EXPECT_EQ(LastText(), "此姓名與身分證統一編號不符，請重新輸入");
    EXPECT_TRUE(form_->edNM->text().isEmpty());
}

// ---- query code ----

TEST_F(HouseholdLogin, TheQueryCodePathChecksThePictureCodeAndTheHousehold) {
    TfrmStartUp& form = Open();
    ToMethodPage();
    Click(form.GradBtn7);
    form.Steps.HouseholdStep = 0;
    form.Steps.CodePanel = 0;
    form.ShowPage();
    ASSERT_TRUE(form.pnlCodeLogin1->isVisible());
    Type(form.edIDN, QStringLiteral("A123456789"));
    Type(form.edHould, QStringLiteral("F1234567"));
    const QString first = form.PictureCode();
    // The picture code is random, so a fixed wrong code could happen to be right. The second
    // choice is used in just that case.
    Type(form.edVcode, first == QStringLiteral("2222") ? QStringLiteral("3333") : QStringLiteral("2222"));
    Press();
    EXPECT_EQ(LastText(), "驗證碼輸入錯誤，請重新輸入！");
    const QString second = form.PictureCode();
    EXPECT_NE(second, first) << "a new picture code";

    // One result for each of the next three presses that carry the right picture code: no reply,
    // refused, accepted. The wrong code above was turned away before the household check.
    checks_ = {1, -1, 0};
    // An empty reply: the check reported the connection; the numbers are not called wrong.
    const size_t shown = ui_->messages.size();
    // Typing the code in lower case shows that letter case is ignored. The ID and the household
    // number are not typed again, as they stay in their fields after a failed try.
    Type(form.edVcode, second.toLower());
    Press();
    EXPECT_EQ(ui_->messages.size(), shown);
    EXPECT_EQ(form.Steps.CodePanel, 0);
    const QString third = form.PictureCode();
    EXPECT_NE(third, second) << "a new picture code";

    Type(form.edVcode, third);
    Press();
    EXPECT_EQ(LastText(), "身分證統一編號與戶號檢核不符，請重新輸入！");
    EXPECT_NE(form.PictureCode(), third);
    EXPECT_EQ(form.Steps.CodePanel, 0);
    Shot(form, "query-code-first");

    Type(form.edVcode, form.PictureCode());
    Press();
    EXPECT_EQ(LastText(), "戶號檢核正確。");
    EXPECT_TRUE(HouseholdChecked);
    EXPECT_EQ(form.Steps.CodePanel, 1);
    ASSERT_TRUE(form.pnlCodeLogin2->isVisible());

    form.cbxBIRTH_TYPE->setCurrentIndex(1);
    // With the second entry of the birth type, the leading zero of 0010203 gives way to a minus
    // sign and the query sends -010203.
    Type(form.jdbeBirDay, QStringLiteral("0010203"));
    Type(form.edCode1, QStringLiteral("K3M7Q"));
    // Both halves of the query code are required. The second press, after the other half is typed,
    // joins them to ten characters and passes on to the download.
    Press();
    EXPECT_EQ(LastText(), "請輸入查詢碼！");
    Type(form.edCode2, QStringLiteral("8TZ2W"));
    Shot(form, "query-code-second");
    Press();
    EXPECT_EQ(QueryBirth, "-010203");
    EXPECT_EQ(QueryCode1 + QueryCode2, "K3M7Q8TZ2W");
    // The download is started once, by the press that completed the code and not by the one
    // refused before it. The code fields are then emptied.
    EXPECT_EQ(actions_, (std::vector<std::string>{"btnDownLoad"}));
    EXPECT_TRUE(form.edCode1->text().isEmpty());
}

} // namespace

namespace {

// The query-code path to the real download over the main data module.
class QueryCodeDownload : public ModuleFixture {
protected:
    // The server is built from certificates that come from a static function, so they are ready
    // before the constructor body runs. The body clears the login state before creating the data
    // module and saves the addresses before pointing them at the server.
    QueryCodeDownload() : server_(Certificates().server) {
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(name);
        LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
        ClearLoginState();
        CreateModule();
        saved_ = ServerAddresses;
        ServerAddresses.TaxServer = server_.BaseURL();
        ServerAddresses.ExtraCAFile = Certificates().caFile.string();
    }
    ~QueryCodeDownload() override {
        ServerAddresses = saved_;
        ClearLoginState();
        LoadMessageList((program / "none.txt").string());
    }
    static const TTestCertificates& Certificates() {
        // Made on first use and shared by all tests of the fixture. The folder is declared before
        // the certificates, so their files last as long as they do.
        static TemporaryFolder folder;
        static const TTestCertificates certificates = MakeTestCertificates(folder / "pki");
        return certificates;
    }

    TLocalTaxServer server_;
    TServerAddresses saved_;
};

TEST_F(QueryCodeDownload, TheSecondPanelDownloadsWithTheQueryCode) {
    server_.Queue(HouseholdPath, TScriptedReply::Text("result_id=0>"));
    // A negative result refuses the download, so the test can see both the request that was sent
    // and how the refusal reaches the user.
    server_.Queue(DownloadPath, TScriptedReply::Text("result_id=-3>"));
    TStartUpHooks hooks;
    hooks.ReopenRecordSets = [] {};
    hooks.FirstAction = [](TfrmStartUp&, const QString& name) {
        ASSERT_EQ(name, QStringLiteral("btnDownLoad"));
        // The action runs inside a button press, and an exception must not pass through Qt's event
        // handling. It is caught here and shown as an error message.
        try {
            TZVRServerExchange().DownloadByQueryCode();
        } catch (const std::exception& error) {
            ShowMsgError(error.what());
        }
    };
    TStartUpLoginServices services;
    // No household check is given, so the module's own check runs and sends the first of the two
    // requests to the local server.
    services.ShowTerms = [] { return std::optional<bool>(true); };
    hooks.LoginStep = ::StartUpLogin(services);
    TfrmStartUp form(hooks);
    form.show();
    QApplication::processEvents();
    // Mode and steps are set by hand to start at the first query-code panel, without passing the
    // method page or the action page.
    SetLoginMode(LoginModeHousehold);
    form.Steps.HouseholdStep = 0;
    form.Steps.CodePanel = 0;
    form.ShowPage();
    TypeText(form.edIDN, QStringLiteral("F123456784"));
    TypeText(form.edHould, QStringLiteral("F1234567"));
    TypeText(form.edVcode, form.PictureCode());
    Click(form.btnOk);
    ASSERT_EQ(form.Steps.CodePanel, 1);
    form.cbxBIRTH_TYPE->setCurrentIndex(1);
    TypeText(form.jdbeBirDay, QStringLiteral("0010203"));
    TypeText(form.edCode1, QStringLiteral("K3M7Q"));
    TypeText(form.edCode2, QStringLiteral("8TZ2W"));
    Click(form.btnOk);

    // The order is part of the test: the household check goes first, and the download follows
    // after the second panel.
    const std::vector<TRecordedRequest> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Field("idn"), "F123456784");
    EXPECT_EQ(requests[0].Field("houhldPfn"), "F1234567");
    EXPECT_EQ(requests[1].Field("certTp"), "8");
    EXPECT_EQ(requests[1].Field("inqBirth"), "-010203");
    EXPECT_EQ(requests[1].Field("inqCode"), "K3M7Q8TZ2W");
    // The household number was typed on the first panel and is sent again with the download, so it
    // has to survive the change of panels.
    EXPECT_EQ(requests[1].Field("houhldPfn"), "F1234567");
    ASSERT_FALSE(ui->messages.empty());
    EXPECT_EQ(ui->messages.back().kind, MessageKindError) << "the refused download is shown";
    EXPECT_EQ(form.result(), 0) << "the dialog stays open";
    server_.Stop();
}

} // namespace
