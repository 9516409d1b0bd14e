// The focus after a message box or a dialog: back on the control that had it.
#include "helpers/CusDialog.h"
#include "helpers/ZVRWait.h"
#include "helpers/widgets/QtUserInterface.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A window with three edits, the second focused, as a user left it.
class FocusAfterBoxes : public ::testing::Test {
protected:
    // Keeps the interface that was installed and asserts the starting focus, since a later check
    // for edSecond would mean nothing if it never had the focus.
    void SetUp() override {
        previous_ = InstallUserInterface(std::make_unique<QtUserInterface>());
        window_.setObjectName("frmFields");
        auto* layout = new QVBoxLayout(&window_);
        for (const char* name : {"edFirst", "edSecond", "edThird"}) {
            auto* edit = new QLineEdit(&window_);
            edit->setObjectName(name);
            layout->addWidget(edit);
        }
        ShowActive(window_);
        Edit("edSecond")->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), Edit("edSecond"));
    }
    // Puts back the earlier interface and clears AccessibleMode, a global that would otherwise
    // carry over into the next test.
    void TearDown() override {
        InstallUserInterface(std::move(previous_));
        AccessibleMode.clear();
    }
    QLineEdit* Edit(const char* name) { return window_.findChild<QLineEdit*>(name); }
    // The focus once the window system has told of the activation.
    static QWidget* FocusSettled(QWidget* expected) {
        // Runs events until the expected widget has the focus or five seconds pass. Either way the
        // actual focus is returned, so a failed comparison shows where it went.
        QDeadlineTimer deadline(5000);
        while (QApplication::focusWidget() != expected && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return QApplication::focusWidget();
    }

    QWidget window_;
    std::unique_ptr<UserInterface> previous_;
};

struct BoxCase {
    const char* name;
    bool accessible;
    const char* press;
    std::function<void()> show;
};
// GoogleTest finds this by its name and signature and prints it for a failing case.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class EachBox : public FocusAfterBoxes, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(EachBox, GivesTheFocusBackToTheControlItCameFrom) {
    const BoxCase& c = GetParam();
    AccessibleMode = c.accessible ? "yes" : "no";
    {
        // The answerer is made before the box opens, because show() returns only after the box
        // closes.
        DialogAnswerer answer(QString::fromUtf8(c.press));
        c.show();
        ASSERT_TRUE(answer.Answered());
    }
    // The activation comes back as an event from the window system, so the focus is waited for and
    // not read at once.
    EXPECT_EQ(FocusSettled(Edit("edSecond")), Edit("edSecond"));
    EXPECT_TRUE(window_.isActiveWindow());
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, EachBox,
    ::testing::Values(BoxCase{"PaintedInfo", false, "OK", [] { ShowMsgInfo("尚未填寫退稅帳號"); }},
                      BoxCase{"SystemBoxError", true, "OK", [] { ShowMsgError("線上繳稅失敗"); }},
                      BoxCase{"SystemBoxYesNo", true, "No", [] { ShowMsgYesNo("是否存檔?"); }},
                      BoxCase{"AskForm", true, "btnMsg2",
                              [] { ShowMsgButtons("是否存檔?", {}, clNavy, ButtonSet({mbYes, mbNo}), {"存檔", "不存檔"}); }},
                      // A box that comes while the wait box shows, which took the activation.
                      BoxCase{"AfterTheWaitBox", true, "OK",
                              [] {
                                  ShowWait("上傳申報中...");
                                  ShowMsgError("線上繳稅失敗");
                              }},
                      // A dialog of a form's own, cancelled.
                      BoxCase{"OwnDialogCancelled", false, "ButCan", [] {
                                  // The dialog has no parent, so nothing ties it to the window
                                  // with the fields.
                                  QDialog dialog;
                                  auto* cancel = new QPushButton("取消", &dialog);
                                  cancel->setObjectName("ButCan");
                                  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
                                  dialog.exec();
                              }}));

TEST_F(FocusAfterBoxes, TheFieldTheMessageNamesKeepsTheFocusItWasGiven) {
    {
        DialogAnswerer answer("OK");
        ShowMsgError("請輸入出生年");
    }
    // The caller moves the focus on right after the box closes; the return to edSecond must not
    // come later and undo that.
    Edit("edThird")->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(FocusSettled(Edit("edThird")), Edit("edThird"));
}

// The second box opens from the first one's callback, while the first is still up. The focus then
// unwinds in two steps: to the button in the first box, then to edSecond.
TEST_F(FocusAfterBoxes, ABoxFromABoxGivesTheFocusBackToTheFirstBox) {
    QWidget* inFirst = nullptr;
    DialogAnswerer first("OK", [&inFirst](QWidget& box) {
        inFirst = VisibleButtons(&box).front();
        inFirst->setFocus(Qt::TabFocusReason);
        // A failed assertion here leaves the lambda only, not the test.
        ASSERT_EQ(FocusSettled(inFirst), inFirst);
        {
            DialogAnswerer second("OK");
            ShowMsgInfo("第二個訊息");
        }
        EXPECT_EQ(FocusSettled(inFirst), inFirst);
    });
    ShowMsgInfo("第一個訊息");
    ASSERT_TRUE(first.Answered());
    EXPECT_EQ(FocusSettled(Edit("edSecond")), Edit("edSecond"));
}

} // namespace
