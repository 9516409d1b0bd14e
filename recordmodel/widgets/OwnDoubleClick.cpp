/*
 * Tells whether a mouse event follows, within the platform's double-click interval, a left press
 * that was noted here.
 */
#include "recordmodel/widgets/OwnDoubleClick.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

void TOwnDoubleClick::NotePress(const QMouseEvent& event) {
    if (event.button() == Qt::LeftButton)
        lastPress_ = event.timestamp();
}

bool TOwnDoubleClick::PairsWithOwnPress(const QMouseEvent& event) const {
    // The difference below is unsigned; an earlier timestamp would wrap to a huge interval.
    if (!lastPress_ || event.timestamp() < *lastPress_)
        return false;
    const auto interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    return event.timestamp() - *lastPress_ <= interval;
}
