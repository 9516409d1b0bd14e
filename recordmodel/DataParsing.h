#pragma once
// Record parsers: the common base (a record format, its accessors and the
// text of one current record), the record set over a record stream, and the
// in-memory record set that every table of the return is.
#include "recordmodel/ParsingFields.h"
#include "recordmodel/RecordFormatDecl.h"
#include "recordmodel/RecordSort.h"
#include "recordmodel/RecordStream.h"
#include "recordmodel/RecordText.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Notice numbers a record set sends its bound panel (WM_USER + $2001, + $2002).
constexpr uint32_t WM_PARSINGDATACHANGED = 0x2401;   // the data set changed
constexpr uint32_t WM_PARSINGRECORDCHANGED = 0x2402; // the current record changed

// A change of a record set was asked for while that set was still letting
// pending events run inside its own sort.
ZVR_DECLARE_EXCEPTION(EParsingBusy, EParsingError);

class TCustomInfoParsing;

// What a record set's bound panel receives: one synchronous call per notice.
class TParsingListener {
public:
    virtual ~TParsingListener() = default;
    // message is WM_PARSINGDATACHANGED or WM_PARSINGRECORDCHANGED.
    virtual void ParsingNotify(uint32_t message, TCustomInfoParsing& sender) = 0;
    // While true, the panel receives nothing.
    virtual bool IsBeingDestroyed() const { return false; }
    // The record set goes away: the panel forgets it.
    virtual void ParsingDestroyed(TCustomInfoParsing&) {}
};

using TOnParsingReadWriteData = std::function<void(TCustomInfoParsing& sender, std::string& value)>;

// The common base of every record parser.
class TCustomInfoParsing : public TParsingFieldOwner {
public:
    TCustomInfoParsing();
    ~TCustomInfoParsing() override;
    TCustomInfoParsing(const TCustomInfoParsing&) = delete;
    TCustomInfoParsing& operator=(const TCustomInfoParsing&) = delete;

    // ---- format ----
    TParsingFieldDefs& FieldDefs() { return fieldDefs_; }
    const TParsingFieldDefs& FieldDefs() const { return fieldDefs_; }
    // Copies the given layouts.
    void SetFieldDefs(const TParsingFieldDefs& defs) { fieldDefs_.Assign(defs); }
    // Takes the format's name and layouts from a declaration table.
    void LoadFormat(const RecordFormatDecl& format);
    TParsingFields& Fields() { return *fields_; }
    const std::string& GetRecordFormatName() const override { return recordFormatName_; }
    // Renames layouts still named after the old format name.
    void SetRecordFormatName(const std::string& name);
    bool IsDesigning() const override { return designing_; }
    void SetDesigning(bool value) { designing_ = value; }

    TOnParsingReadWriteData OnReadPlainText;
    TOnParsingReadWriteData OnWritePlainText;

    // ---- virtual operations ----
    // The record text up to its first NUL (empty without a buffer), then the
    // read hook. Final: the accessors read the buffer directly through
    // PlainTextView while there is no hook.
    std::string GetPlainText() final;
    std::optional<std::string_view> PlainTextView(size_t limit) const final;
    // The write hook, then at most RecordLength bytes into the buffer; nothing
    // is stored while the parser has no buffer.
    void SetPlainText(std::string_view text) override;
    bool StoreInPlace(size_t offset, std::string_view bytes) override;
    uint64_t RecordStamp() const final { return OnReadPlainText ? 0 : recordStamp_; }
    virtual bool GetBof() const { return true; }
    virtual bool GetEof() const { return true; }
    virtual bool GetActive() const { return true; }
    virtual void SetActive(bool) {}
    virtual uint32_t GetRecordLength() const { return fieldDefs_.RecordLength(); }
    virtual void Open();
    virtual void Close();
    virtual void Append();
    virtual void Delete();
    virtual void Edit();
    virtual void First();
    virtual void Last();
    virtual void Next();
    virtual void Prior();
    virtual bool IsEmptyRecord();
    virtual void ClearFields();
    virtual void FormatRecord();
    virtual void Post();
    virtual void Cancel();

    // ---- field access by name (an unknown name raises) ----
    TParsingField* FindField(std::string_view name) const { return fields_->FindField(name); }
    TParsingField& FieldByName(std::string_view name) const { return fields_->FieldByName(name); }
    TParsingField& Field(const TFieldHandle& handle) const { return handle.Of(*fields_); }
    Variant GetFieldAsVariant(std::string_view name) const { return fields_->GetFieldAsVariant(name); }
    void SetFieldAsVariant(std::string_view name, const Variant& value) {
        fields_->SetFieldAsVariant(name, value);
    }
    std::string GetFieldAsString(std::string_view name) const { return fields_->GetFieldAsString(name); }
    void SetFieldAsString(std::string_view name, std::string_view text) {
        fields_->SetFieldAsString(name, text);
    }

    // ---- the bound panel (not owned; it unbinds itself before it goes, and
    // is told when the set goes first) ----
    void BindPanel(TParsingListener* panel) { panel_ = panel; }
    TParsingListener* BoundPanel() const { return panel_; }
    void NotifyDataChanged() { Notify(WM_PARSINGDATACHANGED); }
    void NotifyRecordChanged() { Notify(WM_PARSINGRECORDCHANGED); }

    bool HasRecordBuffer() const { return hasBuffer_; }

protected:
    void FieldDefsChanged() override;
    // A zeroed buffer of RecordLength bytes; ReleaseRecordBuffer drops it.
    void AllocateRecordBuffer();
    void ReleaseRecordBuffer();
    // Copies a text up to its first NUL and at most RecordLength bytes into
    // the buffer, the rest NUL; no hooks.
    void StoreRecordText(std::string_view text) { StoreText(TextUpToNul(text)); }
    // The same for a text that holds no NUL.
    void StoreText(std::string_view text);
    // The buffer's text up to its first NUL, without hooks.
    std::string_view RecordText() const { return std::string_view(recordBuffer_).substr(0, TextLength()); }
    // The buffer with its kept text length, to be put back as it was.
    struct TSavedRecordBuffer {
        std::string bytes;
        size_t textLength = 0;
        bool textLengthKnown = false;
    };
    TSavedRecordBuffer SaveRecordBuffer() const { return {recordBuffer_, textLength_, textLengthKnown_}; }
    void RestoreRecordBuffer(TSavedRecordBuffer saved);
    // The buffer itself: RecordLength bytes, empty without a buffer. The
    // caller may change it, so the kept text length is forgotten.
    std::string& RecordBuffer() {
        textLengthKnown_ = false;
        RecordChanged();
        return recordBuffer_;
    }
    // Raises EParsingBusy while the set lets pending events run inside its sort.
    void CheckNotBusy() const;
    bool busy_ = false;

private:
    void Notify(uint32_t message);
    void NotifyChangedData();
    void NotifyMoved();

    // The length of the text up to the buffer's first NUL.
    size_t TextLength() const {
        if (!textLengthKnown_)
            CountTextLength();
        return textLength_;
    }
    void CountTextLength() const;
    // The record text may have changed: what was read from it is read again.
    void RecordChanged() { ++recordStamp_; }

    std::string recordBuffer_;
    uint64_t recordStamp_ = 1;
    // The buffer's text length, kept by every change of the buffer here.
    mutable size_t textLength_ = 0;
    mutable bool textLengthKnown_ = false;
    bool hasBuffer_ = false;
    TParsingFieldDefs fieldDefs_;
    std::unique_ptr<TParsingFields> fields_;
    std::string recordFormatName_ = "Untitled";
    TParsingListener* panel_ = nullptr;
    bool designing_ = false;
};

// A record set over a record stream on a memory stream that a subclass creates.
class TStreamParsing : public TCustomInfoParsing {
public:
    TStreamParsing() = default;
    ~TStreamParsing() override;

    bool GetReadOnly() const { return recordStream_.GetReadOnly(); }
    // Takes effect only while closed.
    void SetReadOnly(bool value);
    virtual bool GetTextLineMode() const { return recordStream_.GetTextLineMode(); }
    virtual void SetTextLineMode(bool value);

    bool GetBof() const override { return recordStream_.GetBOF(); }
    bool GetEof() const override { return recordStream_.GetEOF(); }
    bool GetActive() const override { return recordStream_.GetState() != dsInactive; }
    void SetActive(bool value) override;
    void Append() override;
    void Delete() override;
    void Edit() override;
    void First() override;
    void Last() override;
    void Next() override;
    void Prior() override;
    void Post() override;
    void Cancel() override;
    virtual void LoadRecord();
    virtual void Pack();

    // 0 when closed.
    int GetRecordCount() const { return recordStream_.GetRecordCount(); }
    // 0-based, -1 when closed.
    int GetRecNo() const { return recordStream_.GetRecNo(); }
    // The stored text of record n up to its first NUL, read without moving
    // the current record; empty when there is no such record.
    std::string RecordTextAt(int n) const { return std::string(TextUpToNul(recordStream_.ReadRecord(n))); }
    void MoveTo(int n);
    // Moves to each record from `from` to `to` in turn, in either direction,
    // with the place and the BOF/EOF flags that as many MoveTo calls give.
    // Only the last move loads its record and sends its notice: the moves
    // before it leave nothing else behind.
    void PassOver(int from, int to);
    // Calls `read` for each record, first to last, with that record's text
    // in the buffer, as a move there would load it; the place, the flags and
    // the buffer stay as they were and no notice is sent. The record number
    // and the record's stored bytes are given; the set must not change
    // meanwhile.
    void ReadEach(const std::function<void(int n, std::string_view record)>& read);
    // ReadEach for the given records only, in the order given.
    void ReadEach(const std::vector<int>& records, const std::function<void(int n, std::string_view record)>& read);
    // The stored bytes of record n; see TRecordStream::StoredRecord.
    std::string_view StoredRecord(int n) const { return recordStream_.StoredRecord(n); }
    // Raises "尚未啟動StreamParsing!" when closed.
    void CheckActive() const;
    TDataSetState GetState() const { return recordStream_.GetState(); }
    // The stream positions of the records marked deleted and not yet packed.
    const TPosList& DeletedList() const { return recordStream_.DeletedList(); }

protected:
    // Detaches the record stream whatever its state and frees the stream.
    void DropStream();
    // A move of the record stream, then the record and its notice.
    void Move(void (TRecordStream::*move)());
    // A change of the record stream's state, then the record and both notices.
    void Change(void (TRecordStream::*change)(), bool clearFields);

    std::unique_ptr<TMemoryStream> stream_;
    TRecordStream recordStream_;
};

// The in-memory record set: opens on an empty stream, loads a file's bytes
// as its records, keeps itself sorted by its key fields after every change,
// finds records by key values.
class TMemoryParsing : public TStreamParsing {
public:
    TMemoryParsing() = default;
    explicit TMemoryParsing(const RecordFormatDecl& format) { LoadFormat(format); }
    ~TMemoryParsing() override;

    void Open() override;
    void Close() override;
    void Post() override;
    bool GetTextLineMode() const override { return textLineMode_; }
    void SetTextLineMode(bool value) override;

    virtual void Sort();
    virtual void ClearRecords();
    // The first record whose key fields hold the values as stored (each
    // value fitted to its field); with moveTo it becomes current.
    virtual bool Locate(const std::vector<std::string>& keyFields, const std::vector<std::string>& keyValues,
                        bool moveTo);

    // Replaces every record by the file's bytes (text lines normalised in
    // text-line mode), then OnLoadFromFile, then sorts. Nothing when closed.
    void LoadFromFile(const std::filesystem::path& fileName);
    // Hook after a file's bytes are loaded; may rewrite Stream() in place.
    std::function<void(TMemoryParsing& sender)> OnLoadFromFile;
    // The records while open (none when closed).
    TMemoryStream* Stream() { return stream_.get(); }

    // Key field names joined by ";". Setting re-sorts after each known name.
    std::string GetSortFields() const;
    void SetSortFields(std::string_view names);
    bool GetDescending() const { return descending_; }
    void SetDescending(bool value);

private:
    void FieldDefsChanged() override;
    void ReleaseMemory();
    // The key fields' places, built anew for each sort in a kept vector.
    const std::vector<TSortKeyField>& SortKeyFields();

    bool textLineMode_ = false;
    std::vector<int> sortFields_;
    std::vector<TSortKeyField> sortKeys_;
    bool descending_ = false;
    TRecordSorter sorter_;
};

// Turns a file's text lines into records of exactly `length` bytes: empty
// lines vanish, longer lines are cut, NUL and $FF become `fill`, every record
// ends in CR LF, ^Z ends the text.
std::string NormalizeTextLines(std::string_view source, char fill, size_t length);
