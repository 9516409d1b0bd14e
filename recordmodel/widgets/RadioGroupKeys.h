#pragma once
// A radio group as a keyboard user meets it: one Tab stop, its checked
// button (its first while none is checked), and the arrow keys move to the
// group's previous or next shown, enabled button and check it, round from
// the last to the first. The buttons are given in reading order.
#include <vector>

class QAbstractButton;
class QKeyEvent;

// Makes the group's stop the only button that Tab reaches; a group whose
// checks change with its signals blocked calls it after them.
void SetRadioGroupTabStop(const std::vector<QAbstractButton*>& members);
// Handles an arrow key pressed on `from`, a member: true when the key was one
// (the event is then accepted), false for any other key.
bool StepRadioGroup(const std::vector<QAbstractButton*>& members, QAbstractButton* from, QKeyEvent& event);
// Gives a fixed group of buttons, that live as long as one another, that
// behaviour for good: the stop follows each check, the arrows step.
void KeepRadioGroupKeys(const std::vector<QAbstractButton*>& members);
