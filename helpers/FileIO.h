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

// Makes a rename in the folder ("" is the current one) durable; a folder
// that cannot be synced keeps the rename all the same.
void SyncFolder(const std::string& folder);

// Writes bytes to a new file beside path (named tempPrefix + six random
// characters, with the mode; 0600 when none is given), flushes it to disk and renames it over path, so
// that path holds either its old content or all of the new bytes. A
// symbolic link at path is replaced, never followed. EFCreateError
// "Cannot create file "<path>". <reason>" on any failure; the temporary file
// is removed then.
void WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode,
                         const std::string& tempPrefix = "~ZVR");
inline void WriteFileAtomically(const std::string& path, std::string_view bytes,
                                const std::string& tempPrefix = "~ZVR") {
    WriteFileAtomically(path, bytes, 0600, tempPrefix);
}

// A private file in TempDir (mode 0600 in the 0700 folder) holding the given
// bytes, for the one call that needs them on disk; removed when it goes.
// EFCreateError when it cannot be made or written.
class TPrivateWorkFile {
public:
    explicit TPrivateWorkFile(std::string_view bytes = {});
    ~TPrivateWorkFile();
    TPrivateWorkFile(const TPrivateWorkFile&) = delete;
    TPrivateWorkFile& operator=(const TPrivateWorkFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
