#pragma once
// TTwoItemGroup: a radio group of two items side by side, as the pages'
// two-way choices show them. The items are named after the group with "_0"
// and "_1"; ItemIndex is -1 while none is chosen and is also a property of
// the widget. A keyboard user meets it as one radio group: one Tab stop,
// the checked item, and the arrow keys choose the other item.
#include <QGroupBox>

#include <array>
#include <functional>

class QRadioButton;

class TTwoItemGroup : public QGroupBox {
public:
    // `pitch`: the distance from one item's left edge to the next one's.
    TTwoItemGroup(QWidget* parent, const char* name, const char* first, const char* second, int pitch = 150);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const { return items_[index]; }
    // A click of the user on an item.
    std::function<void()> OnClick;

private:
    std::array<QRadioButton*, 2> items_{};
};
