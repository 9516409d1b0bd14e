#pragma once
// The action log "Action.Log" beside the program: one time-stamped line a step.
#include <string>

// Appends "yymmdd-hhnnss <program> <text>" and CR LF; control characters of
// the text become blanks. Failures are ignored: logging never disturbs the
// caller.
void AppendActionLog(const std::string& text);

// The library's name for AppendActionLog.
inline void WriteActionLog(const std::string& text) { AppendActionLog(text); }

// The log file that AppendActionLog writes.
std::string ActionLogPath();

// Keeps the last `maxLines` lines of the log, rewriting it atomically;
// called once at start. Failures are ignored.
void TrimActionLog(size_t maxLines = 3000);

// True when the path names an existing folder.
bool DirExists(const std::string& path);
