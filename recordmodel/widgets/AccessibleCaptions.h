#pragma once
// What a screen reader learns of the program's controls.
//
// The forms place each editor's caption as a label beside it (to its left on
// the same row, or right above it). Once installed, every editor, combo box,
// spin box, text box and grid is named with that caption when it is first
// polished, the label becomes its buddy, and the name follows the label's
// text each time the editor is shown again. A name the form set itself is
// kept.
//
// Controls whose Qt class tells a screen reader the wrong kind (a bound
// radio button that manages its own group, a page tab drawn as a button) get
// their role with SetAccessibleRole.
#include <QAccessible>

class QLabel;
class QWidget;

// Installs the naming on the application (once; later calls do nothing).
void InstallAccessibleCaptions();

// The caption label of `control` among its siblings, or nullptr.
QLabel* CaptionLabelOf(const QWidget* control);

// `control` is reported to assistive tools in `role`. A button keeps its
// text as its name, its checked state and its press action.
void SetAccessibleRole(QWidget* control, QAccessible::Role role);
