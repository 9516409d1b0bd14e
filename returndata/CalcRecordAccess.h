#pragma once
// Small routines by which the computation reads and writes the record sets:
// decoded texts and amounts by field name, the current record kept across a
// walk, and the edit of a single-record set that is posted also when an
// exception leaves it.
#include "helpers/Currency.h"
#include "helpers/Exception.h"
#include "recordmodel/DataParsing.h"

#include <string>
#include <string_view>

// A wrong call of a computation routine ("GetSUM: 錯誤的關鍵值欄位數").
ZVR_DECLARE_EXCEPTION(ECalculationError, Exception);

// Blanks and control characters removed at both ends.
std::string_view TrimText(std::string_view text);

// The decoded text of a field of the current record.
std::string FieldText(const TCustomInfoParsing& set, std::string_view name);
// The decoded text with blanks at both ends removed.
std::string TrimmedField(const TCustomInfoParsing& set, std::string_view name);
// The field read as an amount; 0 for a text that is no number.
Currency FieldAmount(const TCustomInfoParsing& set, std::string_view name);
// The field read as an integer; 0 for a text that is no integer.
int FieldInteger(const TCustomInfoParsing& set, std::string_view name);
// Writes an amount and returns what the field now holds (the field rounds
// to its decimals), so that a line naming the field reads the stored value.
Currency PutAmount(TCustomInfoParsing& set, std::string_view name, Currency value);
Currency PutAmount(TParsingField& field, Currency value);
void PutText(TCustomInfoParsing& set, std::string_view name, std::string_view text);

// The same by a field found once per record format, for the fields the
// computation asks for on every run.
std::string FieldText(const TCustomInfoParsing& set, const TFieldHandle& field);
Currency FieldAmount(const TCustomInfoParsing& set, const TFieldHandle& field);
Currency PutAmount(TCustomInfoParsing& set, const TFieldHandle& field, Currency value);

// A text read as a decimal integer with optional sign and blanks at both
// ends; 0 when it is not one.
int TextToIntDef0(std::string_view text);

// Restores the current record by its number when it goes.
class TKeepRecNo {
public:
    explicit TKeepRecNo(TMemoryParsing& set) : set_(set), recNo_(set.GetRecNo()) {}
    ~TKeepRecNo();
    TKeepRecNo(const TKeepRecNo&) = delete;
    TKeepRecNo& operator=(const TKeepRecNo&) = delete;
    int RecNo() const { return recNo_; }

private:
    TMemoryParsing& set_;
    int recNo_;
};

// The edit of the one record of a single-record set: First and Edit when it
// starts, Post by Post() or, when an exception leaves first, when it goes
// (the record keeps the fields written so far).
class TRecordEdit {
public:
    explicit TRecordEdit(TMemoryParsing& set, bool first = true);
    ~TRecordEdit();
    TRecordEdit(const TRecordEdit&) = delete;
    TRecordEdit& operator=(const TRecordEdit&) = delete;
    void Post();

private:
    TMemoryParsing& set_;
    bool posted_ = false;
};
