/*
 * Carries text between a bound field and a Qt label, turning CP950 bytes into a QString for
 * display and back into bytes for storing.
 */
#include "recordmodel/widgets/JDBLabel.h"

#include "recordmodel/widgets/JDBText.h"

TJDBLabel::TJDBLabel(QWidget* parent) : TJDBBound<QLabel>(parent) {
    AllowUpdate = false;
    BindToParent();
}

std::string TJDBLabel::Text() const { return QStringToCp950(text()); }

void TJDBLabel::SetText(const std::string& text) { setText(Cp950ToQString(text)); }

void TJDBLabel::ResetData() { SetText(LoadFieldValue()); }

void TJDBLabel::RewriteData() { StoreFieldValue(Text()); }

void TJDBLabel::ClearValue() { setText(QString()); }
