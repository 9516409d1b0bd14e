#pragma once
// State that the program's start decides and the windows read.
#include <string>

// The accessible presentation chosen at the security notice.
extern bool AccessibleVersion;
// The release date of the installed program, seven digits: ROC year, month, day.
extern std::string ReleaseDate;
