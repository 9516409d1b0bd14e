/*
 * Runs an update as a state machine that its owner drives by calling Step until it returns false.
 * The usual path starts up, fetches the list, compares versions, replaces the updater itself if
 * needed, downloads, installs and records the version; a phase that fails leads to Stopped.
 * Downloads block inside a step while their events update the shared view, and the flags Running
 * and Cancelled carry failures and cancels from those events back to the loops. Installed files
 * stay only if the version phase marks the transaction; otherwise Step rolls them back. An updater
 * that replaced itself ends in Restarting, and a run with argument "U" goes on from the list left
 * on disk.
 */
#include "updater/update/UpdateRun.h"

#include "exchange/ServerAddresses.h"
#include "helpers/Cp950.h"
#include "helpers/Exception.h"
#include "helpers/FileIO.h"
#include "helpers/UserInterface.h"
#include "helpers/ZLibTool.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLib.h"
#include "platform/OSInfo.h"
#include "platform/ProxySettings.h"
#include "updater/update/UpdateSupport.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace UpdateSupport;

namespace {

const char* const kUpdaterName = "update";
const char* const kUpdateTmpName = "UpdateTmp";
const char* const kListName = "config.xml";
const char* const kTestServerSetting = "UpdateTestServerURL";

std::string TrimText(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // first was found, so the second search succeeds too and the length is at least 1.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string TrimRight(const std::string& text) {
    const size_t last = text.find_last_not_of(" \t\r\n");
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string LocalTime(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The longest format used here gives 19 characters and the terminator. strftime leaves the
    // buffer unspecified when the result does not fit, so a longer format needs a larger one.
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

std::string LegacyTlsText() {
    return "感謝您使用「Ovex」相關服務，為配合國家發展委員會廢止使用第一代SSL憑證規範，"
           "且保障您的網路資料傳輸安全，若您的電腦作業系統為Windows XP SP2(含)以下版本，請將電腦升級至"
           "Windows XP SP3(含)以上版本，才能使用電子報繳稅相關服務。如造成您的不便，敬請見諒，並感謝您"
           "的支持與愛護。";
}

// Modules and programs are executable; other files are not.
unsigned NewFileMode(const std::string& name) {
    const size_t dot = name.rfind('.');
    // "update" (no dot), "a.so" and "libz.so.1" get 0755; "config.xml" gets 0644.
    const bool module = dot == std::string::npos || name.substr(dot) == ".so" || name.find(".so.") != std::string::npos;
    return module ? 0755 : 0644;
}

} // namespace

// Accepts surrounding blanks, one leading sign, digits and at most one point, and throws on
// anything else, empty text and exponents included. " +1.50 " gives 1.5.
double UpdateNumber(const std::string& text) {
    const std::string trimmed = TrimText(text);
    bool digit = false, point = false, ok = !trimmed.empty();
    for (size_t i = 0; ok && i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else if (!((c == '-' || c == '+') && i == 0))
            ok = false;
    }
    double value = 0;
    // from_chars takes a leading minus but no plus, so the plus is stepped over.
    const char* begin = trimmed.data() + (!trimmed.empty() && trimmed[0] == '+' ? 1 : 0);
    if (!ok || !digit || std::from_chars(begin, trimmed.data() + trimmed.size(), value).ec != std::errc())
        throw EConvertError("'" + text + "' is not a valid floating point value");
    return value;
}

// Gives the shortest text that reads back as the same value, so "1.50" in the list and "1.5" in
// the registry become the same version.
std::string ShortestDecimal(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Reads "<result_id=7><result_data=Closed><date_time=0930>" as id "7", text "Closed" and time
// "0930". Without the id tag the reply is no error record, and the caller treats it as a list.
std::optional<TErrorRecord> ParseErrorRecord(const std::string& reply) {
    const std::string idTag = "<result_id=", dataTag = "><result_data=", timeTag = "><date_time=";
    const size_t id = reply.find(idTag);
    if (id == std::string::npos)
        return std::nullopt;
    // Each search starts at the tag found before it, so a tag name earlier in the reply is not
    // taken for the record's.
    const size_t data = reply.find(dataTag, id);
    const size_t time = reply.find(timeTag, data == std::string::npos ? id : data);
    TErrorRecord record;
    const size_t idStart = id + idTag.size();
    record.id = TrimRight(reply.substr(idStart, data == std::string::npos ? std::string::npos : data - idStart));
    if (data != std::string::npos) {
        const size_t textStart = data + dataTag.size();
        record.text = TrimRight(reply.substr(textStart, time == std::string::npos ? std::string::npos : time - textStart));
    }
    if (time != std::string::npos) {
        std::string rest = reply.substr(time + timeTag.size());
        // The other tags begin with the ">" that closes the field before them; the last field has
        // no such tag, so its final character is dropped here.
        if (!rest.empty())
            rest.pop_back();
        record.time = TrimRight(rest);
    }
    return record;
}

TUpdateRun::TTmpCleanup::~TTmpCleanup() {
    if (!folder.empty())
        DeleteFiles(folder, "*");
}

// tmpCleanup_ reads programDir from the parameter that options_ moves from, so it must be
// initialised first. The order of declaration in the class decides that, not the order written
// here.
TUpdateRun::TUpdateRun(TUpdateOptions options)
    : tmpCleanup_{options.programDir + "TMP/"}, options_(std::move(options)) {
    LegacyTlsNotice = IsOldWindows() ? LegacyTlsText() : std::string();
    // With WaitThread set, a request returns only after its final event has run. The phases depend
    // on this: they read listLoaded_, Running and Cancelled straight after the call.
    HTTPGetXML.WaitThread = true;
    HTTPGetXML.OnDoneString = [this](const std::string& reply) { HTTPGetXMLDoneString(reply); };
    HTTPGetXML.OnError = [this](const std::string& text) { HTTPGetXMLError(text); };
    HTTPGetFile.WaitThread = true;
    HTTPGetFile.Settings.BinaryData = true;
    HTTPGetFile.OnProgress = [this](int64_t total, int64_t readed) { HTTPGetFileProgress(total, readed); };
    HTTPGetFile.OnDoneFile = [this](const std::string& file, int64_t size) { HTTPGetFileDoneFile(file, size); };
    HTTPGetFile.OnError = [this](const std::string& text) { HTTPGetFileError(text); };
    HTTPGet1.WaitThread = true;
    HTTPGet1.OnDoneString = [](const std::string& reply) { UpdateSupport::ShowTextBox(reply, false); };
    HTTPGet1.OnError = [](const std::string& text) { UpdateSupport::ShowTextBox(text); };
}

TUpdateRun::~TUpdateRun() = default;

// Only rewinds the state; the next Step does the start-up work.
bool TUpdateRun::Reload() {
    if (!Finished())
        return false;
    state_ = TUpdateState::Starting;
    return true;
}

bool TUpdateRun::RunWithListFile(const std::string& path) {
    if (!Finished())
        return false;
    view_.messages.clear();
    view_.log.clear();
    listLoaded_ = false;
    try {
        view_.messages = ReadFileBytes(path);
        list_.Load(path);
        // The result is dropped; the call is there so that an exception from it counts as a list
        // that did not load, as one from Load does.
        Root();
        listLoaded_ = true;
    } catch (const std::exception&) {
        AddLog("Config 資料異常！(Format ERROR)");
    }
    // Goes on at the comparison, without StartUp or a fetch: the installed version is the one read
    // by the last StartUp.
    state_ = listLoaded_ ? TUpdateState::Comparing : TUpdateState::Stopped;
    Running = listLoaded_;
    Cancelled = false;
    Changed();
    return true;
}

bool TUpdateRun::ChangeVersion(const std::string& version) {
    if (!Finished())
        return false;
    WriteRegString(RegistryKeyPath(), "Version", version);
    // StartUp reads the version back from the registry, so the view and the request URL follow the
    // new value.
    StartUp();
    state_ = TUpdateState::Stopped;
    Changed();
    return true;
}

// These values last until LoadProxySettings next runs, at a list fetch or a download, and replaces
// them with those of "SetProxy.ini".
void TUpdateRun::ChangeProxy(bool useProxy, const std::string& host, const std::string& port) {
    HTTPGetXML.Settings.UseProxy = useProxy;
    if (!useProxy)
        return;
    for (THTTPGet* getter : {&HTTPGetXML, &HTTPGetFile}) {
        getter->Settings.ProxyURL = host;
        getter->Settings.ProxyPort = port;
    }
}

void TUpdateRun::FetchTestList() {
    // The test endpoint is a setting of the deployment; unset, it is the update server.
    std::string server = TrimText(ReadRegString(RegistryKeyPath(), kTestServerSetting));
    if (server.empty())
        server = ServerAddresses.UpdateServer;
    std::string url = server;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    HTTPGetFile.Settings.URL = url + "/zvr/servletzvrupdate";
    HTTPGetFile.Settings.FileName = options_.programDir + "UUUU.XML";
    // The URL was built from this server, so the check fails only for a setting that is not a
    // complete https address. That is reported like a failed download.
    if (IsOnServer(HTTPGetFile.Settings.URL, server))
        HTTPGetFile.GetFile();
    else
        HTTPGetFileError({});
}

// Only asks for the stop. The request then ends in HTTPGetXMLError, listLoaded_ stays false and
// the fetch phase leads to Stopped.
void TUpdateRun::Button9Click() { HTTPGetXML.Abort(); }

bool TUpdateRun::Finished() const {
    return state_ == TUpdateState::Done || state_ == TUpdateState::Stopped || state_ == TUpdateState::Restarting;
}

// Performs one phase per call and returns true while another follows. In a finished state it does
// nothing until Reload, RunWithListFile or a similar call has set a new state.
bool TUpdateRun::Step() {
    switch (state_) {
    case TUpdateState::Starting:
        StartUp();
        state_ = Running && AutoGetXml ? TUpdateState::Fetching : TUpdateState::Stopped;
        break;
    case TUpdateState::Fetching:
        state_ = FetchUpdateList() ? TUpdateState::Comparing : TUpdateState::Stopped;
        break;
    case TUpdateState::Comparing:
        state_ = CompareVersions() ? TUpdateState::SelfUpdate : TUpdateState::Stopped;
        break;
    case TUpdateState::SelfUpdate:
        state_ = RunGuarded(&TUpdateRun::UpdateSelf, TUpdateState::Downloading);
        // UpdateSelf returns false both when it fails and when the new updater is ready;
        // SelfUpdatePending tells the two apart.
        if (state_ == TUpdateState::Stopped && SelfUpdatePending)
            state_ = TUpdateState::Restarting;
        break;
    case TUpdateState::Downloading:
        state_ = RunGuarded(&TUpdateRun::DownloadFiles, TUpdateState::Installing);
        // DownloadFiles tests the flags only before each item, so a failure or cancel at the last
        // one still returns true. Without this test an incomplete set would be installed.
        if (state_ == TUpdateState::Installing && (!Running || Cancelled))
            state_ = TUpdateState::Stopped;
        break;
    case TUpdateState::Installing:
        state_ = RunGuarded(&TUpdateRun::InstallFiles, TUpdateState::Recording);
        break;
    case TUpdateState::Recording:
        state_ = RecordVersion() ? TUpdateState::Done : TUpdateState::Stopped;
        break;
    default:
        return false;
    }
    if (state_ == TUpdateState::Stopped || state_ == TUpdateState::Done) {
        // After a commit the transaction is empty and this does nothing. If installing failed or
        // the mark could not be written, the old files come back here.
        if (install_)
            install_->Rollback(); // only a committed install stays
        if (!SelfUpdatePending)
            ResetProgress();
    }
    // The folder name is empty when another updater was found running, so its downloads are not
    // deleted.
    if (Finished() && !tmpCleanup_.folder.empty()) {
        ClearTmpFolder(); // the downloads are installed or of no further use
        if (state_ == TUpdateState::Restarting)
            tmpCleanup_.folder.clear(); // from here "TMP/" is the new updater's
    }
    Changed();
    return !Finished();
}

// Turns an exception of a phase, such as UpdateNumber's on a malformed version, into a log line
// and Stopped, so that Step can still roll back.
TUpdateState TUpdateRun::RunGuarded(bool (TUpdateRun::*step)(), TUpdateState next) {
    try {
        return (this->*step)() ? next : TUpdateState::Stopped;
    } catch (const std::exception& e) {
        AddLog(std::string(e.what()) + "無法比較版本，config異常或登入檔Version異常");
        return TUpdateState::Stopped;
    }
}

void TUpdateRun::StartUp() {
    Running = true;
    Cancelled = false;
    view_.reloadEnabled = true;
    SelfUpdatePending = false;
    listLoaded_ = false;
    view_.caption = "Update Program V2009080404(" + options_.programPath + " " + options_.argument + ")";
    // The addresses come first, since the request URL and the certificate file below are taken
    // from them.
    LoadServerAddresses([](const std::string& name) { return ReadRegString(RegistryKeyPath(), name); });
    // A killed install completed here records its version before it is read.
    const TRecovery recovery = RecoverUnfinishedInstall(options_.programDir);
    CurrentVersion = ReadRegString(RegistryKeyPath(), "Version");
    CurrentDate = ReadRegString(RegistryKeyPath(), "Date");
    view_.nowVersion = CurrentVersion + " " + CurrentDate;
    // The log is emptied before the recovery's line is added, or that line would be lost.
    view_.log.clear();
    if (recovery != TRecovery::None)
        AddLog(RecoveryLogText(recovery));
    if (recovery == TRecovery::Busy) {
        // The other updater's list and downloads stay as they are.
        Running = false;
        tmpCleanup_.folder.clear();
        return;
    }
    // Set again because a Busy or Restarting end cleared it; from here this run owns the folder
    // and empties it when it finishes.
    tmpCleanup_.folder = TmpDir();
    std::error_code ec;
    fs::create_directories(TmpDir(), ec);
    // Replaces the whole mode, so the folder ends as 0700 even when it existed with wider rights.
    fs::permissions(TmpDir(), fs::perms::owner_all, ec);
    fs::create_directories(options_.programDir + "Log", ec);
    // With "U" the list on disk holds the items already marked "X", and FetchUpdateList loads it
    // instead of asking the server, so it must survive the start.
    if (options_.argument != "U") {
        fs::remove(options_.programDir + kListName, ec);
        ClearTmpFolder();
    }
    HTTPGetXML.Settings.URL = ServerAddresses.UpdateServer;
    // Trailing slashes are cut so that the path added below follows exactly one.
    while (!HTTPGetXML.Settings.URL.empty() && HTTPGetXML.Settings.URL.back() == '/')
        HTTPGetXML.Settings.URL.pop_back();
    HTTPGetXML.Settings.URL += "/zvr/servletzvrupdate10?ver=" + URLEscape(CurrentVersion);
    HTTPGetXML.Settings.CAFile = ServerAddresses.ExtraCAFile;
    HTTPGetFile.Settings.CAFile = ServerAddresses.ExtraCAFile;
    ResetProgress();
}

void TUpdateRun::LoadProxySettings() {
    const ProxySettings proxy = ReadProxySettings(fs::path(options_.programDir) / "SetProxy.ini");
    for (THTTPGet* getter : {&HTTPGetXML, &HTTPGetFile}) {
        // A proxy needs both host and port; with either one empty the getters connect directly.
        getter->Settings.UseProxy = !proxy.host.empty() && !proxy.port.empty();
        getter->Settings.ProxyURL = proxy.host;
        getter->Settings.ProxyPort = proxy.port;
    }
}

bool TUpdateRun::FetchUpdateList() {
    LoadProxySettings();
    if (options_.argument == "U") {
        try {
            list_.Load(options_.programDir + kListName);
            Root();
            listLoaded_ = true;
        } catch (const std::exception& e) {
            UpdateSupport::ShowTextBox(e.what());
        }
        return listLoaded_;
    }
    AddLog("下載線上版本資訊中，請稍候... 謝謝！");
    // An empty message selects the text about the network connection; no request is sent.
    if (!IsOnServer(HTTPGetXML.Settings.URL, ServerAddresses.UpdateServer)) {
        HTTPGetXMLError({});
        return false;
    }
    view_.busy = true;
    view_.reloadEnabled = false;
    view_.cancelEnabled = true;
    Changed();
    HTTPGetXML.GetString();
    // The done or error event has run by now, so the flag tells whether a usable list arrived.
    return listLoaded_;
}

void TUpdateRun::HTTPGetXMLDoneString(const std::string& reply) {
    if (ShowXMLResult)
        UpdateSupport::ShowTextBox(reply, false);
    view_.messages = reply;
    try {
        WriteFileAtomically(options_.programDir + kListName, reply, 0600);
        // An error record is a valid answer without a list: its text is logged, and listLoaded_
        // stays false, which ends the run.
        if (std::optional<TErrorRecord> record = ParseErrorRecord(reply)) {
            AddLog(record->text);
        } else {
            list_.Load(options_.programDir + kListName);
            Root();
            AddLog("下載線上版本資訊完成！");
            listLoaded_ = true;
        }
    } catch (const std::exception&) {
        AddLog("Config 資料異常！(Format ERROR)");
    }
    view_.busy = false;
    view_.cancelEnabled = false;
}

void TUpdateRun::HTTPGetXMLError(const std::string& text) {
    AddLog(text.empty() ? "下載 Config 資料失敗，請確認網路連線狀態！" + LegacyTlsNotice
                        : "下載 Config 資料失敗！" + text + LegacyTlsNotice);
    view_.busy = false;
    view_.cancelEnabled = false;
}

// Returns true only when the offered version is newer and its items pass the checks. An equal or
// older offer stops the run, so this path does not downgrade.
bool TUpdateRun::CompareVersions() {
    AddLog("執行更新中！請稍候... 謝謝！");
    TVersionKey installed, offered;
    try {
        // Passing through a number gives one spelling, so "1.50" is shown, compared and later
        // recorded as "1.5".
        NewVersion = TrimText(ShortestDecimal(UpdateNumber(Root().Version())));
        NewDate = TrimText(Root().VersionDate());
        view_.newVersion = NewVersion + " " + NewDate;
        // Throws when the registry holds no number for Version or Date, empty text included; the
        // run then stops with the message for bad data.
        installed = InstalledKey();
        offered = {UpdateNumber(NewVersion), UpdateNumber(NewDate)};
    } catch (const std::exception& e) {
        if (options_.argument == "U") {
            UpdateSupport::ShowTextBox(e.what());
        } else {
            AddLog("Config 資料異常！(Format ERROR)");
        }
        return false;
    }
    if (installed == offered) {
        AddLog("目前版本與最新版本相同！");
        return false;
    }
    if (installed > offered) {
        AddLog("目前版本比最新版本還要新！");
        return false;
    }
    try {
        // A newer version without items cannot be reached by this updater; the user is sent to the
        // full download.
        if (ItemCount() == 0) {
            AddLog("此版程式需重新下載安裝！");
            AddLog("請至報稅網站下載並安裝最新版程式（網址：" + ServerAddresses.FilingSite + "）");
            Running = false;
            return false;
        }
        return CheckListItems();
    } catch (const std::exception& e) {
        AddLog(std::string(e.what()) + "無法比較版本，config異常或登入檔Version異常");
        return false;
    }
}

// Looks at the whole list before the first download, so one bad item stops the run while nothing
// has been changed.
bool TUpdateRun::CheckListItems() {
    for (int i = 0; i < ItemCount(); ++i) {
        const TXMLUpdateListType item = Item(i);
        if (item.Action() == "X")
            continue;
        const std::optional<std::string> folder = ItemInstallDir(item);
        const bool updater = item.Action() == "U";
        // An item for the updater must name the program folder itself, because a run with "U"
        // takes the new program from there.
        if (!IsBareFileName(item.Name()) || !IsOnServer(item.DownloadPath(), ServerAddresses.UpdateServer) ||
            !folder || (updater && *folder != options_.programDir)) {
            AddLog("更新清單內容不符安全規定，停止更新：" + item.Name());
            Running = false;
            return false;
        }
    }
    return true;
}

bool TUpdateRun::UpdateSelf() {
    Running = true;
    SelfUpdatePending = false;
    AddLog("檢查是否需更新\"更新程式\"本身，請稍候... 謝謝！");
    const TVersionKey installed = InstalledKey();
    for (int i = 0; i < ItemCount(); ++i) {
        TXMLUpdateListType item = Item(i);
        if (item.Action() != "U" || !(ItemKey(item) > installed))
            continue;
        // The return value is not needed: a failed or cancelled download shows in Running and
        // Cancelled, tested before the file is placed.
        DownloadItem(item.DownloadPath(), kUpdateTmpName);
        const std::string folder = ItemInstallDir(item).value_or(options_.programDir);
        // A transaction of its own, committed at once: the new updater has to stay in place when
        // this run ends, whatever becomes of the other files.
        TInstallTransaction placement(options_.programDir);
        if (!Running || Cancelled || !placement.Place(TmpDir() + kUpdateTmpName, folder + kUpdateTmpName, 0755) ||
            !placement.Commit()) {
            AddLog(std::string("安裝更新檔案失敗：") + kUpdateTmpName);
            return false;
        }
        AddLog("執行新版更新程式開始!請稍候... 謝謝！");
        restartProgram_ = folder + kUpdateTmpName;
        // Marked only once the file is in place, so that an attempt that failed before is not
        // skipped later.
        SetItemAction(item, "X");
        SaveLog();
        SelfUpdatePending = true;
        return false;
    }
    return true;
}

// Fetches the items newer than the installed version into the temporary folder. Items with other
// Actions than "D" and "R" are fetched too, but InstallItem leaves them there.
bool TUpdateRun::DownloadFiles() {
    Running = true;
    int counter = 0;
    AddLog("下載更新檔案中，請稍候... 謝謝！");
    const TVersionKey installed = InstalledKey();
    for (int i = 0; i < ItemCount(); ++i) {
        if (!Running || Cancelled)
            return false;
        TXMLUpdateListType item = Item(i);
        if (item.Action() == "X")
            continue;
        // An item of exactly the installed version and date counts as present; marking it "X"
        // makes InstallItem pass over it, as it has no download.
        if (!(ItemKey(item) > installed)) {
            SetItemAction(item, "X");
            continue;
        }
        if (DownloadItem(item.DownloadPath(), item.Name()))
            ++counter;
    }
    AddLog("下載結束！下載 " + std::to_string(counter) + " 筆");
    return true;
}

// Leaves the finished file under its plain name in the temporary folder, where InstallItem looks
// for it. False means the whole run should stop, not just this item.
bool TUpdateRun::DownloadItem(const std::string& url, const std::string& name) {
    LoadProxySettings();
    AddLog("開始下載：" + name + "，下載中...");
    HTTPGetFile.Settings.URL = url;
    const size_t dot = url.rfind('.');
    // Only the URL's ending decides, with case: for an item "a.so" whose URL ends in ".ztv",
    // "a.so.ztv" is saved and unpacked to "a.so".
    const bool compressed = dot != std::string::npos && url.substr(dot) == ".ztv";
    HTTPGetFile.Settings.FileName = TmpDir() + name + (compressed ? ".ztv" : "");
    view_.busy = true;
    view_.cancelEnabled = true;
    Changed();
    HTTPGetFile.GetFile();
    if (!Running || Cancelled)
        return false;
    if (!compressed) {
        // MaxInflatedSize, passed in the branch below, bounds what a small archive can unpack to
        // on disk.
        AddLog("下載成功！");
    } else if (DecompressFileToFile(TmpDir() + name + ".ztv", TmpDir() + name, MaxInflatedSize)) {
        AddLog("下載及解壓縮成功！");
    } else {
        AddLog("下載檔案解壓縮失敗：" + name);
        Running = false;
        ClearTmpFolder();
        return false;
    }
    return true;
}

// Runs while DownloadItem waits in GetFile; Changed lets the owner redraw after each chunk.
void TUpdateRun::HTTPGetFileProgress(int64_t total, int64_t readed) {
    view_.progressMax = total;
    view_.progressPosition = readed;
    view_.progressHint = std::to_string(readed) + "/" + std::to_string(total);
    view_.groupCaption = "下載訊息 " + view_.progressHint;
    Changed();
}

void TUpdateRun::HTTPGetFileDoneFile(const std::string& fileName, int64_t size) {
    AddLog("下載完成： " + fs::path(fileName).filename().string() + " 檔案大小: " + std::to_string(size) + " bytes");
    view_.busy = false;
    // Running is left as it is: a cancel that came just as the file was completed has cleared it
    // too, so DownloadItem still returns false.
    Cancelled = false;
}

void TUpdateRun::HTTPGetFileError(const std::string& text) {
    // An abort arrives as an error as well. btnCancelClick sets Cancelled before this event can
    // run, so the log names the user's cancel and not a network failure.
    if (Cancelled)
        AddLog("使用者取消下載！");
    else if (text.empty())
        AddLog("下載檔案失敗，請確認網路連線狀態！" + LegacyTlsNotice);
    else
        AddLog("下載檔案失敗！" + text + LegacyTlsNotice);
    Running = false;
    // Also drops files fetched earlier in this run, since part of a set is of no use.
    ClearTmpFolder();
    ResetProgress();
}

bool TUpdateRun::InstallFiles() {
    view_.cancelEnabled = false;
    AddLog("開始安裝新版檔案，請稍候... 謝謝！");
    // One transaction spans the updater and all items, so a failure at any of them lets Step put
    // every file back.
    install_ = std::make_unique<TInstallTransaction>(options_.programDir);
    // A run with "U" was started after "UpdateTmp" had been placed; here that file is copied over
    // the regular updater name.
    if (options_.argument == "U" &&
        !install_->Place(options_.programDir + kUpdateTmpName, options_.programDir + kUpdaterName, 0755)) {
        AddLog(std::string("安裝更新檔案失敗：") + kUpdaterName);
        return false;
    }
    for (int i = 0; i < ItemCount(); ++i) {
        if (!Running || Cancelled)
            return false;
        if (!InstallItem(Item(i)))
            return false;
    }
    AddLog("安裝最新檔案結束！");
    return true;
}

bool TUpdateRun::InstallItem(const TXMLUpdateListType& item) {
    const std::string action = Upper(item.Action());
    if (action != "D" && action != "R")
        return true; // "X" is done; other Actions are downloaded only
    const std::string name = item.Name();
    // CheckListItems has refused items whose folder does not resolve, so the fallback is not
    // expected to be used for these Actions.
    const std::string target = ItemInstallDir(item).value_or(options_.programDir) + name;
    AddLog("安裝檔名：" + name);
    // The mode applies only to a new file; a replaced one keeps its own.
    if (!install_->Place(TmpDir() + name, target, NewFileMode(name))) {
        AddLog("安裝更新檔案失敗：" + name);
        return false;
    }
    AddLog("安裝更新檔案(" + name + ")完成");
    if (action != "R")
        return true;
    AddLog("註冊：" + name);
    const TRegistrationResult registration = CallDllRegistration(target, 1);
    AddLog(registration.text);
    if (!registration.ok)
        AddLog("註冊失敗：" + name);
    // A failed registration fails the install, although the file itself was placed.
    return registration.ok;
}

bool TUpdateRun::RecordVersion() {
    // From the mark on, a run killed before the end is completed at the next start.
    if (!install_->MarkCommitted(TJournalVersion{NewVersion, NewDate})) {
        AddLog("修正版本資訊失敗！");
        return false;
    }
    // Written between the mark and Commit: if the run is killed here, the journal still holds both
    // values and the next start writes them.
    const bool written = WriteRegString(RegistryKeyPath(), "Version", NewVersion) &&
                         WriteRegString(RegistryKeyPath(), "Date", NewDate);
    install_->Commit();
    if (!written) {
        AddLog("修正版本資訊失敗！");
        return false;
    }
    AddLog("已經完成更新流程！");
    view_.nowVersion = NewVersion + " " + NewDate;
    return true;
}

void TUpdateRun::SetItemAction(TXMLUpdateListType item, const std::string& action) {
    item.SetAction(action);
    // Saved after each mark, so that it is not held in memory alone when the run stops or
    // restarts.
    list_.Save();
    AddLog("改變 Active 狀態值 U => X");
}

void TUpdateRun::btnCancelClick() {
    // Abort only asks; its error event runs later on this same thread and then finds both flags
    // set.
    HTTPGetFile.Abort();
    Cancelled = true;
    Running = false;
    view_.reloadEnabled = true;
    ResetProgress();
    Changed();
}

void TUpdateRun::Quit() {
    HTTPGetXML.Abort();
    btnCancelClick();
}

void TUpdateRun::AddLog(const std::string& text) {
    view_.log.push_back({LocalTime("%Y-%m-%d %H:%M:%S"), text});
    Changed();
}

void TUpdateRun::SaveLog() {
    std::string text;
    for (const TUpdateLogLine& line : view_.log)
        text += line.time + "=" + line.text + "\r\n";
    try {
        std::error_code ec;
        fs::create_directories(options_.programDir + "Log", ec);
        // The name reaches only to the hour, so a second save within the same hour replaces the
        // first.
        WriteFileAtomically(options_.programDir + "Log/" + LocalTime("%Y%m%d%H") + ".log", Utf8ToCp950(text), 0644);
    } catch (const std::exception&) {
        // The log is a record of the run; failing to keep it changes nothing installed.
    }
}

void TUpdateRun::ClearTmpFolder() { DeleteFiles(TmpDir(), "*"); }

void TUpdateRun::ResetProgress() {
    view_.cancelEnabled = false;
    view_.busy = false;
    view_.progressPosition = 0;
    view_.progressHint = "0/0";
    view_.groupCaption = "下載訊息";
}

void TUpdateRun::Changed() {
    if (OnChanged)
        OnChanged();
}

// Looked up from the document at each call, so no reference to an earlier list remains after a new
// one is loaded.
TXMLNomiraType TUpdateRun::Root() { return GetNomira(list_.Document()); }
int TUpdateRun::ItemCount() { return Root().UpdateList().Count(); }
TXMLUpdateListType TUpdateRun::Item(int index) { return Root().UpdateList().Item(index); }

// Not cached, so it follows CurrentVersion after a new start-up; like ItemKey it throws on text
// that is no number.
TVersionKey TUpdateRun::InstalledKey() const { return {UpdateNumber(CurrentVersion), UpdateNumber(CurrentDate)}; }

TVersionKey TUpdateRun::ItemKey(const TXMLUpdateListType& item) const {
    return {UpdateNumber(item.Version()), UpdateNumber(item.VersionDate())};
}

std::optional<std::string> TUpdateRun::ItemInstallDir(const TXMLUpdateListType& item) const {
    return ResolveInstallFolder(options_.programDir, item.InstallPath());
}
