#pragma once
// A combo box bound to a field: the edit text (drop-down style) or the
// selected item (every other style, the simple one too) is the field's text.
#include "recordmodel/widgets/JDBBound.h"

#include <QComboBox>

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TJDBComboBox : public TJDBBound<QComboBox> {
    Q_OBJECT
public:
    explicit TJDBComboBox(QWidget* parent = nullptr);

    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    // The value as CP950 bytes; setting it in a list style selects the first
    // item equal to it, letter case ignored (none when absent).
    std::string Text() const;
    void SetText(const std::string& text);

    int DefaultItemIndex = -1; // stored; nothing reads it
    bool ImeChinese = false;

    void ResetData() override;
    void RewriteData() override;
    bool CheckData() override;
    void ClearValue() override { SetText({}); }
    void QueryData() override { AddCriterion(Text()); }

private:
    TComboBoxStyle style_ = csDropDown;
};
