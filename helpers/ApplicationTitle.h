#pragma once
// The program's title (UTF-8): the caption of message boxes, of the prompts
// and of the windows that carry the program's name before their own. It is
// kept apart from the window system's notion of an application name, which
// would add the title to every window caption a second time.
#include <string>

extern std::string ApplicationTitle;
