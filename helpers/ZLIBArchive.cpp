/*
 * Builds and checks archives held entirely in memory while they are worked on. AddFile takes the
 * data part of the current archive, appends the new file's bytes, a fresh directory and a trailer,
 * writes the result over the old file and reopens it, so the object's state comes from what was
 * written. Opening goes backwards from the end: the trailer first, then the CRC over everything
 * before it, then the directory it points to. CreateArchive or OpenArchive must come before
 * AddFile and IndexOfFile, and a non-empty fileName_ is what marks an archive as open.
 */
#include "helpers/ZLIBArchive.h"

#include "helpers/CRC32.h"
#include "helpers/Cp950.h"
#include "helpers/Exception.h"
#include "helpers/FileIO.h"
#include "helpers/ZLibTool.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <zlib.h>

namespace {

const char* const NotOpenText = "No archive is currently open";
const char* const FileExistsText = "File already exists";
const char* const CorruptedText = "The archive file appears to be corrupted";
const char* const FileListText = "Unable to read archive file list";

// A name field is one length byte followed by room for 255 bytes, so a longer name would run into
// the next field.
constexpr size_t NameField = 256;
constexpr size_t MaxNameLength = 255;
// No deflate stream inflates to more than this many times its size.
constexpr uint64_t MaxDeflateRatio = 1032;

// fcDefault and unknown values leave the choice of level to zlib.
int ZLibLevel(TFileCompressionLevel level) {
    switch (level) {
    case fcNone:
        return 0;
    case fcFastest:
        return 1;
    case fcMaximum:
        return 9;
    default:
        return Z_DEFAULT_COMPRESSION;
    }
}

// Lowest byte first, whatever the host's order: 0x01020304 is stored as 04 03 02 01.
void PutInt32(char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t GetInt32(const char* at) {
    uint32_t value = 0;
    // Starts from the highest byte and shifts down to the lowest. The cast to unsigned char keeps
    // bytes from 0x80 up from being sign-extended over the others.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(at[i]);
    return value;
}

// The text must not exceed 255 bytes, or the length byte would wrap; StoredName enforces this for
// new names.
void PutShortString(char* at, const std::string& text) {
    at[0] = static_cast<char>(text.size());
    std::memcpy(at + 1, text.data(), text.size());
}

// The length byte cannot exceed 255, so the read stays within the 256-byte field whatever the
// archive holds.
std::string GetShortString(const char* at) {
    return std::string(at + 1, static_cast<unsigned char>(at[0]));
}

// The buffer starts as zeros, so the unused rest of each name field and the last two bytes of the
// entry are 0. The offsets must match those in DecodeEntry.
std::string EncodeEntry(const TZLBEntry& entry) {
    std::string bytes(TZLBArchive::EntrySize, '\0');
    PutShortString(&bytes[0], entry.FileName);
    PutShortString(&bytes[NameField], entry.Folder);
    PutInt32(&bytes[512], static_cast<uint32_t>(entry.UncompressedSize));
    PutInt32(&bytes[516], static_cast<uint32_t>(entry.StoredSize));
    PutInt32(&bytes[520], static_cast<uint32_t>(entry.Offset));
    PutInt32(&bytes[524], entry.CRC);
    bytes[528] = static_cast<char>(entry.Stored);
    bytes[529] = static_cast<char>(entry.Level);
    return bytes;
}

TZLBEntry DecodeEntry(const char* at) {
    TZLBEntry entry;
    entry.FileName = GetShortString(at);
    entry.Folder = GetShortString(at + NameField);
    entry.UncompressedSize = static_cast<int32_t>(GetInt32(at + 512));
    entry.StoredSize = static_cast<int32_t>(GetInt32(at + 516));
    entry.Offset = static_cast<int32_t>(GetInt32(at + 520));
    entry.CRC = GetInt32(at + 524);
    entry.Stored = static_cast<uint8_t>(at[528]);
    entry.Level = static_cast<uint8_t>(at[529]);
    return entry;
}

// Only the first 21 bytes carry fields; the rest of the 36 stay 0. The offsets must match those in
// DecodeTrailer.
std::string EncodeTrailer(const TZLBTrailer& trailer) {
    std::string bytes(TZLBArchive::TrailerSize, '\0');
    PutInt32(&bytes[0], trailer.CRC);
    PutInt32(&bytes[4], static_cast<uint32_t>(trailer.Count));
    PutInt32(&bytes[8], static_cast<uint32_t>(trailer.Format));
    PutInt32(&bytes[12], static_cast<uint32_t>(trailer.DirectorySize));
    PutInt32(&bytes[16], static_cast<uint32_t>(trailer.DirectoryOffset));
    bytes[20] = static_cast<char>(trailer.Compressed);
    return bytes;
}

TZLBTrailer DecodeTrailer(const char* at) {
    TZLBTrailer trailer;
    trailer.CRC = GetInt32(at);
    trailer.Count = static_cast<int32_t>(GetInt32(at + 4));
    trailer.Format = static_cast<int32_t>(GetInt32(at + 8));
    trailer.DirectorySize = static_cast<int32_t>(GetInt32(at + 12));
    trailer.DirectoryOffset = static_cast<int32_t>(GetInt32(at + 16));
    trailer.Compressed = static_cast<uint8_t>(at[20]);
    return trailer;
}

// CP950 bytes of a name part, at most 255 of them.
std::string StoredName(const std::string& utf8) {
    auto cp950 = TryUtf8ToCp950(utf8);
    if (!cp950)
        throw Exception("File name has characters that Big5 cannot hold (" + utf8 + ")");
    if (cp950->size() > MaxNameLength)
        throw Exception("File name too long (" + utf8 + ")");
    return *cp950;
}

// ASCII letters to lower case; the second byte of a double-byte character stays.
std::string LowerAscii(std::string_view cp950) {
    std::string lower(cp950);
    for (size_t i = 0; i < lower.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(lower[i]);
        // The second byte of a Big5 character can lie in the range of A to Z. Skipping it keeps
        // two different characters from comparing as equal.
        if (IsCp950LeadByte(c))
            ++i;
        else if (c >= 'A' && c <= 'Z')
            lower[i] = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Offsets and sizes are stored as signed 32-bit numbers, so 2147483647 is the largest value that
// passes.
int32_t CheckedInt32(size_t value, const std::string& path) {
    if (value > static_cast<size_t>(INT32_MAX))
        throw Exception("File too large for the archive (" + path + ")");
    return static_cast<int32_t>(value);
}

bool FileExists(const std::string& path) {
    // lstat does not follow links, so a symbolic link counts as existing even when its target is
    // gone. Any lstat error counts as absent.
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// The directory bytes of an archive whose trailer passed the CRC test.
std::string DirectoryBytes(std::string_view archive, const TZLBTrailer& trailer) {
    // The caller has checked that the archive is at least as long as a trailer, so this does not
    // wrap below zero.
    uint64_t end = archive.size() - TZLBArchive::TrailerSize;
    if (trailer.Count < 0 || trailer.DirectoryOffset < 0 ||
        static_cast<uint64_t>(trailer.DirectoryOffset) > end)
        throw Exception(FileListText);
    // The stored directory is everything from its offset up to the trailer; the DirectorySize
    // field is not consulted.
    std::string_view stored = archive.substr(static_cast<size_t>(trailer.DirectoryOffset),
                                             static_cast<size_t>(end - trailer.DirectoryOffset));
    uint64_t size = static_cast<uint64_t>(trailer.Count) * TZLBArchive::EntrySize;
    if (!trailer.Compressed) {
        if (size > stored.size())
            throw Exception(FileListText);
        return std::string(stored.substr(0, static_cast<size_t>(size)));
    }
    // Refuses an entry count that the stored bytes cannot yield before any inflating starts. For
    // example, 100 stored bytes inflate to at most 103200, enough for 193 entries of 532 bytes but
    // not for 194.
    if (size > MaxInflatedSize || size > stored.size() * MaxDeflateRatio)
        throw Exception(FileListText);
    // The first N entries: a directory stream that holds more is read no further.
    try {
        return ZLibInflateHead(stored, static_cast<size_t>(size));
    } catch (const EZipFunctionError&) {
        throw Exception(FileListText);
    }
}

} // namespace

void TZLBArchive::CreateArchive(const std::string& fileName) {
    // Closes the current archive even if the new name is then refused. The name is set only after
    // the existence test, so a refusal leaves nothing open.
    CloseArchive();
    if (fileName.empty())
        return;
    if (FileExists(fileName))
        throw Exception(FileExistsText);
    fileName_ = fileName;
    if (OnArchiveOpened)
        OnArchiveOpened();
    // Tells AddFile that there is no file on disk yet to take earlier data from. It is cleared by
    // CloseArchive, and so by the reopening at the end of AddFile.
    isNew_ = true;
}

bool TZLBArchive::OpenArchive(const std::string& fileName) {
    CloseArchive();
    if (fileName.empty())
        return false;
    try {
        ReadArchive(fileName);
    } catch (...) {
        // ReadArchive sets the name and the trailer before the directory has been decoded, so a
        // failure there would otherwise leave the archive half open.
        entries_.clear();
        trailer_ = {};
        fileName_.clear();
        throw;
    }
    if (OnArchiveOpened)
        OnArchiveOpened();
    ReportProgress(fileName_, 0);
    return true;
}

void TZLBArchive::ReadArchive(const std::string& fileName) {
    if (!FileExists(fileName))
        throw Exception("Archive file not found");
    std::string archive;
    try {
        archive = ReadFileBytes(fileName);
    } catch (const EFOpenError&) {
        throw Exception("Unable to open file (" + fileName + ")");
    }
    if (archive.size() < TrailerSize)
        throw Exception(CorruptedText);
    // The trailer is found by its fixed distance from the end of the file. Its fields are used
    // only after the CRC matches.
    TZLBTrailer trailer = DecodeTrailer(archive.data() + archive.size() - TrailerSize);
    if (trailer.CRC != CalcStreamCRC(archive, TrailerSize))
        throw Exception(CorruptedText);
    fileName_ = fileName;
    trailer_ = trailer;
    std::string directory = DirectoryBytes(archive, trailer);
    if (trailer.Compressed)
        ReportProgress("Extracting archive registry", 100);
    // DirectoryBytes returns exactly Count * EntrySize bytes, so the last step ends on an entry
    // boundary.
    for (size_t offset = 0; offset < directory.size(); offset += EntrySize)
        entries_.push_back(DecodeEntry(directory.data() + offset));
}

// Also reports empty text at 0 percent, even when nothing was open.
void TZLBArchive::CloseArchive() {
    entries_.clear();
    isNew_ = false;
    trailer_ = {};
    fileName_.clear();
    ReportProgress("", 0);
}

// Builds folder plus name in the same form as the Folder and FileName fields of an entry, so
// IndexOfFile can compare them directly. Each part has its own limit of 255 bytes. Without
// SavePaths the folder is dropped, and a/x.txt and b/x.txt share one key.
std::string TZLBArchive::EntryKey(const std::string& path) const {
    std::filesystem::path file(path);
    std::string key;
    if (SavePaths && file.has_parent_path())
        key = StoredName(file.parent_path().string() + "/");
    return key + StoredName(file.filename().string());
}

int TZLBArchive::IndexOfFile(const std::string& path) const {
    if (fileName_.empty())
        throw Exception(NotOpenText);
    std::string key = LowerAscii(EntryKey(path));
    for (size_t i = 0; i < entries_.size(); ++i)
        if (LowerAscii(entries_[i].Folder + entries_[i].FileName) == key)
            return static_cast<int>(i);
    return -1;
}

TZLBEntry TZLBArchive::GetEntry(int index) const {
    if (index < 0 || index >= Count())
        throw Exception("Index out of bounds");
    return entries_[static_cast<size_t>(index)];
}

void TZLBArchive::AddFile(const std::string& path) {
    if (fileName_.empty())
        throw Exception(NotOpenText);
    if (IndexOfFile(path) >= 0)
        throw Exception(FileExistsText);

    TZLBEntry entry;
    std::filesystem::path file(path);
    entry.FileName = StoredName(file.filename().string());
    if (SavePaths && file.has_parent_path())
        entry.Folder = StoredName(file.parent_path().string() + "/");

    std::string archive;
    // Keeps only the stored data: the old directory and trailer start at DirectoryOffset and are
    // replaced by new ones. Existing offsets stay valid because the data before that point does
    // not move.
    if (!isNew_)
        archive = ReadFileBytes(fileName_).substr(0, static_cast<size_t>(trailer_.DirectoryOffset));
    std::string source = ReadFileBytes(path);
    std::string deflated = ZLibCompress(source, ZLibLevel(CompressionLevel));
    ReportProgress("Updating " + path, 100);

    entry.CRC = CRC32(source);
    entry.UncompressedSize = CheckedInt32(source.size(), path);
    // The new data goes directly behind the existing data, so the present length is its offset.
    entry.Offset = CheckedInt32(archive.size(), path);
    // Equal size counts as no gain: a 100-byte file that deflates to 100 bytes is stored
    // unchanged, with Stored 1 and Level 0.
    bool compressed = deflated.size() < source.size();
    const std::string& stored = compressed ? deflated : source;
    entry.StoredSize = CheckedInt32(stored.size(), path);
    entry.Stored = compressed ? 0 : 1;
    entry.Level = compressed ? CompressionLevel : 0;
    // Called only for its exception: the directory will start at this sum, which must fit the
    // 32-bit DirectoryOffset.
    CheckedInt32(archive.size() + stored.size(), path);
    archive += stored;

    // Works on a copy, so entries_ still describes the file on disk if building or writing the new
    // archive throws.
    std::vector<TZLBEntry> entries = entries_;
    entries.push_back(entry);
    AppendDirectory(archive, entries);
    WriteFileAtomically(fileName_, archive, "ZLB");
    // Passes a copy because OpenArchive closes first and so clears fileName_; a reference to the
    // member would then be empty.
    OpenArchive(std::string(fileName_));
}

TZLBTrailer TZLBArchive::AppendDirectory(std::string& stream, const std::vector<TZLBEntry>& entries) const {
    TZLBTrailer trailer;
    trailer.Count = static_cast<int32_t>(entries.size());
    trailer.Format = FormatNumber;
    // Must be taken before the directory is appended, while the stream's length is still where the
    // directory begins.
    trailer.DirectoryOffset = CheckedInt32(stream.size(), fileName_);
    std::string directory;
    for (const TZLBEntry& entry : entries)
        directory += EncodeEntry(entry);
    try {
        std::string deflated = ZLibCompress(directory, ZLibLevel(CompressionLevel));
        trailer.DirectorySize = CheckedInt32(deflated.size(), fileName_);
        trailer.Compressed = 1;
        stream += deflated;
    } catch (const EZipFunctionError&) {
        // The plain directory is the fallback when zlib fails; Compressed and DirectorySize then
        // keep their 0, which sends DirectoryBytes down its plain branch.
        stream += directory;
    }
    ReportProgress("Writing archive registry", 100);
    // Taken after the directory and before the trailer, the same range that ReadArchive checks by
    // leaving out the last TrailerSize bytes.
    trailer.CRC = CRC32(stream);
    stream += EncodeTrailer(trailer);
    return trailer;
}

void TZLBArchive::WriteDirectory(std::string& stream) {
    // Unlike AddFile, this updates trailer_ directly, since no reopening follows.
    trailer_ = AppendDirectory(stream, entries_);
}

uint32_t TZLBArchive::CalcStreamCRC(std::string_view stream, size_t tailLength) {
    // A stream no longer than the tail gives the CRC of no bytes instead of wrapping the length.
    return CRC32(stream.substr(0, stream.size() > tailLength ? stream.size() - tailLength : 0));
}

void TZLBArchive::ReportProgress(const std::string& text, int percentage) const {
    if (OnProgress)
        OnProgress(text, percentage);
}

bool MakeOneEntryArchive(const std::string& source, const std::string& archive) {
    TZLBArchive zlb;
    // Must be set before AddFile, which reads the level for both the data and the directory.
    zlb.CompressionLevel = fcMaximum;
    zlb.CheckCRC = true;
    zlb.CreateArchive(archive);
    // An empty archive name leaves nothing open after CreateArchive, so this raises the "No
    // archive is currently open" exception.
    zlb.AddFile(source);
    zlb.CloseArchive();
    const bool opened = zlb.OpenArchive(archive);
    zlb.CloseArchive();
    return opened;
}
