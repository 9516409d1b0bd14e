// The 14 x 13 glyphs of the action buttons, drawn here: a normal one in
// colour and a disabled one in grey for every kind.
#include "recordmodel/widgets/JDBBitBtn.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>

namespace {

constexpr int kWidth = 14, kHeight = 13;

// The tip may lie on either side of the base: Triangle(3, 10) points left and Triangle(11, 4)
// points right. The height runs from 2 to 11 with the tip at 6.5, half of the 13 pixel glyph.
QPolygonF Triangle(qreal tipX, qreal baseX) {
    return QPolygonF({QPointF(baseX, 2), QPointF(tipX, 6.5), QPointF(baseX, 11)});
}

void DrawGlyph(QPainter& p, TJDBBitBtnKind kind, const QColor& color) {
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case cbkAppend: // a plus
        p.drawLine(QPointF(7, 2), QPointF(7, 11));
        p.drawLine(QPointF(2.5, 6.5), QPointF(11.5, 6.5));
        break;
    case cbkUpdate: { // a pencil
        p.drawLine(QPointF(3, 10), QPointF(11, 2));
        p.setPen(QPen(color, 1));
        p.drawLine(QPointF(2, 11.5), QPointF(5, 11.5));
        break;
    }
    case cbkDelete: // a cross
        p.drawLine(QPointF(3, 2.5), QPointF(11, 10.5));
        p.drawLine(QPointF(11, 2.5), QPointF(3, 10.5));
        break;
    case cbkClearShow: // an empty sheet
        p.setPen(QPen(color, 1));
        p.drawRect(QRectF(3.5, 1.5, 7, 10));
        p.drawLine(QPointF(5, 4.5), QPointF(9, 4.5));
        break;
    case cbkQuery: // a magnifier
        p.drawEllipse(QPointF(5.5, 5.5), 3.2, 3.2);
        p.drawLine(QPointF(8, 8), QPointF(11.5, 11.5));
        break;
    case cbkFirst:
        // Solid shapes are filled without a pen, as the 2 wide outline would swell them by a pixel
        // on each side.
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(2, 2, 2, 9));
        // The bar ends at x = 4 and the tip starts at 4.5, which leaves a narrow gap; cbkLast
        // mirrors this with its tip at 9.5 and its bar from 10.
        p.drawPolygon(Triangle(4.5, 11));
        break;
    case cbkPrior:
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawPolygon(Triangle(3, 10));
        break;
    case cbkNext:
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawPolygon(Triangle(11, 4));
        break;
    case cbkLast:
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawPolygon(Triangle(9.5, 3));
        p.drawRect(QRectF(10, 2, 2, 9));
        break;
    case cbkQuit: { // an arrow leaving a door
        p.setPen(QPen(color, 1));
        p.drawRect(QRectF(1.5, 1.5, 6, 10));
        // The door needed the thin pen; the arrow goes back to the thick one.
        p.setPen(pen);
        p.drawLine(QPointF(5, 6.5), QPointF(12, 6.5));
        p.drawLine(QPointF(9.5, 4), QPointF(12, 6.5));
        p.drawLine(QPointF(9.5, 9), QPointF(12, 6.5));
        break;
    }
    case cbkHelp: { // a question mark
        QPainterPath path;
        // One curve arches from the left side to the right at y = 4.5, the second bends back to
        // the middle at 8.5. The dot follows as a filled circle below, since a stroked path cannot
        // leave it solid.
        path.moveTo(4, 4.5);
        path.cubicTo(4, 1, 10, 1, 10, 4.5);
        path.cubicTo(10, 6.5, 7, 6.5, 7, 8.5);
        p.drawPath(path);
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(7, 11), 1, 1);
        break;
    }
    case cbkCustom:
        break;
    }
}

QColor GlyphColor(TJDBBitBtnKind kind) {
    switch (kind) {
    case cbkAppend:
        return QColor(0, 128, 0);
    case cbkDelete:
    case cbkQuit:
        return QColor(192, 0, 0);
    case cbkQuery:
    case cbkHelp:
        return QColor(0, 0, 160);
    default:
        return QColor(0, 64, 128);
    }
}

QPixmap GlyphPixmap(TJDBBitBtnKind kind, const QColor& color) {
    QPixmap pixmap(kWidth, kHeight);
    // A new QPixmap has undefined content, so it must be cleared before anything is painted on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawGlyph(painter, kind, color);
    return pixmap;
}

// The glyphs drawn so far, by kind; pixmaps go before the application does.
std::map<TJDBBitBtnKind, QIcon>*& DrawnGlyphs() {
    // Held by pointer, because a static map would be destroyed only after main ends, too late for
    // pixmaps. The reference returned lets callers replace the pointer itself.
    static std::map<TJDBBitBtnKind, QIcon>* glyphs = nullptr;
    return glyphs;
}

void ForgetDrawnGlyphs() {
    delete DrawnGlyphs();
    // Back to null, so a later request builds a new map and registers the clean-up again instead
    // of using freed memory.
    DrawnGlyphs() = nullptr;
}

QIcon DrawIcon(TJDBBitBtnKind kind) {
    QIcon icon;
    icon.addPixmap(GlyphPixmap(kind, GlyphColor(kind)), QIcon::Normal);
    icon.addPixmap(GlyphPixmap(kind, QColor(128, 128, 128)), QIcon::Disabled);
    return icon;
}

} // namespace

// Buttons change kind on every state change of their panel: each glyph is
// drawn once an application.
QIcon JDBButtonGlyph(TJDBBitBtnKind kind) {
    if (kind == cbkCustom)
        return QIcon();
    if (!DrawnGlyphs()) {
        DrawnGlyphs() = new std::map<TJDBBitBtnKind, QIcon>;
        // Registered together with the creation of the map, so one map gets one clean-up; Qt runs
        // it when the application object is destroyed.
        qAddPostRoutine(ForgetDrawnGlyphs);
    }
    // Inserts an empty icon only when the kind is not there yet; `added` tells whether it still
    // has to be drawn.
    auto [at, added] = DrawnGlyphs()->try_emplace(kind);
    if (added)
        at->second = DrawIcon(kind);
    return at->second;
}
