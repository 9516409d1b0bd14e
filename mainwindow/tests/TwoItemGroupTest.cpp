// A two-way choice is one radio group to the keyboard: Tab stops once, at
// the checked item (the first while none is), and the arrow keys choose.
#include "mainwindow/TwoItemGroup.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Presses keys on a two-item radio group in a shown dialog and checks where the focus, the checked
// index and the click callback end up. SetUp builds the group and a button behind it, hooks
// OnClick so that a call appends the index current at that moment to clicks, and shows the form
// last. The tests read that list afterwards: it stays empty for changes made by the program and
// gains one entry per arrow key that moves the choice.
class TwoItemGroup : public ::testing::Test {
protected:
    void SetUp() override {
        form.resize(360, 120);
        group = new TTwoItemGroup(&form, "rgPayBackSelect", "直撥（轉帳）退稅", "憑單退稅", 160);
        group->setTitle(QStringLiteral("日後如有核定退稅款，請選擇退稅方式"));
        group->setGeometry(10, 10, 340, 52);
        after = new QPushButton(QStringLiteral("輸入退稅帳號"), &form);
        after->setObjectName("btnAfter");
        after->setGeometry(10, 70, 140, 30);
        group->OnClick = [this] { clicks.push_back(group->ItemIndex()); };
        ShowActive(form);
    }

    std::vector<std::string> Chain() { return FocusChain(form); }

    QDialog form;
    TTwoItemGroup* group = nullptr;
    QPushButton* after = nullptr;
    std::vector<int> clicks;
};

TEST_F(TwoItemGroup, TabStopsOnceAtTheCheckedItem) {
    // Index -1 leaves no item checked, so the chain falls back to item 0. The row for 0 comes
    // last, which leaves the first item checked for the screenshot below.
    const struct {
        int index;
        std::vector<std::string> chain;
    } cases[] = {{-1, {"rgPayBackSelect_0", "btnAfter"}},
                 {1, {"rgPayBackSelect_1", "btnAfter"}},
                 {0, {"rgPayBackSelect_0", "btnAfter"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        group->SetItemIndex(c.index);
        EXPECT_EQ(Chain(), c.chain);
        after->setFocus(Qt::TabFocusReason);
        // Going backwards from the button must also enter at the checked item: with index 1 the
        // focus lands on item 1 directly.
        PressShortcutKey(after, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), group->Item(c.index < 0 ? 0 : c.index));
    }
    SaveScreenshot(form, "two-item-group", "first_item_checked_focused");
    EXPECT_TRUE(clicks.empty()) << "choosing from the program is no click of the user";
}

TEST_F(TwoItemGroup, ArrowKeysChooseTheOtherItemRoundTheEnds) {
    group->SetItemIndex(0);
    group->Item(0)->setFocus(Qt::TabFocusReason);
    // Starting at item 0, a row begins where the row before landed. The second Right wraps from 1
    // to 0, and the first Left from 0 to 1.
    const struct {
        int key, lands;
    } steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 0}, {Qt::Key_Left, 1}, {Qt::Key_Down, 0}, {Qt::Key_Up, 1}};
    std::vector<int> expectedClicks;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        PressKey(step.key);
        EXPECT_EQ(QApplication::focusWidget(), group->Item(step.lands));
        EXPECT_EQ(group->ItemIndex(), step.lands);
        EXPECT_EQ(group->property("ItemIndex").toInt(), step.lands);
        EXPECT_EQ(Chain().front(), group->Item(step.lands)->objectName().toStdString());
        expectedClicks.push_back(step.lands);
    }
    EXPECT_EQ(clicks, expectedClicks);
}

TEST_F(TwoItemGroup, ADisabledItemIsNotChosenByTheArrows) {
    group->SetItemIndex(0);
    group->Item(1)->setEnabled(false);
    group->Item(0)->setFocus(Qt::TabFocusReason);
    // The only other item is disabled, so Right has nowhere to go: focus and index stay at 0 and
    // no click is reported.
    PressKey(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), group->Item(0));
    EXPECT_EQ(group->ItemIndex(), 0);
    EXPECT_TRUE(clicks.empty());
}

} // namespace
