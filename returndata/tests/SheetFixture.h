#pragma once
// Hand-worked result lines read from a fixture file and compared with the
// record sets. A line is "field = working = value": the field, then the
// arithmetic, and the value after the last "=". "[name]" starts a section; a
// section named after a record set ("[mpCalcAll]") holds that set's fields,
// other sections mpTestCalc's; "set.field" names another set's field.
#include "returndata/ZVRDataModule.h"

#include <map>
#include <string>
#include <vector>

struct TExpectedLine {
    int lineNumber = 0;
    std::string set; // "mpTestCalc" when the line names no set
    std::string field;
    std::string value; // an amount in whole units, or a text
};

// The lines of every section, by section name ("" before the first).
std::map<std::string, std::vector<TExpectedLine>> ReadExpectedLines(const std::string& fileName);

// Adds a test failure for every line whose field holds another value.
void ExpectLines(TdmZVRMain& dm, const std::vector<TExpectedLine>& lines, const std::string& fileName);

// The lines of `later` replace those of `earlier` for the same field.
std::vector<TExpectedLine> Overlaid(std::vector<TExpectedLine> earlier,
                                    const std::vector<TExpectedLine>& later);

// Every field of the set's one record: the lines name the values, every field
// they do not name must be 0 (or an empty text).
void ExpectWholeRecord(TdmZVRMain& dm, const std::string& setName, const std::vector<TExpectedLine>& lines,
                       const std::string& fileName);
