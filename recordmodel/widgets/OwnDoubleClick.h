#pragma once

#include <QtGlobal>

#include <optional>

class QMouseEvent;

// Qt pairs two presses into a double click by time and place alone, even when
// the first press fell on another window: a box that closed under the pointer
// and the dialog that opened in its place. The second window then gets no
// press, only the double click. A button that ignores the second press of its
// own double click keeps the time of its own last left press, so that a double
// click paired with somebody else's press is taken as the first press it is.
class TOwnDoubleClick {
public:
    // A left press the control took.
    void NotePress(const QMouseEvent& event);
    // True when the double click's first press was the control's own.
    bool PairsWithOwnPress(const QMouseEvent& event) const;

private:
    std::optional<quint64> lastPress_;
};
