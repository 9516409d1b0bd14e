#pragma once
// The controls the data pages of the main window build alike: the page
// font, right-aligned captions and the bound edits with their input rules.
#include "recordmodel/widgets/JDBEdit.h"

#include <QFont>
#include <QRect>

class QComboBox;
class QLabel;
class QWidget;

QFont PageFont();
// The same face at another size.
QFont PageFont(int pixels, bool bold = false);
// A caption right-aligned before its control.
QLabel* PageCaption(QWidget* parent, const char* name, const QRect& where, const char* text);
// A bound edit of `field` (none: unbound) with its valid text and byte length.
TJDBEdit* PageEdit(QWidget* parent, const char* name, const QRect& where, int tab, const char* field,
                   TJDBValidTextType valid, int maxLength);
// The era combo of a birth year: "民國", "民國前".
QComboBox* EraCombo(QWidget* parent, const char* name, const QRect& where, int tab);
// Leaving the era combo: "民國前" is confirmed, else the focus goes back to the year.
void EraComboExit(QComboBox* era, QWidget* year);
// Every code combo inside a filing panel shows its read-only code as a Tab
// stop of its own, so a keyboard user hears the code beside the name.
void MakeReadOnlyCodesTabStops(QWidget* panel);
// The handlers of the bound edits, code combos and check boxes inside a
// panel let go, for a page whose controls outlive it inside the window.
void DetachBoundHandlers(QWidget* panel);
// The ID number's help, of the basic page's and the dependants page's help buttons.
void btBasicIDNInfoClick();
