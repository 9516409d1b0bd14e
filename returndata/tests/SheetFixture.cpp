/*
 * Turns fixture files of hand-worked results into lists of expected lines by section, and compares
 * such lists with the record sets of the main data module. A line carries its set as a name, which
 * is resolved to the record set only at comparison time. Two lists can be merged before they are
 * compared. Mismatches are non-fatal test failures, so one run shows them all, and a comparison
 * leaves its set on the first record.
 */
#include "returndata/tests/SheetFixture.h"

#include "helpers/ZVRLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>

namespace {

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    size_t end = text.find_last_not_of(" \t\r");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// A name not listed here yields mpTestCalc, so a fixture that uses a further set needs a branch
// here first.
TMemoryParsing& SetNamed(TdmZVRMain& dm, const std::string& name) {
    if (name == "mpDeductTotal")
        return dm.mpDeductTotal;
    if (name == "mpBasic")
        return dm.mpBasic;
    if (name == "mpCalcAll")
        return dm.mpCalcAll;
    if (name == "mpMainland")
        return dm.mpMainland;
    if (name == "mpBasicImcomTot")
        return dm.mpBasicImcomTot;
    if (name == "mpSecuCalc")
        return dm.mpSecuCalc;
    if (name == "mpRehouseSum")
        return dm.mpRehouseSum;
    if (name == "mpHint")
        return dm.mpHint;
    if (name == "mpDeductCalcDetail")
        return dm.mpDeductCalcDetail;
    if (name == "mpUploadData")
        return dm.mpUploadData;
    return dm.mpTestCalc;
}

} // namespace

std::map<std::string, std::vector<TExpectedLine>> ReadExpectedLines(const std::string& fileName) {
    std::map<std::string, std::vector<TExpectedLine>> sections;
    std::ifstream in(std::string(ZVR_TEST_DATA) + "/" + fileName);
    // A file that cannot be opened fails the test but does not stop it: the loop reads nothing and
    // the map stays empty.
    EXPECT_TRUE(in.good()) << fileName;
    std::string section;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        text = Trim(text);
        if (text.empty())
            continue;
        if (text.front() == '[') {
            section = text.substr(1, text.find(']') - 1);
            continue;
        }
        // In "c2 = 20 + 30 = 50" the first "=" ends the field name and the last one starts the
        // value 50; the working between them is dropped. With a single "=" both positions are the
        // same.
        size_t first = text.find('=');
        size_t last = text.rfind('=');
        EXPECT_NE(first, std::string::npos) << fileName << ":" << number;
        if (first == std::string::npos)
            continue;
        TExpectedLine line;
        line.lineNumber = number;
        std::string name = Trim(text.substr(0, first));
        size_t dot = name.find('.');
        // A set named in the line wins over the section's set.
        const std::string sectionSet = section.rfind("mp", 0) == 0 ? section : "mpTestCalc";
        line.set = dot == std::string::npos ? sectionSet : name.substr(0, dot);
        line.field = dot == std::string::npos ? name : name.substr(dot + 1);
        line.value = Trim(text.substr(last + 1));
        sections[section].push_back(line);
    }
    return sections;
}

void ExpectLines(TdmZVRMain& dm, const std::vector<TExpectedLine>& lines, const std::string& fileName) {
    for (const TExpectedLine& line : lines) {
        TMemoryParsing& set = SetNamed(dm, line.set);
        set.First();
        // A value that parses as an amount is compared as an amount, so its notation does not
        // matter; any other is compared as text, without conversion of its encoding.
        const std::optional<Currency> expected = Currency::FromText(line.value);
        if (expected)
            EXPECT_EQ(set.FieldByName(line.field).GetAsCurrency(), *expected)
                << fileName << ":" << line.lineNumber << " " << line.set << "." << line.field;
        else
            EXPECT_EQ(set.GetFieldAsString(line.field), line.value)
                << fileName << ":" << line.lineNumber << " " << line.set << "." << line.field;
    }
}

std::vector<TExpectedLine> Overlaid(std::vector<TExpectedLine> earlier,
                                    const std::vector<TExpectedLine>& later) {
    for (const TExpectedLine& line : later) {
        auto same = std::find_if(earlier.begin(), earlier.end(), [&](const TExpectedLine& other) {
            return other.set == line.set && other.field == line.field;
        });
        // A replaced line keeps its place in the list but brings its own line number, which
        // failure messages then show.
        if (same != earlier.end())
            *same = line;
        else
            earlier.push_back(line);
    }
    return earlier;
}

void ExpectWholeRecord(TdmZVRMain& dm, const std::string& setName, const std::vector<TExpectedLine>& lines,
                       const std::string& fileName) {
    TMemoryParsing& set = SetNamed(dm, setName);
    // Only this set's lines count: a field of the same name in another set must not exempt a field
    // here from the zero check.
    std::vector<TExpectedLine> own;
    for (const TExpectedLine& line : lines)
        if (line.set == setName)
            own.push_back(line);
    ExpectLines(dm, own, fileName);
    set.First();
    for (int i = 0; i < set.Fields().GetCount(); ++i) {
        TParsingField& field = set.Fields().GetField(i);
        const bool named = std::any_of(own.begin(), own.end(), [&](const TExpectedLine& line) {
            return line.field == field.GetFieldName();
        });
        if (named)
            continue;
        if (field.Def().GetFieldType() == ftString)
            EXPECT_EQ(field.GetAsString(), "") << fileName << ": " << setName << "." << field.GetFieldName();
        else
            EXPECT_TRUE(field.GetAsCurrency().IsZero())
                << fileName << ": " << setName << "." << field.GetFieldName() << " = " << field.GetAsString();
    }
}
