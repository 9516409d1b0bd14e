/*
 * Keeps radio buttons of one parent and field exclusive by hand and ties them to the field's text.
 * SetChecked changes a button and clears the siblings that Group finds, while SetFlag touches this
 * button's flag alone. ResetData goes from field to buttons, RewriteData from the checked button
 * back to the field.
 */
#include "recordmodel/widgets/JDBRadioButton.h"

#include "recordmodel/widgets/AccessibleCaptions.h"
#include "recordmodel/widgets/RadioGroupKeys.h"

#include <algorithm>

TJDBRadioButton::TJDBRadioButton(QWidget* parent) : TJDBBound<QRadioButton>(parent) {
    // The group is kept here, not by Qt; still a radio button to a screen reader.
    setAutoExclusive(false);
    SetAccessibleRole(this, QAccessible::RadioButton);
    setFocusPolicy(Qt::StrongFocus);
    BindToParent();
}

std::vector<TJDBRadioButton*> TJDBRadioButton::Group() const {
    std::vector<TJDBRadioButton*> group;
    if (!parentWidget())
        return group;
    for (QObject* child : parentWidget()->children())
        if (auto* other = qobject_cast<TJDBRadioButton*>(child);
            other && other != this && other->jdbDataField_ == jdbDataField_)
            group.push_back(other);
    return group;
}

// The group in reading order, this button among them.
std::vector<TJDBRadioButton*> TJDBRadioButton::Members() {
    std::vector<TJDBRadioButton*> members = Group();
    members.push_back(this);
    std::sort(members.begin(), members.end(), [](const TJDBRadioButton* a, const TJDBRadioButton* b) {
        // Rows come before columns: a button at y 10, x 50 precedes one at y 30, x 0.
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    return members;
}

// The checked flag alone; the group stays one Tab stop.
void TJDBRadioButton::SetFlag(bool value) {
    QRadioButton::setChecked(value);
    const std::vector<TJDBRadioButton*> members = Members();
    // Repeated after each flag change, because the Tab stop depends on which member is checked.
    SetRadioGroupTabStop({members.begin(), members.end()});
}

void TJDBRadioButton::SetChecked(bool value) {
    if (value == isChecked())
        return;
    SetFlag(value);
    // Siblings are unchecked through this same method; they leave here, so the calls do not run
    // back through the group and no OnClick fires for them.
    if (!value)
        return;
    for (TJDBRadioButton* other : Group())
        other->SetChecked(false);
    // Fired last, so the handler sees the siblings already unchecked.
    if (!clicksDisabled_ && OnClick)
        OnClick(this);
}

// A click checks the button; it never unchecks it.
void TJDBRadioButton::nextCheckState() {
    if (!isChecked())
        SetChecked(true);
}

void TJDBRadioButton::keyPressEvent(QKeyEvent* event) {
    const std::vector<TJDBRadioButton*> members = Members();
    if (!StepRadioGroup({members.begin(), members.end()}, this, *event))
        TJDBBound<QRadioButton>::keyPressEvent(event);
}

void TJDBRadioButton::SetDefaultChecked(bool value) {
    defaultChecked_ = value;
    // Clearing the default of one button leaves the others' defaults alone.
    if (value)
        for (TJDBRadioButton* other : Group())
            other->defaultChecked_ = false;
}

void TJDBRadioButton::SetStateCheckedValue(const std::string& value) {
    if (value == checkedValue_)
        return;
    checkedValue_ = value;
    ResetData();
}

std::string TJDBRadioButton::Text() const { return isChecked() ? checkedValue_ : std::string(); }

void TJDBRadioButton::SetText(const std::string& text) { SetFlag(text == checkedValue_); }

void TJDBRadioButton::SetJDBDataField(const std::string& name) {
    if (name == jdbDataField_)
        return;
    bool wasChecked = isChecked();
    jdbDataField_ = name;
    // The destructor puts the earlier flag back on leaving, even by an exception, so a new field
    // name does not itself change this button's state. It uses SetFlag, hence no OnClick and no
    // change to siblings.
    struct Restore {
        TJDBRadioButton* button;
        bool checked;
        ~Restore() { button->SetFlag(checked); }
    } restore{this, wasChecked};
    ResetData();
}

void TJDBRadioButton::ResetData() {
    std::string value = LoadFieldValue();
    bool checked = value == checkedValue_;
    // The default button steps in only when no sibling stands for the value. With buttons "1"
    // (default) and "2", a field text of "2" leaves "1" unchecked, while "9" checks it.
    if (!checked && defaultChecked_) {
        checked = true;
        for (TJDBRadioButton* other : Group())
            if (other->checkedValue_ == value)
                checked = false;
    }
    // Loading a value is not a click, so OnClick stays silent while the flag changes.
    clicksDisabled_ = true;
    SetChecked(checked);
    clicksDisabled_ = false;
    update();
}

void TJDBRadioButton::RewriteData() {
    // The group shares one field; an unchecked button must not overwrite what the checked one
    // stores.
    if (isChecked())
        StoreFieldValue(checkedValue_);
}

bool TJDBRadioButton::CheckData() { return FinishCheck(false, {}, Text()); }

// Clicks are not suppressed here: a default button that was unchecked fires OnClick.
void TJDBRadioButton::ClearValue() { SetChecked(defaultChecked_); }

void TJDBRadioButton::QueryData() { AddCriterion(Text()); }
