#include "recordmodel/ParsingFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void ThrowFileError(const char* action, const std::filesystem::path& path, int error) {
    throw EParsingFileError(std::string(action) + "檔案\"" + path.string() +
                            "\"失敗: " + std::strerror(error));
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        ThrowFileError("開啟", path, errno);
    struct stat info {};
    int statError = ::fstat(fd, &info) != 0  ? errno
                    : S_ISDIR(info.st_mode)  ? EISDIR
                    : !S_ISREG(info.st_mode) ? EINVAL
                                             : 0;
    if (statError != 0) {
        ::close(fd);
        ThrowFileError("讀取", path, statError);
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            ThrowFileError("讀取", path, error);
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}
