/*
 * Keeps a write-ahead record of an install and finishes one that was cut short. The installing
 * side begins the journal, appends a flushed line before each file is touched, adds a commit line
 * once everything is in place and removes the journal at the end. Recovery opens a journal left in
 * the folder, parses it and either undoes the placements in reverse or deletes the kept copies and
 * writes the version to the registry. Both sides take the same flock on the journal, which tells a
 * living install from a dead one: the kernel drops the lock when its holder ends.
 */
#include "updater/update/InstallJournal.h"

#include "helpers/FileIO.h"
#include "updater/update/UpdateSupport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const char* const kPlaceLine = "place";
const char* const kCommitLine = "commit";
// The temporaries of a target: its name, this and six random characters.
const char* const kTempInfix = ".~new";

bool HasControlCharacter(const std::string& text) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xE4 would be -28 there and pass
    // for a control character.
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Yields at least one field, so fields[0] exists even for an empty line. Empty fields are kept:
// "place", tab, "a.so", tab gives three fields, the last one empty, which stands for a new file.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// A path the journal may name: relative, inside its folder.
bool IsInsideFolder(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return false;
    // Whole components are compared, so "lib/../x" is refused while a name like "a..b" passes.
    for (const fs::path& part : fs::path(path))
        if (part == "..")
            return false;
    return true;
}

// The copy of a replaced file is its target's name with ".~old" and six characters.
bool IsBackupOf(const std::string& backup, const std::string& target) {
    // 11 is the 5 characters of ".~old" plus the 6 random ones: the copy of "a.so" is 4 + 11 = 15
    // characters long.
    return backup.empty() || (backup.size() == target.size() + 11 && backup.rfind(target + ".~old", 0) == 0);
}

// Removes what an interrupted write of the target left beside it.
void RemoveTemporaries(const fs::path& target) {
    const std::string prefix = target.filename().string() + kTempInfix;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(target.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        // The exact length keeps other files that merely begin with the prefix.
        if (name.size() == prefix.size() + 6 && name.rfind(prefix, 0) == 0)
            fs::remove(entry.path(), ec);
    }
}

void RollBack(const std::string& folder, const std::vector<TJournalPlacement>& placements) {
    std::error_code ec;
    // Newest first: a target placed twice gets its second copy back, then its first, and so ends
    // with the original content. Running this again after an interruption does no harm, since a
    // copy already renamed back is no longer found.
    for (auto it = placements.rbegin(); it != placements.rend(); ++it) {
        const fs::path target = folder + it->target;
        const fs::path backup = folder + it->backup;
        if (it->backup.empty()) {
            fs::remove(target, ec);
        } else if (fs::exists(backup, ec)) {
            fs::rename(backup, target, ec);
            // A copy linked to a target not yet replaced is the same file: rename leaves both.
            if (!ec && fs::exists(backup, ec))
                fs::remove(backup, ec);
        }
        // Without its copy the target was never replaced.
    }
}

void RollForward(const std::string& folder, const TJournalContent& journal) {
    std::error_code ec;
    // Date is written only after Version succeeded. The copies go whatever the registry answers.
    if (journal.version &&
        UpdateSupport::WriteRegString(UpdateSupport::RegistryKeyPath(), "Version", journal.version->version))
        UpdateSupport::WriteRegString(UpdateSupport::RegistryKeyPath(), "Date", journal.version->date);
    for (const TJournalPlacement& placement : journal.placements)
        if (!placement.backup.empty())
            fs::remove(folder + placement.backup, ec);
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    // Reads from the offset reached so far, so the descriptor's own position plays no part; end of
    // file or an error ends the loop with what was read.
    while ((n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

} // namespace

std::optional<TInstallJournal> TInstallJournal::Begin(const std::string& folder) {
    const std::string path = folder + kInstallJournalName;
    // O_EXCL makes creation fail when a journal exists, so the record of an unfinished install is
    // not overwritten before recovery has used it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    // A recovery can open the file between its creation and this lock. Whoever holds the lock then
    // wins, and this install gives up before it has changed anything.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return std::nullopt;
    }
    // The new name is an entry of the folder, so flushing the journal alone would not keep it
    // across a power loss.
    SyncFolder(folder);
    return TInstallJournal(folder, fd);
}

TInstallJournal::TInstallJournal(TInstallJournal&& other) noexcept
    : folder_(std::move(other.folder_)), fd_(other.fd_) {
    // The moved-from object must not close the descriptor: closing it would release the lock while
    // the install still runs.
    other.fd_ = -1;
}

TInstallJournal& TInstallJournal::operator=(TInstallJournal&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        folder_ = std::move(other.folder_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

TInstallJournal::~TInstallJournal() {
    if (fd_ >= 0)
        ::close(fd_); // a journal left behind is finished by the next start
}

bool TInstallJournal::Placing(const std::string& target, const std::string& backup) {
    const std::string relativeTarget = Relative(target);
    // An empty backup is legitimate and means a new target, so it is told apart from a path that
    // Relative refused, which also comes back empty.
    const std::string relativeBackup = backup.empty() ? std::string() : Relative(backup);
    if (relativeTarget.empty() || (!backup.empty() && relativeBackup.empty()))
        return false;
    return Append(std::string(kPlaceLine) + "\t" + relativeTarget + "\t" + relativeBackup);
}

bool TInstallJournal::Committing(const std::optional<TJournalVersion>& version) {
    // Without a version the line is the bare word, and recovery then leaves the registry as it is.
    std::string line = kCommitLine;
    if (version) {
        if (HasControlCharacter(version->version) || HasControlCharacter(version->date))
            return false;
        line += "\t" + version->version + "\t" + version->date;
    }
    return Append(line);
}

void TInstallJournal::Remove() {
    if (fd_ < 0)
        return;
    ::unlink((folder_ + kInstallJournalName).c_str());
    // The lock is held until after the unlink: a recovery that opened the file earlier finds it
    // locked, or later sees a link count of 0 and leaves the folder alone.
    SyncFolder(folder_);
    ::close(fd_);
    fd_ = -1;
}

bool TInstallJournal::Append(const std::string& line) {
    if (fd_ < 0)
        return false;
    const std::string text = line + "\n";
    // A short write counts as failure, and true means the line is on disk; callers rely on that
    // before they change a file.
    return ::write(fd_, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd_) == 0;
}

// The path relative to the journal's folder; empty when it lies outside or
// a journal line could not hold it.
std::string TInstallJournal::Relative(const std::string& path) const {
    // folder_ ends in "/", so the match stops at a folder boundary: with "/opt/x/",
    // "/opt/x/lib/a.so" becomes "lib/a.so" and "/opt/xy/a.so" is refused.
    if (path.rfind(folder_, 0) != 0 || HasControlCharacter(path))
        return {};
    const std::string relative = path.substr(folder_.size());
    return IsInsideFolder(relative) ? relative : std::string();
}

TJournalContent ParseInstallJournal(const std::string& text) {
    TJournalContent journal;
    std::istringstream lines(text);
    std::string line;
    // A last line without its line end was never flushed whole.
    while (std::getline(lines, line) && !lines.eof()) {
        const std::vector<std::string> fields = SplitTabs(line);
        // The field count is tested before fields[1] and fields[2] are read. A line that fails a
        // check is skipped, so recovery does not touch paths outside the folder.
        if (fields[0] == kPlaceLine && fields.size() == 3 && IsInsideFolder(fields[1]) &&
            (fields[2].empty() || IsInsideFolder(fields[2])) && IsBackupOf(fields[2], fields[1])) {
            journal.placements.push_back({fields[1], fields[2]});
        } else if (fields[0] == kCommitLine) {
            journal.committed = true;
            if (fields.size() == 3)
                journal.version = TJournalVersion{fields[1], fields[2]};
        }
    }
    return journal;
}

TRecovery RecoverUnfinishedInstall(const std::string& folder) {
    const std::string path = folder + kInstallJournalName;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return TRecovery::None;
    struct stat status {};
    TRecovery result = TRecovery::None;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        result = TRecovery::Busy;
    } else if (::fstat(fd, &status) == 0 && status.st_nlink > 0) { // not removed by its install meanwhile
        const TJournalContent journal = ParseInstallJournal(ReadAll(fd));
        if (journal.committed)
            RollForward(folder, journal);
        else
            RollBack(folder, journal.placements);
        for (const TJournalPlacement& placement : journal.placements)
            RemoveTemporaries(folder + placement.target);
        // The journal is unlinked only after the repairs. If recovery is itself killed before
        // that, the next start finds the journal and repeats the work.
        SyncFolder(folder);
        ::unlink(path.c_str());
        SyncFolder(folder);
        result = journal.committed ? TRecovery::RolledForward : TRecovery::RolledBack;
    }
    ::close(fd);
    return result;
}

std::string RecoveryLogText(TRecovery recovery) {
    switch (recovery) {
    case TRecovery::RolledBack:
        return "上次更新在安裝中中斷，已還原為更新前的檔案";
    case TRecovery::RolledForward:
        return "上次更新在安裝完成後中斷，已完成其安裝";
    case TRecovery::Busy:
        return "另一個更新程式正在安裝檔案，請稍後再執行更新";
    case TRecovery::None:
        break;
    }
    return {};
}
