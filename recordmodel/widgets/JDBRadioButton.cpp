#include "recordmodel/widgets/JDBRadioButton.h"

#include "recordmodel/widgets/AccessibleCaptions.h"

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

// The checked flag alone; a checked button is a tab stop.
void TJDBRadioButton::SetFlag(bool value) {
    QRadioButton::setChecked(value);
    setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TJDBRadioButton::SetChecked(bool value) {
    if (value == isChecked())
        return;
    SetFlag(value);
    if (!value)
        return;
    for (TJDBRadioButton* other : Group())
        other->SetChecked(false);
    if (!clicksDisabled_ && OnClick)
        OnClick(this);
}

// A click checks the button; it never unchecks it.
void TJDBRadioButton::nextCheckState() {
    if (!isChecked())
        SetChecked(true);
}

void TJDBRadioButton::SetDefaultChecked(bool value) {
    defaultChecked_ = value;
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
    if (!checked && defaultChecked_) {
        checked = true;
        for (TJDBRadioButton* other : Group())
            if (other->checkedValue_ == value)
                checked = false;
    }
    clicksDisabled_ = true;
    SetChecked(checked);
    clicksDisabled_ = false;
    update();
}

void TJDBRadioButton::RewriteData() {
    if (isChecked())
        StoreFieldValue(checkedValue_);
}

bool TJDBRadioButton::CheckData() { return FinishCheck(false, {}, Text()); }

void TJDBRadioButton::ClearValue() { SetChecked(defaultChecked_); }

void TJDBRadioButton::QueryData() { AddCriterion(Text()); }
