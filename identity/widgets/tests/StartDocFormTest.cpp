/*
 * Checks the statement dialog: its texts and focus order, which ways of closing it count as
 * agreeing, and what comes back when StartDoc.RTF cannot be read. The statement is looked up
 * through the global ExeDir, so the fixture saves that value and restores it after each test,
 * while a test points it at the shipped files or at its own temporary folder. ShowStartDoc gives
 * true or false for an answer and an empty optional when there was nothing to answer.
 */
#include "identity/widgets/ZVRStartDoc.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRFolders.h"
#include "helpers/tests/TestFolder.h"
#include "recordmodel/widgets/GradBtn.h"

#include <QLabel>
#include <QTextEdit>

#include <filesystem>

namespace {

class StartDocForm : public ::testing::Test {
protected:
    void SetUp() override { savedExeDir_ = ExeDir; }
    void TearDown() override { ExeDir = savedExeDir_; }
    // The statement as it ships beside the program.
    void UseShippedStatement() { ExeDir = std::string(ZVR_BIN_DIR) + "/"; }

    ScopedScriptedUserInterface ui_;
    TestFolder folder_;
    std::string savedExeDir_;
};

} // namespace

TEST_F(StartDocForm, ShowsTheDeclarationAndTheShippedStatement) {
    UseShippedStatement();
    TfrmStartDoc form;
    form.FormShow();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("使用權利與義務聲明"));
    EXPECT_EQ(
        form.Label1->text(),
        QStringLiteral("    本人已閱讀並同意遵守『綜合所得稅電子結算申報作業要點』之一切規定，使用『105 "
                       "年度Nomira』，倘日後對申報結果產生疑義，同意稽徵機關依本辦法規定及相關程序辦理。"));
    const QString statement = form.redStartDoc->toPlainText();
    EXPECT_TRUE(statement.startsWith(QStringLiteral("使用權利與義務聲明"))) << statement.toStdString();
    EXPECT_GT(statement.size(), 200);
    EXPECT_TRUE(form.redStartDoc->isReadOnly());
    EXPECT_EQ(form.size(), QSize(757, 545));
    ShowActive(form);
    EXPECT_EQ(QApplication::focusWidget(), form.btnOk);
    // The terms themselves are reached too, after the buttons.
    EXPECT_EQ(FocusChain(form), (std::vector<std::string>{"btnOk", "btnCancel", "redStartDoc"}));
    SaveScreenshot(form, "ZVRStartDoc", "statement");
}

TEST_F(StartDocForm, OnlyTheAgreeButtonAgrees) {
    UseShippedStatement();
    struct Case {
        std::function<void(QWidget&)> close;
        bool agreed;
    };
    // Return on btnOk is expected to give false: Enter alone must not count as consent, even with
    // the agree button focused. Only the first case, a real press of btnOk, yields true.
    const Case cases[] = {
        {[](QWidget& d) { PressButton(Named<TGradBtn>(d, "btnOk")); }, true},
        {[](QWidget& d) { PressButton(Named<TGradBtn>(d, "btnCancel")); }, false},
        {[](QWidget& d) { PressKey(d, "btnOk", Qt::Key_Escape); }, false},
        {[](QWidget& d) { PressKey(d, "btnOk", Qt::Key_Return); }, false},
        {[](QWidget& d) { d.close(); }, false},
    };
    for (const Case& c : cases) {
        // The answerer has to exist before ShowStartDoc is called, because it acts on the dialog
        // while that call is still running.
        DialogAnswerer answer({}, [&](QWidget& dialog) {
            c.close(dialog);
            if (dialog.isVisible()) // Enter leaves it open: close it the rest of the way
                dialog.close();
        });
        std::optional<bool> result = ShowStartDoc();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.agreed);
        EXPECT_TRUE(answer.Answered());
    }
}

TEST_F(StartDocForm, AMissingOrUnreadableStatementShowsTheFileErrorAndGivesNoAnswer) {
    ExeDir = folder_.Dir();
    // The null entry must come first: it writes nothing, so the folder is still empty and the file
    // is missing. The later entries overwrite StartDoc.RTF and leave it there.
    for (const char* content : {static_cast<const char*>(nullptr), "not rich text", "{\\rtf1 \\'zz}"}) {
        if (content)
            folder_.Write("StartDoc.RTF", content);
        // Emptied for each content, so that the count of one below belongs to this call alone.
        ui_->messages.clear();
        std::optional<bool> result = ShowStartDoc();
        EXPECT_FALSE(result.has_value());
        ASSERT_EQ(ui_->messages.size(), 1u);
        EXPECT_EQ(ui_->messages[0].kind, MessageKindError);
        EXPECT_NE(ui_->messages[0].text.find("Cannot open file \"" + folder_.Path("StartDoc.RTF") + "\""),
                  std::string::npos)
            << ui_->messages[0].text;
    }
}
