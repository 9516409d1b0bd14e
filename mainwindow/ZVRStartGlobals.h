#pragma once
// State that the program's start decides and the windows read.
#include <string>

// The release date of the installed program, seven digits: ROC year, month, day.
extern std::string ReleaseDate;
