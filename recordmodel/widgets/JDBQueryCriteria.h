#pragma once
// Query-by-example criteria: one line per bound control, field name "="
// value (CP950 bytes), and the test of a record against them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TJDBQueryCriteria {
public:
    using FieldTextReader = std::function<std::string(const std::string& fieldName)>;

    void Clear() { lines_.clear(); }
    void Add(const std::string& fieldName, const std::string& value);
    const std::vector<std::string>& Lines() const { return lines_; }
    bool Empty() const { return lines_.empty(); }

    // The value of the first line for the field, blanks at both ends removed.
    std::string ValueOf(std::string_view fieldName) const;

    // True when no criterion fails for the record whose field texts the
    // reader gives. A non-empty value must occur in the field text (ASCII
    // letters compared without case); an empty value requires an empty field
    // only with queryNull.
    bool Matches(const FieldTextReader& fieldText, bool queryNull) const;

private:
    std::vector<std::string> lines_;
};

// True when text contains part, starting on a character boundary, with the
// single-byte letters a to z compared as upper case (bytes of two-byte
// characters compared as they are).
bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view part);
