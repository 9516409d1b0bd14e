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
// A combo box is reported as Qt reports it (its value, its list of items,
// its line edit) but named by its caption, never by its value.
//
// Controls whose Qt class tells a screen reader the wrong kind (a bound
// radio button that manages its own group, a page tab drawn as a button) get
// their role with SetAccessibleRole.
#include <QAccessible>

class QLabel;
class QWidget;

// Installs the naming on the application (once; later calls do nothing and
// give false).
bool InstallAccessibleCaptions();

// The naming for the life of a dialog shown by a loadable module: installed
// when the program that loaded the module has none, and taken off the
// application again at the end, so that nothing of an unloaded module stays
// behind. Where the program installed it, the scope leaves it alone.
class TAccessibleCaptionsScope {
public:
    TAccessibleCaptionsScope();
    ~TAccessibleCaptionsScope();
    TAccessibleCaptionsScope(const TAccessibleCaptionsScope&) = delete;
    TAccessibleCaptionsScope& operator=(const TAccessibleCaptionsScope&) = delete;

private:
    bool installed_;
};

// The caption label of `control` among its siblings, or nullptr.
QLabel* CaptionLabelOf(const QWidget* control);

// `control` is reported to assistive tools in `role`. A button keeps its
// text as its name, its checked state and its press action.
void SetAccessibleRole(QWidget* control, QAccessible::Role role);

// `control` (and what it holds) is not shown to assistive tools: a control
// that lies under another one and only holds its value.
void HideFromAssistiveTools(QWidget* control);
