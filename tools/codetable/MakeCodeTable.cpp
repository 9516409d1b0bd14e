// Builds a code-table file from its plain-text source.
//
//   MakeCodeTable <layout> <source.txt> <target.Dat> [--sort FIELD]
//
// The layout is the record format of the table ("Addr0.Dat", "Bank.Dat").
// The source is UTF-8, one record a line, its fields in layout order without
// the closing NL field, separated by "|" and trimmed of blanks and tabs; empty lines
// and lines starting with "#" are skipped. Each value is written through the
// record model (CP950, aligned and filled as the layout declares); a value
// that does not fit, is no number where one is due, or has no CP950 form
// stops the build with the line that holds it. --sort orders the records by
// a field before they are sealed.
#include "helpers/Cp950.h"
#include "helpers/FileIO.h"
#include "recordmodel/DataParsing.h"
#include "recordmodel/RecordText.h"
#include "returndata/CodeTableStream.h"
#include "returndata/RecordSetCatalogue.h"

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string layout;
    std::string source;
    std::string target;
    std::string sortField;
};

class SourceError : public std::runtime_error {
public:
    SourceError(const std::string& source, int line, const std::string& text)
        : std::runtime_error(source + ":" + std::to_string(line) + ": " + text) {}
};

Options ParseArguments(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    if (args.size() == 5 && args[3] == "--sort")
        options.sortField = args[4];
    else if (args.size() != 3)
        throw std::runtime_error("usage: MakeCodeTable <layout> <source.txt> <target.Dat> [--sort FIELD]");
    options.layout = args[0];
    options.source = args[1];
    options.target = args[2];
    return options;
}

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t bar = line.find('|'); bar != std::string::npos; bar = line.find('|', start)) {
        fields.emplace_back(TrimBlanks(std::string_view(line).substr(start, bar - start)));
        start = bar + 1;
    }
    fields.emplace_back(TrimBlanks(std::string_view(line).substr(start)));
    return fields;
}

const char* WriteProblem(TFieldWriteStatus status) {
    return status == TFieldWriteStatus::TooLong ? "does not fit the field" : "is no number";
}

// Appends the record of one source line.
void AppendRecord(TMemoryParsing& table, const std::vector<std::string>& values, const Options& options,
                  int lineNo) {
    TParsingFields& fields = table.Fields();
    const int valueCount = fields.GetCount() - 1;
    if (static_cast<int>(values.size()) != valueCount)
        throw SourceError(options.source, lineNo,
                          std::to_string(values.size()) + " fields instead of " + std::to_string(valueCount));
    table.Append();
    for (int i = 0; i < valueCount; ++i) {
        TParsingField& field = fields.GetField(i);
        std::optional<std::string> cp950 = TryUtf8ToCp950(values[i]);
        if (!cp950)
            throw SourceError(options.source, lineNo, field.GetFieldName() + " has no CP950 form");
        if (TFieldWriteStatus status = field.TrySetAsString(*cp950); status != TFieldWriteStatus::Ok)
            throw SourceError(options.source, lineNo,
                              field.GetFieldName() + " \"" + values[i] + "\" " + WriteProblem(status));
    }
    fields.GetField(valueCount).SetAsString("\r\n");
    table.Post();
}

std::string PlainTable(const RecordFormatDecl& layout, const Options& options) {
    if (layout.fields.empty() || layout.fields.back().name != "NL" || layout.fields.back().size != 2)
        throw std::runtime_error(std::string(layout.name) + " is no code-table layout");
    TMemoryParsing table(layout);
    table.Open();
    std::istringstream source(ReadFileBytes(options.source));
    std::string line;
    for (int lineNo = 1; std::getline(source, line); ++lineNo) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (TrimBlanks(line).empty() || line.front() == '#')
            continue;
        AppendRecord(table, SplitFields(line), options, lineNo);
    }
    if (!options.sortField.empty()) {
        if (!table.FindField(options.sortField))
            throw std::runtime_error("no field " + options.sortField + " in " + std::string(layout.name));
        table.SetSortFields(options.sortField);
    }
    // The records in the table's order (a sort orders the set, not its stream).
    std::string plain;
    // Walked by count: after the Post of a table's only record its end flag
    // stays set, and a walk that tests it would leave that record out.
    for (int n = 0; n < table.GetRecordCount(); ++n) {
        table.MoveTo(n);
        plain += table.GetPlainText();
    }
    CheckCodeTableRecords(plain, table.GetRecordLength());
    return plain;
}

} // namespace

int main(int argc, char** argv) {
    try {
        Options options = ParseArguments(argc, argv);
        const RecordFormatDecl* layout = FindRecordFormat(options.layout);
        if (!layout)
            throw std::runtime_error("no record format " + options.layout);
        WriteFileAtomically(options.target, SealCodeTable(PlainTable(*layout, options)), 0644);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "MakeCodeTable: " << e.what() << '\n';
        return 1;
    }
}
