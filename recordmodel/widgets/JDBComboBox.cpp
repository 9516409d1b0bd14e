/*
 * Moves a combo box's value to and from its bound field as CP950 bytes, and refuses an empty one
 * on checking when CheckEmpty is set.
 */
#include "recordmodel/widgets/JDBComboBox.h"

#include "recordmodel/widgets/JDBFieldError.h"
#include "recordmodel/widgets/JDBText.h"

TJDBComboBox::TJDBComboBox(QWidget* parent) : TJDBBound<QComboBox>(parent) {
    setEditable(true);
    BindToParent();
}

void TJDBComboBox::SetStyle(TComboBoxStyle style) {
    style_ = style;
    setEditable(style == csDropDown || style == csSimple);
}

std::string TJDBComboBox::Text() const {
    if (style_ == csDropDown)
        return QStringToCp950(currentText());
    return currentIndex() >= 0 ? QStringToCp950(itemText(currentIndex())) : std::string();
}

void TJDBComboBox::SetText(const std::string& text) {
    QString shown = Cp950ToQString(text);
    // In a list style findText gives -1 for a text that is no item; that clears the selection, and
    // Text then returns an empty string.
    if (style_ == csDropDown)
        setEditText(shown);
    else
        setCurrentIndex(findText(shown, Qt::MatchFixedString));
}

void TJDBComboBox::ResetData() { SetText(LoadFieldValue()); }

void TJDBComboBox::RewriteData() { StoreFieldValue(Text()); }

bool TJDBComboBox::CheckData() {
    // A list style tests only the index, so a selected item with empty text still counts as
    // filled.
    bool empty = style_ == csDropDown ? currentText().isEmpty() : currentIndex() < 0;
    if (kernel_ && CheckEmpty && empty)
        return FinishCheck(true, FormatFieldError(FieldLabel(), true, false, false), Text());
    return FinishCheck(false, {}, Text());
}
