#pragma once
// Whole-file reads and atomic whole-file writes.
#include "helpers/Exception.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <system_error>

// A file that cannot be opened, read or written; carries the system's error.
class EFileError : public Exception {
public:
    EFileError(const std::string& message, int error) : Exception(message), error_(error) {}
    int Errno() const { return error_; }
    std::error_code Code() const { return {error_, std::generic_category()}; }

private:
    int error_;
};
ZVR_DECLARE_EXCEPTION(EFOpenError, EFileError);
ZVR_DECLARE_EXCEPTION(EFCreateError, EFileError);

// The bytes of a file; EFOpenError "Cannot open file "<path>". <reason>" when
// it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);
// As ReadFileBytes, but nullopt when the file does not exist.
std::optional<std::string> TryReadFileBytes(const std::string& path);
// Creates the file empty (mode 0644) unless something of that name exists.
void CreateFileWhenMissing(const std::string& path);

// Makes a rename in the folder ("" is the current one) durable; a folder
// that cannot be synced keeps the rename all the same.
void SyncFolder(const std::string& folder);

// The names of the temporaries that WriteFileAtomically puts beside its
// target, and of the work files of the return that earlier runs kept in the
// temporary folder: the prefix and six random letters or digits.
inline constexpr const char* kAtomicTempPrefix = "~ZVR";
inline constexpr const char* kWorkFilePrefix = "ZvrWork-";

// Writes bytes to a new file beside path (named tempPrefix + six random
// characters, with the mode; 0600 when none is given), flushes it to disk and renames it over path, so
// that path holds either its old content or all of the new bytes. A
// symbolic link at path is replaced, never followed. EFCreateError
// "Cannot create file "<path>". <reason>" on any failure; the temporary file
// is removed then.
void WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode,
                         const std::string& tempPrefix = kAtomicTempPrefix);
inline void WriteFileAtomically(const std::string& path, std::string_view bytes,
                                const std::string& tempPrefix = kAtomicTempPrefix) {
    WriteFileAtomically(path, bytes, 0600, tempPrefix);
}

// Writes bytes into the file at path in place, created 0600 when missing and
// cut to their length: for work files, such as a TMemoryFile, that are no
// place for a temporary beside them. EFCreateError on failure.
void WriteFileInPlace(const std::string& path, std::string_view bytes);

// The path names an open descriptor ("/proc/self/fd/N", "/dev/fd/N"), such as
// a TMemoryFile: its folder holds no other files.
bool NamesOpenDescriptor(std::string_view path);

// The path to show of a path: the file a live TMemoryFile stands for, else
// the path itself.
std::string ShownPath(const std::string& path);

// A file held in memory only: it never reaches a disk, and it goes with the
// process however the process ends, so that plaintext kept in it outlives
// nothing. Path() names it for calls that take a path; they read it, or write
// it in place (WriteFileInPlace). EFCreateError when it cannot be made.
// A work copy of a file of the user's names that file (`standsFor`), so that
// what is logged of it names the file the user knows.
class TMemoryFile {
public:
    explicit TMemoryFile(std::string_view bytes = {}, const std::string& standsFor = {});
    ~TMemoryFile();
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    int fd_;
    std::string path_;
};
