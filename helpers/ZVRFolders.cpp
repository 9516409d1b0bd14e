/*
 * Sets up the folders the program works in and creates, tests, lists and empties folders.
 * InitProgramFolders fills the shared ExeDir, TempDir and PrnDataDir and has to run before
 * MakeTempFileName, which throws while TempDir is empty, and before ClearTempDir, which then does
 * nothing. The clean-up routines open a folder once and address its entries relative to that
 * descriptor, so they stay in the same folder even if its path changes meanwhile.
 */
#include "helpers/ZVRFolders.h"

#include "helpers/CusDialog.h"
#include "helpers/DateTime.h"
#include "helpers/Exception.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::string ExeDir;
std::string TempDir;
std::string PrnDataDir;

namespace {

// Failures beyond this many are summed up in the one report of ClearTempDir.
constexpr size_t MaxReportedFailures = 10;

// The error_code overload does not throw; a link that cannot be read gives an empty path.
std::filesystem::path ExecutablePath() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// A lone "/" is kept, so the root does not turn into an empty path.
std::string WithoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The slash has to go first: parent_path of "/opt/app/" is "/opt/app", while that of "/opt/app" is
// "/opt".
std::string ParentDir(const std::string& dir) {
    std::filesystem::path parent = std::filesystem::path(WithoutSlash(dir)).parent_path();
    return WithSlash(parent.string());
}

// Closes a descriptor or a directory stream when it goes out of scope.
class DirHandle {
public:
    // Takes over the descriptor, even on failure: fdopendir leaves it open when it fails, so it is
    // closed here. A negative fd gives an empty handle, which callers test with operator bool
    // before using Fd or Names.
    explicit DirHandle(int fd) : dir_(fd >= 0 ? ::fdopendir(fd) : nullptr) {
        if (fd >= 0 && !dir_)
            ::close(fd);
    }
    ~DirHandle() {
        if (dir_)
            ::closedir(dir_);
    }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    explicit operator bool() const { return dir_ != nullptr; }
    // The descriptor still belongs to the stream; callers must not close it.
    int Fd() const { return ::dirfd(dir_); }

    // The names of the entries other than "." and "..".
    std::vector<std::string> Names() {
        // The names are gathered before a caller deletes anything, so the listing does not run
        // over a folder that is changing. The stream is not rewound, so a handle can be listed
        // once.
        std::vector<std::string> names;
        while (dirent* entry = ::readdir(dir_)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        return names;
    }

private:
    DIR* dir_;
};

int OpenDirNoFollow(int at, const std::string& name) {
    return ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A link to a folder is no real folder here, and neither is an entry that cannot be examined;
// callers then treat it as a file.
bool IsRealDirAt(int at, const std::string& name) {
    struct stat info;
    return ::fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// "*.*" is tested by itself because fnmatch would demand a dot and miss a name such as "README".
bool MatchesMask(const std::string& mask, const std::string& name) {
    return mask == "*.*" || ::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

void DeleteFilesAt(int dirFd, const std::string& mask) {
    // DirHandle closes what it is given, while dirFd is still needed below and belongs to the
    // caller, hence the duplicate. Both share one read position, so dirFd must not have been
    // listed before.
    DirHandle dir(::dup(dirFd));
    if (!dir)
        return;
    bool wholeTree = mask == "*.*";
    for (const std::string& name : dir.Names()) {
        if (IsRealDirAt(dirFd, name)) {
            if (!wholeTree)
                continue;
            // An entry replaced by a link since the test above fails to open here and is skipped.
            int sub = OpenDirNoFollow(dirFd, name);
            if (sub < 0)
                continue;
            // The sub-folder is emptied first, since AT_REMOVEDIR removes only an empty one.
            DeleteFilesAt(sub, mask);
            ::close(sub);
            ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
        } else if (MatchesMask(mask, name)) {
            ::unlinkat(dirFd, name.c_str(), 0);
        }
    }
}

// prefix followed by six characters of the kind mkstemp puts there.
bool IsTemporaryName(std::string_view name, std::string_view prefix) {
    // The length must match exactly: with the prefix "wk", "wkA1b2C3" passes and "wkA1b2C34" does
    // not.
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix))
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

std::string ForceDirError(const std::string& path) {
    return "無法建立目錄\"" + path + "\", 請確認您磁碟機運作正常, 且尚剩餘超過10MB的磁碟空間!";
}

// A name for the write test that no entry of the folder has yet.
std::string FreeTestName(const std::string& dir) {
    const std::string stamp = DateTimeToStamp(Now());
    std::string name = stamp;
    struct stat info;
    // Tries the stamp, then stamp_1, stamp_2 and so on. lstat also sees a dangling link, so such a
    // name counts as taken. dir must end with "/".
    for (int n = 1; ::lstat((dir + name).c_str(), &info) == 0; ++n)
        name = stamp + "_" + std::to_string(n);
    return name;
}

bool CanCreateFile(const std::string& path) {
    // O_EXCL makes the call fail on an existing entry, so the unlink below can only hit the file
    // made here.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(path.c_str());
    return true;
}

bool CanCreateDir(const std::string& path) {
    // mkdir fails on an existing entry, so the rmdir removes only the folder made here.
    if (::mkdir(path.c_str(), 0700) != 0)
        return false;
    ::rmdir(path.c_str());
    return true;
}

// The temp folder holds plaintext working copies: it must be a real folder
// of this user, readable by nobody else.
bool MakePrivateDir(const std::string& dir) {
    struct stat info;
    // With a trailing slash lstat would follow a link and describe its target, so the slash is
    // removed first.
    if (::lstat(WithoutSlash(dir).c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 0777) == 0700 || ::chmod(WithoutSlash(dir).c_str(), 0700) == 0;
}

void ReportAccessError(const std::string& text) {
    AppendActionLog(text);
    ShowMsgInfo(text);
}

// A variable that is set but empty counts as missing.
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

std::string HomeDir() { return EnvOr("HOME", ""); }

// XDG_DOCUMENTS_DIR from the user-dirs file, with "$HOME" expanded.
std::string DocumentsFromUserDirs() {
    std::ifstream in(EnvOr("XDG_CONFIG_HOME", HomeDir() + "/.config") + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        if (!line.starts_with(key))
            continue;
        std::string value = line.substr(key.size());
        // Two characters are required so that a single quote mark is not taken for both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // "$HOME" is five characters long, so "$HOME/Docs" becomes the home folder followed by
        // "/Docs".
        if (value.starts_with("$HOME"))
            value = HomeDir() + value.substr(5);
        return value;
    }
    return {};
}

} // namespace

std::string ProgramDir() {
    if (!ExeDir.empty())
        return ExeDir;
    return WithSlash(ExecutablePath().parent_path().string());
}

std::string ProgramFile() { return ExecutablePath().string(); }

std::string ProgramFileName() { return ExecutablePath().filename().string(); }

void InitProgramFolders(const std::string& programDir) {
    // With programDir "/opt/app" the folders become "/opt/app/", "/opt/app/temp/" and
    // "/opt/PrnData/".
    ExeDir = WithSlash(programDir.empty() ? ExecutablePath().parent_path().string() : programDir);
    TempDir = ExeDir + "temp/";
    ForceDir(TempDir);
    // The folder is made private before the write test puts entries into it, and old temporaries
    // are removed only when both steps succeed.
    if (!MakePrivateDir(TempDir) || CheckDirAccess(TempDir) < 0)
        ReportAccessError("暫存檔目錄存取錯誤");
    else
        for (const char* prefix : {kWorkFilePrefix, kAtomicTempPrefix})
            RemoveStaleTemporaries(TempDir, prefix);
    PrnDataDir = ParentDir(ExeDir) + "PrnData/";
    ForceDir(PrnDataDir);
    // The report copies are the household's documents.
    if (!MakePrivateDir(PrnDataDir) || CheckDirAccess(PrnDataDir) < 0)
        ReportAccessError("報表檔目錄存取錯誤");
}

void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
    DirHandle dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        return;
    for (const std::string& name : dir.Names()) {
        struct stat info {};
        // The cheap name test comes first, so other entries are not examined. Folders, devices and
        // entries of other users stay even when their name fits.
        if (IsTemporaryName(name, prefix) &&
            ::fstatat(dir.Fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) && info.st_uid == ::getuid())
            ::unlinkat(dir.Fd(), name.c_str(), 0);
    }
}

std::string MakeTempFileName(const std::string& prefix) {
    // An empty TempDir would place the file in the current folder.
    if (TempDir.empty())
        throw Exception("無法建立FileParsing暫存檔.");
    std::string path = TempDir + prefix + "XXXXXX";
    // mkstemp writes the six characters over the X's in the string itself and creates the file;
    // leaving it in place after the close keeps the name reserved.
    int fd = ::mkstemp(path.data());
    if (fd < 0)
        throw Exception("無法建立FileParsing暫存檔.");
    ::close(fd);
    return path;
}

void ClearTempDir() {
    if (TempDir.empty())
        return;
    // O_NOFOLLOW covers only the last part of a path, and a trailing slash would make the link
    // resolve anyway, so it is stripped.
    int fd = ::open(WithoutSlash(TempDir).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DirHandle dir(fd);
    if (!dir)
        return;
    std::vector<std::string> failed;
    for (const std::string& name : dir.Names())
        if (!IsRealDirAt(dir.Fd(), name) && ::unlinkat(dir.Fd(), name.c_str(), 0) != 0)
            failed.push_back(name);
    if (failed.empty())
        return;
    std::string text;
    // Twelve failures give ten lines followed by "...".
    for (size_t i = 0; i < failed.size() && i < MaxReportedFailures; ++i)
        text += (i ? "\r\n" : "") + TempDir + failed[i] + "清除失敗";
    if (failed.size() > MaxReportedFailures)
        text += "\r\n...";
    AppendActionLog(text);
    ShowMsgInfo(text);
}

void ForceDir(const std::string& path) {
    if (path.empty())
        return;
    std::error_code ec;
    std::filesystem::create_directories(WithoutSlash(path), ec);
    // create_directories may report no error for a path that already exists, so the result is
    // checked to be a folder; a link to a folder is accepted.
    if (ec || !std::filesystem::is_directory(WithoutSlash(path), ec))
        throw Exception(ForceDirError(path));
}

void MakePath(const std::string& path) {
    std::string level;
    size_t pos = 0;
    // "/a/b" gives the levels "", "/a" and "/a/b"; the empty one before the leading slash is
    // skipped.
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        level = path.substr(0, slash);
        if (!level.empty())
            EnsureDir(level);
        pos = slash + 1;
    }
}

void EnsureDir(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return;
    if (::mkdir(path.c_str(), 0777) != 0)
        ::mkdir(path.c_str(), 0777);
}

void DeleteFiles(const std::string& folder, const std::string& mask) {
    int fd = ::open(WithoutSlash(folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DeleteFilesAt(fd, mask);
    ::close(fd);
    // The folder itself goes last, and stays if an entry in it could not be deleted.
    if (mask == "*.*")
        ::rmdir(WithoutSlash(folder).c_str());
}

int CheckDirAccess(const std::string& folder) {
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return -4;
    std::string dir = WithSlash(folder);
    // Both tests always run, because the result tells which of the two failed. The test file is
    // gone again before the name for the folder is chosen.
    bool fileWorked = CanCreateFile(dir + FreeTestName(dir));
    bool dirWorked = CanCreateDir(dir + FreeTestName(dir));
    if (fileWorked && dirWorked)
        return 0;
    if (dirWorked)
        return -1;
    return fileWorked ? -2 : -3;
}

std::string GetSpecialFolder(int kind) {
    switch (kind) {
    case SpecialFolderDocuments: {
        // The environment variable wins over the user-dirs file, and "Documents" in the home
        // folder is the last resort.
        std::string documents = EnvOr("XDG_DOCUMENTS_DIR", DocumentsFromUserDirs());
        return WithoutSlash(documents.empty() ? HomeDir() + "/Documents" : documents);
    }
    case SpecialFolderCommonDocuments:
        return WithoutSlash(EnvOr("XDG_DATA_HOME", HomeDir() + "/.local/share"));
    case SpecialFolderSystem:
        return WithoutSlash(ProgramDir());
    default:
        return {};
    }
}
