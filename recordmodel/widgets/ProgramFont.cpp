/*
 * Builds a font from the requested family and a fixed list of substitutes; the public functions
 * differ only in giving the size in points or in pixels.
 */
#include "recordmodel/widgets/ProgramFont.h"

#include <QStringList>

namespace {

QFont FontOfFamily(const QString& family) {
    QFont font(family);
    // The list replaces the family set above, so the requested one is repeated and comes first.
    font.setFamilies({family, QStringLiteral("Noto Serif CJK TC"), QStringLiteral("Noto Sans CJK TC"),
                      QStringLiteral("AR PL UMing TW")});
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
