#include "helpers/LogUtil.h"

#include "helpers/DateTime.h"
#include "helpers/FileIO.h"
#include "helpers/ZVRFolders.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string TimeStamp() {
    TDateTime now = Now();
    DateParts d = DecodeDate(now);
    TimeParts t = DecodeTime(now);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d%02d%02d-%02d%02d%02d", d.year % 100, d.month, d.day, t.hour,
                  t.minute, t.second);
    return buffer;
}

// Offset where the last `maxLines` lines begin (0 when there are no more).
size_t StartOfLastLines(const std::string& content, size_t maxLines) {
    size_t lines = 0;
    size_t pos = content.size();
    if (pos > 0 && content[pos - 1] == '\n')
        --pos; // the final line break ends the last line
    while (pos > 0) {
        size_t brk = content.rfind('\n', pos - 1);
        if (brk == std::string::npos)
            break;
        if (++lines == maxLines)
            return brk + 1;
        pos = brk;
    }
    return 0;
}

} // namespace

std::string ActionLogPath() { return ProgramDir() + "Action.Log"; }

void AppendActionLog(const std::string& text) {
    try {
        std::string clean = text;
        for (char& c : clean)
            if (static_cast<unsigned char>(c) < 32)
                c = ' ';
        std::string line = TimeStamp() + " " + ProgramFileName() + " " + clean + "\r\n";
        // The log names ID numbers: it is the user's alone, also when an
        // older run left it readable to others.
        const int fd = ::open(ActionLogPath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        struct stat info;
        if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0)
            ::fchmod(fd, info.st_mode & 0700);
        for (std::string_view rest = line; !rest.empty();) {
            const ssize_t written = ::write(fd, rest.data(), rest.size());
            if (written <= 0)
                break;
            rest.remove_prefix(static_cast<size_t>(written));
        }
        ::close(fd);
    } catch (...) {
        // The log is a record of steps; losing a line must not stop the step.
    }
}

void TrimActionLog(size_t maxLines) {
    try {
        std::string path = ActionLogPath();
        std::optional<std::string> content = TryReadFileBytes(path);
        if (!content)
            return;
        size_t start = StartOfLastLines(*content, maxLines);
        if (start > 0)
            WriteFileAtomically(path, std::string_view(*content).substr(start), 0600);
    } catch (...) {
        // As with appending, a failed trim leaves the log as it was.
    }
}

bool DirExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
