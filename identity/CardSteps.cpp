/*
 * Defines the shared pointer to the card steps, empty at start.
 */
#include "identity/CardSteps.h"

TCardSteps* CardSteps = nullptr;
