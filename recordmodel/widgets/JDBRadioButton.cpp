#include "recordmodel/widgets/JDBRadioButton.h"

#include "recordmodel/widgets/AccessibleCaptions.h"

#include <QKeyEvent>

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
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    return members;
}

// The checked flag alone. The group is one Tab stop: its checked button, or
// its first while none is checked.
void TJDBRadioButton::SetFlag(bool value) {
    QRadioButton::setChecked(value);
    const std::vector<TJDBRadioButton*> members = Members();
    const bool anyChecked = std::any_of(members.begin(), members.end(), [](auto* b) { return b->isChecked(); });
    for (TJDBRadioButton* b : members) {
        const bool stop = anyChecked ? b->isChecked() : b == members.front();
        b->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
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

void TJDBRadioButton::keyPressEvent(QKeyEvent* event) {
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        step = 1;
        break;
    default:
        TJDBBound<QRadioButton>::keyPressEvent(event);
        return;
    }
    std::vector<TJDBRadioButton*> members = Members();
    std::erase_if(members, [this](TJDBRadioButton* b) { return b != this && (!b->isVisible() || !b->isEnabled()); });
    event->accept();
    if (members.size() < 2)
        return;
    const auto at = std::find(members.begin(), members.end(), this) - members.begin();
    const auto count = static_cast<std::ptrdiff_t>(members.size());
    TJDBRadioButton* next = members[static_cast<size_t>((at + step + count) % count)];
    next->setFocus(Qt::TabFocusReason);
    next->click();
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
