#pragma once
// Whether the focus enters a control as the user moves to it. The focus that
// leaves with its window (a message box opens) and comes back with it, or
// that goes to a popup and back, neither leaves nor enters: a handler that
// runs on entering, such as an announcement in a message box, runs once per
// entry and never again on the focus its own box gives back.
#include <QFocusEvent>

class TFocusEntry {
public:
    // True when this focus-in is a new entry.
    bool Enter() {
        if (inside_)
            return false;
        inside_ = true;
        return true;
    }
    // A focus-out; the control is left unless its window or a popup took the focus.
    void Leave(const QFocusEvent& event) {
        if (event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason)
            inside_ = false;
    }

private:
    bool inside_ = false;
};
