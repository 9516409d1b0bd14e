#pragma once
// The person choice of the pages that offer a person (investment, basic-tax
// income, securities income) and the split date edits of the repurchase
// page: the shared steps they call, in one place.
#include <string>

class QComboBox;
class QWidget;
class TJDBCodeComboBox;
class TfrmZVRMain;

// The person chosen in the Unicode combo into the code combo: the ID at the
// same index, or none.
void PickPersonCode(const QComboBox* names, TJDBCodeComboBox* codes);

// A year, month or day edit of a split date: its "Hint" property names the date
// edit, its "Tag" property the part (1 year, 2 month, 3 day). A change sets
// the part of the date edit and shows what it reads back (no leading zeros,
// empty for 0); a reset shows the date edit's part the same way.
void cedtYearMonthDayChange(TfrmZVRMain& form, QWidget* sender);
void cedtYearMonthDayResetData(TfrmZVRMain& form, QWidget* sender, std::string& value);
