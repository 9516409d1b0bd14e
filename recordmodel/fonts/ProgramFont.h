#pragma once
// The fonts the forms name are not on Linux. The Ming faces ("細明體",
// "新細明體") fall back to the Traditional Chinese Ming face of Noto CJK,
// then to its sans face; the kaishu face "標楷體" to AR PL UKai TW, then to
// the Ming faces; "Consolas" to DejaVu Sans Mono. Then fontconfig chooses.
#include <QFont>
#include <QString>

QFont ProgramFont(const QString& family, int pointSize);
QFont ProgramFontPixels(const QString& family, int pixelSize);
