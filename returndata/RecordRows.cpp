#include "returndata/RecordRows.h"

#include "returndata/CalcRecordAccess.h"

TRecordRows::TRecordRows(TMemoryParsing& set, std::vector<std::string> fields) : fields_(std::move(fields)) {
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
            cell.amount = accessors[c]->GetAsCurrency();
        }
    }
}

int TRecordRows::Column(std::string_view name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == name)
            return static_cast<int>(i);
    throw ECalculationError("未讀取的欄位 \"" + std::string(name) + "\".");
}

Currency GetSUM(const TRecordRows& rows, const std::vector<std::string>& keyFields, std::string_view sumField,
                const std::vector<std::string>& keyValues) {
    if (keyFields.size() != keyValues.size())
        throw ECalculationError("GetSUM: 錯誤的關鍵值欄位數");
    std::vector<int> keys;
    keys.reserve(keyFields.size());
    for (const std::string& name : keyFields)
        keys.push_back(rows.Column(name));
    const int summed = rows.Column(sumField);
    Currency sum;
    for (size_t r = 0; r < rows.Count(); ++r) {
        bool match = true;
        for (size_t k = 0; k < keys.size() && match; ++k)
            match = rows.Trimmed(r, keys[k]) == keyValues[k];
        if (match)
            sum += rows.Amount(r, summed);
    }
    return sum;
}
