/*
 * Gives the calculation short ways to read and write fields by name or handle, a tolerant
 * text-to-number conversion, and guards that restore a set's place or finish an edit when a scope
 * ends. The PutAmount overloads all end in the one that takes a field. Both guards swallow
 * exceptions in their destructors, since one thrown during unwinding would end the program.
 */
#include "returndata/CalcRecordAccess.h"

#include <charconv>

std::string_view TrimText(std::string_view text) {
    // The cast matters: with a signed char, bytes from 0x80 up would be negative and the bytes of
    // multi-byte text would be trimmed as blanks.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

std::string FieldText(const TCustomInfoParsing& set, std::string_view name) {
    return set.GetFieldAsString(name);
}

std::string TrimmedField(const TCustomInfoParsing& set, std::string_view name) {
    return std::string(TrimText(set.GetFieldAsString(name)));
}

Currency FieldAmount(const TCustomInfoParsing& set, std::string_view name) {
    return set.FieldByName(name).GetAsCurrency();
}

int FieldInteger(const TCustomInfoParsing& set, std::string_view name) {
    return set.FieldByName(name).GetAsInteger();
}

Currency PutAmount(TCustomInfoParsing& set, std::string_view name, Currency value) {
    return PutAmount(set.FieldByName(name), value);
}

Currency PutAmount(TParsingField& field, Currency value) {
    // A field that holds the amount already is left as it is: writing it
    // again would store the same text.
    if (const std::optional<Currency> stored = field.GetStoredAmount(); stored && *stored == value)
        return value;
    field.SetAsCurrency(value);
    // The amount is read back, so callers that add up the result use what the field really holds.
    return field.GetAsCurrency();
}

void PutText(TCustomInfoParsing& set, std::string_view name, std::string_view text) {
    set.SetFieldAsString(name, text);
}

std::string FieldText(const TCustomInfoParsing& set, const TFieldHandle& field) {
    return set.Field(field).GetAsString();
}

Currency FieldAmount(const TCustomInfoParsing& set, const TFieldHandle& field) {
    return set.Field(field).GetAsCurrency();
}

Currency PutAmount(TCustomInfoParsing& set, const TFieldHandle& field, Currency value) {
    return PutAmount(set.Field(field), value);
}

// The whole text must be a number: " +12 " gives 12, while "12a", an empty text and a value too
// large for int give 0. The plus sign is removed by hand because from_chars does not accept it.
int TextToIntDef0(std::string_view text) {
    text = TrimText(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}

TKeepRecNo::~TKeepRecNo() {
    try {
        // A closed set, or one still being edited or appended to, is left where it is.
        if (set_.GetActive() && set_.GetState() == dsBrowse)
            set_.MoveTo(recNo_);
    } catch (...) {
        // Restoring the place must not hide the exception that is leaving.
    }
}

TRecordEdit::TRecordEdit(TMemoryParsing& set, bool first) : set_(set) {
    if (first)
        set_.First();
    set_.Edit();
}

// Posts an edit that was left without a call to Post, for example by an exception.
TRecordEdit::~TRecordEdit() {
    if (posted_)
        return;
    try {
        set_.Post();
    } catch (...) {
        // The exception that is leaving matters more than this Post.
    }
}

void TRecordEdit::Post() {
    // Set before the call, so that a Post that throws is not tried again by the destructor.
    posted_ = true;
    set_.Post();
}
