/*
 * Copies a picked person to the code combo, and moves numbers between one-part boxes and a date
 * edit looked up by name in the main form. A change writes the part first and then shows the date
 * edit's answer; a reset only reads. Both do nothing when NamedDateEdit finds no date edit.
 */
#include "mainwindow/ZVRPersonPicks.h"

#include "helpers/ZVRLib.h"
#include "mainwindow/ZVRMain.h"
#include "recordmodel/widgets/DateEdit.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBText.h"

#include <QComboBox>

namespace {

// A control of another class also comes back as null.
TCustomDateEdit* NamedDateEdit(TfrmZVRMain& form, QWidget* part) {
    return qobject_cast<TCustomDateEdit*>(form.NamedControl(part->property("Hint").toString().toStdString()));
}

int DatePart(const TCustomDateEdit& date, int part) {
    switch (part) {
    case 1:
        return date.DateYear();
    case 2:
        return date.DateMonth();
    case 3:
        return date.DateDay();
    default:
        return 0;
    }
}

std::string PartText(int value) { return value > 0 ? std::to_string(value) : std::string(); }

} // namespace

// An index without a matching ID empties the code, so the person chosen before does not linger.
void PickPersonCode(const QComboBox* names, TJDBCodeComboBox* codes) {
    const int index = names->currentIndex();
    const QStringList& ids = codes->CodeIDList();
    codes->SetCode(index >= 0 && index < ids.size() ? QStringToCp950(ids[index]) : std::string());
}

void cedtYearMonthDayChange(TfrmZVRMain& form, QWidget* sender) {
    auto* edit = qobject_cast<TJDBEdit*>(sender);
    TCustomDateEdit* date = edit ? NamedDateEdit(form, edit) : nullptr;
    if (!date)
        return;
    const int part = edit->property("Tag").toInt();
    const int value = static_cast<int>(StrToAmount(edit->Text()).Units());
    switch (part) {
    case 1:
        date->SetDateYear(value);
        break;
    case 2:
        date->SetDateMonth(value);
        break;
    case 3:
        date->SetDateDay(value);
        break;
    default:
        // An edit without a "Tag" reads as 0 and ends here, with date and text unchanged.
        return;
    }
    const std::string shown = PartText(DatePart(*date, part));
    // The comparison ends the cycle if SetText reports a change: "05" becomes "5", and the next
    // pass finds them equal.
    if (shown != edit->Text())
        edit->SetText(shown);
}

// A tag outside 1 to 3 gives an empty value; without a date edit the value stays as it came.
void cedtYearMonthDayResetData(TfrmZVRMain& form, QWidget* sender, std::string& value) {
    TCustomDateEdit* date = NamedDateEdit(form, sender);
    if (date)
        value = PartText(DatePart(*date, sender->property("Tag").toInt()));
}
