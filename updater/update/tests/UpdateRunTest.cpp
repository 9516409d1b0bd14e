/*
 * Plays whole update runs without a window against a local HTTPS server and compares what they
 * leave behind with what each scenario expects. A scenario scripts the server's replies and the
 * installed version; the test steps a TUpdateRun until it ends, then checks the log, the program
 * folder, the settings, the registration and the requests made. The scenarios run twice, directly
 * and through a recording proxy, with a fresh sandbox for each row but one server for the whole
 * pass, so requests are counted as differences. The remaining tests cover version numbers, error
 * records, the saved log and the recovery of an interrupted install.
 */
#include "updater/update/UpdateRun.h"
#include "updater/update/tests/UpdateFixture.h"

#include "helpers/Cp950.h"
#include "helpers/ZLibTool.h"
#include "platform/ComObj.h"
#include "tools/taxserver/RecordingProxy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace {

// The values go into the XML as they stand, without escaping, so a "&" or "<" in one of them would
// break the list.
struct TListItem {
    std::string name, version, date, path, install, action;
};

// The list with the release's Version and VersionDate; an item's path that
// begins with "/" is on the server.
std::string ListXml(const std::string& base, const std::string& version, const std::string& date,
                    const std::vector<TListItem>& items) {
    // The release's own version and date stand before the items; they decide whether the run looks
    // at the items at all.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Nomira><Version>" + version +
                      "</Version><VersionDate>" + date + "</VersionDate>";
    // A path such as "/files/a.dat" gets the server's base in front; a full URL is kept, which
    // lets a row name another scheme or host.
    for (const TListItem& item : items)
        xml += "<UpdateList><Name>" + item.name + "</Name><Version>" + item.version + "</Version><VersionDate>" +
               item.date + "</VersionDate><DownloadPath>" + (item.path[0] == '/' ? base + item.path : item.path) +
               "</DownloadPath><InstallPath>" + item.install + "</InstallPath><Action>" + item.action +
               "</Action></UpdateList>";
    return xml + "</Nomira>";
}

const std::string kFetch = "下載線上版本資訊中，請稍候... 謝謝！";
const std::string kFetched = "下載線上版本資訊完成！";
const std::string kCompare = "執行更新中！請稍候... 謝謝！";
const std::string kSelf = "檢查是否需更新\"更新程式\"本身，請稍候... 謝謝！";
const std::string kDownloads = "下載更新檔案中，請稍候... 謝謝！";
const std::string kInstall = "開始安裝新版檔案，請稍候... 謝謝！";
const std::string kMarked = "改變 Active 狀態值 U => X";
const std::string kAnyLine = "*";

// The log lines of one finished transfer. The size is that of the bytes sent, so a ".ztv" counts
// compressed: Downloaded("e.dat", "e.dat.ztv", 19, ...) expects "e.dat.ztv" with 19 bytes. The
// last line tells how storing or inflating went.
std::vector<std::string> Downloaded(const std::string& name, const std::string& file, size_t size,
                                    const std::string& last = "下載成功！") {
    return {"開始下載：" + name + "，下載中...", "下載完成： " + file + " 檔案大小: " + std::to_string(size) + " bytes", last};
}

// A module with action "R" logs its registration after these two lines, so its row adds those
// lines itself.
std::vector<std::string> Installed(const std::string& name) { return {"安裝檔名：" + name, "安裝更新檔案(" + name + ")完成"}; }

// Joins the groups in the order given; the test compares line by line, so that order is part of
// the expectation.
std::vector<std::string> Lines(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const auto& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// The defaults describe a run that fails or finds nothing: 104 of 1050518 is installed before and
// after, and nothing is registered. A row names just what differs. Designated initializers must
// follow the order of the fields, so a new field has to be placed with the rows in mind.
struct TScenario {
    std::string label{};
    std::string version = "104", date = "1050518"; // installed
    std::string reply{};                           // the update list
    // Paths with their replies. Each entry is also an expected request: the test wants one request
    // for the list and one for each entry.
    std::vector<std::pair<std::string, TScriptedReply>> files{};
    std::vector<std::string> log{};
    // Only the files named here are compared; others in the folder go unnoticed.
    std::map<std::string, std::string> after{}; // program folder files; "<missing>" for none
    std::string newVersion = "104", newDate = "1050518";
    // Whether "UpdateTest.Module" is registered when the run has ended.
    bool registered = false;
    // Cancels from the run's own change notice as soon as some bytes have arrived.
    bool cancelOnProgress = false;
    // Further checks for a row, made while its sandbox still exists.
    std::function<void(const TUpdateSandbox&)> check{};
};

// The replies hold full download addresses, so the server must be running and its base known
// before the rows are built.
std::vector<TScenario> Scenarios(const std::string& base) {
    // The real module files, since the "R" rows load and register what was downloaded.
    const std::string moduleBytes = FileBytes(ZVR_REG_MODULE);
    const std::string plainBytes = FileBytes(ZVR_PLAIN_MODULE);
    // 3000 equal bytes, to be sent compressed and compared with the inflated file.
    const std::string eBytes(3000, 'e');
    // Newer than the installed 104 of the default rows. Rows that leave it without a scripted
    // reply expect it not to be fetched.
    const TListItem a{"a.dat", "105", "1060601", "/files/a.dat", "", "D"};
    std::vector<TScenario> rows;

    // The item's date is later than the release's, yet it is not fetched: the comparison of the
    // release ends the run first.
    rows.push_back({.label = "Equal",
                    .version = "105", .date = "1060518",
                    .reply = ListXml(base, "105", "1060518", {a}),
                    .log = {kFetch, kFetched, kCompare, "目前版本與最新版本相同！"},
                    .after = {{"a.dat", "A-old"}},
                    .newVersion = "105", .newDate = "1060518"});
    // The version decides before the date: 106 of 1010101 is newer than 105.0 of 1060518 although
    // its date is earlier.
    rows.push_back({.label = "InstalledNewer",
                    .version = "106", .date = "1010101",
                    .reply = ListXml(base, "105.0", "1060518", {a}),
                    .log = {kFetch, kFetched, kCompare, "目前版本比最新版本還要新！"},
                    .after = {{"a.dat", "A-old"}},
                    .newVersion = "106", .newDate = "1010101"});
    // Seven items, six downloads: old.dat has the installed 104 of 1050518, so it is passed over
    // and marked "X". x.dat, u.dat and q.dat are downloaded but not installed, as "x", "u" and "Q"
    // are no action to install by; the lower-case "u" does not start a self-update either. The
    // backslash in "sub\dir" becomes a folder level, "CSIDL_SYSTEM/" leads to the program folder
    // here, and the module is registered before the next file is installed.
    rows.push_back(
        {.label = "NewerWithEveryAction",
         .reply = ListXml(base, "105", "1060601",
                          {a,
                           {"old.dat", "104", "1050518", "/files/old.dat", "", "D"},
                           {"libUpdRegModule.so", "105.0", "1060601", "/files/libUpdRegModule.so", "CSIDL_SYSTEM/", "R"},
                           {"e.dat", "105", "1060601", "/files/e.dat.ztv", "sub\\dir", "D"},
                           {"x.dat", "105", "1060601", "/files/x.dat", "", "x"},
                           {"u.dat", "105", "1060601", "/files/u.dat", "", "u"},
                           {"q.dat", "105", "1060601", "/files/q.dat", "", "Q"}}),
         .files = {{"/files/a.dat", TScriptedReply::Binary("A-new")},
                   {"/files/libUpdRegModule.so", TScriptedReply::Binary(moduleBytes)},
                   {"/files/e.dat.ztv", TScriptedReply::Binary(ZLibCompress(eBytes, 9))},
                   {"/files/x.dat", TScriptedReply::Binary("X")},
                   {"/files/u.dat", TScriptedReply::Binary("U")},
                   {"/files/q.dat", TScriptedReply::Binary("Q")}},
         .log = Lines({{kFetch, kFetched, kCompare, kSelf, kDownloads},
                       Downloaded("a.dat", "a.dat", 5),
                       {kMarked},
                       Downloaded("libUpdRegModule.so", "libUpdRegModule.so", moduleBytes.size()),
                       Downloaded("e.dat", "e.dat.ztv", ZLibCompress(eBytes, 9).size(), "下載及解壓縮成功！"),
                       Downloaded("x.dat", "x.dat", 1), Downloaded("u.dat", "u.dat", 1),
                       Downloaded("q.dat", "q.dat", 1),
                       {"下載結束！下載 6 筆", kInstall},
                       Installed("a.dat"), Installed("libUpdRegModule.so"),
                       {"註冊：libUpdRegModule.so", "作業順利完成。"},
                       Installed("e.dat"),
                       {"安裝最新檔案結束！", "已經完成更新流程！"}}),
         .after = {{"a.dat", "A-new"}, {"libUpdRegModule.so", moduleBytes}, {"sub/dir/e.dat", eBytes},
                   {"old.dat", "<missing>"}, {"x.dat", "<missing>"}, {"u.dat", "<missing>"}, {"q.dat", "<missing>"}},
         .newVersion = "105", .newDate = "1060601",
         .registered = true,
         .check = [](const TUpdateSandbox& sandbox) {
             // The run writes its marks back into config.xml, so the list is loaded from the disk
             // again and not taken from the run.
             TUpdateListFile kept;
             kept.Load(sandbox.ProgramDir() + "config.xml");
             // Items count from 0: item 1 is old.dat, which was passed over, while a.dat at 0
             // keeps its "D" after being installed.
             EXPECT_EQ(GetNomira(kept.Document()).UpdateList().Item(1).Action(), "X");
             EXPECT_EQ(GetNomira(kept.Document()).UpdateList().Item(0).Action(), "D");
             // The download itself brings no file mode, so the execute permission has to come from
             // the install.
             EXPECT_NE(fs::status(sandbox.ProgramDir() + "libUpdRegModule.so").permissions() & fs::perms::owner_exec,
                       fs::perms::none);
         }});
    // An empty version does not count as 0, which would make the release newer; the run stops with
    // the message it also gives for a broken list.
    rows.push_back({.label = "NoInstalledVersion", // the query's ver= is empty, the key no number
                    .version = "", .date = "",
                    .reply = ListXml(base, "105", "1060601", {a}),
                    .log = {kFetch, kFetched, kCompare, "Config 資料異常！(Format ERROR)"},
                    .after = {{"a.dat", "A-old"}},
                    .newVersion = "", .newDate = ""});
    // The suffix is matched by case: ".ZTV" is not inflated, so the two bytes "ZZ" are stored
    // under the item's name and the log shows "z.dat" with 2 bytes.
    rows.push_back({.label = "UpperCaseZtvIsStoredAsItCame",
                    .reply = ListXml(base, "105", "1060601", {{"z.dat", "105", "1060601", "/files/z.dat.ZTV", "", "D"}}),
                    .files = {{"/files/z.dat.ZTV", TScriptedReply::Binary("ZZ")}},
                    .log = Lines({{kFetch, kFetched, kCompare, kSelf, kDownloads}, Downloaded("z.dat", "z.dat", 2),
                                  {"下載結束！下載 1 筆", kInstall}, Installed("z.dat"),
                                  {"安裝最新檔案結束！", "已經完成更新流程！"}}),
                    .after = {{"z.dat", "ZZ"}},
                    .newVersion = "105", .newDate = "1060601"});
    // The blanks before ">" are padding; the log is expected to show "ABC" without them.
    const std::string record = "<result_id=E01><result_data=ABC   ><date_time=106/05/18 10:00 >";
    // A record in place of a list ends the run with its text as the log line. The reply is still
    // stored as config.xml, byte for byte.
    rows.push_back({.label = "ErrorRecord",
                    .reply = record,
                    .log = {kFetch, "ABC"},
                    .after = {{"config.xml", record}, {"a.dat", "A-old"}}});
    // The closing tag does not match the opening one, so parsing fails; the line that reports a
    // finished fetch must not appear.
    rows.push_back({.label = "NoXml",
                    .reply = "<html>maintenance</p>",
                    .log = {kFetch, "Config 資料異常！(Format ERROR)"},
                    .after = {{"a.dat", "A-old"}}});
    // A newer release without items cannot be installed by this run, so it points to the full
    // download and the recorded version stays 104.
    rows.push_back({.label = "EmptyList",
                    .reply = ListXml(base, "105", "1060601", {}),
                    .log = {kFetch, kFetched, kCompare, "此版程式需重新下載安裝！",
                            "請至報稅網站下載並安裝最新版程式（網址：https://tax.example.tw）"}});
    const std::string plainHttp = "http" + base.substr(5) + "/files/a.dat";
    // The text after the last colon is the port, so this address differs from the base in its host
    // name alone.
    const std::string otherHost = "https://localhost:" + base.substr(base.rfind(':') + 1) + "/files/a.dat";
    // a.dat comes first and is acceptable, but it is not requested: the whole list is checked
    // before the first download, and one refused item stops the run.
    for (const auto& [label, path] : {std::pair{"PlainHttp", plainHttp}, std::pair{"OtherHost", otherHost}})
        rows.push_back({.label = label,
                        .reply = ListXml(base, "105", "1060601", {a, {"b.dat", "105", "1060601", path, "", "D"}}),
                        .log = {kFetch, kFetched, kCompare, "更新清單內容不符安全規定，停止更新：b.dat"},
                        .after = {{"a.dat", "A-old"}, {"b.dat", "<missing>"}}});
    // The transfer of 19 bytes succeeds and the inflating fails, so one download is counted, not
    // two. a.dat arrived intact but keeps its old bytes, because a release is not installed in
    // part.
    rows.push_back({.label = "CorruptZtv",
                    .reply = ListXml(base, "105", "1060601", {a, {"e.dat", "105", "1060601", "/files/e.dat.ztv", "", "D"}}),
                    .files = {{"/files/a.dat", TScriptedReply::Binary("A-new")},
                              {"/files/e.dat.ztv", TScriptedReply::Binary("no zlib stream here")}},
                    .log = Lines({{kFetch, kFetched, kCompare, kSelf, kDownloads},
                                  Downloaded("a.dat", "a.dat", 5),
                                  Downloaded("e.dat", "e.dat.ztv", 19, "下載檔案解壓縮失敗：e.dat"),
                                  {"下載結束！下載 1 筆"}}), // the last item: the install step stops
                    .after = {{"a.dat", "A-old"}, {"e.dat", "<missing>"}}});
    // A failed transfer logs the status in place of the size and result lines, and the count stays
    // at 0.
    rows.push_back({.label = "FileNotFound",
                    .reply = ListXml(base, "105", "1060601", {a}),
                    .files = {{"/files/a.dat", TScriptedReply::ErrorPage(404)}},
                    .log = {kFetch, kFetched, kCompare, kSelf, kDownloads, "開始下載：a.dat，下載中...",
                            "下載檔案失敗！404( 找不到網頁！)", "下載結束！下載 0 筆"},
                    .after = {{"a.dat", "A-old"}}});
    // The body comes slowly, so the cancel falls inside the transfer and not after it.
    rows.push_back({.label = "Cancel",
                    .reply = ListXml(base, "105", "1060601", {a}),
                    .files = {{"/files/a.dat", TScriptedReply::SlowBody(std::string(64 * 1024, 'a'))}},
                    .log = {kFetch, kFetched, kCompare, kSelf, kDownloads, "開始下載：a.dat，下載中...", "使用者取消下載！",
                            "下載結束！下載 0 筆"},
                    .after = {{"a.dat", "A-old"}},
                    .cancelOnProgress = true});
    // Both files are already placed when the registration fails, so the install is undone: a.dat
    // gets its old bytes back and the module, which was not there before, is removed. The loader's
    // own message varies, hence kAnyLine.
    rows.push_back(
        {.label = "ModuleWithoutRegistration",
         .reply = ListXml(base, "105", "1060601", {a, {"libUpdPlainModule.so", "105", "1060601", "/files/plain.so", "", "R"}}),
         .files = {{"/files/a.dat", TScriptedReply::Binary("A-new")}, {"/files/plain.so", TScriptedReply::Binary(plainBytes)}},
         .log = Lines({{kFetch, kFetched, kCompare, kSelf, kDownloads},
                       Downloaded("a.dat", "a.dat", 5),
                       Downloaded("libUpdPlainModule.so", "libUpdPlainModule.so", plainBytes.size()),
                       {"下載結束！下載 2 筆", kInstall},
                       Installed("a.dat"), Installed("libUpdPlainModule.so"),
                       {"註冊：libUpdPlainModule.so", kAnyLine, "註冊失敗：libUpdPlainModule.so"}}),
         .after = {{"a.dat", "A-old"}, {"libUpdPlainModule.so", "<missing>"}}});
    // The updater comes before the rest: it is stored as UpdateTmp, 13 bytes long, and the run
    // ends there. a.dat is not requested and the version stays 104, since the restarted updater
    // does that part.
    rows.push_back({.label = "NewUpdater",
                    .reply = ListXml(base, "105", "1060601", {{"update", "105", "1060601", "/files/update", "", "U"}, a}),
                    .files = {{"/files/update", TScriptedReply::Binary("#!new updater")}},
                    .log = Lines({{kFetch, kFetched, kCompare, kSelf},
                                  Downloaded("UpdateTmp", "UpdateTmp", 13),
                                  {"執行新版更新程式開始!請稍候... 謝謝！", kMarked}}),
                    .after = {{"UpdateTmp", "#!new updater"}, {"a.dat", "A-old"}},
                    .check = [](const TUpdateSandbox& sandbox) {
                        // The mark must be on the disk before the restart, or the new updater
                        // would find the "U" item again.
                        TUpdateListFile kept;
                        kept.Load(sandbox.ProgramDir() + "config.xml");
                        EXPECT_EQ(GetNomira(kept.Document()).UpdateList().Item(0).Action(), "X");
                        // The test does not call SaveLog, so the run itself has saved its log
                        // before handing over.
                        EXPECT_FALSE(fs::is_empty(sandbox.ProgramDir() + "Log"));
                    }});
    return rows;
}

// The parameter tells whether the requests go through the proxy.
class UpdateScenarios : public ::testing::TestWithParam<bool> {};

TEST_P(UpdateScenarios, LogFilesRegistrationsAndVersions) {
    const bool throughProxy = GetParam();
    // Server and proxy live through all rows, so their records grow from row to row.
    TLocalTaxServer server(UpdateTestCertificates().server);
    TRecordingProxy proxy;
    for (TScenario& row : Scenarios(server.BaseURL())) {
        SCOPED_TRACE(row.label);
        // Comes before the settings are written: its constructor points the registry and ExeDir at
        // temporary folders, and its destructor puts them back.
        TUpdateSandbox sandbox;
        ScopedScriptedUserInterface ui;
        TUpdateSandbox::UseServer(server);
        TUpdateSandbox::SetSetting("Version", row.version);
        TUpdateSandbox::SetSetting("Date", row.date);
        sandbox.WriteFile("a.dat", "A-old");
        // The run gets its proxy from this file in the program folder; without the file it
        // connects directly.
        if (throughProxy)
            sandbox.WriteFile("SetProxy.ini", "[ProxyDeta]\r\nProxyIP=127.0.0.1\r\nProxyPort=" +
                                                  std::to_string(proxy.Port()) + "\r\n");
        // Replies are queued before the run starts, because a request that finds none is answered
        // with an error.
        server.Queue(UpdateListPath, TScriptedReply::Text(row.reply));
        for (auto& [path, reply] : row.files)
            server.Queue(path, reply);
        const size_t requestsBefore = server.Requests().size();
        const size_t tunnelsBefore = proxy.RequestLines().size();

        // The program folder, the command line argument, which is empty for a normal start, and
        // the updater's own path.
        TUpdateRun run({sandbox.ProgramDir(), "", sandbox.ProgramDir() + "update"});
        run.OnChanged = [&] {
            // Waits for progress above 0, so that a transfer is under way when the cancel comes.
            if (row.cancelOnProgress && run.View().progressPosition > 0)
                run.btnCancelClick();
        };
        // Step does one part of the run and returns false once the run has ended.
        while (run.Step()) {
        }

        std::vector<std::string> log;
        // A time that is not 19 characters long replaces the text, so it shows up as a mismatch,
        // except where kAnyLine is expected.
        for (const TUpdateLogLine& line : run.View().log)
            log.push_back(line.time.size() == 19 ? line.text : "bad time " + line.time);
        // Stops here on a different count, because the loop below indexes both lists with the same
        // number.
        ASSERT_EQ(log.size(), row.log.size()) << ::testing::PrintToString(log);
        for (size_t i = 0; i < log.size(); ++i)
            EXPECT_TRUE(row.log[i] == kAnyLine || log[i] == row.log[i])
                << "line " << i << ": " << log[i] << "\n expected: " << row.log[i];
        for (const auto& [name, bytes] : row.after)
            EXPECT_EQ(sandbox.FileText(name), bytes) << name;
        EXPECT_EQ(TUpdateSandbox::Setting("Version"), row.newVersion);
        EXPECT_EQ(TUpdateSandbox::Setting("Date"), row.newDate);
        EXPECT_EQ(ProgIDRegistered("UpdateTest.Module"), row.registered);
        if (row.check)
            row.check(sandbox);
        // is_empty throws when the folder does not exist, so TMP has to be there even after a run
        // without downloads.
        EXPECT_TRUE(fs::is_empty(sandbox.ProgramDir() + "TMP")) << "the downloads go when the run ends";
        EXPECT_FALSE(fs::exists(sandbox.ProgramDir() + kInstallJournalName));
        // The list asked for the installed version.
        const std::vector<TRecordedRequest> requests = server.Requests();
        // The list and each scripted file were asked for once, nothing else.
        ASSERT_EQ(requests.size() - requestsBefore, 1 + row.files.size());
        // The version goes into the query as it is stored, so an empty one gives "?ver=".
        EXPECT_EQ(requests[requestsBefore].target, std::string(UpdateListPath) + "?ver=" + row.version);
        EXPECT_EQ(requests[requestsBefore].agent, "HTTPGet");
        // Through the proxy each request must have opened its own tunnel; on the direct route the
        // proxy must have seen nothing.
        const size_t tunnels = proxy.RequestLines().size() - tunnelsBefore;
        EXPECT_EQ(tunnels, throughProxy ? requests.size() - requestsBefore : 0u);
        // A failed row may leave replies queued in the shared server, and later rows would then be
        // given the wrong ones.
        if (HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, UpdateScenarios, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ThroughProxy" : "Direct"; });

// Numbers are compared by value and malformed ones throw. Version and date stay a pair: joined as
// text, 3 with 1060518 reads 31060518 and 3.1 with 1060601 reads 3.11060601, which would put the
// older release last.
TEST(UpdateRunRules, VersionNumbersAndErrorRecords) {
    EXPECT_EQ(ShortestDecimal(UpdateNumber("1.50")), "1.5");
    EXPECT_EQ(ShortestDecimal(UpdateNumber(" 105 ")), "105");
    EXPECT_THROW(UpdateNumber(""), EConvertError);
    EXPECT_THROW(UpdateNumber("1.2.3"), EConvertError);
    // Common number parsers accept "inf", and such a version would be newer than every release.
    EXPECT_THROW(UpdateNumber("inf"), EConvertError);
    // Pairs order where the joined text does not: 3 + 1060518 against 3.1 + 1060601.
    EXPECT_LT(TVersionKey(UpdateNumber("3"), UpdateNumber("1060518")),
              TVersionKey(UpdateNumber("3.1"), UpdateNumber("1060601")));

    // The blanks before ">" are dropped from the id and the text alike.
    const auto record = ParseErrorRecord("<result_id=E01  ><result_data=ABC   ><date_time=2017/05/18 >");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->id, "E01");
    EXPECT_EQ(record->text, "ABC");
    EXPECT_EQ(record->time, "2017/05/18");
    // Well-formed XML without the record's marks gives an empty result, which lets the caller go
    // on and read the reply as a list.
    EXPECT_FALSE(ParseErrorRecord("<Nomira/>"));
}

// Needs no server: the run fails at its first request and leaves a log of two known lines.
TEST(UpdateRunRules, SavedLogIsCp950LinesOfTimeAndText) {
    TUpdateSandbox sandbox;
    ScopedScriptedUserInterface ui;
    // Nothing is expected to listen on port 1, so the connection fails at once.
    TUpdateSandbox::SetSetting("UpdateServerURL", "https://127.0.0.1:1");
    TUpdateRun run({sandbox.ProgramDir(), "", sandbox.ProgramDir() + "update"});
    while (run.Step()) {
    }
    // Saving writes the whole log anew; if it appended, the second call would double the lines in
    // the comparison below.
    run.SaveLog();
    run.SaveLog(); // the same hour: one file with the whole log
    std::vector<fs::path> logs;
    for (const auto& entry : fs::directory_iterator(sandbox.ProgramDir() + "Log"))
        logs.push_back(entry.path());
    ASSERT_EQ(logs.size(), 1u);
    // The name depends on the clock, so its length is compared: ten digits and ".log", 14
    // characters.
    EXPECT_EQ(logs[0].filename().string().size(), std::string("2026122807.log").size());
    const std::string text = FileBytes(logs[0].string());
    // The times are taken from the run, as they can't be known beforehand; the texts are converted
    // to code page 950 and lines end in CR LF.
    const std::string expected = run.View().log[0].time + "=" + Utf8ToCp950(kFetch) + "\r\n" + run.View().log[1].time +
                                 "=" + Utf8ToCp950("下載 Config 資料失敗，請確認網路連線狀態！") + "\r\n";
    EXPECT_EQ(text, expected);
}

// The start finishes an install that was killed before it reads the
// installed version, and leaves an install that is still running alone.
TEST(UpdateRunRules, TheStartFinishesAKilledInstallAndLeavesARunningOneAlone) {
    TLocalTaxServer server(UpdateTestCertificates().server);
    TUpdateSandbox sandbox;
    ScopedScriptedUserInterface ui;
    TUpdateSandbox::UseServer(server);
    TUpdateSandbox::SetSetting("Version", "104");
    TUpdateSandbox::SetSetting("Date", "1050518");
    const std::string dir = sandbox.ProgramDir();
    // Makes a new TUpdateRun for each call, since the recovery belongs to the start of a run.
    auto run = [&] {
        TUpdateRun update({dir, "", dir + "update"});
        while (update.Step()) {
        }
        std::vector<std::string> log;
        for (const TUpdateLogLine& line : update.View().log)
            log.push_back(line.text);
        return log;
    };

    // Killed after its mark: completed, and the list is asked for with the new version.
    sandbox.WriteFile("a.dat", "A-new");
    // The file that was replaced, kept under a backup name until the install is complete.
    sandbox.WriteFile("a.dat.~oldq1w2e3", "A-old");
    // Fields are separated by tabs: a "place" line names the file and its backup, and the "commit"
    // line carries the version and date. With the commit line present the install counts as done,
    // so the new file stays, the backup goes and 105 of 1060601 is recorded.
    sandbox.WriteFile(kInstallJournalName, "place\ta.dat\ta.dat.~oldq1w2e3\ncommit\t105\t1060601\n");
    server.Queue(UpdateListPath, TScriptedReply::Text(ListXml(server.BaseURL(), "105", "1060601", {})));
    std::vector<std::string> log = run();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "上次更新在安裝完成後中斷，已完成其安裝");
    // The settings held 104 when the run started, so "ver=105" shows that the recovery came before
    // the request.
    EXPECT_EQ(server.Requests().back().target, std::string(UpdateListPath) + "?ver=105");
    EXPECT_EQ(sandbox.FileText("a.dat"), "A-new");
    EXPECT_EQ(sandbox.FileText("a.dat.~oldq1w2e3"), "<missing>");
    EXPECT_EQ(TUpdateSandbox::Setting("Date"), "1060601");

    // Another updater is installing: this run changes nothing and asks for nothing.
    sandbox.WriteFile("TMP/b.dat", "B-new");
    // The other run's list, which this run must not overwrite.
    sandbox.WriteFile("config.xml", "<Nomira/>");
    const size_t requests = server.Requests().size();
    {
        // Holds an install open in the same folder. Place copies its source, so TMP/b.dat is still
        // there for the checks below; a start that emptied TMP would take it away from the running
        // install.
        TInstallTransaction other(dir);
        ASSERT_TRUE(other.Place(dir + "TMP/b.dat", dir + "b.dat", 0644));
        // The whole log is this one line: the run ends before its first request.
        EXPECT_EQ(run(), std::vector<std::string>{"另一個更新程式正在安裝檔案，請稍後再執行更新"});
        EXPECT_EQ(server.Requests().size(), requests);
        EXPECT_EQ(sandbox.FileText("TMP/b.dat"), "B-new");
        EXPECT_EQ(sandbox.FileText("config.xml"), "<Nomira/>");
        EXPECT_EQ(sandbox.FileText("b.dat"), "B-new");
        // Only after the commit may the transaction end with the placed file kept, which is
        // checked once its destructor has run.
        ASSERT_TRUE(other.Commit());
    }
    EXPECT_EQ(sandbox.FileText("b.dat"), "B-new");
}

} // namespace
