#pragma once
// Texts of the bound controls: values are CP950 bytes, shown as QString.
#include <QString>

#include <string>
#include <string_view>

QString Cp950ToQString(std::string_view cp950);
// Characters that CP950 cannot hold are left out.
std::string QStringToCp950(const QString& text);
// The byte offset of a caret (a QChar index) and back; a byte offset inside
// a character goes to the character's end.
int ByteCaret(const QString& text, int position);
int CharCaret(const QString& text, int byteOffset);
