/*
 * Keeps fixed-length text records in a stream and offers the current one in a record buffer that
 * the fields work on. TCustomInfoParsing holds the buffer, the field layout and the notices to a
 * bound panel; TStreamParsing carries text between that buffer and a TRecordStream; TMemoryParsing
 * supplies the memory stream and adds sorting, searching and file loading. A change checks the
 * busy flag and the open state, acts on the record stream, reloads the buffer and only then
 * notifies. On a closed stream set, moves do nothing while Append, Edit, Delete and Post throw.
 */
#include "recordmodel/DataParsing.h"

#include "helpers/LogUtil.h"
#include "helpers/UserInterface.h"
#include "recordmodel/ParsingFiles.h"
#include "recordmodel/RecordText.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

constexpr const char* kNotActiveText = "尚未啟動StreamParsing!";
constexpr const char* kOpenFailedText = "無法開啟記憶體空間.";
constexpr const char* kBusyText = "資料集正在排序並處理畫面訊息, 不可同時變更此資料集.";

// Sets a flag for the lifetime of the scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    // Sets false, not the earlier value, so scopes on one flag must not nest; CheckNotBusy at the
    // top of Sort sees to that.
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

} // namespace

// ---- TCustomInfoParsing ----

TCustomInfoParsing::TCustomInfoParsing()
    : fieldDefs_(this), fields_(std::make_unique<TParsingFields>(*this, fieldDefs_)) {}

TCustomInfoParsing::~TCustomInfoParsing() {
    // The pointer is cleared before the call, so a notice raised while the panel handles it finds
    // no panel.
    if (TParsingListener* panel = std::exchange(panel_, nullptr))
        panel->ParsingDestroyed(*this);
}

void TCustomInfoParsing::LoadFormat(const RecordFormatDecl& format) {
    // The layouts are replaced as a whole, so none is renamed; unnamed ones
    // take the new format name.
    std::string previous = std::exchange(recordFormatName_, std::string(format.name));
    try {
        fieldDefs_.LoadFromDecl(format.fields);
    } catch (...) {
        // The name had to change before loading, as unnamed layouts take it; a failed load
        // therefore puts the old one back.
        recordFormatName_ = std::move(previous);
        throw;
    }
}

void TCustomInfoParsing::SetRecordFormatName(const std::string& name) {
    if (name == recordFormatName_)
        return;
    std::string oldPrefix = recordFormatName_ + "_";
    // Only names that begin with the old format name and an underscore change, and the new suffix
    // is the position in the list: going from "R" to "S", the layout at index 2 becomes "S_2".
    // Other names stay.
    for (int i = 0; i < fieldDefs_.Count(); ++i) {
        TParsingFieldDef& def = fieldDefs_.GetItem(i);
        if (def.GetFieldName().starts_with(oldPrefix))
            def.SetFieldName(name + "_" + std::to_string(i));
    }
    recordFormatName_ = name;
}

void TCustomInfoParsing::FieldDefsChanged() {
    // fields_ is built after fieldDefs_ in the constructor, hence the test for null.
    if (fields_)
        fields_->Rebuild();
    // Resizing keeps the leading bytes and fills any growth with NUL. The cached text length may
    // no longer fit, so it is dropped and counted again when needed.
    if (hasBuffer_)
        recordBuffer_.resize(GetRecordLength(), '\0');
    textLengthKnown_ = false;
    RecordChanged();
}

void TCustomInfoParsing::AllocateRecordBuffer() {
    recordBuffer_.assign(GetRecordLength(), '\0');
    textLengthKnown_ = false;
    // A separate flag, because a layout of length 0 gives an empty buffer that still counts as
    // allocated.
    hasBuffer_ = true;
    RecordChanged();
}

void TCustomInfoParsing::ReleaseRecordBuffer() {
    recordBuffer_.clear();
    // clear() alone may keep the memory.
    recordBuffer_.shrink_to_fit();
    textLengthKnown_ = false;
    hasBuffer_ = false;
    RecordChanged();
}

// Text longer than the buffer is cut and shorter text is followed by NULs: 4 characters in a
// buffer of 10 leave 6 NULs and a text length of 4. The text must hold no NUL, since its size is
// taken as the text length without counting.
void TCustomInfoParsing::StoreText(std::string_view text) {
    if (!hasBuffer_)
        return;
    size_t n = std::min(text.size(), recordBuffer_.size());
    // The same whole record loaded again (after its own Post, or a move back
    // to it) leaves the buffer, and what was read from it, as it is.
    if (n == recordBuffer_.size() && TextLength() == n && std::memcmp(recordBuffer_.data(), text.data(), n) == 0)
        return;
    if (n > 0)
        std::memcpy(recordBuffer_.data(), text.data(), n);
    std::fill(recordBuffer_.begin() + static_cast<std::ptrdiff_t>(n), recordBuffer_.end(), '\0');
    // The copied bytes hold no NUL and the rest is NUL.
    textLength_ = n;
    textLengthKnown_ = true;
    RecordChanged();
}

// The length and its known flag travel with the bytes, so nothing has to be counted again. Used by
// ReadEach to put the current record back.
void TCustomInfoParsing::RestoreRecordBuffer(TSavedRecordBuffer saved) {
    recordBuffer_ = std::move(saved.bytes);
    textLength_ = saved.textLength;
    textLengthKnown_ = saved.textLengthKnown;
    RecordChanged();
}

// Const because it only fills the cached length, which later calls reuse until the buffer changes.
void TCustomInfoParsing::CountTextLength() const {
    textLength_ = TextUpToNul(recordBuffer_).size();
    textLengthKnown_ = true;
}

void TCustomInfoParsing::CheckNotBusy() const {
    if (busy_)
        throw EParsingBusy(kBusyText);
}

// The handler works on a copy, so what it does to the text for reading never reaches the record
// buffer.
std::string TCustomInfoParsing::GetPlainText() {
    std::string text = hasBuffer_ ? recordBuffer_.substr(0, TextLength()) : std::string();
    if (OnReadPlainText)
        OnReadPlainText(*this, text);
    return text;
}

// Reads without copying. nullopt means that a handler may alter the text and GetPlainText has to
// be used; an empty view means there is no buffer. The view points into the buffer and holds only
// until that changes.
std::optional<std::string_view> TCustomInfoParsing::PlainTextView(size_t limit) const {
    if (OnReadPlainText)
        return std::nullopt;
    if (!hasBuffer_)
        return std::string_view();
    return std::string_view(recordBuffer_.data(), std::min(TextLength(), limit));
}

void TCustomInfoParsing::SetPlainText(std::string_view text) {
    if (!OnWritePlainText) {
        StoreRecordText(text);
        return;
    }
    std::string changed(text);
    OnWritePlainText(*this, changed);
    StoreRecordText(changed);
}

// Overwrites part of a full record without passing the whole text through StoreRecordText. False
// means nothing was written and the caller has to store the text another way.
bool TCustomInfoParsing::StoreInPlace(size_t offset, std::string_view bytes) {
    // Offset is tested before it is subtracted, since the unsigned difference would wrap. In a
    // record of 10, offset 8 leaves room for 2 bytes, so 3 are refused.
    if (OnReadPlainText || OnWritePlainText || !hasBuffer_ ||
        recordBuffer_.size() != fieldDefs_.RecordLength() || TextLength() != recordBuffer_.size() ||
        offset > recordBuffer_.size() || bytes.size() > recordBuffer_.size() - offset)
        return false;
    // The whole text is free of NUL, so bytes equal to it hold none either.
    if (bytes.empty() || std::memcmp(recordBuffer_.data() + offset, bytes.data(), bytes.size()) == 0)
        return true;
    RecordChanged();
    std::memcpy(recordBuffer_.data() + offset, bytes.data(), bytes.size());
    // As StoreRecordText: the text ends at its first NUL, the rest is NUL.
    if (size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
        // With offset 4 and the first NUL at place 2 of the bytes, the text ends at 6 and
        // everything from there on becomes NUL.
        std::fill(recordBuffer_.begin() + static_cast<std::ptrdiff_t>(offset + nul), recordBuffer_.end(),
                  '\0');
        textLength_ = offset + nul;
    }
    return true;
}

void TCustomInfoParsing::Notify(uint32_t message) {
    if (!panel_ || panel_->IsBeingDestroyed())
        return;
    // A panel's failure must not reach the record set's caller; it is logged.
    try {
        panel_->ParsingNotify(message, *this);
    } catch (const std::exception& e) {
        AppendActionLog("資料集" + recordFormatName_ + "通知畫面失敗: " + e.what());
    } catch (...) {
        AppendActionLog("資料集" + recordFormatName_ + "通知畫面失敗: 未知的錯誤");
    }
}

// The fields are formatted before the notices go out, so the panel reads the finished text.
void TCustomInfoParsing::NotifyChangedData() {
    FormatRecord();
    NotifyDataChanged();
    NotifyRecordChanged();
}

void TCustomInfoParsing::Open() {
    NotifyChangedData();
}
void TCustomInfoParsing::Close() {
    NotifyChangedData();
}
void TCustomInfoParsing::Append() {
    NotifyChangedData();
}
void TCustomInfoParsing::Delete() {
    NotifyChangedData();
}
void TCustomInfoParsing::Edit() {
    NotifyChangedData();
}
void TCustomInfoParsing::Post() {
    NotifyChangedData();
}

// A move changes which record is current but not the data, so it sends only the record notice.
void TCustomInfoParsing::NotifyMoved() {
    FormatRecord();
    NotifyRecordChanged();
}

void TCustomInfoParsing::First() {
    NotifyMoved();
}
void TCustomInfoParsing::Last() {
    NotifyMoved();
}
void TCustomInfoParsing::Next() {
    NotifyMoved();
}
void TCustomInfoParsing::Prior() {
    NotifyMoved();
}

// Unlike the other operations it does not format the record, which leaves the text as it stands.
void TCustomInfoParsing::Cancel() {
    NotifyDataChanged();
    NotifyRecordChanged();
}

// A layout without fields counts as empty.
bool TCustomInfoParsing::IsEmptyRecord() {
    for (int i = 0; i < fields_->GetCount(); ++i)
        if (!fields_->GetField(i).IsEmpty())
            return false;
    return true;
}

void TCustomInfoParsing::ClearFields() {
    fields_->ClearAll();
}

void TCustomInfoParsing::FormatRecord() {
    fields_->FormatAll();
}

// ---- TStreamParsing ----

TStreamParsing::~TStreamParsing() {
    DropStream();
}

// Also runs from the destructor, so nothing may be thrown out of it. A pending edit or insert is
// cancelled before the stream is taken away.
void TStreamParsing::DropStream() {
    try {
        if (recordStream_.GetState() == dsEdit || recordStream_.GetState() == dsInsert)
            recordStream_.Cancel();
        recordStream_.SetStream(nullptr);
    } catch (...) {
        // Cancel brings the state back to browse whatever happens, so the
        // stream is detached by now.
    }
    // Freed only after detaching, because the record stream holds a bare pointer to it.
    stream_.reset();
    ReleaseRecordBuffer();
}

// Ignored while the set is open; the mode has to be chosen before Open.
void TStreamParsing::SetReadOnly(bool value) {
    if (!GetActive())
        recordStream_.SetReadOnly(value);
}

void TStreamParsing::SetTextLineMode(bool value) {
    if (!GetActive())
        recordStream_.SetTextLineMode(value);
}

void TStreamParsing::CheckActive() const {
    if (!GetActive())
        throw EParsingError(kNotActiveText);
}

void TStreamParsing::SetActive(bool value) {
    CheckNotBusy();
    if (value)
        Open();
    else
        Close();
    // Sent even when the set was already in the wanted state and Open or Close returned at once.
    NotifyDataChanged();
    NotifyRecordChanged();
}

void TStreamParsing::LoadRecord() {
    CheckActive();
    // Straight from the stream where the record stream has not copied the record yet.
    StoreText(recordStream_.BufferText());
}

// Shared path for Append, Delete and Edit, with the record stream's operation passed as a member
// pointer. LoadRecord follows ClearFields so that the buffer ends up as the record stream has it.
void TStreamParsing::Change(void (TRecordStream::*change)(), bool clearFields) {
    CheckNotBusy();
    CheckActive();
    (recordStream_.*change)();
    if (clearFields)
        ClearFields();
    LoadRecord();
    NotifyDataChanged();
    NotifyRecordChanged();
}

void TStreamParsing::Append() {
    Change(&TRecordStream::Append, true);
}
void TStreamParsing::Delete() {
    Change(&TRecordStream::Delete, false);
}
void TStreamParsing::Edit() {
    Change(&TRecordStream::Edit, false);
}

// No busy check here: moving changes no records, and handlers may do it while a sort processes
// events.
void TStreamParsing::Move(void (TRecordStream::*move)()) {
    if (!GetActive())
        return;
    (recordStream_.*move)();
    LoadRecord();
    NotifyRecordChanged();
}

void TStreamParsing::First() {
    Move(&TRecordStream::First);
}
void TStreamParsing::Last() {
    Move(&TRecordStream::Last);
}
void TStreamParsing::Next() {
    Move(&TRecordStream::Next);
}
void TStreamParsing::Prior() {
    Move(&TRecordStream::Prior);
}

void TStreamParsing::MoveTo(int n) {
    if (!GetActive())
        return;
    recordStream_.MoveTo(n);
    LoadRecord();
    NotifyRecordChanged();
}

// Leaves the record stream as if it had stepped through each record from one to the other, but
// loads and notifies only for the last. From 2 to 5 among 10 records takes one Reposition(2) and
// then MoveTo(5).
void TStreamParsing::PassOver(int from, int to) {
    if (!GetActive())
        return;
    const int step = from <= to ? 1 : -1;
    const int count = GetRecordCount();
    if (from < 0 || from >= count || to < 0 || to >= count) {
        // With an end outside the records each step counts: from 8 to 11 among 10 records
        // repositions to 8, 9 and 10 before the move to 11.
        for (int n = from; n != to; n += step)
            recordStream_.Reposition(n);
    } else if (from != to) {
        // Between live records a step forward only clears BOF and a step back
        // only sets EOF by the record reached, so the steps between `from`
        // and `to` leave nothing that the move to `to` does not set again.
        recordStream_.Reposition(from);
    }
    MoveTo(to);
}

void TStreamParsing::ReadEach(const std::function<void(int n, std::string_view record)>& read) {
    // The count is held at 0 or more before the cast, which would turn a negative one into a huge
    // size.
    std::vector<int> all(static_cast<size_t>(std::max(GetRecordCount(), 0)));
    std::iota(all.begin(), all.end(), 0);
    ReadEach(all, read);
}

void TStreamParsing::ReadEach(const std::vector<int>& records,
                              const std::function<void(int n, std::string_view record)>& read) {
    if (!GetActive())
        return;
    // Puts the current record back when the loop ends, also when the callback throws.
    struct TPutBack {
        TStreamParsing& set;
        TSavedRecordBuffer saved;
        ~TPutBack() { set.RestoreRecordBuffer(std::move(saved)); }
    } putBack{*this, SaveRecordBuffer()};
    // Declared outside the loop to reuse its memory. The view given to the callback may point into
    // it, so it must not be kept beyond the call.
    std::string copy;
    for (int n : records) {
        // A whole record is read where the stream holds it; a short last one
        // is completed with NULs as a move would.
        std::string_view record = recordStream_.StoredRecord(n);
        if (record.size() != recordStream_.GetRecordLength()) {
            recordStream_.ReadRecordInto(n, copy);
            record = copy;
        }
        // Stored before the callback runs, so the callback can use the fields of this record as
        // well as its raw text.
        StoreRecordText(record);
        read(n, record);
    }
}

void TStreamParsing::Post() {
    CheckNotBusy();
    CheckActive();
    FormatRecord();
    // The record stream's buffer := the record text, the rest NUL; the copy
    // of the record it may wait for is not needed.
    recordStream_.ClearBuffer();
    std::string& target = recordStream_.Buffer();
    const std::string_view source = RecordText();
    // The shorter of the two sizes, so neither buffer is overrun if the lengths differ.
    const size_t n = std::min(source.size(), target.size());
    if (n > 0)
        std::memcpy(target.data(), source.data(), n);
    recordStream_.Post();
    // Loaded again because the record stream decides which record is current after a post.
    LoadRecord();
    NotifyDataChanged();
    NotifyRecordChanged();
}

void TStreamParsing::Cancel() {
    if (!GetActive())
        return;
    CheckNotBusy();
    recordStream_.Cancel();
    LoadRecord();
    NotifyDataChanged();
    NotifyRecordChanged();
}

void TStreamParsing::Pack() {
    // With nothing deleted the busy state does not matter, so the call passes even during a sort.
    if (recordStream_.DeletedList().Count() > 0)
        CheckNotBusy();
    recordStream_.Pack();
}

// ---- TMemoryParsing ----

// The records go with the set: no pack, sort or notice for them any more
// (a panel unbinds itself before the set goes, and no pending events run
// while the program ends).
TMemoryParsing::~TMemoryParsing() {
    ReleaseMemory();
}

void TMemoryParsing::FieldDefsChanged() {
    TStreamParsing::FieldDefsChanged();
    // The sort keys rest on field offsets and sizes, so what the sorter remembers no longer holds.
    sorter_.Invalidate();
}

void TMemoryParsing::ReleaseMemory() {
    DropStream();
    sorter_.Invalidate();
}

void TMemoryParsing::Open() {
    if (GetActive())
        return;
    CheckNotBusy();
    try {
        uint32_t length = GetRecordLength();
        // The record stream takes a 16-bit length; 65536 would be cut to 0 by the cast below.
        if (length > UINT16_MAX)
            throw EParsingError(kOpenFailedText);
        AllocateRecordBuffer();
        stream_ = std::make_unique<TMemoryStream>();
        sorter_.Invalidate();
        recordStream_.SetRecordLength(static_cast<uint16_t>(length));
        recordStream_.SetStream(stream_.get());
        First();
        LoadRecord();
        NotifyDataChanged();
        NotifyRecordChanged();
        Sort();
    } catch (...) {
        // Any failure, the final sort included, leaves the set fully closed and is reported with
        // the one open error.
        ReleaseMemory();
        throw EParsingError(kOpenFailedText);
    }
}

void TMemoryParsing::Close() {
    if (!GetActive())
        return;
    CheckNotBusy();
    try {
        // Deleted records are packed away first; a read-only set is left alone.
        if (!GetReadOnly())
            Pack();
        NotifyDataChanged();
        NotifyRecordChanged();
        Sort();
    } catch (...) {
        // The memory is given up even when packing or sorting fails, and the first error goes on
        // to the caller.
        ReleaseMemory();
        throw;
    }
    ReleaseMemory();
}

void TMemoryParsing::Post() {
    CheckNotBusy();
    if (textLineMode_ && HasRecordBuffer()) {
        std::string& buffer = RecordBuffer();
        // Only a record filled to its full length gets its line end forced: at length 100, bytes
        // 98 and 99 become CR and LF. A text that stops earlier is posted as it is.
        if (buffer.size() >= 2 && TextUpToNul(buffer).size() == buffer.size()) {
            buffer[buffer.size() - 2] = kCR;
            buffer[buffer.size() - 1] = kLF;
        }
    }
    TStreamParsing::Post();
    Sort();
}

void TMemoryParsing::SetTextLineMode(bool value) {
    if (!GetActive())
        textLineMode_ = value;
}

// Built anew at each call from the current layout; indexes that no longer exist in it are skipped.
// The returned list is a member and is overwritten by the next call.
const std::vector<TSortKeyField>& TMemoryParsing::SortKeyFields() {
    sortKeys_.clear();
    for (int index : sortFields_) {
        if (index < 0 || index >= FieldDefs().Count())
            continue;
        const TParsingFieldDef& def = FieldDefs().GetItem(index);
        sortKeys_.push_back({static_cast<uint32_t>(def.GetOffset()), def.GetSize(), def.GetFillChar()});
    }
    return sortKeys_;
}

void TMemoryParsing::Sort() {
    CheckNotBusy();
    if (sortFields_.empty() || GetRecordCount() < 2)
        return;
    if (!GetReadOnly())
        Pack();
    // The current record is followed by its place in memory.
    const int64_t length = recordStream_.GetRecordLength();
    // Read after Pack, since packing can shift the records.
    const int64_t position = recordStream_.GetPosition();
    // With length 50, position 150 is record 3, while 170 lies inside a record and gives -1,
    // meaning there is none to follow.
    int64_t current = length > 0 && position % length == 0 ? position / length : -1;
    int64_t moved =
        sorter_.Sort(*stream_, static_cast<uint32_t>(length), SortKeyFields(), descending_, current);
    NotifyDataChanged();
    NotifyRecordChanged();
    {
        // Handlers run by the pending events must not change this set.
        FlagScope busy(busy_);
        UI().ProcessPendingEvents();
    }
    // Goes to the place the current record was sorted to, or keeps the record number when there
    // was none to follow.
    MoveTo(current >= 0 ? static_cast<int>(moved) : GetRecNo());
}

std::string TMemoryParsing::GetSortFields() const {
    std::string names;
    for (int index : sortFields_) {
        if (index < 0 || index >= FieldDefs().Count())
            continue;
        if (!names.empty())
            names += ';';
        names += FieldDefs().GetItem(index).GetFieldName();
    }
    return names;
}

// Takes names parted by semicolons: "A; B;;C" gives A, B and C, as blanks are trimmed and empty
// parts or unknown names are passed over. The records are sorted after each name found, so the
// last sort uses all the keys. With no names the keys are cleared and the records keep their
// order.
void TMemoryParsing::SetSortFields(std::string_view names) {
    CheckNotBusy();
    sortFields_.clear();
    while (true) {
        size_t end = names.find(';');
        std::string_view part = TrimBlanks(names.substr(0, end));
        if (!part.empty())
            if (TParsingField* field = FindField(part)) {
                sortFields_.push_back(field->GetIndex());
                Sort();
            }
        if (end == std::string_view::npos)
            break;
        names.remove_prefix(end + 1);
    }
}

void TMemoryParsing::SetDescending(bool value) {
    CheckNotBusy();
    // Takes effect at the next sort; the records are not reordered here.
    descending_ = value;
}

void TMemoryParsing::ClearRecords() {
    if (!GetActive())
        return;
    CheckNotBusy();
    First();
    stream_->Assign({});
    // The bytes were replaced directly in the stream, so the record stream has to be told before
    // it is used again.
    recordStream_.ContentReplaced();
    First();
    ClearFields();
}

// Finds the first record, in the set's order, whose fields all equal the given values. No keys,
// lists of unequal length or an empty set give false, but an unknown field name throws. With
// moveTo false it only tests and the current record stays.
bool TMemoryParsing::Locate(const std::vector<std::string>& keyFields,
                            const std::vector<std::string>& keyValues, bool moveTo) {
    if (keyFields.empty() || keyFields.size() != keyValues.size() || GetRecordCount() == 0)
        return false;
    struct Key {
        size_t offset;
        std::string value;
    };
    std::vector<Key> keys;
    keys.reserve(keyFields.size());
    for (size_t i = 0; i < keyFields.size(); ++i) {
        TParsingField* field = FindField(keyFields[i]);
        if (!field)
            throw EParsingError("搜尋錯誤: 無法取得鍵值欄位[" + keyFields[i] + "]");
        keys.push_back({static_cast<size_t>(field->Def().GetOffset()), PadField(field->Def(), keyValues[i])});
    }
    if (!GetReadOnly())
        Pack();
    // The records where the stream holds them, in the set's order.
    const std::string& data = stream_->StoredBytes();
    // Static so that the reference below stays valid when the stream has no deferred order.
    static const std::vector<uint32_t> kNoOrder;
    const TRecordOrder* order = stream_->DeferredOrder();
    const std::vector<uint32_t>& slots = order ? order->Slots() : kNoOrder;
    const size_t length = recordStream_.GetRecordLength();
    const int count = GetRecordCount();
    for (int n = 0; n < count; ++n) {
        // A sort may leave the bytes in place and keep only an order. With slots 2, 0, 1 and
        // length 50, record 0 is read at byte 100; without an entry the record's own number is
        // used.
        const size_t slot =
            static_cast<size_t>(n) < slots.size() ? slots[static_cast<size_t>(n)] : static_cast<size_t>(n);
        std::string_view record = std::string_view(data).substr(slot * length, length);
        bool matches = std::all_of(keys.begin(), keys.end(), [&](const Key& key) {
            // The last record may be short, so a key that would run past its end does not match.
            return key.offset + key.value.size() <= record.size() &&
                   record.compare(key.offset, key.value.size(), key.value) == 0;
        });
        if (matches) {
            if (moveTo)
                MoveTo(n);
            return true;
        }
    }
    return false;
}

void TMemoryParsing::LoadFromFile(const std::filesystem::path& fileName) {
    if (!GetActive())
        return;
    CheckNotBusy();
    // Nothing is replaced while a record is being edited.
    recordStream_.CheckBrowse();
    // Read in full before anything is replaced, so a read that throws leaves the old records in
    // place.
    std::string bytes = ReadRecordFile(fileName);
    if (textLineMode_)
        bytes = NormalizeTextLines(bytes, ' ', recordStream_.GetRecordLength());
    stream_->Assign(std::move(bytes));
    recordStream_.ContentReplaced();
    if (OnLoadFromFile) {
        OnLoadFromFile(*this);
        // The handler may have changed the stream's content, so the record stream is told a second
        // time.
        recordStream_.ContentReplaced();
    }
    Sort();
    // Sort follows the record that was current; a newly loaded file starts at its first one.
    First();
    NotifyDataChanged();
    NotifyRecordChanged();
}

// ---- text lines ----

std::string NormalizeTextLines(std::string_view source, char fill, size_t length) {
    // Turns free-form lines into records of equal length, each ending in CR LF. With length 6 and
    // a blank as fill, "AB" becomes AB, two blanks and the line end, while "CDEFGH" keeps only
    // CDEF, since the line end overwrites the last two places.
    std::string records;
    if (source.empty() || length == 0)
        return records;
    size_t pos = 0;
    bool ended = false;
    do {
        // Runs of line ends are skipped as one, so blank lines between others make no records. A
        // source of nothing but line ends still gives one blank record.
        while (pos < source.size() && (source[pos] == kCR || source[pos] == kLF))
            ++pos;
        std::string line;
        while (pos < source.size() && source[pos] != kCR && source[pos] != kLF && source[pos] != kCtrlZ) {
            // Characters beyond the length are read but dropped, so the rest of a long line does
            // not become a record of its own.
            char c = source[pos++];
            if (line.size() < length)
                line += c == '\0' || c == '\xFF' ? fill : c;
        }
        while (pos < source.size() && (source[pos] == kCR || source[pos] == kLF))
            ++pos;
        // Looked for after the line ends are skipped, so a Ctrl-Z on a line of its own closes the
        // text without adding a blank record.
        if (pos < source.size() && source[pos] == kCtrlZ)
            ended = true;
        line.resize(length, fill);
        // A length of 1 has room for the LF alone.
        if (length >= 2)
            line[length - 2] = kCR;
        line[length - 1] = kLF;
        records += line;
    } while (pos < source.size() && !ended);
    return records;
}
