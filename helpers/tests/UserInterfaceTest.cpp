/*
 * Checks the scripted user interface: prepared answers are used up first, then the first button of
 * each request is returned, and every request is recorded.
 */
#include "helpers/ScriptedUserInterface.h"

#include <gtest/gtest.h>

TEST(UserInterface, ScriptedAnswersInOrderThenFirstButton) {
    ScopedScriptedUserInterface ui;
    ui->messageAnswers = {mrNo};
    MessageRequest request;
    request.text = "要求確認";
    request.buttons = ButtonBit(mbYes) | ButtonBit(mbNo);
    EXPECT_EQ(UI().ShowMessage(request), mrNo);
    EXPECT_EQ(UI().ShowMessage(request), mrYes);
    request.buttons = ButtonBit(mbCancel) | ButtonBit(mbHelp);
    EXPECT_EQ(UI().ShowMessage(request), mrCancel);
    ASSERT_EQ(ui->messages.size(), 3u);
    EXPECT_EQ(ui->messages[0].text, "要求確認");
    // Without a prepared password the prompt yields false, yet its mode is recorded.
    EXPECT_FALSE(UI().PromptPassword(2));
    EXPECT_EQ(ui->passwordModes, std::vector<int>{2});
}
