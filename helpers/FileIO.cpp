/*
 * Reads whole files into strings, replaces files by way of a flushed temporary and a rename, and
 * keeps work files in memory under /proc/self/fd paths. The functions call POSIX directly:
 * FileDescriptor closes what they open, and WriteAll carries on after short writes. Failures to
 * read or write become EFOpenError or EFCreateError with the errno value. Live memory files share
 * one map from their path to the file they stand for, filled and emptied by TMemoryFile and read
 * by ShownPath.
 */
#include "helpers/FileIO.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string OpenErrorText(const std::string& path, int error) {
    return "Cannot open file \"" + path + "\". " + std::strerror(error);
}

std::string CreateErrorText(const std::string& path, int error) {
    return "Cannot create file \"" + path + "\". " + std::strerror(error);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and reports the result (a failed close can lose written data).
    bool Close() {
        int fd = fd_;
        // Given up before the close, so that the destructor cannot close the same number again
        // after the system has reused it.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure, since retrying without progress could loop for ever.
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare name such as "a.txt" has no parent. The folder is needed because a rename works only
    // within one file system, so the temporary must lie beside its target.
    return folder.empty() ? "." : folder;
}

} // namespace

void SyncFolder(const std::string& folder) {
    FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

std::string ReadFileBytes(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        throw EFOpenError(OpenErrorText(path, errno), errno);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A folder, for example, can be opened read-only on Linux and fails only at this read.
        if (n < 0)
            throw EFOpenError(OpenErrorText(path, errno), errno);
        if (n == 0)
            return bytes;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

std::optional<std::string> TryReadFileBytes(const std::string& path) {
    try {
        return ReadFileBytes(path);
    } catch (const EFOpenError& e) {
        // Only a missing file or folder on the path counts as absent; a refused permission, say,
        // still throws.
        if (e.Errno() == ENOENT)
            return std::nullopt;
        throw;
    }
}

void WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode,
                         const std::string& tempPrefix) {
    std::string temp = FolderOf(path) + "/" + tempPrefix + "XXXXXX";
    // mkostemp writes the chosen name back into temp, which the rename and the unlink below rely
    // on.
    FileDescriptor file(::mkostemp(temp.data(), O_CLOEXEC));
    if (file.get() < 0)
        throw EFCreateError(CreateErrorText(path, errno), errno);
    // The bytes are flushed before the rename; otherwise a crash could leave the new name pointing
    // at incomplete data.
    bool written = ::fchmod(file.get(), mode) == 0 && WriteAll(file.get(), bytes) && ::fsync(file.get()) == 0;
    // Saved now, because the close and the unlink may change errno.
    int error = errno;
    // The close always runs, but its error counts only when the earlier steps succeeded, so the
    // first failure is the one reported.
    if (!file.Close() && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temp.c_str(), path.c_str()) == 0) {
        SyncFolder(FolderOf(path));
        return;
    }
    // Still true here means that the rename failed, so errno is its error.
    if (written)
        error = errno;
    ::unlink(temp.c_str());
    throw EFCreateError(CreateErrorText(path, error), error);
}

void WriteFileInPlace(const std::string& path, std::string_view bytes) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (file.get() < 0 || !WriteAll(file.get(), bytes) || !file.Close())
        throw EFCreateError(CreateErrorText(path, errno), errno);
}

bool NamesOpenDescriptor(std::string_view path) {
    return path.starts_with("/proc/self/fd/") || path.starts_with("/dev/fd/");
}

namespace {

// The files the live memory files stand for, by their paths.
std::map<std::string, std::string>& StoodForFiles() {
    static std::map<std::string, std::string> files;
    return files;
}

} // namespace

TMemoryFile::TMemoryFile(std::string_view bytes, const std::string& standsFor)
    : fd_(::memfd_create("ZvrWork", MFD_CLOEXEC)) {
    if (fd_ < 0)
        throw EFCreateError(CreateErrorText("memfd:ZvrWork", errno), errno);
    path_ = "/proc/self/fd/" + std::to_string(fd_);
    if (::fchmod(fd_, 0600) != 0 || !WriteAll(fd_, bytes)) {
        // The destructor does not run for a constructor that throws, so the descriptor is closed
        // here, after errno is saved.
        int error = errno;
        ::close(fd_);
        throw EFCreateError(CreateErrorText(path_, error), error);
    }
    if (!standsFor.empty())
        StoodForFiles()[path_] = ShownPath(standsFor);
}

TMemoryFile::~TMemoryFile() {
    // The entry goes before the descriptor is closed: afterwards a new memory file could get the
    // same number, and thus the same path, and lose its own entry.
    StoodForFiles().erase(path_);
    ::close(fd_);
}

std::string ShownPath(const std::string& path) {
    const auto& files = StoodForFiles();
    const auto it = files.find(path);
    return it == files.end() ? path : it->second;
}

void CreateFileWhenMissing(const std::string& path) {
    // O_EXCL makes the open fail when the name exists, which leaves that file untouched. Other
    // failures are not reported either.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
}
