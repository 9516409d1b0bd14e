#pragma once
// The records of a record set read once into memory, for the many keyed sums
// of one computation run over a set that the run no longer changes.
//
// Each cell keeps what a walk over the live set would read: the decoded
// text of the field (trimmed as the keyed sums compare it) and the field
// read as an amount. Keyed sums are answered from a table that the first
// sum over a list of key fields and a summed field builds. Copies share the
// rows and what is worked out from them.
#include "helpers/Currency.h"
#include "helpers/Exception.h"

#include <any>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TMemoryParsing;
class TParsingField;

// Field names or key values: a braced list or any contiguous run of views.
using TTexts = std::span<const std::string_view>;
inline TTexts Texts(std::initializer_list<std::string_view> list) {
    return TTexts(list.begin(), list.size());
}

// Raises "GetSUM: 錯誤的關鍵值欄位數" unless there is one key value for each key field.
void CheckKeyValueCount(size_t keyFields, size_t keyValues);

// A sum that keeps the overflow of an addition instead of raising it: reading
// the sum raises that overflow, every time, as a walk adding the same amounts
// in the same order raises it. Amounts added after it change nothing.
class TCheckedSum {
public:
    void Add(Currency amount) {
        if (overflow_)
            return;
        try {
            sum_ += amount;
        } catch (const EOverflow&) {
            overflow_ = std::current_exception();
        }
    }
    Currency Value() const;

private:
    Currency sum_;
    std::exception_ptr overflow_;
};

class TRecordRows {
    struct Data;
    struct KeyedTable;

public:
    class TKeyedSums;

    TRecordRows();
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
    std::string_view Trimmed(size_t row, int column) const { return TrimmedCell(*data_, row, column); }
    // The field read as an amount (0 for a text that is no number).
    Currency Amount(size_t row, int column) const {
        if (!data_->amountsRead[static_cast<size_t>(column)])
            ReadAmounts(column);
        return data_->rows[row][column].amount;
    }

    // The sums of the summed field by the key fields, for asking them for
    // many keys: the fields are found once, and the table of sums is built
    // by the first use of that list of key fields and that summed field, and
    // kept with the rows. With no rows every sum is 0 and no field is looked
    // for; otherwise a field that was not read raises ECalculationError.
    TKeyedSums SumsBy(TTexts keyFields, std::string_view sumField) const;
    TKeyedSums SumsBy(std::initializer_list<std::string_view> keyFields, std::string_view sumField) const;

    // A value worked out from the rows once, by `make`, and kept with them;
    // when `make` raises, nothing is kept and the next call makes it again.
    template <typename T, typename Make> const T& Derived(std::string_view name, Make make) const {
        auto entry = data_->derived.find(name);
        if (entry == data_->derived.end())
            entry = data_->derived.emplace(std::string(name), std::any(make())).first;
        return std::any_cast<const T&>(entry->second);
    }

private:
    struct Cell {
        std::string text;
        size_t trimBegin = 0;
        size_t trimLength = 0;
        Currency amount;
    };
    // A key column: the hash of each row's trimmed text, and its number
    // among the distinct trimmed texts of the column.
    struct KeyColumn {
        std::vector<size_t> hashes;
        std::vector<uint32_t> textIds;
        uint32_t distinct = 0;
    };
    // Cell amounts and key columns are worked out per column on first use;
    // they, the tables of sums and the derived values are filled in as asked
    // for.
    struct Data {
        std::vector<std::string> fields;
        std::vector<std::vector<Cell>> rows;
        // The stored bytes of each row's record, for rows read quietly.
        std::vector<std::string> records;
        std::vector<bool> amountsRead;
        std::vector<KeyColumn> keyColumns;
        std::vector<std::unique_ptr<KeyedTable>> tables;
        std::map<std::string, std::any, std::less<>> derived;
        ~Data();
    };
    explicit TRecordRows(std::vector<std::string> fields);
    // Reads the fields of the record in the set's buffer as the last row, or
    // into a row.
    void AppendRow(const std::vector<TParsingField*>& accessors);
    static void FillRow(std::vector<Cell>& row, const std::vector<TParsingField*>& accessors);
    static void ReadAmount(Cell& cell);
    static std::string_view TrimmedCell(const Data& data, size_t row, int column) {
        const Cell& cell = data.rows[row][column];
        return std::string_view(cell.text).substr(cell.trimBegin, cell.trimLength);
    }
    // Drops the key columns and the tables that use a changed column.
    void DropWorkedOutFrom(const std::vector<bool>& columnChanged);
    // Converts a column's texts to amounts, the first time one is asked for.
    void ReadAmounts(int column) const;
    // The key column, worked out the first time.
    const KeyColumn& KeyColumnOf(int column) const;
    // The table of the sums by those fields: found, or built whole and kept.
    const KeyedTable& Table(TTexts keyFields, std::string_view sumField) const;
    std::unique_ptr<KeyedTable> BuildTable(TTexts keyFields, std::string_view sumField) const;

    std::shared_ptr<Data> data_;
};

// The sums of one field by a list of key fields (see TRecordRows::SumsBy);
// valid while the rows it comes from are.
class TRecordRows::TKeyedSums {
public:
    // The summed field over the rows whose every key field, trimmed, equals
    // the key value at the same place; raises the overflow of that sum as a
    // walk over those rows does. Raises "GetSUM: 錯誤的關鍵值欄位數" unless
    // there is one value for each key field.
    Currency operator()(TTexts values) const;
    Currency operator()(std::initializer_list<std::string_view> values) const {
        return (*this)(Texts(values));
    }

private:
    friend class TRecordRows;
    TKeyedSums(const Data* data, const KeyedTable* table, size_t keyCount)
        : data_(data), table_(table), keyCount_(keyCount) {}

    const Data* data_;
    const KeyedTable* table_; // none without rows
    size_t keyCount_;
};

// The rows of record sets, kept while a set's records do not change. Asking
// again for the same fields of a set whose stream has the same version and
// the same records marked deleted, and whose read fields are laid out as
// before, gives the rows read before, with what was worked out from them.
// Sets or fields with a read hook, and sets that are not browsing an open
// stream of fixed records, are not kept.
class TRecordRowsCache {
public:
    // The rows, as a fresh read gives them and with the same moves of the
    // set: its current record, its flags and its last notice are the same.
    TRecordRows Read(TMemoryParsing& set, std::vector<std::string> fields);
    // The rows kept, read quietly first when the set has changed, without
    // any move of the set; nullptr for a set that is not kept.
    const TRecordRows* Peek(TMemoryParsing& set, const std::vector<std::string>& fields);

private:
    // What decides how a field's text is read from a record.
    struct FieldLayout {
        int32_t offset = 0;
        uint32_t size = 0;
        int type = 0;
        int alignment = 0;
        char fill = ' ';
        bool autoFilter = false;
        int32_t percision = 0;
        bool signBit = false;
        bool hideDot = false;
        bool operator==(const FieldLayout&) const = default;
    };
    // The record length and the read fields' layouts.
    struct Layout {
        uint32_t recordLength = 0;
        std::vector<FieldLayout> fields;
        bool operator==(const Layout&) const = default;
    };
    // The layout of those fields of the set, into `layout` (its storage reused).
    static void ReadLayout(const TMemoryParsing& set, const std::vector<TParsingField*>& fields,
                           Layout& layout);
    struct Entry {
        const TMemoryParsing* set = nullptr;
        std::vector<std::string> fields;
        uint64_t version = 0;
        std::vector<int64_t> deleted;
        TRecordRows rows;
        Layout layout; // the rows serve these layouts only
    };
    std::vector<Entry> entries_;
    Layout layout_; // the layout Peek compares, kept for its storage
};

// The keyed sum over read rows: the summed field of the rows whose every key
// field, trimmed, equals the key value at the same place. Raises
// "GetSUM: 錯誤的關鍵值欄位數" when the two lists differ in length.
Currency GetSUM(const TRecordRows& rows, TTexts keyFields, std::string_view sumField, TTexts keyValues);
inline Currency GetSUM(const TRecordRows& rows, std::initializer_list<std::string_view> keyFields,
                       std::string_view sumField, std::initializer_list<std::string_view> keyValues) {
    return GetSUM(rows, Texts(keyFields), sumField, Texts(keyValues));
}
