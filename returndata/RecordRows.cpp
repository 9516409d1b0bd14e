/*
 * Answers keyed sums from rows held in memory instead of walking the record set for each question.
 * TRecordRowsCache compares stream version, deleted list and field layout to tell whether earlier
 * rows still stand, then rereads the changed records or the whole set. SumsBy finds or builds a
 * table grouping the rows by their key texts, and the TKeyedSums it returns looks keys up there by
 * hash. Texts are read first; amounts, key columns and tables are added on demand to the Data that
 * copies share, so a changed record must also drop what was worked out from it.
 */
#include "returndata/RecordRows.h"

#include "helpers/Exception.h"
#include "returndata/CalcRecordAccess.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace {

// The accessors keep the order of the names, so one position stands for the same field in the
// accessors, the cells of a row and the fields list.
std::vector<TParsingField*> FieldsOf(TMemoryParsing& set, const std::vector<std::string>& names) {
    std::vector<TParsingField*> accessors;
    accessors.reserve(names.size());
    for (const std::string& name : names)
        accessors.push_back(&set.FieldByName(name));
    return accessors;
}

// The moves of a read: every record from first to last, then back.
void WalkRecords(TMemoryParsing& set) {
    TKeepRecNo keep(set);
    if (set.GetRecordCount() > 0)
        set.PassOver(0, set.GetRecordCount() - 1);
}

} // namespace

// Even a default object owns a Data, so Count() works on the rows of a new cache entry.
TRecordRows::TRecordRows() : data_(std::make_shared<Data>()) {}

TRecordRows::TRecordRows(TMemoryParsing& set, std::vector<std::string> fields) : TRecordRows(std::move(fields)) {
    // The names are kept but not looked up when there are no records, so an unknown name raises
    // only for a set that has some.
    if (!set.GetActive() || set.GetRecordCount() == 0)
        return;
    const std::vector<TParsingField*> accessors = FieldsOf(set, data_->fields);
    TKeepRecNo keep(set);
    data_->rows.reserve(set.GetRecordCount());
    for (int i = 0; i < set.GetRecordCount(); ++i) {
        set.MoveTo(i);
        AppendRow(accessors);
    }
}

TRecordRows::TRecordRows(std::vector<std::string> fields) : data_(std::make_shared<Data>()) {
    data_->fields = std::move(fields);
    data_->amountsRead.assign(data_->fields.size(), false);
}

TRecordRows TRecordRows::ReadQuietly(TMemoryParsing& set, std::vector<std::string> fields) {
    TRecordRows rows(std::move(fields));
    if (!set.GetActive() || set.GetRecordCount() == 0)
        return rows;
    const std::vector<TParsingField*> accessors = FieldsOf(set, rows.data_->fields);
    Data& data = *rows.data_;
    data.rows.reserve(set.GetRecordCount());
    data.records.reserve(set.GetRecordCount());
    // The texts and the stored bytes are appended together, so rows[n] and records[n] describe the
    // same record. RereadChanged relies on that.
    set.ReadEach([&](int, std::string_view record) {
        rows.AppendRow(accessors);
        data.records.emplace_back(record);
    });
    return rows;
}

bool TRecordRows::RereadChanged(TMemoryParsing& set) {
    Data& data = *data_;
    const size_t count = static_cast<size_t>(std::max(set.GetRecordCount(), 0));
    // Rows from the moving constructor have no stored bytes and fail the size test. A use count
    // above 1 means that a copy exists, and its holder must go on seeing the old values.
    if (data_.use_count() != 1 || data.records.size() != data.rows.size() || count != data.rows.size() ||
        count == 0)
        return false;
    std::vector<int> changed;
    for (size_t r = 0; r < count; ++r)
        if (data.records[r] != set.StoredRecord(static_cast<int>(r)))
            changed.push_back(static_cast<int>(r));
    if (changed.empty())
        return true;
    // A derived value does not tell which columns it used, so all of them go. Key columns and
    // tables are dropped by column further down.
    data.derived.clear();
    const std::vector<TParsingField*> accessors = FieldsOf(set, data.fields);
    std::vector<bool> columnChanged(data.fields.size(), false);
    set.ReadEach(changed, [&](int n, std::string_view record) {
        std::vector<Cell>& row = data.rows[static_cast<size_t>(n)];
        std::string& kept = data.records[static_cast<size_t>(n)];
        // The old texts show which columns really changed: a record can differ only in bytes that
        // none of the read fields covers, and then every table can stay.
        const std::vector<Cell> before = row;
        // An exception past this point leaves the row half read: the caller drops the rows.
        kept.clear();
        FillRow(row, accessors);
        for (size_t c = 0; c < data.fields.size(); ++c) {
            // ReadAmounts does not run again for a column already flagged as read, so the new
            // amount must be worked out here. Other columns wait for their first use.
            if (data.amountsRead[c])
                ReadAmount(row[c]);
            if (row[c].text != before[c].text)
                columnChanged[c] = true;
        }
        // Stored last, so that the kept bytes stand for a row that was read completely.
        kept = record;
    });
    DropWorkedOutFrom(columnChanged);
    return true;
}

void TRecordRows::AppendRow(const std::vector<TParsingField*>& accessors) {
    FillRow(data_->rows.emplace_back(accessors.size()), accessors);
}

// The row must already have a cell for each accessor. The text is copied into the cell, since the
// view may point into scratch, which the next field reuses.
void TRecordRows::FillRow(std::vector<Cell>& row, const std::vector<TParsingField*>& accessors) {
    std::string scratch;
    for (size_t c = 0; c < accessors.size(); ++c) {
        Cell& cell = row[c];
        cell.text.assign(accessors[c]->GetAsStringView(scratch));
        std::string_view trimmed = TrimText(cell.text);
        // An offset is kept rather than a view, because the characters of a short string can move
        // with its cell when the rows grow.
        cell.trimBegin = static_cast<size_t>(trimmed.data() - cell.text.data());
        cell.trimLength = trimmed.size();
    }
}

void TRecordRows::ReadAmount(Cell& cell) {
    cell.amount = Currency::FromText(cell.text).value_or(Currency());
}

void TRecordRows::ReadAmounts(int column) const {
    // What GetAsCurrency gives for the same text.
    for (std::vector<Cell>& row : data_->rows)
        ReadAmount(row[static_cast<size_t>(column)]);
    // Set after the whole column is converted, so an exception leaves the column unread and the
    // next request starts over.
    data_->amountsRead[static_cast<size_t>(column)] = true;
}

// A name listed twice gives its first column.
int TRecordRows::Column(std::string_view name) const {
    const std::vector<std::string>& fields = data_->fields;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == name)
            return static_cast<int>(i);
    throw ECalculationError("未讀取的欄位 \"" + std::string(name) + "\".");
}

void CheckKeyValueCount(size_t keyFields, size_t keyValues) {
    if (keyFields != keyValues)
        throw ECalculationError("GetSUM: 錯誤的關鍵值欄位數");
}

Currency TCheckedSum::Value() const {
    if (overflow_)
        std::rethrow_exception(overflow_);
    return sum_;
}

namespace {

size_t HashText(std::string_view text) { return std::hash<std::string_view>()(text); }

// The order of the parts matters to the result. BuildTable and TKeyedSums must both start from 0
// and combine the hashes in key field order, or lookups would miss existing groups.
size_t CombineHashes(size_t seed, size_t hash) {
    return seed ^ (hash + 0x9e3779b97f4a7c15 + (seed << 6) + (seed >> 2));
}

// The distinct keys of some rows, numbered in the order they first occur and
// each kept as the first row that has it, found by hash in an open-addressed
// index; whether another row has the same key is told by the caller.
class TFirstRows {
public:
    // At least two slots for each row, rounded up to a power of two: 5 rows give 16 slots and the
    // mask 15. The index does not grow, so no more than `rows` keys may be added; the free slots
    // that remain are what ends the search in Slot.
    explicit TFirstRows(size_t rows) : slots_(std::bit_ceil(2 * rows), 0) {}

    // The number of the row's key, given its hash; a new key gets the next.
    template <typename SameKey> uint32_t Add(size_t hash, size_t row, SameKey sameKey) {
        const size_t slot = Slot(hash, sameKey);
        if (slots_[slot] == 0) {
            hashes_.push_back(hash);
            firstRows_.push_back(row);
            // Taken after the push, so the first key stores 1 and gets the number 0, and 0 remains
            // the mark of a free slot.
            slots_[slot] = static_cast<uint32_t>(firstRows_.size());
        }
        return slots_[slot] - 1;
    }
    // The number of the key with this hash that `sameKey` accepts, if any.
    template <typename SameKey> std::optional<uint32_t> Find(size_t hash, SameKey sameKey) const {
        const uint32_t entry = slots_[Slot(hash, sameKey)];
        return entry == 0 ? std::nullopt : std::optional<uint32_t>(entry - 1);
    }
    size_t Count() const { return firstRows_.size(); }

private:
    // The slot of the key, or the free slot where it belongs.
    template <typename SameKey> size_t Slot(size_t hash, SameKey sameKey) const {
        const size_t mask = slots_.size() - 1;
        size_t slot = hash & mask;
        // Steps to the next slot, wrapping at the end, until the key or a free slot turns up.
        // Comparing hashes first spares the call to sameKey for keys that differ there; equal
        // hashes alone prove nothing, so sameKey has the last word.
        while (slots_[slot] != 0 &&
               !(hashes_[slots_[slot] - 1] == hash && sameKey(firstRows_[slots_[slot] - 1])))
            slot = (slot + 1) & mask;
        return slot;
    }

    std::vector<uint32_t> slots_; // 1 + the key's number; 0 for a free slot
    std::vector<size_t> hashes_;
    std::vector<size_t> firstRows_;
};

} // namespace

// The sums of one field by one list of key fields: a key's sum is that of
// the rows whose key columns have the same texts as its first row.
struct TRecordRows::KeyedTable {
    std::vector<std::string> keyFields;
    std::string sumField;
    // Column numbers of keyFields, in the same order.
    std::vector<int> keys;
    TFirstRows groups;
    std::vector<TCheckedSum> sums; // by group

    // The order of the fields counts: the same fields in another order get a table of their own,
    // because the combined hash depends on it.
    bool IsFor(TTexts fields, std::string_view sum) const {
        return sumField == sum &&
               std::equal(keyFields.begin(), keyFields.end(), fields.begin(), fields.end());
    }
};

// Defined here, where KeyedTable is complete, because destroying the unique_ptrs to it needs the
// whole type.
TRecordRows::Data::~Data() = default;

// Runs after the changed rows are read again. With the fields IDN, KIND and AMT, a change in AMT
// alone drops the tables that sum or group by AMT and keeps the key columns of IDN and KIND. A
// TKeyedSums taken earlier may point to a dropped table and must be asked for anew.
void TRecordRows::DropWorkedOutFrom(const std::vector<bool>& columnChanged) {
    Data& data = *data_;
    // An emptied key column no longer has Count() text numbers, which makes KeyColumnOf work it
    // out again. The list itself is empty until a key column is first asked for.
    for (size_t c = 0; c < data.keyColumns.size(); ++c)
        if (columnChanged[c])
            data.keyColumns[c] = KeyColumn{};
    std::erase_if(data.tables, [&](const std::unique_ptr<KeyedTable>& table) {
        return columnChanged[static_cast<size_t>(Column(table->sumField))] ||
               std::any_of(table->keys.begin(), table->keys.end(),
                           [&](int key) { return columnChanged[static_cast<size_t>(key)]; });
    });
}

const TRecordRows::KeyColumn& TRecordRows::KeyColumnOf(int column) const {
    // Sized once for all fields, so the pointers that BuildTable collects stay valid while further
    // columns are worked out.
    if (data_->keyColumns.empty())
        data_->keyColumns.resize(data_->fields.size());
    KeyColumn& key = data_->keyColumns[static_cast<size_t>(column)];
    if (key.textIds.size() == Count())
        return key;
    KeyColumn read;
    read.hashes.resize(Count());
    read.textIds.resize(Count());
    // Equal trimmed texts get equal numbers, in order of first occurrence: "A", "B", "A" give 0,
    // 1, 0 and distinct 2.
    TFirstRows texts(Count());
    for (size_t r = 0; r < Count(); ++r) {
        const std::string_view text = Trimmed(r, column);
        read.hashes[r] = HashText(text);
        read.textIds[r] =
            texts.Add(read.hashes[r], r, [&](size_t first) { return Trimmed(first, column) == text; });
    }
    read.distinct = static_cast<uint32_t>(texts.Count());
    // Moved in when complete, so an exception on the way leaves the column marked as not worked
    // out.
    return key = std::move(read);
}

std::unique_ptr<TRecordRows::KeyedTable> TRecordRows::BuildTable(TTexts keyFields,
                                                                 std::string_view sumField) const {
    std::vector<const KeyColumn*> columns;
    std::vector<int> keys;
    for (std::string_view field : keyFields) {
        keys.push_back(Column(field));
        columns.push_back(&KeyColumnOf(keys.back()));
    }
    const int summed = Column(sumField);
    if (!data_->amountsRead[static_cast<size_t>(summed)])
        ReadAmounts(summed);
    auto table = std::make_unique<KeyedTable>(KeyedTable{{keyFields.begin(), keyFields.end()},
                                                         std::string(sumField),
                                                         std::move(keys),
                                                         TFirstRows(Count()),
                                                         {}});
    // Comparing text numbers replaces comparing texts: within one column equal numbers mean equal
    // trimmed texts.
    const auto addRow = [&](size_t r) {
        size_t hash = 0;
        for (const KeyColumn* column : columns)
            hash = CombineHashes(hash, column->hashes[r]);
        return table->groups.Add(hash, r, [&](size_t first) {
            return std::all_of(columns.begin(), columns.end(), [&](const KeyColumn* column) {
                return column->textIds[first] == column->textIds[r];
            });
        });
    };
    // A row's group: by the numbers of its key texts in a list of every
    // combination of them when there are few, by hash otherwise.
    const size_t limit = 4 * Count();
    // Dividing before multiplying avoids overflow, and limit + 1 stays as the mark for too many.
    // With 100 rows the limit is 400: 20 and 15 distinct texts give 300 combinations and the list
    // is used; 20 and 25 exceed it, since 20 > 400 / 25, and hashing is used. No distinct count is
    // 0, because SumsBy builds no table without rows.
    size_t combinations = 1;
    for (const KeyColumn* column : columns)
        combinations = combinations > limit / column->distinct ? limit + 1 : combinations * column->distinct;
    std::vector<uint32_t> groupOf(combinations <= limit ? combinations : 0); // 1 + the group; 0 for none yet
    for (size_t r = 0; r < Count(); ++r) {
        uint32_t group;
        if (groupOf.empty()) {
            group = addRow(r);
        } else {
            // The text numbers act as digits, each column's distinct count being the base, so
            // every combination has its own place. Numbers 3 and 7 with counts 20 and 15 give 3 *
            // 15 + 7 = 52.
            size_t combination = 0;
            for (const KeyColumn* column : columns)
                combination = combination * column->distinct + column->textIds[r];
            uint32_t& entry = groupOf[combination];
            // The first row of a combination still goes through addRow, because TKeyedSums later
            // finds the group by its hash. Further rows of the combination skip the hashing.
            if (entry == 0)
                entry = 1 + addRow(r);
            group = entry - 1;
        }
        // A new group gets the next number, so the sums grow by one at exactly that moment.
        if (group == table->sums.size())
            table->sums.emplace_back();
        // Amounts are added in row order, which decides whether and where a sum overflows. The
        // overflow stays in its own group and does not stop the build.
        table->sums[group].Add(data_->rows[r][summed].amount);
    }
    return table;
}

// The tables are held by pointer, so one already handed to a TKeyedSums stays where it is when the
// list grows.
const TRecordRows::KeyedTable& TRecordRows::Table(TTexts keyFields, std::string_view sumField) const {
    std::vector<std::unique_ptr<KeyedTable>>& tables = data_->tables;
    for (const std::unique_ptr<KeyedTable>& table : tables)
        if (table->IsFor(keyFields, sumField))
            return *table;
    // Built whole before it is kept: an error on the way leaves no table.
    std::unique_ptr<KeyedTable> built = BuildTable(keyFields, sumField);
    tables.push_back(std::move(built));
    return *tables.back();
}

TRecordRows::TKeyedSums TRecordRows::SumsBy(TTexts keyFields, std::string_view sumField) const {
    if (Count() == 0)
        return TKeyedSums(data_.get(), nullptr, keyFields.size());
    return TKeyedSums(data_.get(), &Table(keyFields, sumField), keyFields.size());
}

TRecordRows::TKeyedSums TRecordRows::SumsBy(std::initializer_list<std::string_view> keyFields,
                                            std::string_view sumField) const {
    return SumsBy(Texts(keyFields), sumField);
}

// The values are hashed and compared as given, without trimming, while the row texts are trimmed.
// An empty key list has a single group, the total of all rows.
Currency TRecordRows::TKeyedSums::operator()(TTexts values) const {
    CheckKeyValueCount(keyCount_, values.size());
    if (table_ == nullptr)
        return Currency();
    size_t hash = 0;
    for (std::string_view value : values)
        hash = CombineHashes(hash, HashText(value));
    const std::vector<int>& keys = table_->keys;
    // The values asked for have no text numbers, so here the texts themselves are compared with
    // those of the group's first row.
    const std::optional<uint32_t> group = table_->groups.Find(hash, [&](size_t first) {
        for (size_t k = 0; k < keys.size(); ++k)
            if (TrimmedCell(*data_, first, keys[k]) != values[k])
                return false;
        return true;
    });
    return group ? table_->sums[*group].Value() : Currency();
}

namespace {

// An open set with records (its fields found) that a read walks alike each time.
bool CanKeepRows(TMemoryParsing& set, const std::vector<TParsingField*>& fields) {
    // A read hook or another mode could give texts that the stored bytes do not determine, and
    // then comparing versions and bytes would not show that the rows are out of date.
    if (!set.Stream() || set.GetState() != dsBrowse || set.GetTextLineMode() || set.OnReadPlainText)
        return false;
    return std::none_of(fields.begin(), fields.end(),
                        [](const TParsingField* field) { return bool(field->Def().OnReadPlainText); });
}

} // namespace

void TRecordRowsCache::ReadLayout(const TMemoryParsing& set, const std::vector<TParsingField*>& fields,
                                  Layout& layout) {
    layout.recordLength = set.GetRecordLength();
    layout.fields.clear();
    for (const TParsingField* field : fields) {
        const TParsingFieldDef& def = field->Def();
        // The values go in by position and must follow the order of FieldLayout. An attribute that
        // affects how a text is read has to be in both, or rows read under the old setting would
        // pass as current.
        layout.fields.push_back({def.GetOffset(), def.GetSize(), def.GetFieldType(), def.GetAlignment(),
                                 def.GetFillChar(), def.GetAutoFilterFillChar(), def.GetPercision(),
                                 def.GetSignBit(), def.GetHideDot()});
    }
}

const TRecordRows* TRecordRowsCache::Peek(TMemoryParsing& set, const std::vector<std::string>& fields) {
    if (!set.GetActive() || set.GetRecordCount() == 0)
        return nullptr;
    const std::vector<TParsingField*> accessors = FieldsOf(set, fields);
    if (!CanKeepRows(set, accessors))
        return nullptr;
    ReadLayout(set, accessors, layout_);
    // An entry belongs to one set, by address, and to one exact list of fields, order included.
    auto entry = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& e) { return e.set == &set && e.fields == fields; });
    // Worked out before a new entry is inserted, so that a new entry counts as having another
    // layout and gets a full read.
    const bool sameLayout = entry != entries_.end() && entry->layout == layout_;
    // Inserting can move the entries, so a pointer returned by an earlier Peek must not be used
    // after a later Peek or Read.
    if (entry == entries_.end())
        entry = entries_.insert(entries_.end(), Entry{&set, fields, 0, {}, {}, {}});
    else if (sameLayout && entry->version == set.Stream()->Version() &&
             entry->deleted == set.DeletedList().All())
        return &entry->rows;
    try {
        // Rows nobody else holds are read again where their records changed.
        if (!sameLayout || !entry->rows.RereadChanged(set))
            entry->rows = TRecordRows::ReadQuietly(set, fields);
    } catch (...) {
        // The rows may be half read, so the entry goes and the next call starts from nothing.
        entries_.erase(entry);
        throw;
    }
    // Noted after the read has succeeded, so that the entry never claims a state its rows do not
    // have.
    entry->version = set.Stream()->Version();
    entry->deleted = set.DeletedList().All();
    entry->layout = layout_;
    return &entry->rows;
}

TRecordRows TRecordRowsCache::Read(TMemoryParsing& set, std::vector<std::string> fields) {
    const TRecordRows* kept = Peek(set, fields);
    if (!kept)
        return TRecordRows(set, std::move(fields));
    // Peek moved nothing, so the moves of a normal read are made here.
    WalkRecords(set);
    // The copy shares the rows. While the caller holds it, a change in the set leads to a new read
    // instead of altering the caller's values.
    return *kept;
}

Currency GetSUM(const TRecordRows& rows, TTexts keyFields, std::string_view sumField, TTexts keyValues) {
    // Checked before SumsBy, so a wrong number of values raises before any table is built or field
    // looked for.
    CheckKeyValueCount(keyFields.size(), keyValues.size());
    return rows.SumsBy(keyFields, sumField)(keyValues);
}
