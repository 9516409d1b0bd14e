#include "returndata/RecordRows.h"

#include "returndata/CalcRecordAccess.h"

#include <algorithm>

namespace {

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

TRecordRows::TRecordRows(TMemoryParsing& set, std::vector<std::string> fields) : TRecordRows(std::move(fields)) {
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
    set.ReadEach([&](int, std::string_view record) {
        rows.AppendRow(accessors);
        data.records.emplace_back(record);
    });
    return rows;
}

bool TRecordRows::RereadChanged(TMemoryParsing& set) {
    Data& data = *data_;
    const size_t count = static_cast<size_t>(std::max(set.GetRecordCount(), 0));
    if (data_.use_count() != 1 || data.records.size() != data.rows.size() || count != data.rows.size() ||
        count == 0)
        return false;
    std::vector<int> changed;
    for (size_t r = 0; r < count; ++r)
        if (data.records[r] != set.StoredRecord(static_cast<int>(r)))
            changed.push_back(static_cast<int>(r));
    if (changed.empty())
        return true;
    data.sums.clear();
    data.derived.clear();
    const std::vector<TParsingField*> accessors = FieldsOf(set, data.fields);
    set.ReadEach(changed, [&](int n, std::string_view record) {
        const size_t r = static_cast<size_t>(n);
        // An exception past this point leaves the row half read: the caller drops the rows.
        data.records[r].clear();
        FillRow(data.rows[r], accessors);
        for (size_t c = 0; c < data.fields.size(); ++c)
            if (data.amountsRead[c])
                ReadAmount(data.rows[r][c]);
        data.records[r] = record;
    });
    return true;
}

void TRecordRows::AppendRow(const std::vector<TParsingField*>& accessors) {
    FillRow(data_->rows.emplace_back(accessors.size()), accessors);
}

void TRecordRows::FillRow(std::vector<Cell>& row, const std::vector<TParsingField*>& accessors) {
    for (size_t c = 0; c < accessors.size(); ++c) {
        Cell& cell = row[c];
        cell.text = accessors[c]->GetAsString();
        std::string_view trimmed = TrimText(cell.text);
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
    data_->amountsRead[static_cast<size_t>(column)] = true;
}

int TRecordRows::Column(std::string_view name) const {
    const std::vector<std::string>& fields = data_->fields;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == name)
            return static_cast<int>(i);
    throw ECalculationError("未讀取的欄位 \"" + std::string(name) + "\".");
}

void TRecordRows::AppendKey(std::string& key, std::string_view value) {
    // Record texts end at their first NUL, so a NUL after each value keeps
    // the values apart.
    key += value;
    key += '\0';
}

Currency TRecordRows::KeyedSum(const std::vector<int>& keys, int summed,
                               const std::vector<std::string>& values) const {
    std::vector<KeyedSums>& tables = data_->sums;
    auto entry = std::find_if(tables.begin(), tables.end(), [&](const KeyedSums& table) {
        return table.summed == summed && table.keys == keys;
    });
    const bool fresh = entry == tables.end();
    if (fresh)
        entry = tables.insert(tables.end(), KeyedSums{keys, summed, {}});
    std::unordered_map<std::string, Currency>& sums = entry->sums;
    if (fresh) {
        sums.reserve(Count());
        std::string key;
        for (size_t r = 0; r < Count(); ++r) {
            key.clear();
            for (int column : keys)
                AppendKey(key, Trimmed(r, column));
            sums[key] += Amount(r, summed);
        }
    }
    std::string key;
    for (const std::string& value : values)
        AppendKey(key, value);
    const auto found = sums.find(key);
    return found == sums.end() ? Currency() : found->second;
}

namespace {

// An open set with records (its fields found) that a read walks alike each time.
bool CanKeepRows(TMemoryParsing& set, const std::vector<TParsingField*>& fields) {
    if (!set.Stream() || set.GetState() != dsBrowse || set.GetTextLineMode() || set.OnReadPlainText)
        return false;
    return std::none_of(fields.begin(), fields.end(),
                        [](const TParsingField* field) { return bool(field->Def().OnReadPlainText); });
}

} // namespace

const TRecordRows* TRecordRowsCache::Peek(TMemoryParsing& set, const std::vector<std::string>& fields) {
    if (!set.GetActive() || set.GetRecordCount() == 0 || !CanKeepRows(set, FieldsOf(set, fields)))
        return nullptr;
    auto entry = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& e) { return e.set == &set && e.fields == fields; });
    if (entry == entries_.end())
        entry = entries_.insert(entries_.end(), Entry{&set, fields, 0, {}, {}});
    else if (entry->version == set.Stream()->Version() && entry->deleted == set.DeletedList().All())
        return &entry->rows;
    try {
        // Rows nobody else holds are read again where their records changed.
        if (!entry->rows.RereadChanged(set))
            entry->rows = TRecordRows::ReadQuietly(set, fields);
    } catch (...) {
        entries_.erase(entry);
        throw;
    }
    entry->version = set.Stream()->Version();
    entry->deleted = set.DeletedList().All();
    return &entry->rows;
}

TRecordRows TRecordRowsCache::Read(TMemoryParsing& set, std::vector<std::string> fields) {
    const TRecordRows* kept = Peek(set, fields);
    if (!kept)
        return TRecordRows(set, std::move(fields));
    WalkRecords(set);
    return *kept;
}

Currency GetSUM(const TRecordRows& rows, const std::vector<std::string>& keyFields, std::string_view sumField,
                const std::vector<std::string>& keyValues) {
    if (keyFields.size() != keyValues.size())
        throw ECalculationError("GetSUM: 錯誤的關鍵值欄位數");
    if (rows.Count() == 0)
        return Currency();
    std::vector<int> keys;
    keys.reserve(keyFields.size());
    for (const std::string& name : keyFields)
        keys.push_back(rows.Column(name));
    return rows.KeyedSum(keys, rows.Column(sumField), keyValues);
}
