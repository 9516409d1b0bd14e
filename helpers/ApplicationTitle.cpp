/*
 * Defines the shared title string, which stays empty until it is assigned.
 */
#include "helpers/ApplicationTitle.h"

std::string ApplicationTitle;
