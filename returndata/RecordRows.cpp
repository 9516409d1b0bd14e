#include "returndata/RecordRows.h"

#include "returndata/CalcRecordAccess.h"

#include <algorithm>

TRecordRows::TRecordRows(TMemoryParsing& set, std::vector<std::string> fields)
    : fields_(std::move(fields)), amountsRead_(fields_.size(), false) {
    if (!set.GetActive() || set.GetRecordCount() == 0)
        return;
    std::vector<TParsingField*> accessors;
    for (const std::string& name : fields_)
        accessors.push_back(&set.FieldByName(name));
    TKeepRecNo keep(set);
    rows_.reserve(set.GetRecordCount());
    for (int i = 0; i < set.GetRecordCount(); ++i) {
        set.MoveTo(i);
        std::vector<Cell>& row = rows_.emplace_back(accessors.size());
        for (size_t c = 0; c < accessors.size(); ++c) {
            Cell& cell = row[c];
            cell.text = accessors[c]->GetAsString();
            std::string_view trimmed = TrimText(cell.text);
            cell.trimBegin = static_cast<size_t>(trimmed.data() - cell.text.data());
            cell.trimLength = trimmed.size();
        }
    }
}

void TRecordRows::ReadAmounts(int column) const {
    // What GetAsCurrency gives for the same text.
    for (std::vector<Cell>& row : rows_) {
        Cell& cell = row[static_cast<size_t>(column)];
        cell.amount = Currency::FromText(cell.text).value_or(Currency());
    }
    amountsRead_[static_cast<size_t>(column)] = true;
}

int TRecordRows::Column(std::string_view name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == name)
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
    auto entry = std::find_if(sums_.begin(), sums_.end(), [&](const KeyedSums& table) {
        return table.summed == summed && table.keys == keys;
    });
    const bool fresh = entry == sums_.end();
    if (fresh)
        entry = sums_.insert(sums_.end(), KeyedSums{keys, summed, {}});
    std::unordered_map<std::string, Currency>& sums = entry->sums;
    if (fresh) {
        sums.reserve(rows_.size());
        std::string key;
        for (size_t r = 0; r < rows_.size(); ++r) {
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
