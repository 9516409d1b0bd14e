#pragma once
// The records of a record set read once into memory, for the many keyed sums
// of one computation run over a set that the run no longer changes.
//
// Each cell keeps what a walk over the live set would read: the decoded
// text of the field (trimmed as the keyed sums compare it) and the field
// read as an amount. Keyed sums are answered from an index that the first
// sum over a list of key fields builds. Copies share the rows and what is
// worked out from them.
#include "helpers/Currency.h"

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TMemoryParsing;
class TParsingField;

class TRecordRows {
public:
    TRecordRows() : data_(std::make_shared<Data>()) {}
    // Reads the named fields of every record, first to last; the set's
    // current record is restored. An unknown name raises the record model's
    // exception.
    TRecordRows(TMemoryParsing& set, std::vector<std::string> fields);
    // The same rows, read without moving the set: its place, flags and
    // record stay and no notice is sent. For sets without read hooks.
    static TRecordRows ReadQuietly(TMemoryParsing& set, std::vector<std::string> fields);
    // For rows read quietly from a set that still has as many records and
    // that no copy shares: reads again, quietly, the records whose stored
    // bytes changed, and drops what was worked out from the rows. False,
    // with nothing changed, when the rows are not such.
    bool RereadChanged(TMemoryParsing& set);

    size_t Count() const { return data_->rows.size(); }
    // Raises ECalculationError for a field that was not read.
    int Column(std::string_view name) const;
    // The decoded text, as GetFieldAsString gives it.
    const std::string& Text(size_t row, int column) const { return data_->rows[row][column].text; }
    // The decoded text without blanks at both ends.
    std::string_view Trimmed(size_t row, int column) const {
        const Cell& cell = data_->rows[row][column];
        return std::string_view(cell.text).substr(cell.trimBegin, cell.trimLength);
    }
    // The field read as an amount (0 for a text that is no number).
    Currency Amount(size_t row, int column) const {
        if (!data_->amountsRead[static_cast<size_t>(column)])
            ReadAmounts(column);
        return data_->rows[row][column].amount;
    }

    // The sum of a column over the rows whose key columns, trimmed, equal the
    // key values at the same places.
    Currency KeyedSum(const std::vector<int>& keys, int summed, const std::vector<std::string>& values) const;

    // A value worked out from the rows once, by `make`, and kept with them.
    template <typename T, typename Make> const T& Derived(const std::string& name, Make make) const {
        auto [entry, fresh] = data_->derived.try_emplace(name);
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
    // Sums by key text, for each list of key columns and summed column (a
    // few lists a run: found by a walk, without building a look-up key).
    struct KeyedSums {
        std::vector<int> keys;
        int summed = 0;
        std::unordered_map<std::string, Currency> sums;
    };
    // Cell amounts are converted per column on first use; they, the sums and
    // the derived values are filled in as asked for.
    struct Data {
        std::vector<std::string> fields;
        std::vector<std::vector<Cell>> rows;
        // The stored bytes of each row's record, for rows read quietly.
        std::vector<std::string> records;
        std::vector<bool> amountsRead;
        std::vector<KeyedSums> sums;
        std::map<std::string, std::any> derived;
    };
    explicit TRecordRows(std::vector<std::string> fields);
    // Reads the fields of the record in the set's buffer as the last row, or
    // into a row.
    void AppendRow(const std::vector<TParsingField*>& accessors);
    static void FillRow(std::vector<Cell>& row, const std::vector<TParsingField*>& accessors);
    static void ReadAmount(Cell& cell);
    // Adds a key value to the text that holds a row's (or the given) key values.
    static void AppendKey(std::string& key, std::string_view value);
    // Converts a column's texts to amounts, the first time one is asked for.
    void ReadAmounts(int column) const;

    std::shared_ptr<Data> data_;
};

// The rows of record sets, kept while a set's records do not change. Asking
// again for the same fields of a set whose stream has the same version and
// the same records marked deleted gives the rows read before, with what was
// worked out from them. Sets or fields with a read hook, and sets that are
// not browsing an open stream of fixed records, are not kept.
class TRecordRowsCache {
public:
    // The rows, as a fresh read gives them and with the same moves of the
    // set: its current record, its flags and its last notice are the same.
    TRecordRows Read(TMemoryParsing& set, std::vector<std::string> fields);
    // The rows kept, read quietly first when the set has changed, without
    // any move of the set; nullptr for a set that is not kept.
    const TRecordRows* Peek(TMemoryParsing& set, const std::vector<std::string>& fields);

private:
    struct Entry {
        const TMemoryParsing* set = nullptr;
        std::vector<std::string> fields;
        uint64_t version = 0;
        std::vector<int64_t> deleted;
        TRecordRows rows;
    };
    std::vector<Entry> entries_;
};

// The keyed sum over read rows: the summed field of the rows whose every key
// field, trimmed, equals the key value at the same place. Raises
// "GetSUM: 錯誤的關鍵值欄位數" when the two arrays differ in length.
Currency GetSUM(const TRecordRows& rows, const std::vector<std::string>& keyFields, std::string_view sumField,
                const std::vector<std::string>& keyValues);
