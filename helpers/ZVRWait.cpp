/*
 * Forwards both wait-box calls to the user interface object that UI() returns.
 */
#include "helpers/ZVRWait.h"

#include "helpers/UserInterface.h"

void ShowWait(const std::string& text, std::function<void()> onAbort) {
    UI().ShowWaitAbortable(text, std::move(onAbort));
    UI().ProcessPendingEvents();
}

void HideWait() { UI().HideWait(); }
