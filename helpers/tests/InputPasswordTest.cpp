/*
 * Checks how InputPassword reports typed text, a cancel and a failing dialog, using a scripted
 * user interface in place of a real one.
 */
#include "helpers/InputPassword.h"
#include "helpers/ScriptedUserInterface.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class FailingPrompt : public ScriptedUserInterface {
public:
    std::optional<std::string> PromptPassword(int) override { throw std::runtime_error("dialog failed"); }
};

} // namespace

TEST(InputPassword, TypedTextCancelAndFailureDiffer) {
    ScopedScriptedUserInterface ui;
    // Answers are used in order, one per call; typed text comes back trimmed.
    ui->passwordAnswers = {std::string("  abc12345 "), std::nullopt, std::string("   ")};
    EXPECT_EQ(InputPassword(pdmSetFilePassword), std::optional<std::string>("abc12345"));
    EXPECT_EQ(InputPassword(pdmEnterFilePassword), std::nullopt);
    // An all-blank typed text is a typed text, not a cancel.
    EXPECT_EQ(InputPassword(pdmEnterIDN), std::optional<std::string>(""));
    EXPECT_EQ(ui->passwordModes, (std::vector<int>{1, 2, 5}));

    // The scripted interface is kept and put back afterwards, so ui finds it installed when its
    // scope ends.
    auto previous = InstallUserInterface(std::make_unique<FailingPrompt>());
    EXPECT_EQ(InputPassword(pdmEnterFilePassword), std::nullopt);
    InstallUserInterface(std::move(previous));
}
