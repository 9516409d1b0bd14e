#pragma once
// What the readers of record files share: fields of a read record as text,
// copies into the record sets of the return, records that are posted also
// when an exception leaves their filling, and automatic layout switching
// for the time of one read.
#include "helpers/Cp950.h"
#include "helpers/ZVRLib.h"
#include "recordmodel/DataParsing.h"
#include "recordmodel/ParsingFiles.h"
#include "recordmodel/RecordParsing.h"
#include "recordmodel/RecordText.h"
#include "returndata/CalcRecordAccess.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zvrio_read {

inline std::string Field(const TRecordParsing& record, std::string_view name) {
    return record.GetFieldAsString(name);
}

inline std::string Trimmed(const TRecordParsing& record, std::string_view name) {
    return std::string(TrimBlanks(Field(record, name)));
}

// The first `size` bytes of a text, never half of a two-byte character.
inline std::string Cp950Left(std::string_view text, size_t size) {
    return std::string(text.substr(0, Cp950FittingLength(text, size)));
}

inline bool IsDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

inline bool Contains(std::initializer_list<std::string_view> names, std::string_view name) {
    for (std::string_view n : names)
        if (n == name)
            return true;
    return false;
}

// The fields of a record whose name a set's layout has too (letter case
// aside), RecordID left out, in the record's order with the set's field of
// each; found once for each pair of layouts (a layout number is never given
// twice, a rename renews the name generation).
struct TSameNamedField {
    TParsingField* from;
    TParsingField* to;
};

inline const std::vector<TSameNamedField>& SameNamedFields(TParsingFields& from, TParsingFields& to) {
    struct TKept {
        uint64_t from, to, names;
        std::vector<TSameNamedField> fields;
    };
    static std::vector<TKept> kept;
    const uint64_t names = TParsingFieldDef::NameGeneration();
    for (const TKept& k : kept)
        if (k.from == from.LayoutId() && k.to == to.LayoutId() && k.names == names)
            return k.fields;
    // Pairs of layouts that are gone are never asked for again.
    if (kept.size() >= 64)
        kept.clear();
    TKept& k = kept.emplace_back(TKept{from.LayoutId(), to.LayoutId(), names, {}});
    for (int i = 0; i < from.GetCount(); ++i) {
        TParsingField& field = from.GetField(i);
        if (field.GetFieldName() == "RecordID")
            continue;
        if (TParsingField* same = to.FindField(field.GetFieldName()))
            k.fields.push_back({&field, same});
    }
    return k.fields;
}

// Copies every field of the record whose name the target has too (letter
// case aside), except RecordID and the names given.
inline void CopySameNamed(const TRecordParsing& record, TMemoryParsing& target,
                          std::initializer_list<std::string_view> except = {}) {
    std::string scratch;
    for (const TSameNamedField& same :
         SameNamedFields(const_cast<TRecordParsing&>(record).Fields(), target.Fields()))
        if (!Contains(except, same.from->GetFieldName()))
            same.to->SetAsString(same.from->GetAsStringView(scratch));
}

inline void Put(TMemoryParsing& target, std::string_view name, std::string_view text) {
    target.SetFieldAsString(name, text);
}

// An integer field: the number, or empty for a blank record field.
inline void PutInteger(TMemoryParsing& target, std::string_view name, const TRecordParsing& record,
                       std::string_view from) {
    std::string text = Trimmed(record, from);
    if (text.empty())
        Put(target, name, "");
    else
        target.FieldByName(name).SetAsInteger(TextToIntDef0(text));
}

constexpr size_t RentKeyDigits = 3;
constexpr int UnknownRentKey = 999;

// The last three bytes of a rental item's name cut off as its key; 999 when
// they are no number.
inline void CutRentKey(std::string& losn, int& key) {
    const size_t cut = std::min(losn.size(), RentKeyDigits);
    const std::string digits = losn.substr(losn.size() - cut);
    key = IsDigits(digits) && cut == RentKeyDigits ? TextToIntDef0(digits) : UnknownRentKey;
    losn.resize(losn.size() - cut);
}

// ---- editing records: each is posted also when an exception leaves ----

class TAppendedRecord {
public:
    explicit TAppendedRecord(TMemoryParsing& set) : set_(set) { set_.Append(); }
    ~TAppendedRecord() {
        if (!posted_)
            try {
                set_.Post();
            } catch (...) {
                // The exception that is leaving matters more.
            }
    }
    TAppendedRecord(const TAppendedRecord&) = delete;
    TAppendedRecord& operator=(const TAppendedRecord&) = delete;
    void Post() {
        posted_ = true;
        set_.Post();
    }

private:
    TMemoryParsing& set_;
    bool posted_ = false;
};

// Automatic layout switching for the time of one load.
class TAutoRedirect {
public:
    explicit TAutoRedirect(TFileDynaMultiParsing& file) : file_(file) { file_.SetAutoRedirect(true); }
    ~TAutoRedirect() { file_.SetAutoRedirect(false); }
    TAutoRedirect(const TAutoRedirect&) = delete;
    TAutoRedirect& operator=(const TAutoRedirect&) = delete;

private:
    TFileDynaMultiParsing& file_;
};

inline void FirstOfEach(std::initializer_list<TMemoryParsing*> sets) {
    for (TMemoryParsing* set : sets)
        set->First();
}

} // namespace zvrio_read
