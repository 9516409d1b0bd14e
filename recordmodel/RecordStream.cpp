/*
 * Keeps records of one fixed length, or text lines, in a memory buffer and moves a cursor over
 * them. The byte stream tracks its version and the ranges changed, and may follow a record order
 * in which a record's bytes lie elsewhere than its position says, until they are laid out. The
 * record stream above it is attached first, then moved, and changed by Append or Edit followed by
 * Post or Cancel. Loading its one-record buffer is put off: the byte stream remembers one reader
 * and has it copy its record before the bytes change. Delete marks positions; Pack removes the
 * marked records.
 */
#include "recordmodel/RecordStream.h"

#include "recordmodel/RecordText.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr const char* kReadOnlyText = "RecordStream錯誤: ReadOnly屬性被設定, 不允許刪除、修改或新增.";
// Also thrown by Post and WriteBuffer when no stream is attached.
constexpr const char* kNotBrowseText = "RecordStream錯誤: State不是在dsBrowse中.";
constexpr const char* kNotInactiveText = "RecordStream錯誤: State不是在dsInactive中.";
constexpr const char* kPackText = "RecordStream錯誤: 進行重整時產生錯誤.";

// With this many separate ranges noted, one more makes the whole stream count as changed, which
// bounds the list.
constexpr size_t kMaxChangeRanges = 32;

} // namespace

// ---- TMemoryStream ----

TMemoryStream::~TMemoryStream() {
    // The waiting reader copies its record while the bytes and their order still exist; dropping
    // the order first would have it read the wrong record.
    BeforeChange();
    DropOrder();
}

// From here on a position is looked up through the order, in records of `length` bytes. An order
// followed before is released without being laid out.
void TMemoryStream::DeferOrder(TRecordOrder* order, uint32_t length) {
    DropOrder();
    order_ = order;
    orderLength_ = length;
}

// Leaves the bytes in their slots, so it suits callers that replace or discard them. order_ is
// cleared before the order is told, so the order is released once.
void TMemoryStream::DropOrder() {
    if (TRecordOrder* order = std::exchange(order_, nullptr))
        order->Released(false);
}

// Needs an order to be set. Record i is copied from slot slots[i]: with slots 2, 0, 1 and length
// 10, bytes 20 to 29 become the first record. What a position reads stays the same, so neither
// version nor changes are touched, but views into the old bytes become invalid.
void TMemoryStream::LayOutOrder() const {
    TRecordOrder* order = order_;
    const std::vector<uint32_t>& slots = order->Slots();
    std::string laid(data_.size(), '\0');
    const size_t length = static_cast<size_t>(orderLength_);
    for (size_t i = 0; i < slots.size(); ++i)
        std::memcpy(laid.data() + i * length, data_.data() + slots[i] * length, length);
    // Bytes behind the ordered records already lie at their own positions and are copied as they
    // are.
    const size_t ordered = slots.size() * length;
    std::memcpy(laid.data() + ordered, data_.data() + ordered, data_.size() - ordered);
    data_ = std::move(laid);
    order_ = nullptr;
    order->Released(true);
}

// To be called before the records from index `first` on change places, so that the waiting reader
// still copies by the old order. Records before `first` stay, so the part known to hold no NUL is
// cut there: first 3 with length 20 leaves at most 60 bytes.
void TMemoryStream::OrderChanging(int64_t first) {
    BeforeChange();
    noNulBefore_ = std::min(noNulBefore_, first * orderLength_);
    version_ = NextVersion();
}

// The view may be shorter than asked: it stops at the end of the stream and, under an order, at
// the end of the record, since the next one may be stored elsewhere. With length 20, position 50
// gives at most 10 bytes. Callers that want more loop over the pieces. It points into the stream's
// bytes and does not outlive a change of them.
std::string_view TMemoryStream::RecordView(int64_t position, size_t size) const {
    const int64_t left = Size() - position;
    if (position < 0 || left <= 0)
        return {};
    size = std::min(size, static_cast<size_t>(left));
    if (order_)
        size = std::min(size, static_cast<size_t>(orderLength_ - position % orderLength_));
    return std::string_view(data_.data() + StoredOffset(position), size);
}

// Must run before bytes or order change. Taking the copy also unregisters the reader, so a second
// call does nothing.
void TMemoryStream::BeforeChange() {
    if (deferredReader_)
        deferredReader_->TakeDeferredCopy();
}

// One counter serves all streams, so two streams do not share a number, and equal versions mean
// the same stream in the same state.
uint64_t TMemoryStream::NextVersion() {
    static uint64_t last = 0;
    return ++last;
}

// A negative size counts as 0 and new bytes are NUL. The position is left alone and may then lie
// past the end, where Read returns 0.
void TMemoryStream::SetSize(int64_t size) {
    if (size < 0)
        size = 0;
    int64_t old = Size();
    if (size == old)
        return;
    BeforeChange();
    // New whole records take slots of their own; a cut moves the order out.
    if (order_ && (size < old || size % orderLength_ != 0))
        LayOut();
    data_.resize(static_cast<size_t>(size), '\0');
    noNulBefore_ = std::min(noNulBefore_, size);
    Touch(std::min(old, size), std::max(old, size));
    version_ = NextVersion();
}

size_t TMemoryStream::Read(char* out, size_t n) {
    if (position_ >= Size())
        return 0;
    n = std::min(n, static_cast<size_t>(Size() - position_));
    for (size_t done = 0; done < n;) {
        const std::string_view piece = RecordView(position_, n - done);
        std::memcpy(out + done, piece.data(), piece.size());
        done += piece.size();
        position_ += static_cast<int64_t>(piece.size());
    }
    return n;
}

// Writes at the position and moves it behind the bytes. Past the end the stream grows, with NUL in
// a gap. Rewriting identical bytes keeps the version, though the range is still noted as touched.
void TMemoryStream::Write(const char* in, size_t n) {
    if (n == 0)
        return;
    BeforeChange();
    int64_t end = position_ + static_cast<int64_t>(n);
    // Growth by whole records can go on under the order, as new records take the slots behind the
    // ordered ones; a partial record at the end cannot.
    if (order_ && end > Size() && end % orderLength_ != 0)
        LayOut();
    if (end > Size() || !SameBytes(position_, in, n))
        version_ = NextVersion();
    // The bytes known to hold no NUL end at a NUL written, or grow by a
    // write that reaches their end.
    if (const void* nul = std::memchr(in, '\0', n))
        noNulBefore_ = std::min(noNulBefore_, position_ + (static_cast<const char*>(nul) - in));
    else if (position_ <= noNulBefore_)
        noNulBefore_ = std::max(noNulBefore_, end);
    if (end > Size())
        data_.resize(static_cast<size_t>(end), '\0');
    for (int64_t at = position_; at < end;) {
        const std::string_view piece = RecordView(at, static_cast<size_t>(end - at));
        std::memcpy(data_.data() + StoredOffset(at), in + (at - position_), piece.size());
        at += static_cast<int64_t>(piece.size());
    }
    Touch(position_, end);
    position_ = end;
}

// The range must lie within the stream: past the end the pieces are empty and the loop would not
// advance. Write therefore tests for growth first.
bool TMemoryStream::SameBytes(int64_t position, const char* bytes, size_t n) const {
    for (size_t done = 0; done < n;) {
        const std::string_view piece = RecordView(position + static_cast<int64_t>(done), n - done);
        if (std::memcmp(piece.data(), bytes + done, piece.size()) != 0)
            return false;
        done += piece.size();
    }
    return true;
}

// The old order is dropped rather than laid out, because its bytes are about to go.
void TMemoryStream::Assign(std::string bytes) {
    BeforeChange();
    DropOrder();
    data_ = std::move(bytes);
    // Without a NUL, find gives npos and the minimum is the whole size.
    noNulBefore_ = static_cast<int64_t>(std::min(data_.find('\0'), data_.size()));
    position_ = 0;
    changes_.all = true;
    version_ = NextVersion();
}

// The caller may write what it likes through the reference, so nothing is known about NULs
// afterwards.
std::string& TMemoryStream::Content() {
    noNulBefore_ = 0;
    return ContentToReorder();
}

// For callers that only move bytes about. If the whole stream was free of NUL it stays so, and
// that knowledge is kept.
std::string& TMemoryStream::ContentToReorder() {
    // Reordered bytes hold a NUL only if they did, but not where they did.
    if (noNulBefore_ < Size())
        noNulBefore_ = 0;
    BeforeChange();
    LayOut();
    changes_.all = true;
    version_ = NextVersion();
    return data_;
}

// Hands the changes over and starts afresh, so a second caller sees just what came after the
// first.
TMemoryStream::Changes TMemoryStream::TakeChanges() {
    Changes taken = std::move(changes_);
    changes_ = Changes{};
    return taken;
}

// Merges with the last range alone, when they overlap or meet: 0 to 20 followed by 20 to 40
// becomes 0 to 40. Ranges are therefore neither sorted nor free of overlap.
void TMemoryStream::Touch(int64_t begin, int64_t end) {
    if (changes_.all)
        return;
    auto& ranges = changes_.ranges;
    if (!ranges.empty() && begin <= ranges.back().second && end >= ranges.back().first) {
        ranges.back().first = std::min(ranges.back().first, begin);
        ranges.back().second = std::max(ranges.back().second, end);
        return;
    }
    if (ranges.size() >= kMaxChangeRanges) {
        changes_.all = true;
        ranges.clear();
        return;
    }
    ranges.emplace_back(begin, end);
}

// ---- TPosList ----

void TPosList::Add(int64_t pos) {
    // Keeps the list ascending and without duplicates, which the binary searches and LivePosition
    // rely on.
    auto it = std::lower_bound(items_.begin(), items_.end(), pos);
    if (it == items_.end() || *it != pos)
        items_.insert(it, pos);
}

// When pos is missing, index is the last item before it, or -1 if there is none: in 0, 40, 80 a
// search for 50 gives 1 and false.
bool TPosList::Find(int64_t pos, int& index) const {
    auto it = std::lower_bound(items_.begin(), items_.end(), pos);
    int at = static_cast<int>(it - items_.begin());
    if (it != items_.end() && *it == pos) {
        index = at;
        return true;
    }
    index = at - 1;
    return false;
}

int TPosList::IndexOf(int64_t pos) const {
    int index = -1;
    return Find(pos, index) ? index : -1;
}

int64_t TPosList::Items(int index) const {
    if (index < 0 || index >= Count())
        return -1;
    return items_[static_cast<size_t>(index)];
}

// ---- TRecordStream: checks and settings ----

TRecordStream::~TRecordStream() { DropDeferredCopy(); }

void TRecordStream::CheckWritable() const {
    if (GetReadOnly())
        throw ERecordStreamError(kReadOnlyText);
}

void TRecordStream::CheckBrowse() const {
    if (state_ != dsBrowse)
        throw ERecordStreamError(kNotBrowseText);
}

void TRecordStream::CheckInactive() const {
    if (state_ != dsInactive)
        throw ERecordStreamError(kNotInactiveText);
}

// Unlike the other settings, a change while attached is ignored without an error. The length must
// hold still then, because the buffer is sized from it.
void TRecordStream::SetRecordLength(uint16_t value) {
    if (state_ == dsInactive)
        recordLength_ = value;
}

void TRecordStream::SetReadOnly(bool value) {
    if (value == readOnly_)
        return;
    CheckInactive();
    readOnly_ = value;
}

void TRecordStream::SetTextLineMode(bool value) {
    if (value == textLineMode_)
        return;
    CheckInactive();
    textLineMode_ = value;
}

// ---- attach and detach ----

void TRecordStream::SetStream(TMemoryStream* stream) {
    if (stream == stream_)
        return;
    if (!stream) {
        CheckBrowse();
        // Runs while stream_ is still set, so that the stream forgets this reader.
        ClearBuffer();
        state_ = dsInactive;
        lineIndex_.reset();
        bof_ = eof_ = true;
        buffer_.clear();
        buffer_.shrink_to_fit();
        stream_ = nullptr;
        return;
    }
    CheckInactive();
    stream_ = stream;
    deleted_.Clear();
    if (textLineMode_) {
        lineIndex_ = std::make_unique<TPosList>();
        BuildLineIndex();
    }
    buffer_.assign(recordLength_, '\0');
    // First checks for browse state, so the state is set before it.
    state_ = dsBrowse;
    bof_ = eof_ = false;
    First();
}

// Marks of deleted records and line starts are positions in the old bytes and mean nothing in the
// new ones.
void TRecordStream::ContentReplaced() {
    deleted_.Clear();
    if (!stream_)
        return;
    stream_->Seek(0);
    if (lineIndex_)
        BuildLineIndex();
}

// ---- counting ----

int64_t TRecordStream::LivePosition(int n) const {
    if (n < 0 || recordLength_ == 0)
        return -1;
    // Walking the record positions and skipping the deleted ones reaches
    // live record n at n records plus one record per deleted position met.
    int64_t candidate = static_cast<int64_t>(n) * recordLength_;
    for (int i = 0; i < deleted_.Count(); ++i)
        if (deleted_.Items(i) <= candidate)
            candidate += recordLength_;
    return candidate < stream_->Size() ? candidate : -1;
}

// ---- navigation ----

void TRecordStream::MoveTo(int n) {
    Reposition(n);
    if (GetRecordCount() > 0)
        ReadBuffer();
    else
        ClearBuffer();
}

// Moves the cursor without loading the buffer; a target that does not exist leaves it in place.
// Outside text mode, EOF is set by a forward move that gets nowhere: of three whole records, Next
// from 1 to 2 does not set it, the following Next does. BOF works the same way backwards. A move
// to the current record leaves both flags alone.
void TRecordStream::Reposition(int n) {
    CheckBrowse();
    if (textLineMode_) {
        int lines = lineIndex_->Count();
        int current = GetRecNo();
        if (current == 0)
            bof_ = n <= 0;
        if (current >= lines - 1)
            eof_ = n >= lines - 1;
        if (n >= 0 && n < lines)
            stream_->Seek(lineIndex_->Items(n));
    } else {
        const int old = GetRecNo();
        const int64_t position = LivePosition(n);
        if (position >= 0)
            stream_->Seek(position);
        if (n == old)
            return;
        const int now = position >= 0 ? GetRecNo() : old;
        if (n > old) {
            bof_ = now == 0;
            if (now == old)
                eof_ = true;
        } else {
            eof_ = now >= GetRecordCount() - 1;
            if (now == old)
                bof_ = true;
        }
    }
}

void TRecordStream::First() {
    MoveTo(0);
    // Set by hand, since reaching the first record, or already being on it, need not set the flag.
    // Last does the same for EOF.
    bof_ = true;
}

void TRecordStream::Last() {
    MoveTo(GetRecordCount() - 1);
    eof_ = true;
}

void TRecordStream::Next() { MoveTo(GetRecNo() + 1); }

void TRecordStream::Prior() { MoveTo(GetRecNo() - 1); }

// ---- changes ----

void TRecordStream::Append() {
    CheckWritable();
    CheckBrowse();
    ClearBuffer();
    state_ = dsInsert;
}

void TRecordStream::Edit() {
    CheckWritable();
    CheckBrowse();
    state_ = dsEdit;
}

// After Edit the buffer goes over the record at the cursor. Once writing has begun, a failure also
// ends in browse state.
void TRecordStream::Post() {
    CheckWritable();
    if (!stream_)
        throw ERecordStreamError(kNotBrowseText);
    try {
        if (state_ == dsInsert && recordLength_ > 0) {
            // The new record goes after every whole record; a partial
            // record at the end is completed with NUL bytes first, so that
            // records stay aligned.
            int64_t size = stream_->Size();
            // Rounds up to a whole record: size 45 with length 20 gives 60, and the stream grows
            // to 80.
            int64_t position = (size + recordLength_ - 1) / recordLength_ * recordLength_;
            stream_->SetSize(position + recordLength_);
            stream_->Seek(position);
        }
        WriteBuffer();
        eof_ = GetRecNo() + 1 == GetRecordCount() || GetRecordCount() == 0;
        bof_ = GetRecNo() == 0;
    } catch (...) {
        state_ = dsBrowse;
        throw;
    }
    state_ = dsBrowse;
}

// Drops the edits by loading the record at the cursor again.
void TRecordStream::Cancel() {
    try {
        ReadBuffer();
    } catch (...) {
        state_ = dsBrowse;
        throw;
    }
    state_ = dsBrowse;
}

void TRecordStream::Delete() {
    CheckWritable();
    CheckBrowse();
    if (recordLength_ == 0) // no records to mark
        return;
    // Taken before the mark, which lowers the record count. If the last of three records goes, n
    // is 2, the count becomes 2, and the cursor moves to 1.
    int n = GetRecNo();
    int64_t position = stream_->Position();
    // Only a record that exists is marked, so that the count never drops
    // below the records there are.
    if (position < stream_->Size())
        deleted_.Add(position);
    if (n >= GetRecordCount())
        n -= 1;
    MoveTo(std::max(n, 0));
}

void TRecordStream::Pack() {
    CheckWritable();
    CheckBrowse();
    if (deleted_.Count() == 0 || recordLength_ == 0)
        return;
    int remembered = GetRecNo();
    bool failed = false;
    try {
        std::string& data = stream_->ContentToReorder();
        const int64_t size = static_cast<int64_t>(data.size());
        const int64_t length = recordLength_;
        // r reads, w writes and kept counts the bytes of whole live records. With length 10, size
        // 35 and position 10 deleted, the record at 20 moves to 10, the 5 bytes at 30 are left
        // out, and the stream is cut to 20.
        int64_t r = 0, w = 0, kept = 0;
        while (r < size) {
            while (deleted_.IndexOf(r) >= 0)
                r += length;
            if (r + length <= size) {
                if (w < r)
                    std::memmove(data.data() + w, data.data() + r, static_cast<size_t>(length));
                kept += length;
            }
            r += length;
            w += length;
        }
        deleted_.Clear();
        stream_->SetSize(kept);
    } catch (...) {
        // The error waits until the cursor stands on a valid place.
        failed = true;
    }
    // The record the cursor was on may be gone, as the partial record at the
    // end or with every record: the cursor then goes to the last record. The
    // move starts from where the cursor stood, so that one back from records
    // removed before it sets EOF by where it ends. An emptied stream puts the
    // cursor at its start, at both ends: a write past the end would leave NUL
    // records before its own.
    const int count = GetRecordCount();
    if (count > 0) {
        MoveTo(std::min(remembered, count - 1));
    } else {
        stream_->Seek(0);
        MoveTo(0);
        bof_ = eof_ = true;
    }
    if (failed)
        throw ERecordStreamError(kPackText);
}

// ---- buffer ----

void TRecordStream::ReadBuffer() {
    if (!stream_) {
        ClearBuffer();
        return;
    }
    DeferCopy(stream_->Position());
}

// Reads a record not yet copied straight from the stream. The view lasts until the stream or the
// buffer changes.
std::string_view TRecordStream::BufferText() const {
    if (deferredAt_ < 0)
        return TextUpToNul(buffer_);
    const std::string_view bytes = RecordBytes(deferredAt_, buffer_.size());
    return stream_->NoNulBefore(deferredAt_ + static_cast<int64_t>(bytes.size())) ? bytes
                                                                                  : TextUpToNul(bytes);
}

// The stream remembers a single reader, so another one waiting must copy its record before being
// replaced.
void TRecordStream::DeferCopy(int64_t position) {
    TRecordStream* other = stream_->deferredReader_;
    if (other && other != this)
        other->TakeDeferredCopy();
    stream_->deferredReader_ = this;
    deferredAt_ = position;
}

void TRecordStream::TakeDeferredCopy() const {
    if (deferredAt_ < 0)
        return;
    // Dropping resets deferredAt_, so the position is saved first.
    const int64_t position = deferredAt_;
    DropDeferredCopy();
    CopyRecord(position, buffer_);
}

// Leaves buffer_ with whatever it held before; callers fill it next.
void TRecordStream::DropDeferredCopy() const {
    if (deferredAt_ < 0)
        return;
    if (stream_ && stream_->deferredReader_ == this)
        stream_->deferredReader_ = nullptr;
    deferredAt_ = -1;
}

std::string TRecordStream::ReadRecord(int n) const {
    std::string record;
    ReadRecordInto(n, record);
    return record;
}

// Does not move the cursor. The result is empty when there is no record n, otherwise recordLength_
// bytes, padded with NUL.
void TRecordStream::ReadRecordInto(int n, std::string& record) const {
    record.clear();
    if (!stream_ || n < 0)
        return;
    int64_t position = -1;
    if (textLineMode_)
        position = n < lineIndex_->Count() ? lineIndex_->Items(n) : -1;
    else
        position = LivePosition(n);
    if (position < 0)
        return;
    record.resize(recordLength_);
    CopyRecord(position, record);
}

// Avoids the copy; a partial record at the end gives a shorter view. Text lines are left to
// ReadRecordInto.
std::string_view TRecordStream::StoredRecord(int n) const {
    if (!stream_ || n < 0 || textLineMode_)
        return {};
    const int64_t position = LivePosition(n);
    if (position < 0)
        return {};
    return stream_->RecordView(position, recordLength_);
}

std::string_view TRecordStream::RecordBytes(int64_t position, size_t size) const {
    std::string_view bytes = stream_->RecordView(position, size);
    // A text line ends at its line break or at the end of the text.
    if (textLineMode_)
        bytes = bytes.substr(0, bytes.find_first_of(std::string_view("\r\n\x1A", 3)));
    return bytes;
}

// The size of `out` decides how much is read, so it must be set beforehand; the rest is filled
// with NUL.
void TRecordStream::CopyRecord(int64_t position, std::string& out) const {
    const std::string_view bytes = RecordBytes(position, out.size());
    if (!bytes.empty())
        std::memcpy(out.data(), bytes.data(), bytes.size());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(bytes.size()), out.end(), '\0');
}

void TRecordStream::WriteBuffer() {
    // Without a stream there is no record to write.
    if (!stream_)
        throw ERecordStreamError(kNotBrowseText);
    TakeDeferredCopy();
    int64_t position = stream_->Position();
    stream_->Write(buffer_.data(), buffer_.size());
    // Write moved the position behind the record; the cursor must stay on it.
    stream_->Seek(position);
}

void TRecordStream::ClearBuffer() {
    // Otherwise a later deferred copy would overwrite the cleared buffer.
    DropDeferredCopy();
    std::fill(buffer_.begin(), buffer_.end(), '\0');
}

// ---- text lines ----

void TRecordStream::BuildLineIndex() {
    lineIndex_->Clear();
    const std::string& data = stream_->Bytes();
    const size_t size = data.size();
    size_t pos = 0;
    char last = 0;
    while (pos < size && last != kCtrlZ) {
        last = data[pos++];
        while ((last == kCR || last == kLF) && pos < size)
            last = data[pos++];
        if (last == kCtrlZ || pos >= size)
            break;
        lineIndex_->Add(static_cast<int64_t>(pos - 1));
        while (last != kCR && last != kLF && last != kCtrlZ && pos < size)
            last = data[pos++];
        if (last == kCtrlZ)
            break;
        if (pos < size)
            --pos;
    }
}
