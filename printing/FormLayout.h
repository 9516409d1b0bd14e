#pragma once
// Placing the items of a printed form: texts with their alignment, frames
// and rules, in millimetres from the top left of the band.
#include "printing/QuickRep.h"

#include <string>

// A millimetre measure of a form laid out in screen pixels.
inline constexpr double ScreenPixel = 25.4 / 96.0;

inline TQRLabel& AddText(TQRBand& band, std::string name, const QRectF& bounds, const QFont& font,
                         std::string caption = {}, Qt::Alignment alignment = Qt::AlignLeft) {
    TQRLabel& label = band.AddLabel(std::move(name), bounds, font, std::move(caption));
    label.Alignment = alignment;
    return label;
}

// A text that breaks at its blanks and grows downward.
inline TQRLabel& AddWrappedText(TQRBand& band, std::string name, const QRectF& bounds, const QFont& font,
                                std::string caption = {}) {
    TQRLabel& label = AddText(band, std::move(name), bounds, font, std::move(caption));
    label.WordWrap = true;
    label.AutoStretch = true;
    return label;
}

inline TQRShape& AddFrame(TQRBand& band, const QRectF& bounds, double penWidth = 0.25) {
    TQRShape& shape = band.Add<TQRShape>(std::string(), bounds, TQRShape::Rectangle);
    shape.PenWidth = penWidth;
    return shape;
}

inline TQRShape& AddHorLine(TQRBand& band, double left, double top, double width, double penWidth = 0.25) {
    TQRShape& shape = band.Add<TQRShape>(std::string(), QRectF(left, top, width, 0), TQRShape::HorLine);
    shape.PenWidth = penWidth;
    return shape;
}

inline TQRShape& AddVertLine(TQRBand& band, double left, double top, double height, double penWidth = 0.25) {
    TQRShape& shape = band.Add<TQRShape>(std::string(), QRectF(left, top, 0, height), TQRShape::VertLine);
    shape.PenWidth = penWidth;
    return shape;
}
