// The keyboard's reach in the main window: on every page, Tab from the tab
// bar visits every shown control of the page that takes the focus (a radio
// group and the tab bar count once, at their one stop: a group's checked
// button) and leaves every grid.
#include "mainwindow/tests/PageFixture.h"

#include "mainwindow/PageControl.h"
#include "recordmodel/widgets/JDBRadioButton.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

#include <gmock/gmock.h>

#include <algorithm>
#include <set>

namespace {

class TabReachTest : public PageFixture {};

// A control that a keyboard user works or reads.
bool IsControl(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w) ||
           qobject_cast<QAbstractItemView*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w);
}

// Inside another control (a combo box's own edit, a spin box's edit).
bool PartOfAControl(QWidget* w) {
    for (QWidget* up = w->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        if (qobject_cast<QComboBox*>(up) || qobject_cast<QAbstractSpinBox*>(up))
            return true;
    return false;
}

// The controls of the page that can take the focus.
std::vector<QWidget*> FocusableControls(QWidget& page) {
    std::vector<QWidget*> controls;
    for (QWidget* w : page.findChildren<QWidget*>())
        if (IsControl(w) && !PartOfAControl(w) && w->isVisible() && w->isEnabled() &&
            w->focusPolicy() != Qt::NoFocus && !w->focusProxy())
            controls.push_back(w);
    return controls;
}

// The widgets Tab stops at, from `start` round to it again.
std::vector<QWidget*> TabWalk(QWidget* start) {
    std::vector<QWidget*> visited;
    start->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 800; ++i) {
        QWidget* now = QApplication::focusWidget();
        if (!now)
            break;
        PressShortcutKey(now, Qt::Key_Tab, Qt::NoModifier);
        QWidget* next = QApplication::focusWidget();
        if (!next || next == start)
            break;
        visited.push_back(next);
    }
    return visited;
}

// A radio button's group: the buttons of its parent, of one field where
// the buttons are bound.
std::vector<QRadioButton*> GroupOf(QRadioButton* button) {
    auto fieldOf = [](QRadioButton* b) {
        auto* bound = qobject_cast<TJDBRadioButton*>(b);
        return bound ? bound->JDBDataField() : std::string();
    };
    std::vector<QRadioButton*> group;
    for (QRadioButton* other : button->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (fieldOf(other) == fieldOf(button))
            group.push_back(other);
    return group;
}

// Another button of the same group was visited: the group's one stop.
bool GroupVisited(QWidget* control, const std::set<QWidget*>& visited) {
    auto* button = qobject_cast<QRadioButton*>(control);
    if (!button)
        return false;
    const std::vector<QRadioButton*> group = GroupOf(button);
    return std::any_of(group.begin(), group.end(), [&](QRadioButton* b) { return visited.count(b) > 0; });
}

// The radio buttons Tab stopped at besides their group's one stop, the
// checked button (any one while none is checked).
std::vector<std::string> ExtraGroupStops(const std::vector<QWidget*>& walk) {
    std::vector<std::string> extra;
    std::set<QRadioButton*> groupsMet; // by the group's first button
    for (QWidget* w : walk) {
        auto* button = qobject_cast<QRadioButton*>(w);
        if (!button)
            continue;
        const std::vector<QRadioButton*> group = GroupOf(button);
        const bool anyChecked = std::any_of(group.begin(), group.end(), [](auto* b) { return b->isChecked(); });
        if (!groupsMet.insert(group.front()).second || (anyChecked && !button->isChecked()))
            extra.push_back(button->objectName().toStdString() + " in " +
                            button->parentWidget()->objectName().toStdString());
    }
    return extra;
}

TEST_F(TabReachTest, TabVisitsEveryControlOfEveryPageAndLeavesEveryGrid) {
    TfrmZVRMain& window = Window();
    for (int page = 0; page < window.pgcMain->PageCount(); ++page) {
        if (!window.pgcMain->TabVisible(page))
            continue;
        Enter(page);
        QApplication::processEvents();
        const std::string caption = window.pgcMain->TabButton(page)->text().toStdString();
        SCOPED_TRACE(caption);
        QWidget* tab = window.pgcMain->TabButton(page);
        const std::vector<QWidget*> walk = TabWalk(tab);
        const std::set<QWidget*> visited(walk.begin(), walk.end());
        std::vector<std::string> missed;
        for (QWidget* control : FocusableControls(*window.PageWidget(page)))
            if (!visited.count(control) && !GroupVisited(control, visited))
                missed.push_back(control->metaObject()->className() + std::string(" ") +
                                 control->objectName().toStdString() + " in " +
                                 control->parentWidget()->objectName().toStdString());
        EXPECT_THAT(missed, ::testing::IsEmpty());
        EXPECT_THAT(ExtraGroupStops(walk), ::testing::IsEmpty());

        std::vector<std::string> traps;
        for (QWidget* w : walk)
            if (qobject_cast<QAbstractItemView*>(w)) {
                w->setFocus(Qt::TabFocusReason);
                PressShortcutKey(w, Qt::Key_Tab, Qt::NoModifier);
                if (QApplication::focusWidget() == w)
                    traps.push_back(w->objectName().toStdString());
            }
        EXPECT_THAT(traps, ::testing::IsEmpty());
        // Of the tab bar only the selected tab is a stop.
        for (int other = 0; other < window.pgcMain->PageCount(); ++other)
            if (other != page)
                EXPECT_FALSE(visited.count(window.pgcMain->TabButton(other))) << other;
    }
}

} // namespace
