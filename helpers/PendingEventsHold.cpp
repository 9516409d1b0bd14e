/*
 * Counts the living holds, so nested ones stay active until the last ends.
 */
#include "helpers/PendingEventsHold.h"

namespace {

int holds = 0;

} // namespace

TPendingEventsHold::TPendingEventsHold() { ++holds; }
TPendingEventsHold::~TPendingEventsHold() { --holds; }
bool TPendingEventsHold::Active() { return holds > 0; }
