/*
 * Holds the release date's starting value until RunModules replaces it.
 */
#include "mainwindow/ZVRStartGlobals.h"

std::string ReleaseDate = "1060518";
