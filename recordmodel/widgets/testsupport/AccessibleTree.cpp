/*
 * Reads a window as assistive technology would and reports controls that are named or read
 * wrongly. ShownAccessibilityFaults shows the form, saves a picture and passes the result of
 * WalkAccessibleTree to AccessibilityFaults. The walk goes down the accessible interfaces and
 * copies each visible interactive control into a TAccessibleControl, so the checks work mostly on
 * copies. For combo boxes they go back to the live widget to compare what is read with what is
 * shown.
 */
#include "recordmodel/widgets/testsupport/AccessibleTree.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <map>

namespace {

// These controls are recorded as one: the walk does not enter them, or their cells, items and
// inner edits would be judged as controls of their own.
bool IsWalkedWhole(QAccessible::Role role) {
    switch (role) {
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::Tree:
        return true;
    default:
        return false;
    }
}

// Roles with a value of the user's, where a name equal to the value means that the control has no
// label of its own.
bool IsEditor(QAccessible::Role role) {
    return role == QAccessible::EditableText || role == QAccessible::ComboBox || role == QAccessible::SpinBox;
}

// The names of the items of a combo box's list, read from its accessible children.
QStringList ListItems(QAccessibleInterface* combo) {
    QStringList items;
    for (int i = 0; i < combo->childCount(); ++i) {
        QAccessibleInterface* part = combo->child(i);
        // A combo box may have other accessible children, such as its edit line, and a child may
        // be null; both are passed over.
        if (!part || part->role() != QAccessible::List)
            continue;
        for (int row = 0; row < part->childCount(); ++row)
            if (QAccessibleInterface* item = part->child(row))
                items.push_back(item->text(QAccessible::Name));
    }
    return items;
}

TAccessibleControl Seen(QAccessibleInterface* control) {
    TAccessibleControl seen;
    seen.object = control->object();
    // An accessible element need not have a QObject behind it; the name is then empty.
    seen.objectName = control->object() ? control->object()->objectName() : QString();
    seen.role = control->role();
    seen.name = control->text(QAccessible::Name);
    seen.value = control->text(QAccessible::Value);
    seen.focusable = control->state().focusable;
    seen.enabled = !control->state().disabled;
    seen.readOnly = control->state().readOnly;
    if (seen.role == QAccessible::ComboBox)
        seen.items = ListItems(control);
    return seen;
}

void Walk(QAccessibleInterface* root, std::vector<TAccessibleControl>& seen, int depth) {
    // The depth limit ends the walk on a very deep or circular tree. The window itself is depth 0.
    if (!root || depth > 60)
        return;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        // Skipping an invisible child leaves out everything below it, so pages that are not shown
        // are not judged.
        if (!child || child->state().invisible)
            continue;
        if (IsInteractiveRole(child->role()))
            seen.push_back(Seen(child));
        // Recording a control does not end the descent: a push button's children are still
        // visited, and so are those of plain containers that are not recorded.
        if (!IsWalkedWhole(child->role()))
            Walk(child, seen, depth + 1);
    }
}

// Adds the parent's object name, which helps to find a control that has no name itself.
std::string Describe(const TAccessibleControl& control) {
    std::string text = control.objectName.toStdString();
    if (control.object && control.object->parent())
        text += " in " + control.object->parent()->objectName().toStdString();
    return text + " (role " + std::to_string(control.role) + ", name \"" + control.name.toStdString() +
           "\", value \"" + control.value.toStdString() + "\")";
}

QString ShownValue(const QComboBox& combo) {
    // In an editable box the typed text may match no item, so the edit line counts and not the
    // current item.
    return combo.isEditable() && combo.lineEdit() ? combo.lineEdit()->text() : combo.currentText();
}

QStringList ShownItems(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items.push_back(combo.itemText(i));
    return items;
}

void ComboFaults(const TAccessibleControl& control, std::vector<std::string>& faults) {
    // A combo role on an object that is no QComboBox has no list to compare with and is left
    // unjudged.
    auto* combo = qobject_cast<QComboBox*>(control.object.data());
    if (!combo)
        return;
    if (control.value != ShownValue(*combo))
        faults.push_back(Describe(control) + " reads its value wrong: it shows \"" +
                         ShownValue(*combo).toStdString() + "\"");
    // Texts and order must agree, not just the count, so the two numbers in the message can be
    // equal.
    if (control.items != ShownItems(*combo))
        faults.push_back(Describe(control) + " reads " + std::to_string(control.items.size()) +
                         " items of its list of " + std::to_string(combo->count()));
}

} // namespace

bool IsInteractiveRole(QAccessible::Role role) {
    switch (role) {
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::RadioButton:
    case QAccessible::CheckBox:
    case QAccessible::PushButton:
    case QAccessible::ButtonMenu:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::Slider:
        return true;
    default:
        return false;
    }
}

std::vector<TAccessibleControl> WalkAccessibleTree(QWidget& window) {
    std::vector<TAccessibleControl> seen;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
    // A window without an interface gives a null root, which Walk accepts; the result is then
    // empty.
    Walk(root, seen, 0);
    // The window's description serves as its message. A read-only control with that text as its
    // value is marked, so that being named by its value is not held against it.
    const QString message = root ? root->text(QAccessible::Description).simplified() : QString();
    for (TAccessibleControl& control : seen)
        control.holdsTheMessage = control.readOnly && !message.isEmpty() && control.value.simplified() == message;
    return seen;
}

std::vector<std::string> AccessibilityFaults(const std::vector<TAccessibleControl>& controls) {
    std::vector<std::string> faults;
    // Holds the first control met under each name. The pointers stay valid because the vector is
    // not changed here.
    std::map<QString, const TAccessibleControl*> byName;
    // The chain gives at most one naming fault per control, and a control with no name or named by
    // its value does not claim a name. Three buttons called "OK" give two faults, both pointing to
    // the first.
    for (const TAccessibleControl& control : controls) {
        const QString name = control.name.simplified();
        if (name.isEmpty())
            faults.push_back(Describe(control) + " has no name");
        else if (IsEditor(control.role) && !control.value.isEmpty() && name == control.value.simplified() &&
                 !control.holdsTheMessage)
            faults.push_back(Describe(control) + " is named by its value");
        // A page tab names its page, whose grid or sum may carry the same name.
        else if (control.role == QAccessible::PageTab)
            continue;
        else if (auto [first, added] = byName.emplace(name, &control); !added)
            faults.push_back(Describe(control) + " shares its name with " + Describe(*first->second));
        // Runs in addition to the naming checks, so one combo box can add up to three faults.
        if (control.role == QAccessible::ComboBox)
            ComboFaults(control, faults);
    }
    return faults;
}

std::vector<std::string> ShownAccessibilityFaults(QWidget& form, const std::string& unit,
                                                  const std::string& state) {
    // Must come before the walk, which skips whatever is not visible. The picture is saved before
    // the check, so it exists whether or not faults are found.
    ShowActive(form);
    QApplication::processEvents();
    SaveScreenshot(form, unit, state);
    return AccessibilityFaults(WalkAccessibleTree(form));
}
