#include "mainwindow/ZVRStartGlobals.h"

bool AccessibleVersion = false;
std::string ReleaseDate = "1060518";
