/*
 * Tests the form helpers on small dialogs and forms built in code: answering modal dialogs,
 * sending keys and clicks, Tab order, screenshots and accessibility faults. Where a helper should
 * fail the test, EXPECT_NONFATAL_FAILURE catches that failure and checks its text. In the dialog
 * tests exec() blocks until a DialogAnswerer made beforehand presses a button, and the result of
 * exec() tells which button it was.
 */
#include "recordmodel/widgets/testsupport/AccessibleTree.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest-spi.h>

namespace {

// A dialog with OK and Cancel, as a form's message or question.
class TwoButtonDialog : public QDialog {
public:
    // okName renames the accepting button, so that two dialogs open at once can be told apart by
    // button name. OK lies at x 10 and Cancel at 120, which fixes the left to right order the
    // tests expect.
    explicit TwoButtonDialog(const char* okName = "btnOK") {
        setWindowTitle("請確認");
        resize(240, 80);
        auto* ok = new QPushButton("確認", this);
        ok->setObjectName(okName);
        ok->setGeometry(10, 40, 100, 28);
        auto* cancel = new QPushButton("取消", this);
        cancel->setObjectName("btnCancel");
        cancel->setGeometry(120, 40, 100, 28);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
};

TEST(DialogAnswerer, PressesTheNamedButtonOrTextAndNotesTheDialog) {
    // The first value matches the button's object name, the second its text.
    for (const char* press : {"btnOK", "確認"}) {
        TwoButtonDialog dialog;
        DialogAnswerer answer(press);
        EXPECT_EQ(dialog.exec(), QDialog::Accepted) << press;
        EXPECT_TRUE(answer.Answered());
        EXPECT_EQ(answer.Shown().title, "請確認");
        // TwoButtonDialog declares no Q_OBJECT, so its meta-object is that of QDialog.
        EXPECT_EQ(answer.Shown().className, "QDialog");
        EXPECT_EQ(answer.Shown().buttonNames, (std::vector<QString>{"btnOK", "btnCancel"}));
        EXPECT_EQ(answer.Shown().buttonTexts, (std::vector<QString>{"確認", "取消"}));
    }
}

// An answerer armed for a dialog that never came fails where it was made,
// and once gone it answers nothing: the next dialog is its own answerer's.
TEST(DialogAnswerer, ADialogThatNeverCameFailsAndTheNextDialogIsLeftAlone) {
    // The inner block ends the answerer's life inside the macro, so the failure its destructor
    // raises is caught there. processEvents lets the timer poll once with no dialog showing.
    EXPECT_NONFATAL_FAILURE(
        {
            DialogAnswerer stale("btnCancel");
            QApplication::processEvents();
        },
        "no modal dialog showed for the answer \"btnCancel\"");
    TwoButtonDialog dialog;
    DialogAnswerer answer("btnOK");
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

TEST(DialogAnswerer, AMissingButtonFailsAndClosesTheDialog) {
    TwoButtonDialog dialog;
    // -1 is neither Accepted nor Rejected, so the check below proves that exec() returned a
    // result.
    int result = -1;
    EXPECT_NONFATAL_FAILURE(
        {
            DialogAnswerer answer("btnHelp");
            result = dialog.exec();
        },
        "has no button \"btnHelp\"");
    EXPECT_EQ(result, QDialog::Rejected);
}

// A form answered by script opens a message of its own: the inner answerer
// waits for the message and leaves the form that already showed.
TEST(DialogAnswerer, ADialogOpenedFromAnAnsweredOneGetsItsOwnAnswer) {
    // Only the message has a btnOK. An inner answerer that took the form for its dialog would find
    // no such button and fail the test.
    TwoButtonDialog form("btnClose");
    TwoButtonDialog message;
    QTimer::singleShot(5000, &message, [&] { message.reject(); }); // a wrong answer must not hang the test
    int messageResult = -1;
    DialogAnswerer answerForm("btnClose", [&](QWidget&) {
        // Made while the form is the active modal widget, so the form is the dialog it passes
        // over.
        DialogAnswerer answerMessage("btnOK");
        QApplication::processEvents(); // the form lets events run before its message shows
        messageResult = message.exec();
    });
    // The outer answerer presses btnClose once its onShown has returned, that is, after the
    // message has closed.
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(messageResult, QDialog::Accepted);
}

TEST(FormControls, KeysTextAndClicksReachTheNamedControl) {
    QWidget form;
    form.setObjectName("frmTest");
    auto* edit = new QLineEdit(&form);
    edit->setObjectName("edtName");
    auto* button = new QPushButton("OK", &form);
    button->setObjectName("btnOK");
    button->move(0, 40);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, &form, [&] { ++clicks; });
    // The form must be active before setFocus can make the editor the application's focus widget.
    ShowActive(form);

    TypeInto(form, "edtName", "王小明");
    EXPECT_EQ(edit->text(), "王小明");
    PressKey(form, "edtName", Qt::Key_Backspace);
    // Backspace takes the last of the three characters typed.
    EXPECT_EQ(edit->text(), "王小");
    EXPECT_EQ(QApplication::focusWidget(), edit);
    Click(form, "btnOK");
    EXPECT_EQ(clicks, 1);
    EXPECT_NONFATAL_FAILURE(Click(form, "btnNone"), "no QWidget named btnNone in frmTest");
}

TEST(FocusChain, NamesWhatTabVisitsInOrder) {
    QWidget form;
    const char* names[] = {"edtA", "edtOff", "edtHidden", "btnB", "edtC"};
    // All five are line edits, btnB too; only names, state and order matter here.
    for (const char* name : names) {
        auto* edit = new QLineEdit(&form);
        edit->setObjectName(name);
    }
    Named(form, "edtOff")->setEnabled(false);
    Named(form, "edtHidden")->hide();
    // Takes no focus, so neither the chain nor Tab may stop at it. It has no object name and would
    // show up as an empty string.
    auto* label = new QLineEdit(&form);
    label->setFocusPolicy(Qt::NoFocus);
    // Moves btnB behind edtC. With the disabled and the hidden editor left out, edtA, edtC, btnB
    // remain.
    QWidget::setTabOrder(Named(form, "edtC"), Named(form, "btnB"));
    ShowActive(form);

    const std::vector<std::string> expected{"edtA", "edtC", "btnB"};
    EXPECT_EQ(FocusChain(form), expected);
    Named(form, "edtA")->setFocus();
    std::vector<std::string> visited;
    // Compares FocusChain with Qt's own Tab handling. The name is noted before each press, so the
    // third press leads from btnB back to edtA.
    for (size_t i = 0; i < expected.size(); ++i) {
        visited.push_back(QApplication::focusWidget()->objectName().toStdString());
        PressKey(Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "edtA"); // round to the first
}

TEST(Screenshot, SavesUnderTheUnitFolderByState) {
    TwoButtonDialog dialog;
    // The dialog is never shown: grab() renders it without a window on screen.
    const std::filesystem::path file = SaveScreenshot(dialog, "FormTest", "two-buttons");
    EXPECT_EQ(file.filename(), "two-buttons.png");
    EXPECT_EQ(file.parent_path().filename(), "FormTest");
    EXPECT_EQ(file.parent_path().parent_path().filename(), "screenshots");
    EXPECT_TRUE(HasContent(file));
}

} // namespace

namespace {

// An editor named by its own text misleads, but for the read-only memo that
// holds a box's message: the box's description, the memo's name and its
// text are the one message.
TEST(AccessibleTree, AnEditorNamedByItsValueIsAFaultButForTheMessageABoxHolds) {
    // The memo's text and name are 繼續? in each case. Only a read-only memo whose box has that same
    // text as its description is free of fault.
    const struct {
        const char* what;
        bool memoReadOnly;
        const char* description;
        bool fault;
    } cases[] = {{"the box's message", true, "繼續?", false},
                 {"an editable memo", false, "繼續?", true},
                 {"a box that tells no message", true, "", true},
                 {"another message", true, "是否存檔?", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TwoButtonDialog box;
        box.setAccessibleDescription(QString::fromUtf8(c.description));
        auto* memo = new QPlainTextEdit(QStringLiteral("繼續?"), &box);
        memo->setObjectName("memoMsg");
        memo->setReadOnly(c.memoReadOnly);
        memo->setAccessibleName(QStringLiteral("繼續?"));
        memo->setGeometry(10, 4, 220, 30);
        ShowActive(box);
        const std::vector<std::string> faults = AccessibilityFaults(WalkAccessibleTree(box));
        // The two buttons have distinct names and must add no fault, so the count is exactly 0 or
        // 1.
        EXPECT_EQ(faults.size(), c.fault ? 1u : 0u) << (faults.empty() ? std::string() : faults.front());
        if (c.fault && !faults.empty())
            EXPECT_NE(faults.front().find("is named by its value"), std::string::npos) << faults.front();
    }
}

} // namespace
