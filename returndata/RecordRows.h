#pragma once
// The records of a record set read once into memory, for the many keyed sums
// of one computation run over a set that the run no longer changes.
//
// Each cell keeps what a walk over the live set would read: the decoded
// text of the field (trimmed as the keyed sums compare it) and the field
// read as an amount. Keyed sums are answered from an index that the first
// sum over a list of key fields builds.
#include "helpers/Currency.h"

#include <any>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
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
    // The field read as an amount (0 for a text that is no number).
    Currency Amount(size_t row, int column) const {
        if (!amountsRead_[static_cast<size_t>(column)])
            ReadAmounts(column);
        return rows_[row][column].amount;
    }

    // The sum of a column over the rows whose key columns, trimmed, equal the
    // key values at the same places.
    Currency KeyedSum(const std::vector<int>& keys, int summed, const std::vector<std::string>& values) const;

    // A value worked out from the rows once, by `make`, and kept with them.
    template <typename T, typename Make> const T& Derived(const std::string& name, Make make) const {
        auto [entry, fresh] = derived_.try_emplace(name);
        if (fresh)
            entry->second = make();
        return std::any_cast<const T&>(entry->second);
    }

private:
    struct Cell {
        std::string text;
        size_t trimBegin = 0;
        size_t trimLength = 0;
        Currency amount;
    };
    // Adds a key value to the text that holds a row's (or the given) key values.
    static void AppendKey(std::string& key, std::string_view value);
    // Converts a column's texts to amounts, the first time one is asked for.
    void ReadAmounts(int column) const;

    std::vector<std::string> fields_;
    // Cell amounts are converted per column on first use (mutable, with them).
    mutable std::vector<std::vector<Cell>> rows_;
    mutable std::vector<bool> amountsRead_;
    // Sums by key text, for each list of key columns and summed column (a
    // few lists a run: found by a walk, without building a look-up key).
    struct KeyedSums {
        std::vector<int> keys;
        int summed = 0;
        std::unordered_map<std::string, Currency> sums;
    };
    mutable std::vector<KeyedSums> sums_;
    mutable std::map<std::string, std::any> derived_;
};

// The keyed sum over read rows: the summed field of the rows whose every key
// field, trimmed, equals the key value at the same place. Raises
// "GetSUM: 錯誤的關鍵值欄位數" when the two arrays differ in length.
Currency GetSUM(const TRecordRows& rows, const std::vector<std::string>& keyFields, std::string_view sumField,
                const std::vector<std::string>& keyValues);
