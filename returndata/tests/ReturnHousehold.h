#pragma once
// A household entered into the main data module for the tests: record
// helpers that append and edit records by field texts given in UTF-8.
#include "helpers/Cp950.h"
#include "recordmodel/DataParsing.h"
#include "returndata/ZVRDataModule.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using FieldTexts = std::initializer_list<std::pair<const char*, std::string>>;

inline void PutFields(TMemoryParsing& set, FieldTexts fields) {
    for (const auto& [field, value] : fields)
        set.SetFieldAsString(field, Utf8ToCp950(value));
}

inline void AppendRecord(TMemoryParsing& set, FieldTexts fields) {
    set.Append();
    PutFields(set, fields);
    set.Post();
}

// Writes the fields into the one record of a single-record set (made when missing).
inline void SetSingle(TMemoryParsing& set, FieldTexts fields) {
    if (set.GetRecordCount() == 0) {
        AppendRecord(set, fields);
        return;
    }
    set.First();
    set.Edit();
    PutFields(set, fields);
    set.Post();
}

// A field of every record, in UTF-8.
inline std::vector<std::string> Column(TMemoryParsing& set, const char* field) {
    std::vector<std::string> values;
    for (int i = 0; i < set.GetRecordCount(); ++i) {
        set.MoveTo(i);
        values.push_back(Cp950ToUtf8(set.GetFieldAsString(field)));
    }
    return values;
}

// Every record's text, for comparing a set before and after.
inline std::vector<std::string> Records(TMemoryParsing& set) {
    std::vector<std::string> records;
    for (int i = 0; i < set.GetRecordCount(); ++i) {
        set.MoveTo(i);
        records.push_back(set.GetPlainText());
    }
    return records;
}

// The taxpayer, the spouse and the dependants as persons of the return.
struct Person {
    std::string title, name, idn, year;
};

inline void EnterHousehold(TdmZVRMain& dm, const Person& payer, const Person* spouse,
                           const std::vector<Person>& dependants) {
    SetSingle(dm.mpBasic, {{"TAX_PAYER", payer.name}, {"IDN", payer.idn}, {"BIRTH", payer.year}});
    if (spouse)
        SetSingle(dm.mpBasic,
                  {{"SPOUS", spouse->name}, {"SPOUS_IDN", spouse->idn}, {"SPOUS_BIRTH", spouse->year}});
    AppendRecord(dm.mpAllDepnts,
                 {{"TITLE", "A"}, {"NM", payer.name}, {"IDN", payer.idn}, {"YR", payer.year}});
    if (spouse)
        AppendRecord(dm.mpAllDepnts,
                     {{"TITLE", "B"}, {"NM", spouse->name}, {"IDN", spouse->idn}, {"YR", spouse->year}});
    for (const Person& d : dependants) {
        AppendRecord(dm.mpDepnt, {{"TITLE", d.title}, {"NM", d.name}, {"IDN", d.idn}, {"YR", d.year}});
        AppendRecord(dm.mpAllDepnts, {{"TITLE", d.title}, {"NM", d.name}, {"IDN", d.idn}, {"YR", d.year}});
    }
}
