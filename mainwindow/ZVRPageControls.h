#pragma once
// Small building blocks of the data pages: caption panels, bound edits with
// their input rules, the read-only look, and a bound code combo fed from a
// code table.
#include "recordmodel/widgets/JDBBitBtn.h"
#include "recordmodel/widgets/JDBTextFilter.h"

#include <QColor>
#include <QRect>

#include <functional>
#include <initializer_list>
#include <string>

class QComboBox;
class QLabel;
class QWidget;
class TdmZVRMain;
class TJDBBitBtn;
class TJDBCodeComboBox;
class TJDBGrid;
struct TJDBGridViewField;
class TJDBEdit;
class TMemoryParsing;

// Read-only editors are aqua, the others window colour.
inline const QColor ReadOnlyColor{0, 255, 255};

// A framed caption panel.
QLabel* PlaceCaption(QWidget* parent, const char* name, const QRect& at, const char* caption);

enum class TEditInput { Digits, DigitsMinus, Big5Only, Any, UpperDigits };
// A bound edit of the field; `maxLength` in bytes (0: none).
TJDBEdit* PlaceEdit(QWidget* parent, const char* name, const QRect& at, const char* field, int maxLength,
                    TEditInput input, int tab);
// The input rules of an edit.
void SetEditInput(TJDBEdit* edit, TEditInput input);
// Read-only or not, with its colour.
void SetReadOnlyLook(TJDBEdit* edit, bool readOnly);

// Refills a code combo with `codeField`/`nameField` of the rows of `table`
// whose key fields equal the values (all rows without keys), from the first
// matching row on while they stay equal. The number of entries.
int FillCodeCombo(TJDBCodeComboBox* combo, TMemoryParsing& table, const char* codeField, const char* nameField,
                  std::initializer_list<const char*> keyFields, std::initializer_list<std::string> keyValues);

// The text of the code combo's code, trimmed.
std::string CodeText(const TJDBCodeComboBox* combo);

// An action button of a panel.
TJDBBitBtn* ActionButton(QWidget* parent, const char* name, TJDBBitBtnKind kind, int x, int y, int tab);
// The button keeps its kind and is enabled, or becomes a button without
// action, disabled.
void SetButtonAction(TJDBBitBtn* button, TJDBBitBtnKind kind, bool kept);

// A grid column of the field (caption: the field's display label when none).
TJDBGridViewField Column(TJDBGrid* grid, const char* field, const char* caption, bool amount = false);
// A click on a grid row: the handler learns whether it is the current record's.
void ConnectGridClick(TJDBGrid* grid, QObject* context, const std::function<void(bool)>& handler);
// The person column of a grid: the name of the person with that ID.
std::function<void(TJDBGrid*, const std::string&, std::string&)> PersonNameColumn(TdmZVRMain& dm);

// The control, or a part of it, holds the focus.
bool HoldsFocus(const QWidget* control);
// Gives the control the focus when it can take it.
void FocusIfPossible(QWidget* control);

// The person chosen in the Unicode combo into the code combo: the ID at the
// same index, or none.
void PickPersonCode(const QComboBox* names, TJDBCodeComboBox* codes);
