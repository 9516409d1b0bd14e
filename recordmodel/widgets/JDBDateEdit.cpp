/*
 * Moves a date between the edit's YYYMMDD text and a field that may hold only some of its parts.
 * Loading cuts the field value from its end; storing joins the used parts and keeps the tail that
 * fits the field. UseDateItem steers both directions, so a value has to be stored with the same
 * parts it is loaded with.
 */
#include "recordmodel/widgets/JDBDateEdit.h"

#include "recordmodel/widgets/JDBEditRules.h"
#include "recordmodel/widgets/JDBFieldError.h"

#include <algorithm>

namespace {

// Takes up to `count` characters from the end of rest and reads them as a
// number (0 when they are none).
int TakeFromEnd(std::string& rest, size_t count) {
    size_t n = std::min(count, rest.size());
    std::string piece = rest.substr(rest.size() - n);
    rest.resize(rest.size() - n);
    return ReadInt32(piece).value_or(0);
}

} // namespace

std::string DateTextOfField(const std::string& value, TUseDateItems used) {
    std::string rest = value;
    // Day, month, year is the required order, because each call shortens rest. 0991231 gives day
    // 31, month 12 and year 99; with only year and month used, 09912 gives month 12 and year 99.
    int day = used.Has(udiDay) ? TakeFromEnd(rest, 2) : 0;
    int month = used.Has(udiMonth) ? TakeFromEnd(rest, 2) : 0;
    int year = used.Has(udiYear) ? TakeFromEnd(rest, 3) : 0;
    return FormatDateText(year, month, day);
}

std::string FieldTextOfDate(const std::string& dateText, TUseDateItems used, int fieldSize) {
    auto part = [&dateText](size_t from, size_t length) {
        return from < dateText.size() ? dateText.substr(from, length) : std::string();
    };
    std::string s = (used.Has(udiYear) ? part(0, 3) : "") + (used.Has(udiMonth) ? part(3, 2) : "") +
                    (used.Has(udiDay) ? part(5, 2) : "");
    // Size 6 turns 0991231 into 991231. A size of 0 or less leaves an empty string.
    size_t n = fieldSize > 0 ? static_cast<size_t>(fieldSize) : 0;
    return n < s.size() ? s.substr(s.size() - n) : s;
}

std::string DateQueryValue(const std::string& dateText) {
    // A zero is trimmed at the ends but kept inside: 0990100 becomes 9901, and a text of zeros
    // becomes empty.
    auto significant = [](char c) { return c >= '1' && c <= '9'; };
    size_t first = 0, last = dateText.size();
    while (first < last && !significant(dateText[first]))
        ++first;
    while (last > first && !significant(dateText[last - 1]))
        --last;
    return dateText.substr(first, last - first);
}

TJDBDateEdit::TJDBDateEdit(QWidget* parent) : TJDBBound<TCustomDateEdit>(parent) { BindToParent(); }

void TJDBDateEdit::ResetData() { SetDateText(DateTextOfField(LoadFieldValue(), UseDateItem())); }

void TJDBDateEdit::RewriteData() {
    if (!kernel_)
        return;
    StoreFieldValue(FieldTextOfDate(GetDateText(), UseDateItem(), kernel_->GetFieldSize(jdbDataField_)));
}

bool TJDBDateEdit::CheckData() {
    std::string text = GetDateText();
    if (kernel_ && CheckEmpty && IsEmptyDate())
        return FinishCheck(true, FormatFieldError(FieldLabel(), true, false, false), text);
    if (kernel_ && CheckValidData && !IsEmptyDate() && !IsValidDate())
        return FinishCheck(true, FormatFieldError(FieldLabel(), false, true, false), text);
    return FinishCheck(false, {}, text);
}

void TJDBDateEdit::QueryData() { AddCriterion(DateQueryValue(GetDateText())); }

void TJDBDateEdit::EnterControl() {
    if (OnEnter)
        OnEnter(this);
}
