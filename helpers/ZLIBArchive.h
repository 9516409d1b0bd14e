#pragma once
// The ZLB archive: the stored data of each added file (a zlib stream, or the
// bytes unchanged when that is not smaller), then a directory of 532-byte
// entries (one zlib stream, or plain), then a 36-byte trailer whose first
// field is the CRC-32 of everything before it. Integers are 32-bit
// little-endian. Archives are created and reopened to prove them whole;
// nothing is extracted from them.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum TFileCompressionLevel : uint8_t { fcNone, fcFastest, fcDefault, fcMaximum };

// One directory entry; names are CP950 bytes as stored.
struct TZLBEntry {
    std::string FileName;
    std::string Folder; // with its trailing "/"; empty without SavePaths
    int32_t UncompressedSize = 0;
    int32_t StoredSize = 0;
    int32_t Offset = 0; // of the stored data from the start of the file
    uint32_t CRC = 0;   // of the uncompressed bytes
    uint8_t Stored = 0; // 1: stored unchanged, 0: zlib stream
    uint8_t Level = 0;  // TFileCompressionLevel of a zlib entry, 0 of a plain one
};

struct TZLBTrailer {
    uint32_t CRC = 0;
    int32_t Count = 0;
    int32_t Format = 0;
    int32_t DirectorySize = 0; // as stored when compressed, 0 when plain
    int32_t DirectoryOffset = 0;
    uint8_t Compressed = 0;
};

// All errors are Exception with the texts given below.
class TZLBArchive {
public:
    static constexpr size_t EntrySize = 532;
    static constexpr size_t TrailerSize = 36;
    static constexpr int32_t FormatNumber = 1;

    TFileCompressionLevel CompressionLevel = fcDefault;
    bool CheckCRC = false;  // opening always tests the CRC
    bool SavePaths = false; // entries keep the file's folder
    std::function<void()> OnArchiveOpened;
    std::function<void(const std::string& text, int percentage)> OnProgress;

    virtual ~TZLBArchive() = default;

    // Starts a new, empty archive; nothing is written before the first
    // AddFile. "File already exists" (and nothing open) when the file exists.
    // An empty name leaves nothing open.
    void CreateArchive(const std::string& fileName);
    // Opens an existing archive and tests it: false for an empty name;
    // "Archive file not found", "Unable to open file (<name>)", "The archive
    // file appears to be corrupted" (CRC), "Unable to read archive file
    // list" (directory). A failed open leaves nothing open.
    bool OpenArchive(const std::string& fileName);
    void CloseArchive();
    // Adds one file and rewrites the archive atomically (a temporary file
    // in the archive's folder renamed over it), then reopens it. "No archive
    // is currently open", "File already exists" (same key, ASCII letters
    // compared without case); a file that cannot be read raises EFOpenError,
    // a failed write EFCreateError; names that CP950 cannot hold or longer
    // than 255 bytes, and sizes beyond 32 bits, are refused. After a failure
    // the archive on disk and the open directory are unchanged.
    void AddFile(const std::string& path);
    // Index of the entry with the key of path, or -1; "No archive is
    // currently open".
    int IndexOfFile(const std::string& path) const;
    // "Index out of bounds" outside 0..Count()-1.
    TZLBEntry GetEntry(int index) const;
    int Count() const { return static_cast<int>(entries_.size()); }
    const std::string& FileName() const { return fileName_; }

    // Appends the directory and the trailer of the open entries to stream.
    void WriteDirectory(std::string& stream);
    // CRC-32 of the bytes of stream but its last tailLength.
    static uint32_t CalcStreamCRC(std::string_view stream, size_t tailLength);

private:
    std::string EntryKey(const std::string& path) const;
    TZLBTrailer AppendDirectory(std::string& stream, const std::vector<TZLBEntry>& entries) const;
    void ReadArchive(const std::string& fileName);
    void ReportProgress(const std::string& text, int percentage) const;

    std::string fileName_;
    bool isNew_ = false;
    TZLBTrailer trailer_;
    std::vector<TZLBEntry> entries_;
};

// Packs the file as the one entry of a new archive at the maximum level and
// reopens the archive with its CRC tested: false when the reopened archive
// fails its test. Errors of the archive raise as above.
bool MakeOneEntryArchive(const std::string& source, const std::string& archive);
