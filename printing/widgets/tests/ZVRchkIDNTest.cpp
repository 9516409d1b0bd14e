/*
 * Tests the password and identity-number dialog at three levels: the plain rules for entries and
 * caps lock, the form in its modes, and InputPassword reaching the form through the user
 * interface. Modes 1 and 6 ask for a password twice and check it, while modes 2 and 5 take a
 * single entry. Messages go to a scripted user interface that records them, so it has to be in
 * place before a form is made. An accepted entry comes back as text, possibly empty, and a
 * cancelled one as nullopt.
 */
#include "recordmodel/widgets/testsupport/FormTest.h"

#include "helpers/CusDialog.h"
#include "helpers/InputPassword.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/widgets/QtUserInterface.h"
#include "printing/widgets/PrintingDialogs.h"
#include "printing/widgets/ZVRchkIDN.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"

#include <QCheckBox>
#include <QLabel>

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Keeps the order in which the messages came, so ElementsAre also proves that no further message
// was shown.
std::vector<std::string> MessageTexts(const ScriptedUserInterface& ui) {
    std::vector<std::string> texts;
    for (const MessageRequest& m : ui.messages)
        texts.push_back(m.text);
    return texts;
}

// Both boxes are emptied first because typing adds to what is there; an empty argument then leaves
// its box blank.
void TypeBoth(TfrmZVRchkIDN& form, const QString& password, const QString& confirmation) {
    form.edPassword->SetText({});
    form.edPasswordConf->SetText({});
    if (!password.isEmpty())
        TypeInto(form, "edPassword", password);
    if (!confirmation.isEmpty())
        TypeInto(form, "edPasswordConf", confirmation);
}

} // namespace

// The first rule broken gives the message. Two blanks are reported as blank, but one blank beside
// "abcd1234" as a mismatch; "abc1234" has 7 characters and fails on length before strength is
// looked at. "Tax2016pw" against "tax2016pw" shows that case counts. Modes 2 and 5 ignore the
// confirmation and accept a blank entry or an identity number alone.
TEST(ZVRchkIDNRules, OKChecksTheEntriesInOrder) {
    struct Case {
        int mode;
        std::string password, confirmation;
        std::optional<std::string> refusal;
    };
    const std::string strength = "密碼強度不足，請輸入８位以上英數字混合之密碼";
    const std::vector<Case> cases = {
        {1, "", "", "密碼不可為空白"},
        {1, "", "abcd1234", "您輸入的密碼不符，請在兩個文字方塊內輸入相同保護密碼"},
        {1, "abcd1234", "abcd1235", "您輸入的密碼不符，請在兩個文字方塊內輸入相同保護密碼"},
        {1, "abc1234", "abc1234", "密碼長度不可小於８位，請重新輸入"},
        {1, "abcdefgh", "abcdefgh", strength},
        {1, "12345678", "12345678", strength},
        {1, "abcd1234", "abcd1234", std::nullopt},
        {6, "Tax2016pw", "Tax2016pw", std::nullopt},
        {6, "Tax2016pw", "tax2016pw", "您輸入的密碼不符，請在兩個文字方塊內輸入相同保護密碼"},
        {2, "", "", std::nullopt},
        {5, "A123456789", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckPasswordEntries(c.mode, {c.password, c.confirmation}), c.refusal)
            << c.mode << " " << c.password << "/" << c.confirmation;
    // Only the modes that set a password have a hint to show after acceptance.
    EXPECT_EQ(AcceptedPasswordHint(1), "Hint_password_PW");
    EXPECT_EQ(AcceptedPasswordHint(6), "Hint_password_PW2");
    EXPECT_EQ(AcceptedPasswordHint(2), "");
}

// The second argument tells whether Shift was held. A capital without Shift, or a small letter
// with it, means caps lock is on; a digit looks the same either way and gives no answer.
TEST(ZVRchkIDNRules, CapsLockIsReadFromTheCaseOfTypedLetters) {
    EXPECT_EQ(CapsLockFromTypedLetter(U'A', false), true);
    EXPECT_EQ(CapsLockFromTypedLetter(U'a', true), true);
    EXPECT_EQ(CapsLockFromTypedLetter(U'a', false), false);
    EXPECT_EQ(CapsLockFromTypedLetter(U'A', true), false);
    EXPECT_EQ(CapsLockFromTypedLetter(U'7', false), std::nullopt);
}

TEST(ZVRchkIDN, ModeOneRefusesWeakPasswordsAndTakesAMixedOne) {
    ScopedScriptedUserInterface ui;
    TfrmZVRchkIDN form(pdmSetFilePassword);
    ShowActive(form);
    EXPECT_EQ(form.Label2->text(), "請輸入檔案密碼...");
    EXPECT_EQ(form.Label5->text(), "(若選〔取消〕，系統會預設〔身分證統一編號〕為密碼)");
    EXPECT_TRUE(form.edPasswordConf->isVisible());
    EXPECT_TRUE(form.GradBtn2->isVisible());
    EXPECT_EQ(FocusChain(form), (std::vector<std::string>{"edPassword", "edPasswordConf", "GradBtn1",
                                                          "ckbShowPassword", "GradBtn2"}));
    SaveScreenshot(form, "ZVRchkIDN", "mode1");

    // Each has the 8 characters needed but only letters or only digits. A refusal keeps the form
    // open and empties both boxes, so the user starts over.
    for (const QString& weak : {QStringLiteral("abcdefgh"), QStringLiteral("12345678")}) {
        ui->messages.clear();
        TypeBoth(form, weak, weak);
        Click(form, "GradBtn1");
        EXPECT_THAT(MessageTexts(*ui), ElementsAre("密碼強度不足，請輸入８位以上英數字混合之密碼"));
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.edPassword->Text(), "");
        EXPECT_EQ(form.edPasswordConf->Text(), "");
    }
    ui->messages.clear();
    TypeBoth(form, {}, QStringLiteral("abcd1234"));
    Click(form, "GradBtn1");
    EXPECT_THAT(MessageTexts(*ui), ElementsAre("您輸入的密碼不符，請在兩個文字方塊內輸入相同保護密碼"));

    ui->messages.clear();
    TypeInto(form, "edPassword", QStringLiteral("abcd1234"));
    // Enter in the first box only moves on to the second; Enter there answers as OK. Acceptance
    // shows a message of its own, the hint for mode 1, before the result is checked.
    PressKey(form, "edPassword", Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.edPasswordConf);
    TypeText(QStringLiteral("abcd1234"));
    PressKey(Qt::Key_Return);
    EXPECT_THAT(MessageTexts(*ui), ElementsAre("Hint_password_PW"));
    EXPECT_EQ(form.Result(), std::optional<std::string>("abcd1234"));
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(ZVRchkIDN, ModeSixCancelGivesNothing) {
    ScopedScriptedUserInterface ui;
    TfrmZVRchkIDN form(pdmChangeFilePassword);
    ShowActive(form);
    EXPECT_EQ(form.Label5->text(), "(若選〔取消〕，密碼將不會改變)");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("綜合所得稅電子結算申報")) << "the program's caption";
    // A pair that OK would accept, so the missing result can only come from cancelling.
    TypeBoth(form, QStringLiteral("new2016pw"), QStringLiteral("new2016pw"));
    SaveScreenshot(form, "ZVRchkIDN", "mode6");
    Click(form, "GradBtn2");
    EXPECT_EQ(form.Result(), std::nullopt);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(ui->messages.empty());
}

TEST(ZVRchkIDN, ModeTwoTakesAnyTextAndModeFiveOnlyCapitalsAndDigits) {
    ScopedScriptedUserInterface ui;
    TfrmZVRchkIDN enter(pdmEnterFilePassword);
    ShowActive(enter);
    EXPECT_EQ(enter.Label5->text(), "(如先前未自行設定密碼，請輸入第１位英文字母為大寫之身分證統一編號)");
    EXPECT_FALSE(enter.edPasswordConf->isVisible());
    EXPECT_FALSE(enter.GradBtn2->isVisible());
    EXPECT_TRUE(enter.Label3->isVisible());
    SaveScreenshot(enter, "ZVRchkIDN", "mode2");
    PressKey(enter, "edPassword", Qt::Key_Return);
    // An empty entry is an answer here, kept apart from the nullopt of a cancelled form.
    EXPECT_EQ(enter.Result(), std::optional<std::string>(""));
    EXPECT_TRUE(ui->messages.empty());

    // The accessible version reads the prompt out once more.
    AccessibleMode = "yes";
    TfrmZVRchkIDN idn(pdmEnterIDN);
    ShowActive(idn);
    // Needed only while the form is being shown; cleared at once so that it does not reach later
    // forms or tests.
    AccessibleMode.clear();
    EXPECT_THAT(MessageTexts(*ui), ElementsAre("請輸入身分證統一編號..."));
    EXPECT_EQ(idn.Label2->text(), "請輸入身分證統一編號...");
    EXPECT_FALSE(idn.Label3->isVisible());
    EXPECT_FALSE(idn.Label4->isVisible());
    // Seven characters go in and six remain: the b is raised to B and the hyphen is dropped.
    TypeInto(idn, "edPassword", QStringLiteral("A1b2-C3"));
    // Small letters become capitals; other characters are not taken.
    EXPECT_EQ(idn.edPassword->Text(), "A1B2C3");
    SaveScreenshot(idn, "ZVRchkIDN", "mode5");
    Click(idn, "GradBtn1");
    EXPECT_EQ(idn.Result(), std::optional<std::string>("A1B2C3"));
}

TEST(ZVRchkIDN, ShownTextIsMaskedAtEveryShowingAndCapsLockIsNoted) {
    ScopedScriptedUserInterface ui;
    TfrmZVRchkIDN form(pdmSetFilePassword);
    ShowActive(form);
    EXPECT_FALSE(form.labCaps->isVisible());
    // A lone capital counts as caps lock and brings up the note; the small letters typed next take
    // it away.
    TypeInto(form, "edPassword", QStringLiteral("S"));
    EXPECT_TRUE(form.labCaps->isVisible());
    TypeText(QStringLiteral("ecret12"));
    EXPECT_FALSE(form.labCaps->isVisible());
    EXPECT_EQ(form.edPassword->echoMode(), QLineEdit::Password);
    // One tick unmasks both boxes.
    Click(form, "ckbShowPassword");
    EXPECT_EQ(form.edPassword->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(form.edPasswordConf->echoMode(), QLineEdit::Normal);
    SaveScreenshot(form, "ZVRchkIDN", "mode1-shown");
    // The same form is hidden and shown again, since the tick must not carry over and leave the
    // next entry readable.
    form.hide();
    ShowActive(form);
    EXPECT_FALSE(form.ckbShowPassword->isChecked());
    EXPECT_EQ(form.edPassword->echoMode(), QLineEdit::Password);
    // Esc answers as 取消.
    PressKey(form, "edPassword", Qt::Key_Escape);
    EXPECT_EQ(form.Result(), std::nullopt);
    EXPECT_FALSE(form.isVisible());
}

TEST(ZVRchkIDN, TheUserInterfaceAsksThroughTheDialog) {
    // The earlier interface is kept and put back at the end, because the installed one is shared
    // by the whole test program.
    auto previous = InstallUserInterface(std::make_unique<QtUserInterface>());
    InstallPrintingDialogs();
    DialogAnswerer answer("GradBtn1", [](QWidget& dialog) { TypeInto(dialog, "edPassword", "Pass2016"); });
    EXPECT_EQ(InputPassword(pdmEnterFilePassword), std::optional<std::string>("Pass2016"));
    EXPECT_EQ(answer.Shown().className, "TfrmZVRchkIDN");
    // Esc ends the dialog from within the box, and InputPassword passes that on as nullopt.
    DialogAnswerer cancel("", [](QWidget& dialog) { PressKey(dialog, "edPassword", Qt::Key_Escape); });
    EXPECT_EQ(InputPassword(pdmEnterIDN), std::nullopt);
    // The prompt is kept apart from the interface object, so it is cleared separately.
    QtUserInterface::SetPasswordPrompt({});
    InstallUserInterface(std::move(previous));
}
