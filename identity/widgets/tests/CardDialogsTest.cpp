// The PIN dialog, the health card's password dialog and its error window.
#include "identity/widgets/CardDialogs.h"
#include "identity/widgets/InputNHIPassword.h"
#include "identity/widgets/InputPIN.h"
#include "identity/widgets/ZVRNHICCErrorPW.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include "exchange/ServerAddresses.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRFolders.h"
#include "helpers/tests/TestFolder.h"
#include "recordmodel/widgets/GradBtn.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

void Shot(QWidget& dialog, const std::string& state) { SaveScreenshot(dialog, "card-dialogs", state); }

// Shows the dialog of the request modally, `onShown` answers it.
CardPromptAnswer Ask(const CardPromptRequest& request, std::function<void(QWidget&)> onShown) {
    // The answerer has to exist before the modal call, which returns only once the dialog has
    // closed. No button is named here, so `onShown` must close the dialog itself, by a click or by
    // Enter.
    DialogAnswerer answerer(QString(), std::move(onShown));
    return ShowCardDialog(request);
}

// The defaults describe a Chinese dialog without a picture code, so a test spells out only what
// differs from that.
CardPromptRequest Request(CardPromptKind kind, int language = 0, bool pictureCode = false) {
    CardPromptRequest request;
    request.kind = kind;
    request.language = language;
    request.needsPictureCode = pictureCode;
    return request;
}

TEST(PINDialog, ConfirmGivesThePINAndCancelNone) {
    struct Case {
        int language;
        QString label, confirm, cancel;
        const char* state;
    } cases[] = {
        {0, QStringLiteral("請輸入 PIN 碼："), QStringLiteral("確定"), QStringLiteral("取消"), "pin-chinese"},
        {1, QStringLiteral("Enter PIN："), QStringLiteral("Confirm"), QStringLiteral("Cancel"), "pin-english"},
    };
    for (const Case& c : cases) {
        const CardPromptAnswer answer = Ask(Request(CardPromptKind::PIN, c.language), [&](QWidget& dialog) {
            // A cast to a reference throws std::bad_cast when another dialog was opened, so a
            // wrong kind of dialog cannot pass unnoticed.
            auto& pin = dynamic_cast<TfmInputPIN&>(dialog);
            EXPECT_EQ(pin.size(), QSize(252, 89));
            EXPECT_TRUE(pin.windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_EQ(pin.lbPIN->text(), c.label);
            EXPECT_EQ(pin.btConfirm->text(), c.confirm);
            EXPECT_EQ(pin.btCancel->text(), c.cancel);
            // With the input method off, the digits reach the field as plain keys even when a
            // Chinese input method is active.
            EXPECT_FALSE(pin.edPIN->testAttribute(Qt::WA_InputMethodEnabled));
            TypeText(pin.edPIN, QStringLiteral("123456"));
            EXPECT_EQ(pin.edPIN->echoMode(), QLineEdit::Password);
            Shot(pin, c.state);
            // The check box switches the masking: the first click shows the digits, the second
            // hides them again.
            Click(pin.chk1);
            EXPECT_EQ(pin.edPIN->echoMode(), QLineEdit::Normal);
            Click(pin.chk1);
            EXPECT_EQ(pin.edPIN->echoMode(), QLineEdit::Password);
            SendKey(pin.edPIN, Qt::Key_Return); // Enter confirms
        });
        // Checked after the modal call has returned, so the PIN is shown to outlive the dialog it
        // was typed into.
        EXPECT_TRUE(answer.confirmed);
        EXPECT_EQ(answer.secret.View(), "123456");
    }
    const CardPromptAnswer cancelled = Ask(Request(CardPromptKind::PIN), [](QWidget& dialog) {
        auto& pin = dynamic_cast<TfmInputPIN&>(dialog);
        // Digits are typed before cancelling, so the empty secret below proves that they are
        // dropped and not merely that nothing was entered.
        TypeText(pin.edPIN, QStringLiteral("99"));
        Click(pin.btCancel);
    });
    EXPECT_FALSE(cancelled.confirmed);
    EXPECT_TRUE(cancelled.secret.Empty());
}

// The picture code is judged separately from the password: its result travels in the answer beside
// the secret, and a bad code neither keeps the dialog open nor empties the secret.
TEST(PasswordDialog, ThePasswordIsTakenWhateverThePictureCode) {
    // Without the picture code its controls stay hidden.
    CardPromptAnswer answer = Ask(Request(CardPromptKind::HealthCardPassword), [](QWidget& dialog) {
        auto& form = dynamic_cast<TfmInputPassword&>(dialog);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("請輸入健保卡註冊密碼"));
        EXPECT_EQ(form.size(), QSize(372, 205));
        EXPECT_FALSE(form.edtVcode->isVisible());
        EXPECT_FALSE(form.pnlVd1->isVisible());
        EXPECT_TRUE(form.PictureCode().isEmpty());
        // Fourteen characters are typed; the last two, 7 and 8, do not fit and are dropped, and
        // the answer below carries the same twelve.
        TypeText(form.edPassword, QStringLiteral("Secret12345678"));
        EXPECT_EQ(form.edPassword->text(), QStringLiteral("Secret123456")) << "twelve characters at most";
        Shot(form, "password");
        Click(form.btConfirm);
    });
    EXPECT_TRUE(answer.confirmed);
    EXPECT_EQ(answer.secret.View(), "Secret123456");
    // Where no picture code was asked for, the result is 0, the same value as for a correct one.
    EXPECT_EQ(answer.pictureCodeResult, 0);

    struct Case {
        const char* typed; // "=" types the code shown, "~" the code in lower case
        // The typed code is compared without regard to case, so the lower-case form also gives 0.
        // An empty entry and a wrong one are told apart.
        int result;
    } cases[] = {{"", PictureCodeEmpty}, {"0000", PictureCodeWrong}, {"=", 0}, {"~", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        answer = Ask(Request(CardPromptKind::HealthCardPassword, 0, true), [&](QWidget& dialog) {
            auto& form = dynamic_cast<TfmInputPassword&>(dialog);
            EXPECT_TRUE(form.edtVcode->isVisible());
            // Fatal, so that the rest does not run on a dialog that has no code to copy.
            ASSERT_EQ(form.PictureCode().size(), 4);
            const QString before = form.PictureCode();
            Click(form.btnRegenCode);
            EXPECT_EQ(form.PictureCode().size(), 4);
            // The four panels together spell the code. Comparing them after regenerating shows
            // that the display and the code being checked change together.
            EXPECT_EQ(form.pnlVd1->text() + form.pnlVd2->text() + form.pnlVd3->text() + form.pnlVd4->text(),
                      form.PictureCode());
            (void)before;
            TypeText(form.edPassword, QStringLiteral("Pass1234"));
            // The code is read only now, after the regeneration, because the one shown before it
            // no longer counts.
            const QString code = std::string(c.typed) == "=" ? form.PictureCode()
                                 : std::string(c.typed) == "~" ? form.PictureCode().toLower()
                                                               : QString::fromLatin1(c.typed);
            TypeText(form.edtVcode, code);
            if (c.result == PictureCodeEmpty)
                Shot(form, "password-picture-code");
            // Enter in the password field confirms as well, although the picture code was the last
            // field filled.
            SendKey(form.edPassword, Qt::Key_Return);
        });
        EXPECT_TRUE(answer.confirmed);
        EXPECT_EQ(answer.secret.View(), "Pass1234") << "kept even with a bad picture code";
        EXPECT_EQ(answer.pictureCodeResult, c.result);
    }

    answer = Ask(Request(CardPromptKind::HealthCardPassword), [](QWidget& dialog) {
        Click(dynamic_cast<TfmInputPassword&>(dialog).btCancel);
    });
    EXPECT_FALSE(answer.confirmed);
}

// The executable's folder and the server addresses are process-wide, so they are saved before each
// test and put back after it. The health card service gets a test host, against which the window
// judges its link.
class PasswordErrorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        savedExeDir_ = ExeDir;
        ExeDir = folder_.Dir();
        saved_ = ServerAddresses;
        ServerAddresses.HealthCardService = "https://cloudicweb.nhi.test";
    }
    void TearDown() override {
        ServerAddresses = saved_;
        ExeDir = savedExeDir_;
    }
    TestFolder folder_;
    std::string savedExeDir_;
    TServerAddresses saved_;
    // Collects the addresses the window wants to open, in place of starting a browser.
    std::vector<std::string> opened_;
};

TEST_F(PasswordErrorWindow, SplitsTheTextAndOpensOnlyTheServicesLink) {
    const std::string text = "A8002 健保卡註冊密碼錯誤，請至 https://cloudicweb.nhi.test/cloudic/system/Login.aspx "
                             "重新設定密碼 [nhiap01]";
    TfrmZVRNHICCErrorPW window(text, [this](const std::string& url) { opened_.push_back(url); });
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("105年度Nomira-嚴重錯誤"));
    EXPECT_EQ(window.size(), QSize(778, 235));
    // The message is cut in pieces: the label keeps what stands before the link, including the
    // space, while the link and the bracketed host name at the end get controls of their own.
    EXPECT_EQ(window.lblMsg->text(), QStringLiteral("A8002 健保卡註冊密碼錯誤，請至 "));
    EXPECT_EQ(window.Link(), "https://cloudicweb.nhi.test/cloudic/system/Login.aspx");
    EXPECT_TRUE(window.lblLink->text().contains(QStringLiteral("Login.aspx")));
    EXPECT_EQ(window.lblHostName->text(), QStringLiteral("[nhiap01]"));
    Shot(window, "password-error");
    // Calls the click handler directly; a real click would depend on where the link text is laid
    // out.
    window.lblLinkClick();
    EXPECT_EQ(opened_, (std::vector<std::string>{"https://cloudicweb.nhi.test/cloudic/system/Login.aspx"}));

    // Another host's link is shown, not opened.
    TfrmZVRNHICCErrorPW other("A8002 請至 https://evil.test/x.aspx 設定", [this](const std::string& url) {
        opened_.push_back(url);
    });
    other.lblLinkClick();
    // Both windows report to the same list, so a count still at one means the second click opened
    // nothing.
    EXPECT_EQ(opened_.size(), 1u);
    EXPECT_EQ(other.Link(), "https://evil.test/x");
    // The refusal is written to the action log. If the log is missing, the empty text makes the
    // search fail, and with it the test.
    EXPECT_NE(TryReadFileBytes(ActionLogPath()).value_or("").find("不開啟"), std::string::npos);
}

} // namespace
