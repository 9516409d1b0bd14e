#pragma once
// The records of a record set read once into memory, for the many keyed sums
// of one computation run over a set that the run no longer changes.
//
// Each cell keeps what a walk over the live set would read: the decoded
// text of the field (trimmed as the keyed sums compare it) and the field
// read as an amount.
#include "helpers/Currency.h"

#include <string>
#include <string_view>
#include <vector>

class TMemoryParsing;

class TRecordRows {
public:
    TRecordRows() = default;
    // Reads the named fields of every record, first to last; the set's
    // current record is restored. An unknown name raises the record model's
    // exception.
    TRecordRows(TMemoryParsing& set, std::vector<std::string> fields);

    size_t Count() const { return rows_.size(); }
    // Raises ECalculationError for a field that was not read.
    int Column(std::string_view name) const;
    // The decoded text, as GetFieldAsString gives it.
    const std::string& Text(size_t row, int column) const { return rows_[row][column].text; }
    // The decoded text without blanks at both ends.
    std::string_view Trimmed(size_t row, int column) const {
        const Cell& cell = rows_[row][column];
        return std::string_view(cell.text).substr(cell.trimBegin, cell.trimLength);
    }
    Currency Amount(size_t row, int column) const { return rows_[row][column].amount; }

private:
    struct Cell {
        std::string text;
        size_t trimBegin = 0;
        size_t trimLength = 0;
        Currency amount;
    };
    std::vector<std::string> fields_;
    std::vector<std::vector<Cell>> rows_;
};

// The keyed sum over read rows: the summed field of the rows whose every key
// field, trimmed, equals the key value at the same place.
Currency GetSUM(const TRecordRows& rows, const std::vector<std::string>& keyFields, std::string_view sumField,
                const std::vector<std::string>& keyValues);
