#pragma once
// Hand-worked result lines read from a fixture file and compared with the
// record sets. A line is "field = working = value": the field (of mpTestCalc,
// or "set.field" of another set), then the arithmetic, and the value after
// the last "=". "[name]" starts a section.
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
