#pragma once
// Radio buttons of one group as one Tab stop, as a radio group is to the
// keyboard: the checked button, or the first while none is checked. The
// arrow keys move within an auto-exclusive group and check (Qt's own).
#include <vector>

class QRadioButton;

void MakeOneTabStop(const std::vector<QRadioButton*>& group);
