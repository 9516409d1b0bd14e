#pragma once
// What the record writers of the return record file share: copying fields
// of the main data module's record sets into the record being written, and
// walking a record set.
#include "recordmodel/DataParsing.h"
#include "recordmodel/RecordParsing.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace zvrio_write {

// The field of the set, as text.
inline std::string From(const TCustomInfoParsing& set, std::string_view field) {
    return const_cast<TCustomInfoParsing&>(set).GetFieldAsString(field);
}

inline void Put(TRecordParsing& record, std::string_view field, std::string_view text) {
    record.SetFieldAsString(field, text);
}

// Each named field copied from the field of the same name.
inline void CopySame(TRecordParsing& record, const TCustomInfoParsing& set,
                     std::initializer_list<std::string_view> fields) {
    std::string scratch;
    for (std::string_view field : fields)
        record.FieldByName(field).SetAsString(set.FieldByName(field).GetAsStringView(scratch));
}

// Each record field copied from the set field paired with it.
inline void CopyPairs(TRecordParsing& record, const TCustomInfoParsing& set,
                      std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
    std::string scratch;
    for (auto [to, from] : pairs)
        record.FieldByName(to).SetAsString(set.FieldByName(from).GetAsStringView(scratch));
}

// Calls `each` on every record of the set, first to last, that record current.
template <class F>
void ForEachRecord(TMemoryParsing& set, F each) {
    for (int n = 0; n < set.GetRecordCount(); ++n) {
        set.MoveTo(n);
        each();
    }
}

} // namespace zvrio_write
