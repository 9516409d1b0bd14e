/*
 * Builds two radio buttons inside a group box and mirrors the chosen index in the "ItemIndex"
 * property. User clicks and SetItemIndex both refresh the property from the buttons' checked
 * state.
 */
#include "mainwindow/TwoItemGroup.h"

#include "recordmodel/widgets/Placement.h"
#include "recordmodel/widgets/RadioGroupKeys.h"

#include <QRadioButton>

#include <string>

TTwoItemGroup::TTwoItemGroup(QWidget* parent, const char* name, const char* first, const char* second,
                             int pitch)
    : QGroupBox(parent) {
    setObjectName(QString::fromLatin1(name));
    const char* captions[] = {first, second};
    for (int i = 0; i < 2; ++i) {
        const std::string item = std::string(name) + "_" + std::to_string(i);
        // With a pitch of 150 the items start at 12 and 162, each 140 wide.
        items_[i] = Place<QRadioButton>(this, item.c_str(), {12 + i * pitch, 16, pitch - 10, 22},
                                        {.caption = QString::fromUtf8(captions[i]), .tab = i});
        // clicked is not emitted by setChecked, so SetItemIndex does not trigger OnClick.
        connect(items_[i], &QRadioButton::clicked, this, [this] {
            setProperty("ItemIndex", ItemIndex());
            if (OnClick)
                OnClick();
        });
    }
    KeepRadioGroupKeys({items_[0], items_[1]});
    setProperty("ItemIndex", -1);
}

int TTwoItemGroup::ItemIndex() const {
    for (int i = 0; i < 2; ++i)
        if (items_[i]->isChecked())
            return i;
    return -1;
}

void TTwoItemGroup::SetItemIndex(int index) {
    // An index out of range, -1 included, keeps the present choice.
    if (index >= 0 && index < 2)
        items_[index]->setChecked(true);
    setProperty("ItemIndex", ItemIndex());
}
