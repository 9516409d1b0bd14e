#pragma once
// What a screen reader meets in a window: the shown controls that take input,
// read through the accessible tree (QAccessibleInterface) as an assistive
// tool reads them, and the faults it would trip over. A form test walks its
// window, or each page of it, and expects no faults:
//
//     EXPECT_THAT(AccessibilityFaults(WalkAccessibleTree(dialog)), ::testing::IsEmpty());
#include <QAccessible>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

// One control as the accessible tree reports it.
struct TAccessibleControl {
    QPointer<QObject> object;
    QString objectName;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString value;
    bool focusable = false;
    bool enabled = false;
    bool readOnly = false;
    // A combo box's list as its accessible children give it.
    QStringList items;
    // A read-only editor that holds its window's message (the window's
    // description): named by its text, as the message is its whole content.
    bool holdsTheMessage = false;
};

// The role is that of a control the user works: an editor, a combo or spin
// box, a grid or list, a button, a check or radio box, a page tab.
bool IsInteractiveRole(QAccessible::Role role);

// The shown interactive controls under `window`, in the tree's order. The
// inside of a combo box, spin box, grid or list is not walked: it is one
// control.
std::vector<TAccessibleControl> WalkAccessibleTree(QWidget& window);

// What a screen-reader user cannot tell apart or cannot hear, one line each:
// a control with no name, an editor named by its own value (but for the
// message a box holds), two controls
// sharing one name, a combo box whose value or list of items differs from
// what it shows.
std::vector<std::string> AccessibilityFaults(const std::vector<TAccessibleControl>& controls);

// The form shown and made the active window as the user meets it, its
// picture saved as build/screenshots/<unit>/<state>.png, and the faults of
// its tree.
std::vector<std::string> ShownAccessibilityFaults(QWidget& form, const std::string& unit,
                                                  const std::string& state);
