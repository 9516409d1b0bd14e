/*
 * Carries a number between a one-part edit and a date edit. A typed text goes through NumberOf
 * into the chosen part, which is then read back from the date edit, so the box shows what the date
 * edit accepted and not what was typed. A reset uses the same read-back but leaves the date edit
 * alone. BindSplitDateEdit hangs both paths on the edit's callbacks.
 */
#include "mainwindow/ZVRMainSplitDate.h"

#include "recordmodel/widgets/JDBEdit.h"

#include <charconv>

namespace {

int PartOf(const TCustomDateEdit& date, TUseDateItem part) {
    switch (part) {
    case udiYear:
        return date.DateYear();
    case udiMonth:
        return date.DateMonth();
    default:
        return date.DateDay();
    }
}

void SetPart(TCustomDateEdit& date, TUseDateItem part, int value) {
    switch (part) {
    case udiYear:
        date.SetDateYear(value);
        break;
    case udiMonth:
        date.SetDateMonth(value);
        break;
    default:
        date.SetDateDay(value);
        break;
    }
}

// The whole text has to be a number: "05" gives 5, while "5a", an empty text and a number too
// large for int give 0.
int NumberOf(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

} // namespace

std::string SplitDatePartText(int value) { return value > 0 ? std::to_string(value) : std::string(); }

void cedtYearMonthDayChange(TJDBEdit* edit, TCustomDateEdit* date, TUseDateItem part) {
    if (!edit || !date)
        return;
    SetPart(*date, part, NumberOf(edit->Text()));
    const std::string shown = SplitDatePartText(PartOf(*date, part));
    // Writing the text back comes here again, and then finds nothing to do.
    if (shown != edit->Text())
        edit->SetText(shown);
}

void cedtYearMonthDayResetData(TCustomDateEdit* date, TUseDateItem part, std::string& value) {
    if (date)
        value = SplitDatePartText(PartOf(*date, part));
}

// Both callbacks keep the bare date pointer, so the date edit must live as long as they can be
// called.
void BindSplitDateEdit(TJDBEdit* edit, TCustomDateEdit* date, TUseDateItem part) {
    edit->OnChange = [date, part](TJDBEdit* sender) { cedtYearMonthDayChange(sender, date, part); };
    edit->OnResetData = [date, part](QWidget*, const std::string&, std::string& value) {
        cedtYearMonthDayResetData(date, part, value);
    };
}
