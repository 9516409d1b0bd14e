#pragma once
// Parsers of single records and the file that holds records of several
// types back to back, each record cut with the length of its type.
//
// Reading: set RecordParsing to any parser of the file's types, keep
// AutoRedirect, OpenForRead; each record is cut with the current parser's
// length, then that parser's ParsingEvent names the parser of the record's
// type, which cuts the record again with its own length. Writing: AutoRedirect
// False, OpenForWrite, per record set RecordParsing, fill its fields, Next;
// CloseFile puts the file in place.
#include "recordmodel/DataParsing.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TCustomMultiParsing;
class TRecordParsing;

// Names the parser of the record just read; leaving `redirect` as it is keeps
// the record with the current parser, none says "no type of mine".
using TParsingEvent =
    std::function<void(TRecordParsing& sender, TParsingFields& fields, TRecordParsing*& redirect)>;

// A parser of one record type: a record buffer and a format, no record set.
class TRecordParsing : public TCustomInfoParsing {
public:
    // Load a format, then call Loaded.
    TRecordParsing() = default;
    // Loads the format and allocates the buffer.
    explicit TRecordParsing(const RecordFormatDecl& format);
    ~TRecordParsing() override;

    // Allocates the zeroed record buffer once the format is known.
    void Loaded();
    // Stores the text; when current in a file also writes the record there
    // (write mode) and redirects.
    void SetPlainText(std::string_view text) override;
    // Only while not current in a file, where a store also writes the record.
    bool StoreInPlace(size_t offset, std::string_view bytes) override;
    void Redirect();

    TParsingEvent ParsingEvent;
    // The file this parser is current in; none when it is not.
    TCustomMultiParsing* MultiParsing() const { return multi_; }

private:
    friend class TCustomMultiParsing;
    friend class TFileDynaMultiParsing;
    void StoreRaw(std::string_view text) { StoreRecordText(text); }

    TCustomMultiParsing* multi_ = nullptr;
};

class TCustomMultiParsing {
public:
    TCustomMultiParsing() = default;
    virtual ~TCustomMultiParsing();
    TCustomMultiParsing(const TCustomMultiParsing&) = delete;
    TCustomMultiParsing& operator=(const TCustomMultiParsing&) = delete;

    TRecordParsing* GetRecordParsing() const { return recordParsing_; }
    // Makes `value` (or none) the current parser, linked to this file.
    virtual void SetRecordParsing(TRecordParsing* value);
    bool GetAutoRedirect() const { return autoRedirect_; }
    void SetAutoRedirect(bool value) { autoRedirect_ = value; }

    // Reads up to len bytes of the current record (text up to its first NUL).
    virtual void ReadData(uint32_t len, std::string& text) = 0;
    // Writes exactly len bytes at the current record: the text, NUL after it.
    virtual void WriteData(uint32_t len, std::string_view text) = 0;

protected:
    friend class TRecordParsing;
    // Redirection: the parser becomes current directly.
    void TakeOver(TRecordParsing& parser);
    bool destroying_ = false;
    TRecordParsing* recordParsing_ = nullptr;
    bool autoRedirect_ = true;
    // Redirections of the record being read, and whether its type was unknown.
    int redirectDepth_ = 0;
    bool unknownRecord_ = false;
};

class TFileDynaMultiParsing : public TCustomMultiParsing {
public:
    TFileDynaMultiParsing() = default;
    // Drops a write that was not closed: the file it would replace stays.
    ~TFileDynaMultiParsing() override;

    void SetRecordParsing(TRecordParsing* value) override;

    // Opens for reading (others may read and write it too) and reads the
    // first record. Raises EParsingFileError when it cannot be opened.
    void OpenForRead(const std::filesystem::path& fileName);
    // Starts writing the file: records go to a new file beside it, which
    // CloseFile puts in its place.
    void OpenForWrite(const std::filesystem::path& fileName);
    // Starts writing into the file itself (created 0600 when missing, cut to
    // nothing): for work files, such as a file in memory, that are no place
    // for a new file beside them. CloseFile only closes it.
    void OpenForWriteInPlace(const std::filesystem::path& fileName);
    // Writing: writes the current record. Then moves to the next record and,
    // reading, reads it.
    void Next();
    // True while the current record reaches the end of the file. A loop that
    // handles the current record and calls Next while this is false leaves
    // the last record of the file unhandled (the trailer of a return file).
    bool GetEof() const;
    // Closes; a write is flushed and renamed over the file it replaces. A
    // second call does nothing.
    void CloseFile();
    // Closes without putting a write in place.
    void CancelFile();

    // Reads a whole file, the last record included: takes its bytes once,
    // checks every record (`check`, when given, may raise to refuse the
    // file), then reads them again from the first and hands each record to
    // `handle` with its parser current; closes the file. Reading starts with
    // the current RecordParsing, as OpenForRead does. Raises, before any
    // record is handed on, EParsingFileError for a file that cannot be
    // opened, and EParsingRecordError for a record shorter than its type's
    // length (also a file shorter than one record) and for a record whose
    // ParsingEvent named no parser (redirect set to none).
    void ReadAllRecords(const std::filesystem::path& fileName,
                        const std::function<void(TRecordParsing& record)>& handle,
                        const std::function<void(TRecordParsing& record)>& check = {});
    // The text of the last record that passed the checks of the last
    // ReadAllRecords; empty when the first record failed or none was read.
    const std::string& LastGoodRecord() const { return lastGoodRecord_; }

    void ReadData(uint32_t len, std::string& text) override;
    void WriteData(uint32_t len, std::string_view text) override;

    bool IsOpen() const { return fd_ >= 0; }
    bool IsReadMode() const { return readMode_; }
    int64_t GetRecordStart() const { return recordStart_; }
    int32_t GetCurrentLength() const { return currentLength_; }
    // The current record lacks bytes: the file ends inside it.
    bool IsShortRecord() const;

private:
    void CheckOpen() const;
    int64_t FileSize() const;
    void ReadRecordAtStart();
    void ForEachRecord(const std::function<void(TRecordParsing& record)>& handle, bool checking);

    int fd_ = -1;
    int64_t recordStart_ = 0;
    int32_t currentLength_ = 0;
    bool readMode_ = false;
    std::filesystem::path fileName_;
    std::filesystem::path tempName_;
    std::string lastGoodRecord_;
    // The file's bytes while ReadAllRecords reads them.
    std::optional<std::string> snapshot_;
};
