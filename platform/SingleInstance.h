#pragma once
// The single-instance rule: a program holds an exclusive lock (flock) on a
// file named after it in the user's runtime folder for as long as it runs;
// a second start finds the lock taken. The name is compared without regard
// to letter case. The lock goes with the process, however it ends.
#include <memory>
#include <string>

class TSingleInstance {
public:
    // The lock of the program name; nullptr when another process holds it.
    // Raises Exception when the lock file cannot be created.
    static std::unique_ptr<TSingleInstance> TryAcquire(const std::string& programName);
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // $XDG_RUNTIME_DIR, else a private folder of this user under /tmp.
    static std::string RuntimeDir();
    static std::string LockFilePath(const std::string& programName);

private:
    explicit TSingleInstance(int fd) : fd_(fd) {}
    int fd_;
};
