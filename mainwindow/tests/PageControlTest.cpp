// The page control: a change asked first and refusable, pages made active
// without events, tab indexes of visible tabs, tabs wrapping onto rows.
#include "mainwindow/PageControl.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class PageControlTest : public ::testing::Test {
protected:
    PageControlTest() {
        control.setObjectName("pgcTest");
        for (const char* caption : {"基本資料", "扶養親屬", "所得資料", "隱藏頁", "計算及上傳"}) {
            auto* page = new QWidget;
            page->setObjectName(QString("page%1").arg(control.PageCount()));
            control.AddPage(page, QString::fromUtf8(caption));
        }
        control.SetTabVisible(3, false);
        QObject::connect(&control, &TPageControl::changing, &control, [this](bool& allow) {
            events.push_back("changing " + std::to_string(control.ActivePageIndex()));
            allow = allowChange;
        });
        QObject::connect(&control, &TPageControl::changed, &control, [this] {
            events.push_back("changed " + std::to_string(control.ActivePageIndex()));
        });
        control.resize(600, 300);
        control.show();
    }

    TPageControl control;
    std::vector<std::string> events;
    bool allowChange = true;
};

TEST_F(PageControlTest, AChangeIsAskedBeforeAndToldAfter) {
    EXPECT_EQ(control.ActivePageIndex(), 0);
    Click(control, "page2Tab");
    EXPECT_EQ(events, (std::vector<std::string>{"changing 0", "changed 2"}));
    EXPECT_TRUE(control.TabButton(2)->isChecked());

    events.clear();
    allowChange = false;
    Click(control, "page1Tab");
    EXPECT_EQ(events, std::vector<std::string>{"changing 2"});
    EXPECT_EQ(control.ActivePageIndex(), 2);
    EXPECT_TRUE(control.TabButton(2)->isChecked());
    EXPECT_FALSE(control.TabButton(1)->isChecked());

    // Made active without events; selecting the active page asks nothing.
    events.clear();
    control.SetActivePageSilently(1);
    EXPECT_EQ(control.ActivePage()->objectName(), "page1");
    EXPECT_FALSE(control.SelectPage(1));
    EXPECT_TRUE(events.empty());
}

// Ctrl+Tab, Ctrl+PgDn forward and Ctrl+Shift+Tab, Ctrl+PgUp back over the
// visible tabs, round the ends, through the same asking as a click; keys
// typed in a control of a page count too.
TEST_F(PageControlTest, KeysStepThroughTheVisibleTabsAndAsk) {
    auto* edit = new QLineEdit(control.Page(0));
    edit->setObjectName("edit0");
    ShowActive(control);
    edit->setFocus();
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int page;
    } steps[] = {{Qt::Key_Tab, Qt::ControlModifier, 1},
                 {Qt::Key_PageDown, Qt::ControlModifier, 2},
                 {Qt::Key_Tab, Qt::ControlModifier, 4}, // the hidden page 3 is passed
                 {Qt::Key_PageDown, Qt::ControlModifier, 0},
                 {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 4},
                 {Qt::Key_PageUp, Qt::ControlModifier, 2}};
    for (const auto& step : steps) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &control;
        PressShortcutKey(target, step.key, step.modifiers);
        EXPECT_EQ(control.ActivePageIndex(), step.page) << step.key;
    }
    events.clear();
    allowChange = false;
    PressShortcutKey(&control, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(events, std::vector<std::string>{"changing 2"}) << "the page gate decides";
    EXPECT_EQ(control.ActivePageIndex(), 2);
}

// The tab bar is one Tab stop, the selected tab, whichever tab was focused
// before; a tab focused when its page is left hands the focus on.
TEST_F(PageControlTest, TheSelectedTabIsTheTabBarsOneStop) {
    ShowActive(control);
    for (int page : {2, 4, 0}) {
        SCOPED_TRACE(page);
        control.SelectPage(page);
        std::vector<std::string> tabStops;
        for (const std::string& name : FocusChain(control))
            if (QString::fromStdString(name).endsWith("Tab"))
                tabStops.push_back(name);
        EXPECT_EQ(tabStops, std::vector<std::string>{"page" + std::to_string(page) + "Tab"});
    }
    control.TabButton(0)->setFocus(Qt::TabFocusReason);
    PressShortcutKey(control.TabButton(0), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(control.ActivePageIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), control.TabButton(1));
}

// A screen reader meets the tabs as page tabs in a tab list, the active one
// selected, each focusable.
TEST_F(PageControlTest, TabsArePageTabsToAScreenReader) {
    control.SetActivePageSilently(2);
    for (int page : {0, 2}) {
        QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(control.TabButton(page));
        ASSERT_TRUE(tab);
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), control.TabButton(page)->text());
        EXPECT_TRUE(tab->state().focusable);
        EXPECT_EQ(tab->state().selected, page == 2);
        ASSERT_TRUE(tab->parent());
        EXPECT_EQ(tab->parent()->role(), QAccessible::PageTabList);
    }
}

TEST_F(PageControlTest, TabIndexesCountVisibleTabs) {
    EXPECT_EQ(control.TabIndexOf(4), 3);
    EXPECT_EQ(control.TabIndexOf(3), -1);
    control.SetActivePageSilently(4);
    EXPECT_EQ(control.TabIndex(), 3);
    EXPECT_FALSE(control.TabButton(3)->isVisible());
    control.SetTabVisible(3, true);
    EXPECT_EQ(control.TabIndex(), 4);
}

TEST_F(PageControlTest, TabsWrapOntoRowsOfTheWidth) {
    const int firstRow = control.TabButton(0)->y();
    EXPECT_EQ(control.TabButton(4)->y(), firstRow);
    control.resize(180, 300);
    EXPECT_GT(control.TabButton(4)->y(), firstRow);
    for (int page : {0, 1, 2, 4}) {
        const QRect tab = control.TabButton(page)->geometry();
        EXPECT_LE(tab.right(), 180) << page;
        for (int other : {0, 1, 2, 4}) {
            if (other != page) {
                EXPECT_FALSE(tab.intersects(control.TabButton(other)->geometry())) << page << " " << other;
            }
        }
    }
    EXPECT_TRUE(HasContent(SaveScreenshot(control, "mainwindow", "tabs_wrapped")));
}

} // namespace
