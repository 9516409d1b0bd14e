/*
 * Turns the state of a check box into one of three configurable texts and back, so it can load,
 * store, check and query a text field. Loading changes the state with clicksDisabled_ raised,
 * which keeps OnClick silent; user clicks and ClearValue do fire it when the state changes.
 */
#include "recordmodel/widgets/JDBCheckBox.h"

TJDBCheckBox::TJDBCheckBox(QWidget* parent) : TJDBBound<QCheckBox>(parent) {
    connect(this, &QCheckBox::stateChanged, this, [this] {
        if (!clicksDisabled_ && OnClick)
            OnClick(this);
    });
    BindToParent();
}

std::string TJDBCheckBox::Text() const {
    switch (checkState()) {
    case Qt::Checked:
        return checkedValue_;
    case Qt::PartiallyChecked:
        return AllowGrayed() ? grayedValue_ : std::string();
    default:
        return uncheckedValue_;
    }
}

void TJDBCheckBox::SetText(const std::string& text) {
    // A text that matches none of the three gives the default state. The tests run in order, so if
    // two texts are equal the earlier one wins.
    Qt::CheckState state = defaultState_;
    if (text == checkedValue_)
        state = Qt::Checked;
    else if (text == uncheckedValue_)
        state = Qt::Unchecked;
    else if (AllowGrayed() && text == grayedValue_)
        state = Qt::PartiallyChecked;
    if (state != checkState())
        SetStateQuietly(state);
}

void TJDBCheckBox::SetStateQuietly(Qt::CheckState state) {
    // Qt emits stateChanged inside setCheckState, so the flag covers exactly that call.
    clicksDisabled_ = true;
    setCheckState(state);
    clicksDisabled_ = false;
}

void TJDBCheckBox::SetDefaultState(Qt::CheckState state) {
    if (state == defaultState_)
        return;
    defaultState_ = state;
    SetStateQuietly(state);
}

void TJDBCheckBox::SetStateText(std::string& field, const std::string& value) {
    if (value == field)
        return;
    field = value;
    // The same field text may now stand for another state, so it is read again.
    ResetData();
}

void TJDBCheckBox::SetStateCheckedValue(const std::string& value) { SetStateText(checkedValue_, value); }
void TJDBCheckBox::SetStateUncheckedValue(const std::string& value) { SetStateText(uncheckedValue_, value); }
void TJDBCheckBox::SetStateGrayedValue(const std::string& value) { SetStateText(grayedValue_, value); }

void TJDBCheckBox::ResetData() { SetText(LoadFieldValue()); }

void TJDBCheckBox::RewriteData() { StoreFieldValue(Text()); }

// There is no rule of its own here; only OnCheckData can make it fail.
bool TJDBCheckBox::CheckData() { return FinishCheck(false, {}, Text()); }

void TJDBCheckBox::ClearValue() { setCheckState(defaultState_); }

void TJDBCheckBox::QueryData() { AddCriterion(Text()); }
