/*
 * Checks where the warning balloon appears, how long it stays and what makes it hide. The tests
 * show a hint for an edit on a stacked page and then call Tick themselves instead of waiting for
 * the timer, so no real time has to pass. WarningWindow() hands the same balloon to all of them,
 * so each test must leave it hidden and with its usual foreground hook.
 */
#include "recordmodel/widgets/JDBWarn.h"

#include "helpers/Exception.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QStackedWidget>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class Balloon : public testing::Test {
protected:
    void SetUp() override {
        stack = new QStackedWidget(&form);
        page1 = new QWidget;
        page2 = new QWidget;
        stack->addWidget(page1);
        stack->addWidget(page2);
        edit = new QLineEdit(page1);
        edit->move(20, 30);
        form.setGeometry(100, 100, 300, 200);
        form.show();
        WarningWindow().ForegroundWindow = [this] { return foreground; };
    }
    // The hook set in SetUp captures this fixture, so it has to be replaced before the fixture is
    // destroyed.
    void TearDown() override {
        HideWarningHint();
        WarningWindow().ForegroundWindow = [] { return QApplication::activeWindow(); };
    }

    QWidget form;
    QWidget other;
    QWidget* foreground = &form;
    QStackedWidget* stack;
    QWidget *page1, *page2;
    QLineEdit* edit;
};

TEST_F(Balloon, ShowsJustAboveTheControlAndHidesAfterFiveSeconds) {
    ShowWarningHint(edit, "[本人姓名]不可為空白, 請重新輸入！");
    TWarningWindow& w = WarningWindow();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.text(), QString::fromUtf8("[本人姓名]不可為空白, 請重新輸入！"));
    QPoint corner = edit->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(w.geometry().left(), corner.x());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1; the gap to the control
    // is 3 pixels.
    EXPECT_EQ(w.geometry().bottom() + 1, corner.y() - 3);
    EXPECT_TRUE(w.Timer().isActive());
    // The limit has to be passed, not just reached: the balloon survives tick 500 and hides on
    // tick 501, which also stops the timer.
    for (int i = 0; i < 500; ++i)
        w.Tick();
    EXPECT_TRUE(w.isVisible());
    w.Tick();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.Timer().isActive());
}

TEST_F(Balloon, HidesWhenAnotherWindowComesToTheFront) {
    ShowWarningHint(edit, "x");
    WarningWindow().Tick();
    EXPECT_TRUE(WarningWindow().isVisible());
    foreground = &other;
    WarningWindow().Tick();
    EXPECT_FALSE(WarningWindow().isVisible());
}

TEST_F(Balloon, HidesWhenItsPageIsSwitchedAway) {
    ShowWarningHint(edit, "x");
    stack->setCurrentWidget(page2);
    WarningWindow().Tick();
    EXPECT_FALSE(WarningWindow().isVisible());
}

TEST_F(Balloon, ShowingAgainMovesItAndRestartsItsTime) {
    ShowWarningHint(edit, "x");
    for (int i = 0; i < 300; ++i)
        WarningWindow().Tick();
    auto* second = new QLineEdit(page1);
    second->move(20, 120);
    // A child added to a window that is already visible stays hidden until it is shown.
    second->show();
    ShowWarningHint(second, "y");
    EXPECT_EQ(WarningWindow().Elapsed(), 0);
    EXPECT_EQ(WarningWindow().FollowControl(), second);
    EXPECT_EQ(WarningWindow().geometry().left(), second->mapToGlobal(QPoint(0, 0)).x());
}

TEST_F(Balloon, NeedsAControl) {
    EXPECT_THROW(ShowWarningHint(nullptr, "x"), Exception);
    EXPECT_THROW(WarningWindow().ActivateWarning(0, 0, nullptr, "x"), Exception);
}

TEST_F(Balloon, LongTextWrapsAtFourHundredPixels) {
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "[本人財產交易損失扣除額]不可為空白且格式錯誤, 請重新輸入！";
    ShowWarningHint(edit, text);
    EXPECT_LE(WarningWindow().width(), 400 + 10);
    EXPECT_GT(WarningWindow().height(), 3 * WarningWindow().fontMetrics().height());
}

// Two wrapped lines of Chinese: the balloon is as tall as its label lays
// them out, so no line is cut at the top or the bottom.
TEST_F(Balloon, TwoLinesOfChineseShowWhole) {
    const std::string text = "[本人財產交易損失扣除額]"
                             "不可為空白且格式錯誤，請重新輸入！配偶財產交易損失扣除額不可大於財產交易所得";
    ShowWarningHint(edit, text);
    TWarningWindow& balloon = WarningWindow();
    // Qt returns -1 when a widget's height does not depend on its width, and the next comparison
    // would then pass without testing anything.
    ASSERT_GE(balloon.heightForWidth(balloon.width()), 0);
    EXPECT_GE(balloon.height(), balloon.heightForWidth(balloon.width()));
    EXPECT_GT(balloon.height(), 2 * balloon.fontMetrics().height());
    const QImage picture = balloon.grab().toImage();
    SaveScreenshot(picture, "balloon", "two_lines_chinese");
    // The rows just inside the frame and margin stay the balloon's colour.
    const int inset = balloon.frameWidth() + balloon.margin() - 1;
    const QRgb paper = picture.pixel(inset, inset);
    for (int y : {inset, picture.height() - 1 - inset})
        for (int x = inset; x < picture.width() - inset; ++x)
            ASSERT_EQ(picture.pixel(x, y), paper) << "text reaches row " << y;
}

} // namespace
