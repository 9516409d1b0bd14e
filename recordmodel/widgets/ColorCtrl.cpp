/*
 * Keeps a band's colours while painting nothing; repaints go to the parent, in whose coordinates
 * geometry() is given.
 */
#include "recordmodel/widgets/ColorCtrl.h"

#include "recordmodel/widgets/Colors.h"

// 0xFF0000 is blue here, as ColorFromTColor takes red from the low byte.
TColorBackground::TColorBackground(QWidget* parent)
    : QWidget(parent), beginColor_(ColorFromTColor(0xFF0000)), endColor_(ColorFromTColor(0)) {
    setAutoFillBackground(false);
    resize(300, 200);
}

void TColorBackground::RepaintParent() {
    if (parentWidget())
        parentWidget()->update(geometry());
}

void TColorBackground::paintEvent(QPaintEvent*) {
    // Draws nothing: the band stays transparent.
}
