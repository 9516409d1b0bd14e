/*
 * Lets one process per user and program name run by holding a non-blocking flock on a file.
 * TryAcquire picks the folder, opens the file and locks it; the returned object keeps the
 * descriptor, and with it the lock, until it is destroyed.
 */
#include "platform/SingleInstance.h"

#include "helpers/Exception.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only A to Z change, whatever the locale; bytes of UTF-8 characters stay as they are.
std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A folder of this user only, not a link.
bool IsPrivateDir(const std::string& dir) {
    // lstat does not follow a link, so a link fails the S_ISDIR test. Mode 0750 & 077 leaves 050,
    // so it is refused; 0700 passes.
    struct stat info;
    return ::lstat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

} // namespace

std::string TSingleInstance::RuntimeDir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return runtime;
    // The mkdir result is ignored because the folder usually exists already; TryAcquire checks the
    // folder afterwards.
    std::string dir = "/tmp/zvr-" + std::to_string(::geteuid());
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

std::string TSingleInstance::LockFilePath(const std::string& programName) {
    return RuntimeDir() + "/" + LowerAscii(programName) + ".lock";
}

std::unique_ptr<TSingleInstance> TSingleInstance::TryAcquire(const std::string& programName) {
    std::string dir = RuntimeDir();
    if (!std::getenv("XDG_RUNTIME_DIR") && !IsPrivateDir(dir))
        throw Exception("無法建立執行鎖定檔: " + dir);
    std::string path = LockFilePath(programName);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Exception("無法建立執行鎖定檔: " + path);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may overwrite errno.
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return nullptr;
        throw Exception("無法建立執行鎖定檔: " + path);
    }
    return std::unique_ptr<TSingleInstance>(new TSingleInstance(fd));
}

// Closing releases the lock; the file itself stays for the next start.
TSingleInstance::~TSingleInstance() { ::close(fd_); }
