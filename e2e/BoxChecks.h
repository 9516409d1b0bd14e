#pragma once
// What a screen-reader user meets at every message box of a flow: the box's
// text reaches the accessibility interface, and once the box is answered the
// focus is back on the control it came from. ReadBoxesAndKeepTheFocus wraps
// the acts of a flow's steps with these checks; a failed check is noted and
// the flow goes on.
#include "e2e/E2ESteps.h"

void ReadBoxesAndKeepTheFocus(TSteps& steps);
// The texts the accessibility interface gives of a window and its
// descendants (names, descriptions, values), joined by " | ".
QString AccessibleTexts(QWidget& window);
