/*
 * Tests a record's field texts against criteria held as "name=value" lines. Matches takes each
 * line's name, has ValueOf look the value up, and asks the caller's reader for the field text. The
 * comparison runs on upper-cased copies with a table of character starts.
 */
#include "recordmodel/widgets/JDBQueryCriteria.h"

#include "helpers/Cp950.h"
#include "recordmodel/RecordText.h"

namespace {

std::string_view NameOf(std::string_view line) { return line.substr(0, line.find('=')); }

// Upper-cases the single-byte letters, leaving two-byte characters whole.
std::string UpperSingleBytes(std::string_view s, std::vector<bool>& boundary) {
    std::string out(s);
    boundary.assign(s.size() + 1, false);
    size_t i = 0;
    while (i < s.size()) {
        boundary[i] = true;
        // A trail byte can lie in the range of the ASCII letters; stepping over both bytes keeps
        // it from being upper-cased and leaves it unmarked as a boundary.
        if (IsCp950LeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
            i += 2;
            continue;
        }
        if (s[i] >= 'a' && s[i] <= 'z')
            out[i] = static_cast<char>(s[i] - 'a' + 'A');
        ++i;
    }
    boundary[s.size()] = true;
    return out;
}

} // namespace

void TJDBQueryCriteria::Add(const std::string& fieldName, const std::string& value) {
    lines_.push_back(fieldName + "=" + value);
}

std::string TJDBQueryCriteria::ValueOf(std::string_view fieldName) const {
    for (const auto& line : lines_)
        if (NameOf(line) == fieldName && line.size() > fieldName.size())
            return std::string(TrimBlanks(std::string_view(line).substr(fieldName.size() + 1)));
    return {};
}

bool TJDBQueryCriteria::Matches(const FieldTextReader& fieldText, bool queryNull) const {
    for (const auto& line : lines_) {
        std::string name(NameOf(line));
        std::string value = ValueOf(name);
        if (!value.empty()) {
            if (!ContainsIgnoringAsciiCase(fieldText(name), value))
                return false;
        } else if (queryNull && !fieldText(name).empty()) {
            return false;
        }
    }
    return true;
}

bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view part) {
    std::vector<bool> textBoundary, partBoundary;
    std::string t = UpperSingleBytes(text, textBoundary);
    std::string p = UpperSingleBytes(part, partBoundary);
    for (size_t at = t.find(p); at != std::string::npos; at = t.find(p, at + 1))
        if (textBoundary[at])
            return true;
    return false;
}
