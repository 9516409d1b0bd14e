#pragma once
// TColor values as Qt colours.
#include "helpers/TColor.h"

#include <QColor>

inline QColor ColorFromTColor(TColor color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}
