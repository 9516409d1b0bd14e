/*
 * Puts the requested family first and its substitutes after it, so an installed original still
 * wins; the two public functions differ only in size unit.
 */
#include "recordmodel/fonts/ProgramFont.h"

#include <QStringList>

namespace {

QStringList FallbacksOf(const QString& family) {
    const QStringList ming{QStringLiteral("Noto Serif CJK TC"), QStringLiteral("Noto Sans CJK TC"),
                           QStringLiteral("AR PL UMing TW")};
    if (family == QStringLiteral("標楷體"))
        return QStringList{QStringLiteral("AR PL UKai TW")} + ming;
    if (family == QStringLiteral("Consolas"))
        return {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono")};
    // Every other name ends here, so a new monospaced family needs its own case above.
    return ming;
}

QFont FontOfFamily(const QString& family) {
    QFont font(family);
    font.setFamilies(QStringList{family} + FallbacksOf(family));
    // Steers Qt to a fixed-pitch face when none of the listed families is installed.
    if (family == QStringLiteral("Consolas"))
        font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

QFont ProgramFont(const QString& family, int pointSize) {
    QFont font = FontOfFamily(family);
    font.setPointSize(pointSize);
    return font;
}

QFont ProgramFontPixels(const QString& family, int pixelSize) {
    QFont font = FontOfFamily(family);
    font.setPixelSize(pixelSize);
    return font;
}
