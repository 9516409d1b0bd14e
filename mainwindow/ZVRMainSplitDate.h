#pragma once
// The split date edits: a year, month or day edit of its own that feeds one
// part of a date edit, so that the user types each part in a box of its own.
#include "recordmodel/widgets/DateEdit.h"

#include <string>

class TJDBEdit;

// A part as the split edit shows it: the number without leading zeros, empty
// for 0 or an empty part.
std::string SplitDatePartText(int value);

// On a change of the split edit: the date's part becomes the edit's number
// (0 when it is none) and is read back; the edit shows what was read back.
void cedtYearMonthDayChange(TJDBEdit* edit, TCustomDateEdit* date, TUseDateItem part);
// When the record is shown: the edit shows the date's part.
void cedtYearMonthDayResetData(TCustomDateEdit* date, TUseDateItem part, std::string& value);
// Binds both handlers to the edit. The date edit must be reset before the
// split edit, i.e. made before it inside the same panel.
void BindSplitDateEdit(TJDBEdit* edit, TCustomDateEdit* date, TUseDateItem part);
