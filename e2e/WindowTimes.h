#pragma once
// When each window of the program comes on the screen and goes, on the
// monotonic clock that every process of the machine shares: a program run
// from outside can set the times against its own moment of launch. One line
// a change, "shown NAME NANOSECONDS" or "hidden NAME NANOSECONDS", NAME the
// window's object name (its class name without one).
#include <string>
#include <vector>

// Appends the lines to `file` from now on, for the rest of the process.
void RecordWindowTimes(const std::string& file);

struct TWindowTime {
    bool shown = false;
    std::string window;
    long long nanoseconds = 0;
};
// The lines of such a file, in their order; a line of another form is left out.
std::vector<TWindowTime> ReadWindowTimes(const std::string& text);

// What a user waits for in the program up to the first time the window
// `until` shows, from `launch` (nanoseconds on the same clock): the times
// in which no window was on the screen. The time a window stood waiting
// for the user's answer is not the program's.
struct TStartTimes {
    bool reached = false;
    long long firstWindow = 0;   // launch to the first window shown
    long long untilWindow = 0;   // launch to `until` shown, answers included
    long long programsOwn = 0;   // the same without the time windows waited for an answer
};
TStartTimes StartTimes(const std::vector<TWindowTime>& times, long long launch, const std::string& until);
