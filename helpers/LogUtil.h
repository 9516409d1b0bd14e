#pragma once
// The action log "Action.Log": one time-stamped line a step.
#include <string>

// Appends "yymmdd-hhnnss <program> <text>" and CR LF; control characters of
// the text become blanks. Failures are ignored: logging never disturbs the
// caller.
void AppendActionLog(const std::string& text);
