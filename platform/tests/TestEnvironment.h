#pragma once
// Folders and environment for tests of code that keeps files: a temporary
// folder, an environment variable set for a scope, and a folder made
// unwritable for a scope.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>

// A fresh folder under the temporary folder, removed with everything in it.
// It can be entered by any user, so an unprivileged effective user can work
// below it.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("zvr-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
        std::filesystem::permissions(path_, std::filesystem::perms(0755));
    }
    ~TemporaryFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str()))
            old_ = old;
        ::setenv(name_.c_str(), value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Makes the folder read-only (mode 0555) for the scope. Root ignores modes,
// so under root the folder's files are handed to "nobody" and the effective
// user becomes "nobody" until the scope ends.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        if (::geteuid() == 0) {
            Own(Nobody);
            EXPECT_EQ(::setegid(Nobody), 0);
            EXPECT_EQ(::seteuid(Nobody), 0);
            switched_ = true;
        }
        std::filesystem::permissions(folder_, std::filesystem::perms(0555));
    }
    ~ReadOnlyFolder() {
        if (switched_) {
            EXPECT_EQ(::seteuid(0), 0);
            EXPECT_EQ(::setegid(0), 0);
        }
        std::filesystem::permissions(folder_, std::filesystem::perms(0755));
        if (switched_)
            Own(0);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    static constexpr uid_t Nobody = 65534;
    std::filesystem::path folder_;
    bool switched_ = false;

    void Own(uid_t id) {
        EXPECT_EQ(::chown(folder_.c_str(), id, id), 0);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
            EXPECT_EQ(::lchown(entry.path().c_str(), id, id), 0);
    }
};
