/*
 * Reads whole files and replaces whole files through raw POSIX calls, with FileDescriptor closing
 * each descriptor on every way out. WriteFileAtomically goes through WriteAll for the content and
 * SyncFolder for the folder entry, and failures up to the rename go through RaiseErrno. The order
 * flush, close, rename, folder flush is what makes a replacement last through a crash.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

// Reads errno, so it has to be called straight after the call that failed.
[[noreturn]] void RaiseErrno(const std::string& what, const std::filesystem::path& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RaiseErrno("cannot write", path);
        // write may take fewer bytes than asked: of 100 bytes with 60 taken, the loop goes on with
        // the last 40.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void SyncFolder(const std::filesystem::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

} // namespace

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        // A missing folder on the way gives ENOENT as well, so it also counts as a file that does
        // not exist.
        if (errno == ENOENT)
            return std::nullopt;
        RaiseErrno("cannot open", path);
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RaiseErrno("cannot read", path);
        if (n == 0)
            return bytes;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    // mkostemp puts the real name over the XXXXXX in place, so temporary names the created file
    // from here on.
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        RaiseErrno("cannot create", temporary);
    try {
        // Set before any byte is written, and exact, since fchmod ignores the umask.
        if (::fchmod(fd.get(), mode) != 0)
            RaiseErrno("cannot set the mode of", temporary);
        WriteAll(fd.get(), bytes, temporary);
        if (::fsync(fd.get()) != 0)
            RaiseErrno("cannot flush", temporary);
        // release gives up the number first, so the destructor cannot close it a second time.
        if (::close(fd.release()) != 0)
            RaiseErrno("cannot close", temporary);
        if (::rename(temporary.c_str(), path.c_str()) != 0)
            RaiseErrno("cannot replace", path);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // Results are ignored in there: the target is already replaced, and an error now would wrongly
    // say that the old file still stands.
    SyncFolder(folder);
}
