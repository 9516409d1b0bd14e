#pragma once
// The cursor that every record set keeps over its memory stream: a plain
// sequence of fixed-length records (or, read-only, of text lines ended by CR
// and LF), the current record copied into a buffer, deletion by marking and
// a later Pack, and a small state machine around Edit/Append and Post/Cancel.
#include "helpers/Exception.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

ZVR_DECLARE_EXCEPTION(ERecordStreamError, Exception);

class TRecordStream;

// An order of the records of a stream kept apart from its bytes, so that a
// record can change its place without a byte moving: record i of the
// content lies in slot SlotOf(i) of the bytes as stored. Records from
// Count() on lie in their own slots.
class TRecordOrder {
public:
    virtual int64_t Count() const = 0;
    virtual int64_t SlotOf(int64_t record) const = 0;
    // The slots of records 0 .. Count() - 1, in record order.
    virtual const std::vector<uint32_t>& Slots() const = 0;
    // The stream no longer follows the order: its bytes were laid out in
    // it (laidOut), or its content was replaced or it went.
    virtual void Released(bool laidOut) = 0;

protected:
    ~TRecordOrder() = default;
};

// A growable byte buffer with a position. Every write is remembered as a
// changed byte range until TakeChanges, so that a cache kept over the
// content (the sort keys of a record set) can renew only what changed.
// Every change of the content also gives the stream a new version, unique
// among all streams of the process, for caches that are not renewed in part.
class TMemoryStream {
public:
    TMemoryStream() : version_(NextVersion()) {}
    // A cursor's copy of a record deferred over this stream is taken first.
    ~TMemoryStream();
    TMemoryStream(const TMemoryStream&) = delete;
    TMemoryStream& operator=(const TMemoryStream&) = delete;

    struct Changes {
        bool all = false;                                // treat the whole content as changed
        std::vector<std::pair<int64_t, int64_t>> ranges; // [begin, end) byte ranges
    };

    int64_t Size() const { return static_cast<int64_t>(data_.size()); }
    // Growth is filled with NUL bytes; the position stays.
    void SetSize(int64_t size);
    int64_t Position() const { return position_; }
    void Seek(int64_t position) { position_ = position < 0 ? 0 : position; }
    // Reads up to n bytes at the position and moves past them; the count read.
    size_t Read(char* out, size_t n);
    // Writes n bytes at the position, growing the stream as needed, and moves past them.
    void Write(const char* in, size_t n);

    // The content with every record in its place (a deferred record order
    // is laid out first).
    const std::string& Bytes() const {
        LayOut();
        return data_;
    }
    // The bytes of one record at a position, as many as the record holds
    // there up to size, without laying out a deferred order.
    std::string_view RecordView(int64_t position, size_t size) const;

    // Follows a record order of records of `length` bytes from now on; the
    // order holds the records in their present places. Growing the content
    // by whole records, reading and writing keep following it; anything
    // else lays the bytes out in the order first.
    void DeferOrder(TRecordOrder* order, uint32_t length);
    const TRecordOrder* DeferredOrder() const { return order_; }
    // Before the deferred order changes the places of the records from
    // `first` on: a cursor's deferred copy is taken, the change counted.
    void OrderChanging(int64_t first);
    // The bytes as stored: in slot order while an order is deferred.
    const std::string& StoredBytes() const { return data_; }
    // Puts the bytes in the deferred order and stops following it.
    void LayOut() const {
        if (order_)
            LayOutOrder();
    }
    // Replaces the whole content; the position becomes 0.
    void Assign(std::string bytes);
    // The whole content, for rewriting in place; counts as a change of all of it.
    std::string& Content();
    // The same for moving records about within it, or cutting it shorter,
    // without a byte of another value.
    std::string& ContentToReorder();
    // True when the bytes before `end` are known to hold no NUL (false may
    // also mean that it is not known), so that a record's text there need
    // not be searched for its end.
    bool NoNulBefore(int64_t end) const { return end <= noNulBefore_; }

    Changes TakeChanges();
    // Changes with every change of the content (a write of the same bytes
    // leaves it); never the same for two streams.
    uint64_t Version() const { return version_; }

private:
    friend class TRecordStream;
    static uint64_t NextVersion();
    void Touch(int64_t begin, int64_t end);
    void LayOutOrder() const;
    bool SameBytes(int64_t position, const char* bytes, size_t n) const;
    // Stops following the deferred order without laying it out.
    void DropOrder();
    // The offset in data_ of a content position.
    int64_t StoredOffset(int64_t position) const {
        if (!order_)
            return position;
        const int64_t record = position / orderLength_;
        const int64_t slot = record < order_->Count() ? order_->SlotOf(record) : record;
        return slot * orderLength_ + position % orderLength_;
    }
    // Every change of the content comes here first: a cursor that deferred
    // its copy of a record takes it now, from the bytes as they still are.
    void BeforeChange();

    // Laying a deferred order out rewrites data_ but not the content.
    mutable std::string data_;
    mutable TRecordOrder* order_ = nullptr;
    int64_t orderLength_ = 0;
    int64_t position_ = 0;
    Changes changes_{true, {}};
    uint64_t version_;
    // The one cursor whose buffer copy of a record is deferred (see TRecordStream).
    TRecordStream* deferredReader_ = nullptr;
    // No byte before this offset is NUL: kept by every change, never past
    // the first NUL, and as far as cheaply known.
    int64_t noNulBefore_ = 0;
};

// An ascending list of distinct stream positions.
class TPosList {
public:
    // Inserts in order; nothing when already present.
    void Add(int64_t pos);
    // True when Pos is present, with its index; otherwise the index of the
    // last smaller item (-1 when none).
    bool Find(int64_t pos, int& index) const;
    int IndexOf(int64_t pos) const;
    // The item, -1 outside 0..Count-1.
    int64_t Items(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    const std::vector<int64_t>& All() const { return items_; }
    void Clear() { items_.clear(); }
    // Number of items less than or equal to pos.
    int CountUpTo(int64_t pos) const {
        return static_cast<int>(std::upper_bound(items_.begin(), items_.end(), pos) - items_.begin());
    }

private:
    std::vector<int64_t> items_;
};

enum TDataSetState : uint8_t { dsInactive = 0, dsBrowse = 1, dsEdit = 2, dsInsert = 3 };

// The buffer's copy of the current record is taken when it is first asked
// for, not at each move: a move only notes the record's position, and the
// stream has the copy taken before its content changes. So a walk over the
// records copies each one once, into the record set's own buffer (BufferText).
class TRecordStream {
public:
    TRecordStream() = default;
    ~TRecordStream();
    TRecordStream(const TRecordStream&) = delete;
    TRecordStream& operator=(const TRecordStream&) = delete;

    // Attaches a stream (not owned) and moves to the first record, or with
    // none detaches. Attaching needs dsInactive, detaching dsBrowse.
    void SetStream(TMemoryStream* stream);
    TMemoryStream* GetStream() const { return stream_; }

    uint16_t GetRecordLength() const { return recordLength_; }
    // Ignored unless inactive.
    void SetRecordLength(uint16_t value);
    // Text-line mode is always read-only.
    bool GetReadOnly() const { return readOnly_ || textLineMode_; }
    void SetReadOnly(bool value);
    bool GetTextLineMode() const { return textLineMode_; }
    void SetTextLineMode(bool value);

    TDataSetState GetState() const { return state_; }
    bool GetBOF() const { return bof_; }
    bool GetEOF() const { return eof_; }
    int64_t GetPosition() const { return stream_ ? stream_->Position() : 0; }
    // Both are asked at every move: they are kept inline.
    int GetRecNo() const {
        if (state_ == dsInactive)
            return -1;
        int64_t position = stream_->Position();
        if (textLineMode_)
            return lineIndex_->IndexOf(position);
        if (recordLength_ == 0)
            return -1;
        return static_cast<int>(position / recordLength_) - deleted_.CountUpTo(position);
    }
    int GetRecordCount() const {
        if (state_ == dsInactive)
            return 0;
        if (textLineMode_)
            return lineIndex_->Count();
        if (recordLength_ == 0)
            return 0;
        int64_t size = stream_->Size();
        return static_cast<int>(size / recordLength_) - deleted_.Count() +
               (size % recordLength_ != 0 ? 1 : 0);
    }

    void First();
    void Prior();
    void Next();
    void Last();
    void MoveTo(int n);
    // The place and the BOF/EOF flags of MoveTo(n), leaving the buffer as
    // it is.
    void Reposition(int n);

    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void Pack();

    void ReadBuffer();
    // The bytes of live record n as ReadBuffer would copy them, without
    // moving; empty when there is no such record.
    std::string ReadRecord(int n) const;
    // ReadRecord into the given text, reusing its storage.
    void ReadRecordInto(int n, std::string& record) const;
    // The bytes of live record n as the stream holds them, without copying:
    // what ReadRecord gives for a whole record of a stream of fixed records,
    // fewer bytes for a partial last one; empty when there is no such record
    // or in text-line mode. Valid until the stream changes.
    std::string_view StoredRecord(int n) const;
    void WriteBuffer();
    void ClearBuffer();
    // The copy of the current record: RecordLength bytes (empty when detached).
    // After a move ask for it again: the new record's copy is taken then,
    // over what the buffer held.
    std::string& Buffer() {
        TakeDeferredCopy();
        return buffer_;
    }
    const std::string& Buffer() const {
        TakeDeferredCopy();
        return buffer_;
    }
    // The buffer's text up to its first NUL, without taking a deferred copy.
    // Valid until the stream, the buffer or the current record changes.
    std::string_view BufferText() const;
    bool HasBuffer() const { return stream_ != nullptr; }

    const TPosList& DeletedList() const { return deleted_; }
    // The stream's content was replaced as a whole: marks of deleted records
    // are forgotten, the position returns to 0, lines are indexed again.
    void ContentReplaced();

    // Raise the stream's state errors.
    void CheckBrowse() const;

private:
    friend class TMemoryStream;
    void CheckWritable() const;
    void CheckInactive() const;
    // Position of live record n, -1 when there is none.
    int64_t LivePosition(int n) const;
    // Copies the record at a position into `out` (its size: the record length).
    void CopyRecord(int64_t position, std::string& out) const;
    // The bytes CopyRecord copies into `size` bytes from a position.
    std::string_view RecordBytes(int64_t position, size_t size) const;
    // The buffer stands for the record at a position; its copy waits.
    void DeferCopy(int64_t position);
    void TakeDeferredCopy() const;
    // Forgets a deferred copy without taking it.
    void DropDeferredCopy() const;
    void BuildLineIndex();

    TMemoryStream* stream_ = nullptr;
    uint16_t recordLength_ = 0;
    bool readOnly_ = false;
    TPosList deleted_;
    std::unique_ptr<TPosList> lineIndex_;
    bool textLineMode_ = false;
    bool bof_ = true;
    bool eof_ = true;
    TDataSetState state_ = dsInactive;
    mutable std::string buffer_;
    // The position of the record whose copy the buffer waits for; -1 when
    // the buffer holds its bytes.
    mutable int64_t deferredAt_ = -1;
};
