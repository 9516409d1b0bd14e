#pragma once
// The start-up dialog as the program shows it: TfrmStartUp with the hooks
// the program gives, shown modally: the login steps of "下一步"
// (StartUpLogin), the first actions of the action page and the file named
// on the command line (StartUpActions).
#include "helpers/DateTime.h"
#include "identity/widgets/ZVRStartUp.h"

#include <functional>
#include <string>

// The hooks of the program: links through `openUrl`, the web addresses of
// the settings, the login steps, the first actions and the defaults of
// TStartUpHooks. The login reads the date from `now` (the system clock when
// empty).
TStartUpHooks ProgramStartUpHooks(std::function<void(const std::string& url)> openUrl,
                                  std::function<TDateTime()> now = {});

// Shows the start-up dialog modally; true when it closed with OK.
bool ShowProgramStartUp(std::function<void(const std::string& url)> openUrl, std::function<TDateTime()> now = {});
