#pragma once
// While a TPendingEventsHold lives, the user interface's ProcessPendingEvents
// lets nothing run: whoever made it is showing, laying out, setting up or
// destroying windows, and a nested event loop there deletes objects that Qt
// queued for deletion while Qt still walks them. What is pending runs when
// the event loop next turns.
class TPendingEventsHold {
public:
    TPendingEventsHold();
    ~TPendingEventsHold();
    TPendingEventsHold(const TPendingEventsHold&) = delete;
    TPendingEventsHold& operator=(const TPendingEventsHold&) = delete;
    static bool Active();
};
