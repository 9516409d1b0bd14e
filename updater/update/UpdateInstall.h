#pragma once
// What the updater checks before it downloads anything, and the atomic
// install of the downloaded files.
#include "updater/update/InstallJournal.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A file name without folder: not empty, not "." or "..", no "/", "\" or
// control character.
bool IsBareFileName(std::string_view name);

// True when `url` is an "https://" address on the scheme, host and port of
// `server` (any case of scheme and host; a missing port is 443).
bool IsOnServer(const std::string& url, const std::string& server);

// The folder an install path of the list names (normalised and expanded as
// the update list writes it: "\" separators, an optional leading shell
// folder name), as an absolute path ending in "/"; a path that names no
// shell folder is taken below the program folder, an empty one is the
// program folder. nullopt when the folder lies outside `programDir` (which
// ends in "/") or the path is no plain path.
std::optional<std::string> ResolveInstallFolder(const std::string& programDir, std::string_view installPath);

// Files put in place one by one, each through a temporary beside its target
// renamed over it; the replaced files are kept until Commit and put back,
// and new files removed, by Rollback (or destruction without Commit). With
// a journal folder every change is written to the journal there first
// (InstallJournal.h), so that a killed install is finished at the next start.
class TInstallTransaction {
public:
    explicit TInstallTransaction(std::string journalFolder = {});
    ~TInstallTransaction();
    TInstallTransaction(const TInstallTransaction&) = delete;
    TInstallTransaction& operator=(const TInstallTransaction&) = delete;

    // Copies source to target; false (nothing changed) when it cannot. A
    // replaced file keeps its mode; a new one gets `newMode`.
    bool Place(const std::string& source, const std::string& target, unsigned newMode);
    // Marks the install as standing, with the version it records; false
    // (nothing marked) when the journal cannot say so.
    bool MarkCommitted(const std::optional<TJournalVersion>& version = std::nullopt);
    // Keeps what was placed; when it cannot be marked as standing, puts it
    // back instead and returns false.
    bool Commit();
    void Rollback();

private:
    struct Placed {
        std::string target;
        std::string backup; // empty: the target was new
    };
    bool Journal(const std::string& target, const std::string& backup);
    void EndJournal();

    std::string journalFolder_;
    std::optional<TInstallJournal> journal_;
    bool committed_ = false;
    std::vector<Placed> placed_;
};
