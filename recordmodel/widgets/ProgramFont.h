#pragma once
// The fonts the forms name ("細明體", "新細明體") are not on Linux; each
// falls back to the Traditional Chinese Ming face of Noto CJK, then to its
// sans face, then to what fontconfig offers.
#include <QFont>
#include <QString>

QFont ProgramFont(const QString& family, int pointSize);
QFont ProgramFontPixels(const QString& family, int pixelSize);
