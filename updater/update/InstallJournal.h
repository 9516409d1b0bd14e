#pragma once
// The journal of an install, kept in the program folder beside the files it
// changes. Each change is written down and flushed before it is made, and the
// point from which the install stands is marked, so that the next start of
// the updater or of the main program can finish a killed install: put it back
// when it had not reached that mark, or complete it (remove the copies of the
// replaced files, record the version) when it had. A living install holds a
// lock on its journal; an install that holds it is never touched.
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kInstallJournalName = "update.journal";

// One change of the install: the target and the copy of the file it
// replaced (empty: the target was new). Paths relative to the journal's folder.
struct TJournalPlacement {
    std::string target;
    std::string backup;
};

// The registry values that the install records once it stands.
struct TJournalVersion {
    std::string version, date;
};

class TInstallJournal {
public:
    // Starts the journal in the folder (which ends in "/"); nullopt when it
    // cannot be created or a journal is already there.
    static std::optional<TInstallJournal> Begin(const std::string& folder);
    TInstallJournal(TInstallJournal&& other) noexcept;
    TInstallJournal& operator=(TInstallJournal&& other) noexcept;
    ~TInstallJournal();

    // Writes a line down and flushes it to disk; false when it cannot.
    bool Placing(const std::string& target, const std::string& backup);
    // From here the install stands; the version is recorded by whoever completes it.
    bool Committing(const std::optional<TJournalVersion>& version);
    // The install is finished (completed or put back): the journal goes.
    void Remove();

private:
    TInstallJournal(std::string folder, int fd) : folder_(std::move(folder)), fd_(fd) {}
    bool Append(const std::string& line);
    std::string Relative(const std::string& path) const;

    std::string folder_;
    int fd_ = -1;
};

// What the journal of a folder holds.
struct TJournalContent {
    std::vector<TJournalPlacement> placements;
    bool committed = false;
    std::optional<TJournalVersion> version;
};
TJournalContent ParseInstallJournal(const std::string& text);

enum class TRecovery {
    None,          // no unfinished install
    RolledBack,    // the files are as before the install
    RolledForward, // the install is complete and its version recorded
    Busy,          // an install is running now
};

// Finishes an install of the folder that was killed (see above) and removes
// the copies and temporaries it left.
TRecovery RecoverUnfinishedInstall(const std::string& folder);

// The log line of a recovery of the updater's start; empty for None.
std::string RecoveryLogText(TRecovery recovery);
