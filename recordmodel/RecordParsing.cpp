/*
 * Cuts records of several types out of one file, each with the length its parser asks for. A read
 * stores the bytes at recordStart_ in the current parser, whose event may pass the record to
 * another parser, which reads it again with its own length. The length last read is the step Next
 * takes. File and parser point at each other through recordParsing_ and multi_. ReadAllRecords
 * goes over the bytes twice, first to check and then to handle, while a write begun by
 * OpenForWrite stays in a temporary file until CloseFile renames it.
 */
#include "recordmodel/RecordParsing.h"

#include "helpers/FileIO.h"
#include "recordmodel/ParsingFiles.h"
#include "recordmodel/RecordText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Redirections of one record beyond this are parsers naming each other.
constexpr int kMaxRedirects = 16;

std::string PositionText(const std::filesystem::path& file, int64_t position) {
    return "檔案\"" + file.string() + "\"位置" + std::to_string(position);
}

} // namespace

// ---- TRecordParsing ----

TRecordParsing::TRecordParsing(const RecordFormatDecl& format) {
    LoadFormat(format);
    Loaded();
}

TRecordParsing::~TRecordParsing() {
    if (multi_ && multi_->recordParsing_ == this)
        multi_->recordParsing_ = nullptr;
}

void TRecordParsing::Loaded() {
    AllocateRecordBuffer();
}

// In a file being written the whole record goes out at recordStart_, so storing twice before Next
// overwrites the same record. In read mode WriteData does nothing and only the redirection
// follows, which is how a chain of parsers passes one record on.
void TRecordParsing::SetPlainText(std::string_view text) {
    TCustomInfoParsing::SetPlainText(text);
    if (!multi_)
        return;
    const std::string& buffer = RecordBuffer();
    multi_->WriteData(GetRecordLength(), TextUpToNul(buffer));
    Redirect();
}

bool TRecordParsing::StoreInPlace(size_t offset, std::string_view bytes) {
    return !multi_ && TCustomInfoParsing::StoreInPlace(offset, bytes);
}

void TRecordParsing::Redirect() {
    TCustomMultiParsing* multi = multi_;
    if (!multi || multi->destroying_ || !multi->autoRedirect_)
        return;
    // The event starts with this parser as the answer, so a missing event, or one that leaves it
    // alone, keeps the record here.
    TRecordParsing* candidate = this;
    if (ParsingEvent)
        ParsingEvent(*this, Fields(), candidate);
    if (!candidate) {
        // Nothing is raised here; ForEachRecord turns the flag into an error.
        multi->unknownRecord_ = true;
        return;
    }
    if (candidate == this)
        return;
    // Each redirection runs inside the SetPlainText of the one before, so the depth is the length
    // of the chain: sixteen pass, the seventeenth raises.
    if (multi->redirectDepth_ >= kMaxRedirects)
        throw EParsingError("記錄型態轉換超過" + std::to_string(kMaxRedirects) +
                            "次, 記錄剖析器的ParsingEvent可能互相指向.");
    // Whatever happens below, only the file's current parser stays linked.
    struct RedirectScope {
        TCustomMultiParsing& multi;
        TRecordParsing& from;
        RedirectScope(TCustomMultiParsing& m, TRecordParsing& f) : multi(m), from(f) {
            ++multi.redirectDepth_;
        }
        ~RedirectScope() {
            --multi.redirectDepth_;
            // When A passes to B and B back to A, A is current as its scope ends and keeps its
            // link, while B loses its own.
            if (multi.recordParsing_ != &from && from.multi_ == &multi)
                from.multi_ = nullptr;
        }
    } scope(*multi, *this);
    multi->TakeOver(*candidate);
    std::string text;
    // The bytes come from the file again, not from this parser's buffer, because the candidate's
    // record may be longer.
    multi->ReadData(candidate->GetRecordLength(), text);
    candidate->SetPlainText(text);
}

// ---- TCustomMultiParsing ----

TCustomMultiParsing::~TCustomMultiParsing() {
    destroying_ = true;
    if (recordParsing_)
        recordParsing_->multi_ = nullptr;
}

void TCustomMultiParsing::SetRecordParsing(TRecordParsing* value) {
    if (value == recordParsing_)
        return;
    if (recordParsing_)
        recordParsing_->multi_ = nullptr;
    recordParsing_ = value;
    if (value) {
        // A parser is current in one file at a time.
        if (value->multi_ && value->multi_ != this)
            value->multi_->recordParsing_ = nullptr;
        value->multi_ = this;
    }
}

// Leaves the previous parser's link to RedirectScope, and currentLength_ to the ReadData that
// follows in both callers.
void TCustomMultiParsing::TakeOver(TRecordParsing& parser) {
    if (parser.multi_ && parser.multi_ != this)
        parser.multi_->recordParsing_ = nullptr;
    recordParsing_ = &parser;
    parser.multi_ = this;
}

// ---- TFileDynaMultiParsing ----

TFileDynaMultiParsing::~TFileDynaMultiParsing() {
    destroying_ = true;
    CancelFile();
}

void TFileDynaMultiParsing::SetRecordParsing(TRecordParsing* value) {
    TCustomMultiParsing::SetRecordParsing(value);
    currentLength_ = value ? static_cast<int32_t>(value->GetRecordLength()) : 0;
}

void TFileDynaMultiParsing::CheckOpen() const {
    if (fd_ < 0)
        throw EParsingFileError("記錄檔尚未開啟.");
}

// Inside ReadAllRecords the snapshot's size counts, so a file that grows meanwhile does not move
// the end. A closed file, or one fstat fails on, counts as empty.
int64_t TFileDynaMultiParsing::FileSize() const {
    if (fd_ >= 0 && readMode_ && snapshot_)
        return static_cast<int64_t>(snapshot_->size());
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0)
        return 0;
    return info.st_size;
}

void TFileDynaMultiParsing::OpenForRead(const std::filesystem::path& fileName) {
    if (fd_ >= 0)
        throw EParsingFileError("記錄檔\"" + fileName_.string() + "\"仍在開啟中, 請先關閉.");
    if (!recordParsing_)
        throw EParsingError("尚未設定RecordParsing, 無法讀取記錄檔.");
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        ThrowFileError("開啟", fileName, errno);
    fd_ = fd;
    fileName_ = fileName;
    tempName_.clear();
    readMode_ = true;
    recordStart_ = 0;
    try {
        ReadRecordAtStart();
    } catch (...) {
        CancelFile();
        throw;
    }
}

void TFileDynaMultiParsing::OpenForWrite(const std::filesystem::path& fileName) {
    if (fd_ >= 0)
        throw EParsingFileError("記錄檔\"" + fileName_.string() + "\"仍在開啟中, 請先關閉.");
    // The temporary file lies in the target's folder, so the rename in CloseFile stays within one
    // folder. mkostemp fills in the six X's in place.
    std::string pattern = fileName.string() + ".XXXXXX";
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        ThrowFileError("建立", fileName, errno);
    // umask can only be read by setting it, hence the pair of calls. mkostemp creates the file as
    // 0600; with a mask of 022 it becomes 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    fd_ = fd;
    fileName_ = fileName;
    tempName_ = pattern;
    readMode_ = false;
    recordStart_ = 0;
}

void TFileDynaMultiParsing::OpenForWriteInPlace(const std::filesystem::path& fileName) {
    if (fd_ >= 0)
        throw EParsingFileError("記錄檔\"" + fileName_.string() + "\"仍在開啟中, 請先關閉.");
    int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        ThrowFileError("建立", fileName, errno);
    fd_ = fd;
    fileName_ = fileName;
    // An empty tempName_ marks a write in place: CloseFile then skips the rename, and CancelFile
    // leaves what was written.
    tempName_.clear();
    readMode_ = false;
    recordStart_ = 0;
}

// The record is first cut with the parser left from the record before, then Redirect settles the
// type. The last read uses the length of whichever parser is current by then, so that
// currentLength_ and that parser's buffer agree. StoreRaw stores without the redirection
// SetPlainText would start.
void TFileDynaMultiParsing::ReadRecordAtStart() {
    TRecordParsing* parser = recordParsing_;
    if (!parser)
        throw EParsingError("尚未設定RecordParsing, 無法讀取記錄檔.");
    unknownRecord_ = false;
    TakeOver(*parser);
    std::string text;
    ReadData(parser->GetRecordLength(), text);
    parser->StoreRaw(text);
    parser->Redirect();
    TRecordParsing* current = recordParsing_ ? recordParsing_ : parser;
    ReadData(current->GetRecordLength(), text);
    current->StoreRaw(text);
}

void TFileDynaMultiParsing::ReadData(uint32_t len, std::string& text) {
    if (!readMode_ || fd_ < 0)
        return;
    // Keeps the length asked for even when the file has fewer bytes; IsShortRecord finds a cut
    // record by that.
    currentLength_ = static_cast<int32_t>(len);
    if (snapshot_) {
        std::string_view bytes(*snapshot_);
        size_t start = std::min(static_cast<size_t>(recordStart_), bytes.size());
        text = TextUpToNul(bytes.substr(start, len));
        return;
    }
    std::string bytes(len, '\0');
    size_t got = 0;
    while (got < len) {
        ssize_t n = ::pread(fd_, bytes.data() + got, len - got, recordStart_ + static_cast<int64_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowFileError("讀取", fileName_, errno);
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    text = TextUpToNul(bytes);
}

void TFileDynaMultiParsing::WriteData(uint32_t len, std::string_view text) {
    if (readMode_ || fd_ < 0)
        return;
    currentLength_ = static_cast<int32_t>(len);
    // Shorter text is filled up with NULs and longer text is cut: with len 10, "ABC" goes out as
    // three letters and seven NULs.
    std::string bytes(len, '\0');
    size_t n = std::min<size_t>(TextUpToNul(text).size(), len);
    std::memcpy(bytes.data(), text.data(), n);
    size_t written = 0;
    while (written < len) {
        ssize_t w = ::pwrite(fd_, bytes.data() + written, len - written,
                             recordStart_ + static_cast<int64_t>(written));
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            ThrowFileError("寫入", fileName_, errno);
        written += static_cast<size_t>(w);
    }
}

void TFileDynaMultiParsing::Next() {
    CheckOpen();
    if (!readMode_) {
        if (!recordParsing_)
            throw EParsingError("尚未設定RecordParsing, 無法寫入記錄.");
        WriteData(recordParsing_->GetRecordLength(), recordParsing_->GetPlainText());
    } else if (currentLength_ <= 0) {
        // A record of no bytes would never move on.
        throw EParsingFileError("記錄長度為零, 無法讀取" + PositionText(fileName_, recordStart_) +
                                "之後的記錄.");
    }
    recordStart_ += currentLength_;
    if (readMode_)
        ReadRecordAtStart();
}

bool TFileDynaMultiParsing::GetEof() const {
    if (fd_ < 0)
        return true;
    // With records of 100 bytes in a file of 300 this turns true at start 200, while the last
    // record is still current.
    return recordStart_ + currentLength_ >= FileSize();
}

// A record that ends exactly at the end of the file is whole. In a file of 250 bytes, a record of
// 100 at 200 is short.
bool TFileDynaMultiParsing::IsShortRecord() const {
    return fd_ >= 0 && recordStart_ + currentLength_ > FileSize();
}

void TFileDynaMultiParsing::ReadAllRecords(const std::filesystem::path& fileName,
                                           const std::function<void(TRecordParsing& record)>& handle,
                                           const std::function<void(TRecordParsing& record)>& check) {
    // Redirections change the current parser during the first pass, so the second must be given
    // the starting one again.
    TRecordParsing* start = recordParsing_;
    lastGoodRecord_.clear();
    // Both passes read the bytes as they were at the start.
    struct Snapshot {
        std::optional<std::string>& bytes;
        ~Snapshot() { bytes.reset(); }
    } snapshot{snapshot_};
    snapshot_ = ReadRecordFile(fileName);
    OpenForRead(fileName);
    try {
        const auto noCheck = [](TRecordParsing&) {};
        ForEachRecord(check ? check : noCheck, true);
        CloseFile();
        SetRecordParsing(start);
        OpenForRead(fileName);
        ForEachRecord(handle, false);
    } catch (...) {
        CancelFile();
        throw;
    }
    CloseFile();
}

void TFileDynaMultiParsing::ForEachRecord(const std::function<void(TRecordParsing& record)>& handle,
                                          bool checking) {
    for (;;) {
        // Both tests come before the record is handed on, and the end is asked for only
        // afterwards, so the last record is handled too.
        if (IsShortRecord())
            throw EParsingRecordError("記錄不完整: " + PositionText(fileName_, recordStart_) + "的記錄應有" +
                                      std::to_string(currentLength_) + "位元組, 檔案只剩" +
                                      std::to_string(FileSize() - recordStart_) + "位元組.");
        if (unknownRecord_)
            throw EParsingRecordError("無法辨識的記錄型態: " + PositionText(fileName_, recordStart_) + ".");
        handle(*recordParsing_);
        if (checking)
            lastGoodRecord_ = recordParsing_->GetPlainText();
        if (GetEof())
            return;
        Next();
    }
}

void TFileDynaMultiParsing::CloseFile() {
    if (fd_ < 0)
        return;
    int fd = fd_;
    // The descriptor is given up first, so after a failure below neither a second call nor the
    // destructor closes it again.
    fd_ = -1;
    if (readMode_) {
        ::close(fd);
        return;
    }
    if (tempName_.empty()) {
        if (::close(fd) != 0)
            ThrowFileError("寫入", fileName_, errno);
        return;
    }
    // Flushing before the rename keeps the target's name from standing for content not yet on
    // disk. The first error is kept, because later calls may change errno.
    bool synced = ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && synced) {
        synced = false;
        error = errno;
    }
    if (synced && ::rename(tempName_.c_str(), fileName_.c_str()) != 0) {
        synced = false;
        error = errno;
    }
    if (!synced) {
        ::unlink(tempName_.c_str());
        tempName_.clear();
        ThrowFileError("寫入", fileName_, error);
    }
    tempName_.clear();
    SyncFolder(fileName_.parent_path().string());
}

void TFileDynaMultiParsing::CancelFile() {
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    if (!readMode_ && !tempName_.empty())
        ::unlink(tempName_.c_str());
    tempName_.clear();
}
