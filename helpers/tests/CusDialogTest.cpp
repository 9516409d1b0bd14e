/*
 * Checks what the message routines ask the user interface to show and how they read the answer. A
 * scripted interface stands in for real windows: it records each request in messages and replies
 * from messageAnswers. The parameterised tests run once with accessible mode off and once with it
 * on, because that global setting decides between painted forms and system boxes or ask forms.
 * Message texts come from a small list that the fixture loads before each test.
 */
#include "TestFolder.h"

#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRFolders.h"

#include <gtest/gtest.h>

namespace {

// The parameter is the accessible mode. The scripted interface is a member, so it is in place
// before SetUp and outlasts TearDown.
class MessageRoutines : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        AccessibleMode = GetParam() ? "yes" : "no";
        // Points the program folder at the temporary one, so that files a test causes to be
        // written do not land beside the real program.
        ExeDir = folder.Dir();
        LoadMessageList(folder.Write("MsgList.Txt", "Hint_Upload=上傳 %s 筆資料\n"));
    }
    void TearDown() override {
        // These settings are global and would otherwise carry over into later tests, pointing at a
        // folder that is deleted with the fixture.
        AccessibleMode.clear();
        ExeDir.clear();
        LoadMessageList(folder.Path("none"));
    }
    bool Accessible() const { return GetParam(); }

    TestFolder folder;
    ScopedScriptedUserInterface ui;
};

// What each routine shows, in both presentations, and how it reads the answer.
TEST_P(MessageRoutines, ButtonsTitlesAndResults) {
    // One row is one call with one scripted answer. paintedKind applies to the painted form,
    // boxTitle and boxIcon to the accessible system box; text and buttons must be the same in
    // both.
    struct Routine {
        const char* name;
        std::function<int()> call;
        TMessageKind paintedKind;
        MessageButtonSet buttons;
        const char* boxTitle;
        TMessageKind boxIcon;
        int answer;
        int expected; // the routine's result for `answer`
    };
    // Painted confirmations use the confirmation kind, but as system boxes they carry the
    // information icon. Routines without a result are wrapped to return 0, so that they fit the
    // same table.
    const Routine routines[] = {
        {"ShowMsgInfo",
         [] {
             ShowMsgInfo("Hint_Upload", {"3"});
             return 0;
         },
         MessageKindInformation, ButtonSet({mbOK}), "要求確認", MessageKindInformation, mrOk, 0},
        {"ShowMsgConfirm", [] { return int(ShowMsgConfirm("Hint_Upload", {"3"})); }, MessageKindConfirmation,
         ButtonSet({mbOK, mbCancel}), "要求確認", MessageKindInformation, mrOk, 1},
        {"ShowMsgConfirm", [] { return int(ShowMsgConfirm("Hint_Upload", {"3"})); }, MessageKindConfirmation,
         ButtonSet({mbOK, mbCancel}), "要求確認", MessageKindInformation, mrCancel, 0},
        {"ShowMsgYesNo", [] { return int(ShowMsgYesNo("Hint_Upload", {"3"})); }, MessageKindConfirmation,
         ButtonSet({mbYes, mbNo}), "要求確認", MessageKindInformation, mrYes, 1},
        {"ShowMsgYesNo", [] { return int(ShowMsgYesNo("Hint_Upload", {"3"})); }, MessageKindConfirmation,
         ButtonSet({mbYes, mbNo}), "要求確認", MessageKindInformation, mrNo, 0},
        {"ShowMsgWarning",
         [] {
             ShowMsgWarning("Hint_Upload", {"3"});
             return 0;
         },
         MessageKindWarning, ButtonSet({mbOK}), "注意", MessageKindWarning, mrOk, 0},
        {"ShowMsgWarningConfirm", [] { return int(ShowMsgWarningConfirm("Hint_Upload", {"3"})); },
         MessageKindWarning, ButtonSet({mbOK, mbCancel}), "注意", MessageKindWarning, mrCancel, 0},
        {"ShowMsgError",
         [] {
             ShowMsgError("Hint_Upload", {"3"});
             return 0;
         },
         MessageKindError, ButtonSet({mbOK}), "注意", MessageKindError, mrOk, 0},
    };
    for (const Routine& r : routines) {
        ui->messages.clear();
        // Both lists are reset for each row, so one routine's request or unused answer cannot be
        // taken for the next one's.
        ui->messageAnswers = {r.answer};
        EXPECT_EQ(r.call(), r.expected) << r.name;
        // An assertion, since the next line reads the first entry; it also catches a routine that
        // asks twice.
        ASSERT_EQ(ui->messages.size(), 1u) << r.name;
        const MessageRequest& shown = ui->messages[0];
        // Hint_Upload is looked up in the loaded list, and its %s is replaced by the argument "3".
        EXPECT_EQ(shown.text, "上傳 3 筆資料") << r.name;
        EXPECT_EQ(shown.buttons, r.buttons) << r.name;
        if (Accessible()) {
            EXPECT_EQ(shown.style, MessageStyle::SystemBox) << r.name;
            EXPECT_EQ(shown.title, r.boxTitle) << r.name;
            EXPECT_EQ(shown.kind, r.boxIcon) << r.name;
        } else {
            EXPECT_EQ(shown.style, MessageStyle::Painted) << r.name;
            EXPECT_EQ(shown.kind, r.paintedKind) << r.name;
        }
    }
}

TEST_P(MessageRoutines, ButtonsWithCaptions) {
    // The answers are used up in order: the first belongs to ShowMsgButtons, the second to
    // ShowMsgErrorButtons.
    ui->messageAnswers = {mrRetry, mrNo};
    MessageButtonSet set = ButtonSet({mbYes, mbNo, mbRetry});
    EXPECT_EQ(ShowMsgButtons("Hint_Upload", {"2"}, clNavy, set, {"存檔", "", "重新計算"}), mrRetry);
    const MessageRequest& buttons = ui->messages.at(0);
    EXPECT_EQ(buttons.style, Accessible() ? MessageStyle::AskForm : MessageStyle::Painted);
    EXPECT_EQ(buttons.title, Accessible() ? "注意" : "");
    // The empty middle caption must be passed on too. Dropping it would move the third caption to
    // the second place.
    EXPECT_EQ(buttons.captions, (std::vector<std::string>{"存檔", "", "重新計算"}));
    EXPECT_EQ(buttons.buttons, set);
    // Font colour and kind are checked for the painted form alone; the accessible ask form has a
    // title instead.
    if (!Accessible()) {
        EXPECT_EQ(buttons.kind, MessageKindConfirmation);
        EXPECT_EQ(buttons.fontColor, clNavy);
    }

    // The error form has no accessible variant.
    EXPECT_EQ(ShowMsgErrorButtons("Hint_Upload", {"2"}, ButtonSet({mbYes, mbNo}), {"繼續"}), mrNo);
    const MessageRequest& error = ui->messages.at(1);
    EXPECT_EQ(error.style, MessageStyle::Painted);
    EXPECT_EQ(error.kind, MessageKindError);
    // The call passes neither colour nor size, so both are the routine's own defaults.
    EXPECT_EQ(error.fontColor, clNavy);
    EXPECT_EQ(error.fontSize, 12);
    EXPECT_EQ(error.captions, std::vector<std::string>{"繼續"});
}

// A text whose directives do not fit its arguments is shown as it stands
// and the mismatch goes to the log, without the arguments.
TEST_P(MessageRoutines, MismatchShowsTheRawTextAndLogs) {
    // The list entry expects text for %s but gets a number, and the next call gives text to a %d.
    // Neither may throw, because the user still has to see the message.
    ShowMsgWarning("Hint_Upload", {42});
    ShowMsgError("剩餘 %d%% 未完成", {"secret-arg"});
    ASSERT_EQ(ui->messages.size(), 2u);
    EXPECT_EQ(ui->messages[0].text, "上傳 %s 筆資料");
    // The doubled %% is still there, which shows that the text was not formatted even in part.
    EXPECT_EQ(ui->messages[1].text, "剩餘 %d%% 未完成");
    std::string log = ReadFile(ActionLogPath());
    EXPECT_NE(log.find("訊息格式與參數不符"), std::string::npos);
    EXPECT_NE(log.find("上傳 %s 筆資料"), std::string::npos);
    EXPECT_EQ(log.find("secret-arg"), std::string::npos);
}

// The second lambda replaces the numeric test suffixes with readable ones. googletest needs them
// to be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(BothPresentations, MessageRoutines, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Accessible" : "Painted"; });

TEST(MessageForm, PaintedFormAndAskForm) {
    ScopedScriptedUserInterface ui;
    ui->messageAnswers = {mrCancel, 3};
    EXPECT_EQ(ShowMessageForm("已存檔", MessageKindCustom, ButtonSet({mbOK, mbCancel})), mrCancel);
    // Two captions for three buttons are accepted, and the answer 3 comes back unchanged.
    EXPECT_EQ(ShowAskForm("請選擇", "注意", ButtonSet({mbYes, mbNo, mbRetry}), {"甲", "乙"}), 3);
    const MessageRequest& form = ui->messages.at(0);
    EXPECT_EQ(form.style, MessageStyle::Painted);
    EXPECT_EQ(form.kind, MessageKindCustom);
    EXPECT_EQ(form.fontColor, clNavy);
    EXPECT_TRUE(form.captions.empty());
    const MessageRequest& ask = ui->messages.at(1);
    EXPECT_EQ(ask.style, MessageStyle::AskForm);
    EXPECT_EQ(ask.title, "注意");
    EXPECT_EQ(ask.text, "請選擇");
}

} // namespace
