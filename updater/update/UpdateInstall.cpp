/*
 * Decides which downloads and folders an update may use, and puts files in place so that the whole
 * set can be undone. The checks compare a file's URL with the server by origin and confine install
 * paths to the program folder. A transaction then places files one at a time: it writes the
 * journal line, keeps a copy of the old file, renames the new content over the target and
 * remembers the pair. Commit marks the install, drops the copies and ends the journal; Rollback
 * walks the remembered pairs backwards. Place refuses further files once the mark is set.
 */
#include "updater/update/UpdateInstall.h"

#include "helpers/FileIO.h"
#include "updater/update/UpdateSupport.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <random>

namespace fs = std::filesystem;

bool IsBareFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Unsigned, so that bytes of multi-byte characters, negative where char is signed, do not
        // fall below 0x20.
        const auto b = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || b < 0x20 || b == 0x7F;
    });
}

namespace {

struct TOrigin {
    std::string scheme, host, port;
};

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::optional<TOrigin> OriginOf(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    TOrigin origin;
    // Copies one part of the URL out; libcurl allocates the text, so it is released with curl_free
    // here.
    auto part = [&](CURLUPart what, unsigned flags, std::string& into) {
        char* text = nullptr;
        if (curl_url_get(handle.get(), what, &text, flags) != CURLUE_OK)
            return false;
        into = text;
        curl_free(text);
        return true;
    };
    // CURLU_DEFAULT_PORT fills in the scheme's port when the URL has none, so an https address
    // without a port and one with ":443" give the same origin.
    if (!part(CURLUPART_SCHEME, 0, origin.scheme) || !part(CURLUPART_HOST, 0, origin.host) ||
        !part(CURLUPART_PORT, CURLU_DEFAULT_PORT, origin.port))
        return std::nullopt;
    origin.scheme = Lower(origin.scheme);
    origin.host = Lower(origin.host);
    return origin;
}

// substr accepts shorter text, which then simply fails the comparison. The scheme must be written
// out.
bool StartsWithHttps(const std::string& url) { return Lower(url.substr(0, 8)) == "https://"; }

} // namespace

bool IsOnServer(const std::string& url, const std::string& server) {
    if (!StartsWithHttps(url) || !StartsWithHttps(server))
        return false;
    const std::optional<TOrigin> file = OriginOf(url);
    const std::optional<TOrigin> base = OriginOf(server);
    return file && base && file->scheme == "https" && file->scheme == base->scheme && file->host == base->host &&
           file->port == base->port;
}

std::optional<std::string> ResolveInstallFolder(const std::string& programDir, std::string_view installPath) {
    const std::string normalised = UpdateSupport::NormaliseInstallPath(installPath);
    const std::string expanded = UpdateSupport::ExpandCsidlPath(normalised);
    std::string local;
    // A difference means a leading shell folder name was recognised and replaced. Unchanged text
    // is either a name that was not recognised, a drive path or a plain path below programDir.
    if (expanded != normalised) {
        local = expanded.empty() ? programDir : expanded; // a folder without a path: the program folder
    } else {
        if (normalised.rfind("CSIDL_", 0) == 0 || normalised.find(':') != std::string::npos)
            return std::nullopt; // an unknown shell folder or a drive
        local = programDir + normalised;
    }
    std::replace(local.begin(), local.end(), '\\', '/');
    fs::path path(local);
    // Checked before normalising, because lexically_normal folds ".." away and the path would no
    // longer show it.
    for (const fs::path& part : path)
        if (part == "..")
            return std::nullopt;
    std::string folder = path.lexically_normal().string();
    if (folder.back() != '/')
        folder += '/';
    // Both sides end in "/", so "/opt/xy/" does not pass as lying in "/opt/x/".
    if (folder.rfind(programDir, 0) != 0)
        return std::nullopt;
    return folder;
}

namespace {

std::string RandomSuffix() {
    static std::random_device random;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    // The journal's check of copy names counts on exactly six characters.
    for (int i = 0; i < 6; ++i)
        suffix += letters[random() % 36];
    return suffix;
}

} // namespace

TInstallTransaction::TInstallTransaction(std::string journalFolder) : journalFolder_(std::move(journalFolder)) {}

// After Commit nothing is left to undo; an install that was only marked is completed here instead
// of put back.
TInstallTransaction::~TInstallTransaction() { Rollback(); }

bool TInstallTransaction::Journal(const std::string& target, const std::string& backup) {
    if (journalFolder_.empty())
        return true;
    // The journal is begun by the first placement, so a transaction that places nothing leaves no
    // file. If it cannot begin, Place stops before changing anything.
    if (!journal_)
        journal_ = TInstallJournal::Begin(journalFolder_);
    return journal_ && journal_->Placing(target, backup);
}

void TInstallTransaction::EndJournal() {
    if (journal_)
        journal_->Remove();
    journal_.reset();
    committed_ = false;
}

bool TInstallTransaction::Place(const std::string& source, const std::string& target, unsigned newMode) {
    std::error_code ec;
    struct stat old {};
    // lstat does not follow links, so a symbolic link at the target is seen as one and refused
    // below.
    const bool replaces = ::lstat(target.c_str(), &old) == 0;
    if (replaces && !S_ISREG(old.st_mode))
        return false; // a folder or a link is never replaced
    if (committed_)
        return false;
    const std::string backup = replaces ? target + ".~old" + RandomSuffix() : std::string();
    const std::string tempPrefix = fs::path(target).filename().string() + ".~new";
    // The line must be on disk before the first change, or a killed install could not be traced.
    if (!Journal(target, backup))
        return false;
    try {
        fs::create_directories(fs::path(target).parent_path(), ec);
        const mode_t mode = replaces ? (old.st_mode & 07777) : static_cast<mode_t>(newMode);
        // A hard link keeps the old content under a second name without copying it or taking the
        // target away. Where linking fails, the bytes are copied. The link relies on the target
        // being replaced by rename: writing into it would change the copy too.
        if (replaces && ::link(target.c_str(), backup.c_str()) != 0)
            WriteFileAtomically(backup, ReadFileBytes(target), mode, tempPrefix);
        WriteFileAtomically(target, ReadFileBytes(source), mode, tempPrefix);
        ::chmod(target.c_str(), mode);
    } catch (const std::exception&) {
        if (!backup.empty())
            fs::remove(backup, ec);
        return false;
    }
    // Recorded only after success, so Rollback handles completed placements alone.
    placed_.push_back({target, backup});
    return true;
}

bool TInstallTransaction::MarkCommitted(const std::optional<TJournalVersion>& version) {
    if (committed_)
        return true;
    if (journal_ && !journal_->Committing(version))
        return false;
    committed_ = true;
    return true;
}

bool TInstallTransaction::Commit() {
    if (!MarkCommitted()) {
        Rollback(); // without the mark a killed run would be put back: put it back now
        return false;
    }
    std::error_code ec;
    for (const Placed& placed : placed_)
        if (!placed.backup.empty())
            fs::remove(placed.backup, ec);
    placed_.clear();
    // The journal goes last: killed while copies are being deleted, the install is still completed
    // at the next start.
    EndJournal();
    return true;
}

void TInstallTransaction::Rollback() {
    if (committed_) {
        // This cannot loop: Commit calls Rollback only when the mark failed, and here it is
        // already set.
        Commit(); // marked as standing: a later start would complete it too
        return;
    }
    std::error_code ec;
    // Backwards, so a target placed twice passes through its intermediate content and ends with
    // the original.
    for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
        if (it->backup.empty())
            fs::remove(it->target, ec);
        else
            fs::rename(it->backup, it->target, ec);
    }
    placed_.clear();
    EndJournal();
}
