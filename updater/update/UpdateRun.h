#pragma once
// One run of the updater: read the installed version, fetch the update list
// (or, in the run after a self-update, load the kept one), compare, place a
// newer updater and restart into it, or download every newer file into
// "TMP/" and install and register them, then record the new version. A
// state machine: the window calls Step until Finished, and shows View after
// every OnChanged.
//
// The working files lie in the program folder: "config.xml", "TMP/", "Log/",
// "update" and "UpdateTmp". Nothing the list names is downloaded unless the
// list and every file address are https on the update server's host and
// port, every name is a bare file name and every install folder lies in the
// program folder. Installs are atomic and kept only when the whole run
// succeeds; a journal of the install lets the next start finish an install
// that was killed. The downloads in "TMP/" are removed when the run ends.
#include "updater/update/Config.h"
#include "updater/update/HTTPGets.h"
#include "updater/update/UpdateInstall.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TUpdateLogLine {
    std::string time; // "YYYY-MM-DD HH:MM:SS"
    std::string text;
};

// What the window shows.
struct TUpdateView {
    std::string caption;
    std::string nowVersion; // lblNowVersion
    std::string newVersion; // lblNewVersion
    std::vector<TUpdateLogLine> log;
    int64_t progressMax = 0;
    int64_t progressPosition = 0;
    std::string progressHint = "0/0";
    std::string groupCaption = "下載訊息";
    bool cancelEnabled = false;
    bool busy = false; // the hourglass cursor
    // The maintenance pages: "開始更新" and the messages page.
    bool reloadEnabled = false;
    std::string messages;
};

enum class TUpdateState {
    Starting, Fetching, Comparing, SelfUpdate, Downloading, Installing, Recording,
    Restarting, // the new updater is placed: start RestartProgram with RestartArguments
    Done,
    Stopped,
};

struct TUpdateOptions {
    std::string programDir;  // the program folder, ending in "/"
    std::string argument;    // "" or "U"
    std::string programPath; // the running program, for the caption
};

// A number as the list and the settings write it: blanks around, an optional
// sign, digits with an optional decimal point. EConvertError otherwise.
double UpdateNumber(const std::string& text);
// The shortest decimal text of the number ("1.50" gives "1.5").
std::string ShortestDecimal(double value);
// A version and its date compared as numbers.
using TVersionKey = std::pair<double, double>;

// The parts of the service's error record "<result_id=ID><result_data=TEXT><date_time=TIME>",
// each right-trimmed; nullopt when the reply is none.
struct TErrorRecord {
    std::string id, text, time;
};
std::optional<TErrorRecord> ParseErrorRecord(const std::string& reply);

class TUpdateRun {
    // Empties "TMP/" when the run goes. Declared first, so it goes last:
    // after the getters' workers have ended.
    struct TTmpCleanup {
        std::string folder;
        ~TTmpCleanup();
    } tmpCleanup_;

public:
    explicit TUpdateRun(TUpdateOptions options);
    ~TUpdateRun();

    std::function<void()> OnChanged;

    // Runs the step of the current state; false once the run is finished.
    bool Step();
    TUpdateState State() const { return state_; }
    bool Finished() const;
    const TUpdateView& View() const { return view_; }

    // Restarting: the new updater and its argument list.
    const std::string& RestartProgram() const { return restartProgram_; }
    std::vector<std::string> RestartArguments() const { return {"U"}; }

    // "取消下載": aborts the file download; the run stops after it.
    void btnCancelClick();
    // The program ends: every request is aborted and the run stops.
    void Quit();
    // Writes the log to "Log/" + "YYYYMMDDHH" + ".log" in CP950.
    void SaveLog();

    THTTPGet HTTPGetXML;
    THTTPGet HTTPGetFile;
    // Never started by the run; its answer or failure is shown in a message box.
    THTTPGet HTTPGet1;

    // The maintenance pages (hidden at run time).
    // "ShowXMLResult": the list reply is shown in a message box.
    bool ShowXMLResult = false;
    // "自動下載XML": StartUp is followed by the list request.
    bool AutoGetXml = true;
    // "開始更新": a new run from StartUp; false while a run goes on.
    bool Reload();
    // "不下載XML執行": the run from the list file instead of the update
    // server's; false while a run goes on.
    bool RunWithListFile(const std::string& path);
    // "變更版本": the version setting, then StartUp; false while a run goes on.
    bool ChangeVersion(const std::string& version);
    // "變更PROXY": the list getter's proxy use; when on, both getters' proxy.
    void ChangeProxy(bool useProxy, const std::string& host, const std::string& port);
    // "Button5": the test endpoint's list (setting "UpdateTestServerURL", the
    // update server when unset) into "UUUU.XML" in the program folder.
    void FetchTestList();
    // Aborts the list request.
    void Button9Click();

private:
    TUpdateOptions options_;
    TUpdateState state_ = TUpdateState::Starting;
    TUpdateView view_;
    bool Cancelled = false;
    bool Running = false;
    bool SelfUpdatePending = false;
    bool listLoaded_ = false;
    std::string restartProgram_;
    std::string CurrentVersion, CurrentDate, NewVersion, NewDate;
    std::string LegacyTlsNotice;
    TUpdateListFile list_;
    std::unique_ptr<TInstallTransaction> install_;

    // The states' work.
    void StartUp();
    bool FetchUpdateList();
    bool CompareVersions();
    bool CheckListItems();
    bool UpdateSelf();
    bool DownloadFiles();
    bool InstallFiles();
    bool RecordVersion();
    TUpdateState RunGuarded(bool (TUpdateRun::*step)(), TUpdateState next);

    void LoadProxySettings();
    // True when the file is downloaded (and inflated) in "TMP/".
    bool DownloadItem(const std::string& url, const std::string& name);
    bool InstallItem(const TXMLUpdateListType& item);
    void SetItemAction(TXMLUpdateListType item, const std::string& action);
    void HTTPGetXMLDoneString(const std::string& reply);
    void HTTPGetXMLError(const std::string& text);
    void HTTPGetFileProgress(int64_t total, int64_t readed);
    void HTTPGetFileDoneFile(const std::string& fileName, int64_t size);
    void HTTPGetFileError(const std::string& text);
    void AddLog(const std::string& text);
    void ClearTmpFolder();
    void ResetProgress();
    void Changed();

    TXMLNomiraType Root();
    int ItemCount();
    TXMLUpdateListType Item(int index);
    TVersionKey InstalledKey() const;
    TVersionKey ItemKey(const TXMLUpdateListType& item) const;
    // The item's install folder in this system; nullopt when it lies
    // outside the program folder.
    std::optional<std::string> ItemInstallDir(const TXMLUpdateListType& item) const;
    std::string TmpDir() const { return options_.programDir + "TMP/"; }
};
