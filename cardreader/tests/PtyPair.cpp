/*
 * Starts socat with its error output in a pipe, learns the two pty paths from its notices, and
 * opens the second path as the far end. The near path is kept as a name for the library to open.
 * The destructor closes the far end, ends and reaps socat, and closes the pipe last, so socat can
 * still write while it shuts down.
 */
#include "cardreader/tests/PtyPair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The paths of the "PTY is /dev/pts/N" notices socat writes while it starts.
std::vector<std::string> ReadPtyPaths(int log) {
    std::vector<std::string> paths;
    std::string pending;
    const std::string marker = "PTY is ";
    // Each wait lasts at most 5 seconds. On a timeout, an error or the end of the pipe fewer than
    // two paths are returned, which the constructor turns into an exception.
    while (paths.size() < 2) {
        pollfd readable{log, POLLIN, 0};
        if (::poll(&readable, 1, 5000) <= 0)
            break;
        char chunk[512];
        ssize_t got = ::read(log, chunk, sizeof chunk);
        if (got <= 0)
            break;
        pending.append(chunk, static_cast<size_t>(got));
        // A read may end in the middle of a line; the rest stays in pending until its newline
        // arrives.
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            std::string line = pending.substr(0, end);
            if (size_t at = line.find(marker); at != std::string::npos)
                paths.push_back(line.substr(at + marker.size()));
        }
    }
    return paths;
}

} // namespace

TPtyPair::TPtyPair() {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for socat");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made as standard error survives the exec, while both original ends close by
    // O_CLOEXEC.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    const char* arguments[] = {"socat", "-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0", nullptr};
    int spawned = posix_spawnp(&socat_, "socat", &actions, nullptr, const_cast<char**>(arguments), environ);
    // With the parent's write end closed too, the pipe ends when socat exits, so a failed start is
    // noticed without waiting for the timeout.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    log_ = pipeEnds[0];
    if (spawned != 0)
        throw std::runtime_error("socat could not be started");
    std::vector<std::string> paths = ReadPtyPaths(log_);
    if (paths.size() != 2)
        throw std::runtime_error("socat named no pty pair");
    near_ = paths[0];
    far_ = ::open(paths[1].c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (far_ < 0)
        throw std::runtime_error("the far end cannot be opened: " + paths[1]);
}

TPtyPair::~TPtyPair() {
    if (far_ >= 0)
        ::close(far_);
    if (socat_ > 0) {
        ::kill(socat_, SIGTERM);
        int status = 0;
        // An interrupted wait is repeated, so the process is reaped and leaves no zombie.
        while (::waitpid(socat_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (log_ >= 0)
        ::close(log_);
}
