#pragma once
// The wait box around long operations (uploads, downloads, printing,
// payment), shown through the user interface.
#include <functional>
#include <string>

// Shows the wait box with the text, or replaces the text and the handler
// when it shows already; the box's "中斷" button runs `onAbort` and shows
// only when a handler is given. Pending events run once, so the box is on
// the screen before the caller's work begins. A message or prompt of the
// user interface closes the wait box first, so that it never covers them.
void ShowWait(const std::string& text, std::function<void()> onAbort = {});
// Closes the wait box when it shows.
void HideWait();

// The wait box for the life of a scope: shown with the text, closed when the
// scope ends, also by an exception.
class TWaitScope {
public:
    explicit TWaitScope(const std::string& text) { ShowWait(text); }
    ~TWaitScope() { HideWait(); }
    TWaitScope(const TWaitScope&) = delete;
    TWaitScope& operator=(const TWaitScope&) = delete;
};
