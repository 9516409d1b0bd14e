// The built program run as a user runs it: its own process from a copy of
// build/bin, on a virtual X display with the xcb platform plugin, with its
// own home and settings, the local tax server as the tax server, and freed
// memory made hostile. The driver module plays each flow in it
// (e2e/E2EDriver.h) and pictures every window under
// build/screenshots/e2e/<flow>/; each flow checks the exit code and what
// reached the disk.
#include "helpers/Base64.h"
#include "helpers/FileIO.h"
#include "helpers/DateTime.h"
#include "helpers/ZVRFolders.h"
#include "helpers/tests/TestFolder.h"
#include "platform/tests/TestEnvironment.h"
#include "returndata/RegistrySettings.h"
#include "returndata/ReturnDataFile.h"
#include "exchange/ServerAddresses.h"
#include "platform/ComObj.h"
#include "platform/SharedModule.h"
#include "platform/Registry.h"
#include "tools/taxserver/LocalTaxServer.h"
#include "tools/taxserver/TestCertificates.h"
#include "tools/taxserver/TryOutSamples.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include <sys/mount.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr const char* PayerIDN = "F123456784";
constexpr const char* PayerName = "王小明";
constexpr const char* Household = "F1234567";

#ifdef ZVR_ASAN_RUNTIME
constexpr int TimeFactor = 3; // the sanitizers make the program slower
#else
constexpr int TimeFactor = 1;
#endif

// A virtual X display of its own for the life of the fixture.
class VirtualDisplay {
public:
    VirtualDisplay() {
        server_.setProgram(QStringLiteral("Xvfb"));
        server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1280x1024x24")});
        server_.start();
        if (!server_.waitForStarted(10000))
            return;
        // The server writes its display number once it takes connections.
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(10000))
            number += server_.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return;
        name_ = ":" + number.trimmed().toStdString();
    }
    ~VirtualDisplay() {
        server_.terminate();
        if (!server_.waitForFinished(5000))
            server_.kill();
        server_.waitForFinished();
    }
    const std::string& Name() const { return name_; }

private:
    QProcess server_;
    std::string name_;
};

struct FlowRun {
    int exitCode = -1;
    bool crashed = false;
    std::string result;      // the driver's result file
    std::string errorOutput; // the program's standard error
};

class EndToEnd : public ::testing::Test {
protected:
    EndToEnd() : certificates_(MakeTestCertificates(folder_ / "pki")), server_(certificates_.server) {
        fs::copy(ZVR_BIN_DIR, bin_, fs::copy_options::recursive);
        for (const fs::path& dir : {home_, config_, data_, runtime_, returns_})
            fs::create_directories(dir);
        fs::permissions(runtime_, fs::perms::owner_all);
        // The program's settings point it at the local tax server and its CA.
        ScopedEnvironment configuration("XDG_CONFIG_HOME", config_.string());
        TRegistrySettings settings;
        settings.WriteSetting(TaxServerSetting, server_.BaseURL());
        settings.WriteSetting(ExtraCAFileSetting, certificates_.caFile.string());
    }
    ~EndToEnd() override { server_.Stop(); }

    void WriteSetting(const std::string& name, const std::string& value) {
        ScopedEnvironment configuration("XDG_CONFIG_HOME", config_.string());
        TRegistrySettings().WriteSetting(name, value);
    }

    // Runs the flow in the built program and gives what it left.
    FlowRun Run(const std::string& flow) {
        EXPECT_FALSE(display_.Name().empty()) << "Xvfb did not start";
        const fs::path pictures = fs::path(ZVR_E2E_PICTURES) / flow;
        fs::remove_all(pictures);
        const fs::path result = folder_ / (flow + ".result");
        QProcessEnvironment env;
        auto set = [&env](const char* name, const std::string& value) {
            env.insert(QString::fromLatin1(name), QString::fromStdString(value));
        };
        for (const char* kept : {"PATH", "TZ"})
            if (const char* value = std::getenv(kept))
                set(kept, value);
        set("DISPLAY", display_.Name());
        set("QT_QPA_PLATFORM", "xcb");
        set("HOME", home_.string());
        set("XDG_CONFIG_HOME", config_.string());
        set("XDG_DATA_HOME", data_.string());
        set("XDG_RUNTIME_DIR", runtime_.string());
        set("LANG", "zh_TW.UTF-8");
        set("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0");
        set("MALLOC_PERTURB_", "165");
#ifdef ZVR_ASAN_RUNTIME
        // The sanitizer runtime comes first; the one leak of system code is
        // suppressed by the file of the tree.
        set("LD_PRELOAD", std::string(ZVR_ASAN_RUNTIME) + ":" + ZVR_E2E_DRIVER);
        set("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1");
        set("LSAN_OPTIONS", std::string("suppressions=") + ZVR_LSAN_SUPPRESSIONS);
        set("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1");
#else
        set("LD_PRELOAD", ZVR_E2E_DRIVER);
#endif
        set("ZVR_E2E_FLOW", flow);
        set("ZVR_E2E_RESULT", result.string());
        set("ZVR_E2E_STEP_SECONDS", std::to_string(15 * TimeFactor));
        set("ZVR_E2E_IDN", PayerIDN);
        set("ZVR_E2E_NAME", PayerName);
        set("ZVR_E2E_HOUSEHOLD", Household);
        set("ZVR_E2E_RETURN_FILE", ReturnFile().string());
        for (const auto& [name, value] : extraEnvironment_)
            set(name.c_str(), value);

        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(QString::fromStdString(home_.string()));
        program.start(QString::fromStdString((bin_ / "ZvrWin").string()), {});
        FlowRun run;
        if (!program.waitForStarted(10000)) {
            ADD_FAILURE() << "the program did not start";
            return run;
        }
        if (!program.waitForFinished(60000 * TimeFactor)) {
            ADD_FAILURE() << "the flow did not end within a minute";
            program.kill();
            program.waitForFinished();
        }
        run.crashed = program.exitStatus() == QProcess::CrashExit;
        run.exitCode = program.exitCode();
        run.errorOutput = program.readAllStandardError().right(6000).toStdString();
        run.result = TryReadFileBytes(result.string()).value_or("");
        return run;
    }

    // The flow ended by the program itself, after every step, with code 0.
    static void ExpectCompleted(const FlowRun& run) {
        const bool completed = !run.crashed && run.exitCode == 0 &&
                               run.result.find("all steps done") != std::string::npos &&
                               run.result.find("CHECK FAILED") == std::string::npos;
        EXPECT_TRUE(completed) << (run.crashed ? "crashed" : "exit code " + std::to_string(run.exitCode)) << "\n"
                               << run.result << "--- standard error:\n"
                               << run.errorOutput;
    }

    static std::string Listing(const fs::path& folder) {
        std::string names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names += entry.path().string() + "\n";
        return names;
    }
    // The return the tax server keeps for the download, Base64 as its reply
    // carries it: the basic record of the taxpayer and the closing record,
    // made by the return-file module over the program's code tables.
    std::string ServerReturn(const std::string& idn, const std::string& name) {
        ScopedEnvironment configuration("XDG_CONFIG_HOME", config_.string());
        const std::string savedExeDir = ExeDir;
        ExeDir = bin_.string() + "/";
        const std::string records = SampleReturnRecords({idn, name, "065"});
        ExeDir = savedExeDir;
        return Base64Encode(records);
    }

    fs::path ReturnFile() const { return returns_ / (std::string("申報-") + PayerName + ".NTW"); }
    std::string ActionLog() const { return TryReadFileBytes((bin_ / "Action.Log").string()).value_or(""); }

    TemporaryFolder folder_;
    fs::path bin_ = folder_ / "bin";
    fs::path home_ = folder_ / "home";
    fs::path config_ = folder_ / "config";
    fs::path data_ = folder_ / "data";
    fs::path runtime_ = folder_ / "runtime";
    fs::path returns_ = folder_ / "returns";
    TTestCertificates certificates_;
    TLocalTaxServer server_;
    VirtualDisplay display_;
    std::vector<std::pair<std::string, std::string>> extraEnvironment_;
};

// (a) household login, a new return, every page once, saved on leaving;
// (b) the next start opens that file with button 6 and shows its taxpayer.
TEST_F(EndToEnd, ANewReturnIsEnteredPageByPageSavedAndOpenedAgain) {
    server_.Queue(HouseholdPath, TScriptedReply::Text("result_id=0>"));
    const FlowRun entered = Run("new-return");
    ExpectCompleted(entered);
    EXPECT_THAT(entered.result, HasSubstr("page 計算及上傳")) << "the last page was reached";
    ASSERT_TRUE(fs::exists(ReturnFile())) << Listing(returns_);
    EXPECT_GT(fs::file_size(ReturnFile()), 0u);
    EXPECT_EQ(server_.Requests().size(), 1u) << "the household check";
    EXPECT_THAT(ActionLog(), HasSubstr("系統結束."));

    const FlowRun opened = Run("open-file");
    ExpectCompleted(opened);
    EXPECT_THAT(opened.result, HasSubstr(PayerIDN));
}

// (a) in the accessible version: every step and field announces itself in a
// box, once per entry.
TEST_F(EndToEnd, TheAccessibleVersionEntersANewReturnPageByPage) {
    server_.Queue(HouseholdPath, TScriptedReply::Text("result_id=0>"));
    const FlowRun run = Run("new-return-accessible");
    ExpectCompleted(run);
    EXPECT_THAT(run.result, HasSubstr("page 計算及上傳"));
    EXPECT_TRUE(fs::exists(ReturnFile())) << Listing(returns_);
    EXPECT_THAT(ActionLog(), HasSubstr("使用無障礙版登入"));
    // The announcements read once (a second box would have stopped the flow).
    EXPECT_THAT(run.result, HasSubstr("message 請輸入國民身分證統一編號 -> OK"));
    EXPECT_THAT(run.result, HasSubstr("message 捐贈實際發生金額 -> OK"));
}

// (c) the query-code login and download: the main window shows the
// downloaded taxpayer.
TEST_F(EndToEnd, AQueryCodeDownloadShowsTheDownloadedTaxpayer) {
    const std::string idn = "A123456789", name = "王大明";
    extraEnvironment_ = {{"ZVR_E2E_IDN", idn},
                         {"ZVR_E2E_NAME", name},
                         {"ZVR_E2E_BIRTH", "0650101"},
                         {"ZVR_E2E_QUERY_CODE", "AB123CD456"}};
    server_.Queue(HouseholdPath, TScriptedReply::Text("result_id=0>"));
    server_.Queue(DownloadPath, TScriptedReply::Text("result_id=0>result_data=" + ServerReturn(idn, name) +
                                                     ">date_time=20170501093000>idn=6789>"));
    const FlowRun run = Run("query-code");
    ExpectCompleted(run);
    EXPECT_THAT(run.result, HasSubstr("shows " + name + " " + idn));
    const std::vector<TRecordedRequest> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Field("inqCode"), "AB123CD456");
    EXPECT_EQ(requests[1].Field("inqBirth"), "0650101");
    EXPECT_EQ(requests[1].Field("houhldPfn"), Household);
    EXPECT_THAT(ActionLog(), HasSubstr("系統結束."));
}

// The try-out server takes the place of the tax server in the settings and
// answers the query-code download with its sample taxpayer.
TEST_F(EndToEnd, TheTryOutServerAnswersAQueryCodeDownload) {
    const TSampleTaxpayer sample;
    QProcess tryOut;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config_.string()));
    tryOut.setProcessEnvironment(env);
    tryOut.start(QStringLiteral(ZVR_TRYOUT_SERVER),
                 {QString::fromStdString((folder_ / "tryout").string()), QString::fromStdString((bin_ / "ZvrWin").string())});
    ASSERT_TRUE(tryOut.waitForStarted(10000));
    QByteArray address;
    while (!address.contains('\n') && tryOut.waitForReadyRead(30000 * TimeFactor))
        address += tryOut.readAllStandardOutput();
    ASSERT_TRUE(address.startsWith("https://127.0.0.1:")) << address.toStdString()
                                                         << tryOut.readAllStandardError().toStdString();

    extraEnvironment_ = {{"ZVR_E2E_IDN", sample.idn},
                         {"ZVR_E2E_NAME", sample.name},
                         {"ZVR_E2E_BIRTH", "0650101"},
                         {"ZVR_E2E_QUERY_CODE", "AB123CD456"}};
    const FlowRun run = Run("query-code");
    ExpectCompleted(run);
    EXPECT_THAT(run.result, HasSubstr("shows " + sample.name + " " + sample.idn));
    EXPECT_TRUE(server_.Requests().empty()); // the fixture's server was never asked

    tryOut.terminate();
    ASSERT_TRUE(tryOut.waitForFinished(10000));
    EXPECT_EQ(tryOut.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tryOut.exitCode(), 0);
}

// A folder where no file can be written: a small tmpfs filled up where the
// test may mount one, else a read-only folder (root writes into those).
class FullFolder {
public:
    explicit FullFolder(fs::path path) : path_(std::move(path)) {
        fs::create_directories(path_);
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
        if (mounted_) {
            // Filled to the last block.
            std::ofstream filler(path_ / "filler", std::ios::binary);
            const std::string block(4096, 'x');
            while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
                filler.flush();
        } else {
            fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_exec);
        }
    }
    ~FullFolder() {
        if (mounted_)
            ::umount(path_.c_str());
        else
            fs::permissions(path_, fs::perms::owner_all);
    }
    // Whether a file written there fails, as it does for the program.
    bool TakesNothing() const {
        std::ofstream probe(path_ / "probe", std::ios::binary);
        probe << std::string(8192, 'x');
        probe.flush();
        const bool failed = !probe;
        probe.close();
        std::error_code ignored;
        fs::remove(path_ / "probe", ignored);
        return failed;
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
    bool mounted_ = false;
};

// Damaged input wherever the user brings it, in one run: a return data file
// cut short, a tax-office file of another year, garbage from the household
// check, silence from the download, and a save where the disk takes
// nothing. Each gives its message, the dialog or window stays usable, and
// the return entered is saved afterwards.
TEST_F(EndToEnd, DamagedInputGivesItsMessageAndLosesNothing) {
    const fs::path cut = returns_ / "cut.NTW";
    {
        const std::string whole = SealReturnFile(Base64Decode(ServerReturn(PayerIDN, PayerName)),
                                                 PayerIDN, ReturnFileTrailer(105, Now(), PayerName));
        WriteFileAtomically(cut.string(), whole.substr(0, whole.size() / 2));
    }
    const fs::path otherYear = returns_ / "office.DAT";
    WriteFileAtomically(otherYear.string(), "ZVR01104" + std::string(60, ' ') + PayerIDN + "\r\n");
    FullFolder full(folder_ / "full");
    ASSERT_TRUE(full.TakesNothing());
    WriteSetting(TransferTimeoutSetting, "2");
    extraEnvironment_ = {{"ZVR_E2E_CUT_FILE", cut.string()},
                         {"ZVR_E2E_OTHER_YEAR_FILE", otherYear.string()},
                         {"ZVR_E2E_FULL_FILE", (full.Path() / "申報.NTW").string()},
                         {"ZVR_E2E_BIRTH", "0650101"},
                         {"ZVR_E2E_QUERY_CODE", "AB123CD456"}};
    server_.Queue(HouseholdPath, TScriptedReply::Text("\x89PNG garbage <html>"));
    server_.Queue(HouseholdPath, TScriptedReply::Text("result_id=0>"));
    server_.Queue(DownloadPath, TScriptedReply::Stalled());

    const FlowRun run = Run("damaged-input");
    ExpectCompleted(run);
    ASSERT_TRUE(fs::exists(ReturnFile())) << Listing(returns_);
    // The file holds what was typed on the page the user left from.
    const std::string saved = ReadFileBytes(ReturnFile().string());
    const std::string records = UnsealBody(SealedBody(saved), PayerIDN);
    EXPECT_THAT(records, HasSubstr("23456789"));
    EXPECT_EQ(RecordStreamOwnerIDN(records), PayerIDN);
    EXPECT_EQ(server_.Requests().size(), 3u);
    EXPECT_FALSE(fs::exists(full.Path() / "申報.NTW"));
    const std::string log = ActionLog();
    EXPECT_THAT(log, HasSubstr("系統啟動."));
    EXPECT_THAT(log, HasSubstr("系統結束."));
}

// The taxpayer's own download by health card, over the health-card stand-in
// registered in the program's registry: the card read at the login, its
// registration password asked at the download, the items of the download
// chosen, and the return recomputed.
TEST_F(EndToEnd, ADownloadByHealthCardBringsTheItemsChosen) {
    const std::string idn = "A123456789", name = "王健保";
    const fs::path machine = folder_ / "machine";
    {
        ScopedEnvironment machineHive("ZVR_MACHINE_CONFIG", machine.string());
        ScopedEnvironment userHive("XDG_CONFIG_HOME", config_.string());
        static TSharedModule standIn;
        ASSERT_TRUE(standIn.Loaded() || standIn.Load(ZVR_NHIICC_MODULE)) << standIn.LastError();
        DllRegisterServerProc registerServer = nullptr;
        ASSERT_TRUE(standIn.Bind("DllRegisterServer", registerServer));
        ASSERT_EQ(registerServer(), S_OK);
        const TSigningIdentity card = IssueSigningIdentity(certificates_, folder_ / "pki", "card", "card", "pw");
        const TSigningIdentity recipient =
            IssueSigningIdentity(certificates_, folder_ / "pki", "recipient", "server", "pw");
        const fs::path cardFile = folder_ / "pki" / "card.ini";
        WriteFileAtomically(cardFile.string(), "[Card]\r\nVersion=2.1\r\nBasicData=000012345678," + idn + "," +
                                                   name + ",0650101\r\nKeyFile=" + card.keyPem.string() +
                                                   "\r\nRecipientCertFile=" + recipient.certificatePem.string() +
                                                   "\r\n");
        TRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey("\\Software\\NHIICC", true));
        registry.WriteString("CardFile", cardFile.string());
    }
    extraEnvironment_ = {{"ZVR_MACHINE_CONFIG", machine.string()},
                         {"ZVR_E2E_IDN", idn},
                         {"ZVR_E2E_NAME", name},
                         {"ZVR_E2E_CARD_PASSWORD", "nhi-pass-1"}};
    const std::string older = ReadFileBytes(ZVR_OLDER_RETURN);
    server_.Queue(DownloadPath, TScriptedReply::Text("result_id=0>result_data=" + Base64Encode(older) +
                                                     ">date_time=20170501093000>idn=6789>"));
    const FlowRun run = Run("download-health-card");
    ExpectCompleted(run);
    const std::vector<TRecordedRequest> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Field("certTp"), "A");
    EXPECT_EQ(requests[0].Field("idn"), idn);
    EXPECT_FALSE(requests[0].Field("nhicHSign").empty()) << "the card's login signature";
    const std::string log = ActionLog();
    EXPECT_THAT(log, HasSubstr("系統啟動."));
    EXPECT_THAT(log, HasSubstr("系統結束."));
}

} // namespace
