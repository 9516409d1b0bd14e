#pragma once
// What the two hosts of the end-to-end flows share: a copy of build/bin with
// the code tables, a home, settings and data folders of its own, the local
// tax server on 127.0.0.1 with its test CA named in the settings, the values
// the flows read (ZVR_E2E_*), a virtual X display, and the checks of a run.
#include "e2e/tests/UpdateFlowChecks.h"
#include "e2e/tests/FlowCards.h"
#include "e2e/tests/BarcodeFilingChecks.h"
#include "e2e/tests/BuiltProgram.h"
#include "e2e/tests/FilingChecks.h"
#include "exchange/ServerAddresses.h"
#include "helpers/Cp950.h"
#include "helpers/Base64.h"
#include "helpers/DateTime.h"
#include "helpers/FileIO.h"
#include "helpers/PaymentNumber.h"
#include "helpers/ZVRFolders.h"
#include "platform/ComObj.h"
#include "platform/ProxySettings.h"
#include "platform/Registry.h"
#include "platform/SharedModule.h"
#include "platform/tests/TestEnvironment.h"
#include "returndata/RegistrySettings.h"
#include "returndata/ReturnDataFile.h"
#include "tools/taxserver/LocalTaxServer.h"
#include "tools/taxserver/RecordingProxy.h"
#include "tools/taxserver/TestCertificates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#ifdef ZVR_ASAN_RUNTIME
constexpr int FlowTimeFactor = 3; // the sanitizers make the program slower
#else
constexpr int FlowTimeFactor = 1;
#endif

// A folder where no file can be written: a small tmpfs filled up where the
// test may mount one, else a read-only folder (root writes into those).
class FullFolder {
public:
    explicit FullFolder(std::filesystem::path path) : path_(std::move(path)) {
        std::filesystem::create_directories(path_);
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
        if (mounted_) {
            std::ofstream filler(path_ / "filler", std::ios::binary);
            const std::string block(4096, 'x');
            while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
                filler.flush();
        } else {
            std::filesystem::permissions(path_, std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_exec);
        }
    }
    ~FullFolder() {
        if (mounted_)
            ::umount(path_.c_str());
        else
            std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
    }
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;
    // Whether a file written there fails, as it does for the program.
    bool TakesNothing() const {
        std::ofstream probe(path_ / "probe", std::ios::binary);
        probe << std::string(8192, 'x');
        probe.flush();
        const bool failed = !probe;
        probe.close();
        std::error_code ignored;
        std::filesystem::remove(path_ / "probe", ignored);
        return failed;
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    bool mounted_ = false;
};

struct FlowRun {
    int exitCode = -1;
    bool crashed = false;
    std::string result;      // the driver's result file
    std::string errorOutput; // the program's standard error
};

class FlowFixture : public ::testing::Test {
protected:
    static constexpr const char* PayerIDN = "F123456784";
    static constexpr const char* PayerName = "王小明";
    static constexpr const char* Household = "F1234567";
    // A day of the filing season, local time, for the flows that need one.
    static constexpr const char* BarcodeFilingDay = "2017-05-15 10:00";

    FlowFixture() : certificates_(MakeTestCertificates(folder_ / "pki")), server_(certificates_.server) {
        std::filesystem::copy(ZVR_BIN_DIR, bin_, std::filesystem::copy_options::recursive);
        TProgramFolders(folder_.path()).Make();
        std::filesystem::create_directories(returns_);
        // The program's settings point it at the local tax server and its CA.
        ScopedEnvironment configuration("XDG_CONFIG_HOME", config_.string());
        TRegistrySettings settings;
        settings.WriteSetting(TaxServerSetting, server_.BaseURL());
        settings.WriteSetting(ExtraCAFileSetting, certificates_.caFile.string());
    }
    ~FlowFixture() override { server_.Stop(); }

    // Plays the flow in the host and gives what it left.
    virtual FlowRun Run(const std::string& flow) = 0;
    // The host's name: its pictures of a flow lie in a folder of that name.
    virtual std::string Host() const = 0;
    // Plays the flow in another program of the program folder ("update",
    // "ProxyWiz") and gives what it left.
    virtual FlowRun RunTool(const std::string& program, const std::string& flow) = 0;
    // After the update was accepted: what the updater that the program
    // handed over to left, playing that flow.
    virtual FlowRun AwaitHandedOffUpdater(const std::string& flow) = 0;

    // Flow 1: the first start enters a household's return and saves it with
    // a password; the next start opens it and every page shows what was entered.
    void PlayFirstStart() {
        extraEnvironment_ = {{"ZVR_E2E_PASSWORD", "Abcd1234"}};
        server_.Queue(HouseholdPath, TScriptedReply::Text("result_id=0>"));
        const FlowRun entered = Run("first-start");
        ExpectCompleted(entered);
        ASSERT_TRUE(std::filesystem::exists(ReturnFile())) << Listing(returns_);
        ASSERT_EQ(server_.Requests().size(), 1u) << "the household check";
        EXPECT_EQ(server_.Requests()[0].Field("houhldPfn"), Household);
        const std::vector<std::string> fields = LinesOf(entered.result, "fields ");
        ASSERT_EQ(fields.size(), 6u) << entered.result;
        for (const char* typed : {"teSpousNM=陳美麗", "cedtBasic_SPOUS_IDN=F223456786", "王小華|F122222220|85|子女|是",
                                  "王老先生|F101010104|30", "薪資所得|薪資所得（扣繳憑單）|王小明|台灣銀行|04595257",
                                  "利息所得|存款利息", "營利所得|股利（扣繳）|王小明|台灣電力公司"})
            EXPECT_NE(entered.result.find(typed), std::string::npos) << typed << "\n" << entered.result;
        // The computation pages, worked by hand: income 800,000 + 30,000 + 50,000; deductions itemised
        // 24,000 + 60,000 + 120,000, salary 128,000 (its limit), savings 30,000 (the interest);
        // exemptions 3 x 85,000 + 127,500 for the parent over 70; net 880,000 - 362,000 - 382,500
        // = 135,500 at 5 %: 6,775.
        for (const char* figure : {"cedtDeductTotal_COMMON=204000", "cedtDeductTotal_INCOM=128000",
                                   "cedtDeductTotal_SAVING=30000", "cedtDeductTotal_TOTAL=362000",
                                   "cedtTestCalc_t1=880000", "cedtTestCalc_t3=362000", "cedtTestCalc_t2=382500",
                                   "cedtTestCalc_t4=135500", "cedtTestCalc_TOTAL=6775"})
            EXPECT_NE(entered.result.find(figure), std::string::npos) << figure << "\n" << entered.result;

        const FlowRun reopened = Run("first-start-reopen");
        ExpectCompleted(reopened);
        const std::vector<std::string> shown = LinesOf(reopened.result, "fields ");
        ASSERT_EQ(shown.size(), fields.size()) << reopened.result;
        for (size_t page = 0; page < fields.size(); ++page) {
            const std::vector<std::string> before = Split(fields[page]), after = Split(shown[page]);
            std::vector<std::string> lost, changed;
            for (const std::string& item : before)
                if (std::find(after.begin(), after.end(), item) == after.end())
                    lost.push_back(item);
            for (const std::string& item : after)
                if (std::find(before.begin(), before.end(), item) == before.end())
                    changed.push_back(item);
            EXPECT_EQ(lost, changed) << "on the page " << before.front();
        }
        ExpectWholeRunsLogged(2);
    }

    // The fields of a "fields" line, one an item.
    static std::vector<std::string> Split(const std::string& line) {
        std::vector<std::string> items;
        for (size_t start = 0, end; start <= line.size(); start = end + 2) {
            end = line.find("; ", start);
            if (end == std::string::npos)
                end = line.size();
            items.push_back(line.substr(start, end - start));
        }
        return items;
    }

    // Flow 2: the own download by health card, over the health-card
    // stand-in registered in the program's registry: the card read at the
    // login, its registration password asked at the download, the items of
    // the download (a return of the older format) all chosen, and the
    // return computed.
    void PlayDownloadByHealthCard() {
        const std::string idn = "A123456789";
        const std::filesystem::path machine = folder_ / "machine";
        {
            ScopedEnvironment machineHive("ZVR_MACHINE_CONFIG", machine.string());
            ScopedEnvironment userHive("XDG_CONFIG_HOME", config_.string());
            static TSharedModule standIn;
            RegisterStandIn(standIn, ZVR_NHIICC_MODULE);
            const std::filesystem::path pki = folder_ / "pki";
            const TSigningIdentity card = IssueSigningIdentity(certificates_, pki, "card", "card", "pw");
            const TSigningIdentity recipient =
                IssueSigningIdentity(certificates_, pki, "recipient", "server", "pw");
            const std::filesystem::path cardFile = pki / "card.ini";
            WriteFileAtomically(cardFile.string(),
                                "[Card]\r\nVersion=2.1\r\nBasicData=000012345678," + idn +
                                    ",王健保,0650101\r\nKeyFile=" + card.keyPem.string() +
                                    "\r\nRecipientCertFile=" + recipient.certificatePem.string() + "\r\n");
            TRegistry registry(HKEY_CURRENT_USER);
            ASSERT_TRUE(registry.OpenKey("\\Software\\NHIICC", true));
            registry.WriteString("CardFile", cardFile.string());
        }
        extraEnvironment_ = {{"ZVR_MACHINE_CONFIG", machine.string()},
                             {"ZVR_E2E_IDN", idn},
                             {"ZVR_E2E_CARD_PASSWORD", "nhi-pass-1"}};
        QueueTheOwnReturn();
        const FlowRun run = Run("download-health-card");
        ExpectCompleted(run);
        const std::vector<TRecordedRequest> requests = server_.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].Field("certTp"), "A");
        EXPECT_EQ(requests[0].Field("idn"), idn);
        EXPECT_FALSE(requests[0].Field("nhicHSign").empty()) << "the card's login signature";
        EXPECT_FALSE(requests[0].Field("nhicPassword").empty());
        ExpectWholeRunsLogged(1);
    }

    // Flow 5: damaged input wherever the user brings it, in one run: a
    // return data file cut short, a tax-office file of another year,
    // garbage from the household check, silence from the download, and a
    // save where the disk takes nothing. Each gives its message, the dialog
    // or window stays usable, and the return entered is saved afterwards
    // with what was typed on the page left from.
    void PlayDamagedInput() {
        const std::filesystem::path cut = returns_ / "cut.NTW";
        std::string stream = "ZVR01105" + std::string(60, ' ') + PayerIDN + "\r\n";
        for (int item = 1; item <= 200; ++item) // enough that it does not pack into a few bytes
            stream += "ZVR04" + std::to_string(item * 7919 % 10007) + "\r\n";
        const std::string whole = SealReturnFile(stream, PayerIDN, ReturnFileTrailer(105, Now(), "x"));
        WriteFileAtomically(cut.string(), whole.substr(0, whole.size() / 2));
        const std::filesystem::path otherYear = returns_ / "office.DAT";
        WriteFileAtomically(otherYear.string(), "ZVR01104" + std::string(60, ' ') + PayerIDN + "\r\n");
        FullFolder full(folder_ / "full");
        ASSERT_TRUE(full.TakesNothing())
            << "neither a tmpfs could be mounted nor does a read-only folder stop writes";
        {
            ScopedEnvironment configuration("XDG_CONFIG_HOME", config_.string());
            TRegistrySettings().WriteSetting(TransferTimeoutSetting, "2");
        }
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
        EXPECT_FALSE(std::filesystem::exists(full.Path() / "申報.NTW"));
        ASSERT_TRUE(std::filesystem::exists(ReturnFile())) << Listing(returns_);
        const std::string records = UnsealBody(SealedBody(ReadFileBytes(ReturnFile().string())), PayerIDN);
        EXPECT_EQ(RecordStreamOwnerIDN(records), PayerIDN);
        EXPECT_NE(records.find("23456789"), std::string::npos) << "the telephone typed before leaving";
        EXPECT_EQ(server_.Requests().size(), 3u);
        ExpectWholeRunsLogged(1);
    }

    // Flow 6: the version check offers a newer release and hands over to the
    // updater, which installs the list's one newer module and records the
    // release. ProxyWiz then names a proxy, through which the updater's next
    // request and the version check of the next start go; that start finds
    // its release the newest.
    void PlayUpdate() {
        const std::string module = "libUpdRegModule.so";
        const std::string moduleBytes = ReadFileBytes(ZVR_REG_MODULE);
        // A module of the installed release stays as it is, not even downloaded.
        const std::string kept = "libPDF417.so";
        const std::string list = UpdateListOf(server_.BaseURL(), {{kept, "1060518", "/files/" + kept},
                                                                  {module, OfferedDate, "/files/" + module}});
        const std::string newer = std::string(OfferedVersion) + "," + OfferedDate;
        server_.Queue(VersionPath, TScriptedReply::Text(newer));
        server_.Queue(UpdateListPath, TScriptedReply::Text(list));
        server_.Queue("/files/" + module, TScriptedReply::Binary(moduleBytes));
        extraEnvironment_ = {{"ZVR_E2E_NEXT_FLOW", "update-run"},
                             {"ZVR_E2E_NEXT_RESULT", ResultFile("update-run").string()}};
        // The updater starts on its own as the program ends: held at its list,
        // it has recorded nothing yet when the offer run's settings are read.
        server_.Hold(UpdateListPath);
        ExpectCompleted(Run("update-offer"));
        EXPECT_EQ(Setting("Version") + " " + Setting("Date"), std::string(OfferedVersion) + " 1060518");
        server_.LetThrough(UpdateListPath);

        const FlowRun updated = AwaitHandedOffUpdater("update-run");
        ExpectCompleted(updated);
        for (const std::string& line : std::vector<std::string>{"run.sh: ./update|rm -f run.sh|", "log: 安裝更新檔案(" + module + ")完成",
                                        "log: 已經完成更新流程！", std::string("lblNowVersion: ") + OfferedVersion + " " + OfferedDate})
            EXPECT_EQ(LinesOf(updated.result, line).size(), 1u) << line << "\n" << updated.result;
        // Compared whole, reported by name: a module's bytes would flood the log.
        const std::optional<std::string> installed = TryReadFileBytes((bin_ / module).string());
        EXPECT_TRUE(installed == moduleBytes) << module << (installed ? " differs from the one served" : " is missing");
        EXPECT_TRUE(ReadFileBytes((bin_ / kept).string()) == ReadFileBytes(std::string(ZVR_BIN_DIR) + "/" + kept))
            << kept << " was changed";
        EXPECT_EQ(LinesOf(updated.result, "log: 開始下載：").size(), 1u) << updated.result;
        EXPECT_EQ(Setting("Version") + " " + Setting("Date"), std::string(OfferedVersion) + " " + OfferedDate);
        {
            ScopedEnvironment configuration("XDG_CONFIG_HOME", config_.string());
            EXPECT_TRUE(ModuleRegistered((bin_ / module).string()));
        }
        EXPECT_NE(UpdaterLog().find("已經完成更新流程！"), std::string::npos) << "the log kept as the updater ended";
        const std::vector<TRecordedRequest> requests = server_.Requests();
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[0].target.substr(0, std::string(VersionPath).size()), VersionPath);
        EXPECT_EQ(requests[1].target, std::string(UpdateListPath) + "?ver=" + OfferedVersion);
        EXPECT_EQ(requests[2].target, "/files/" + module);

        TRecordingProxy proxy;
        extraEnvironment_ = {{"ZVR_E2E_PROXY_HOST", "127.0.0.1"}, {"ZVR_E2E_PROXY_PORT", std::to_string(proxy.Port())}};
        ExpectCompleted(RunTool("ProxyWiz", "proxywiz"));
        const ProxySettings saved = ReadProxySettings(bin_ / "SetProxy.ini");
        EXPECT_EQ(saved.host + ":" + saved.port, "127.0.0.1:" + std::to_string(proxy.Port()));
        const std::string tunnel = "CONNECT 127.0.0.1:" + std::to_string(server_.Port()) + " ";

        server_.Queue(UpdateListPath, TScriptedReply::Text(list));
        const FlowRun current = RunTool("update", "update-current");
        ExpectCompleted(current);
        EXPECT_EQ(LinesOf(current.result, "log: 目前版本與最新版本相同！").size(), 1u) << current.result;
        ASSERT_EQ(proxy.RequestLines().size(), 1u) << "the updater's next request goes through the proxy";
        EXPECT_EQ(proxy.RequestLines()[0].rfind(tunnel, 0), 0u) << proxy.RequestLines()[0];

        server_.Queue(VersionPath, TScriptedReply::Text(newer));
        ExpectCompleted(Run("version-current"));
        ASSERT_EQ(proxy.RequestLines().size(), 2u) << "the next start's version check goes through the proxy";
        EXPECT_EQ(proxy.RequestLines()[1].rfind(tunnel, 0), 0u) << proxy.RequestLines()[1];
        EXPECT_EQ(server_.Requests().size(), 5u);
        // The accepted update ends the program at once, without its end line.
        EXPECT_EQ(StartAndEndLines(ActionLog()),
                  (std::vector<std::string>{"系統啟動.", "系統啟動.", "系統結束.", "系統啟動.", "系統結束."}))
            << ActionLog();
    }

    // A value of the program's settings.
    std::string Setting(const std::string& name) const {
        ScopedEnvironment configuration("XDG_CONFIG_HOME", config_.string());
        return TRegistrySettings().ReadSetting(name);
    }
    // The updater's saved logs, in UTF-8.
    std::string UpdaterLog() const {
        std::string all;
        std::error_code none;
        for (const auto& entry : std::filesystem::directory_iterator(bin_ / "Log", none))
            all += Cp950ToUtf8(ReadFileBytes(entry.path().string()));
        return all;
    }

    // The download's reply: a return of the older format, so that its notes,
    // lists and items come.
    void QueueTheOwnReturn() {
        const std::string older = ReadFileBytes(ZVR_OLDER_RETURN);
        server_.Queue(DownloadPath, TScriptedReply::Text("result_id=0>result_data=" + Base64Encode(older) +
                                                         ">date_time=20170501093000>idn=6789>"));
    }

    // Flow 2 by citizen card: the card read at the login with its PIN, the
    // download signed by it, its items all chosen, the return computed.
    void PlayDownloadByCitizenCard() { PlayCitizenCardFlow("download-citizen-card"); }
    // Flow 5, the card pulled from the reader as the login's PIN dialog asks
    // and again as the download signs: each time the card's message, the
    // login kept; the failed signature sends nothing; with the card back the
    // download goes through.
    void PlayCardRemovedWhileSigning() { PlayCitizenCardFlow("card-removed-signing"); }

    void PlayCitizenCardFlow(const std::string& flow) {
        if (!TFlowCards::SoftHsmInstalled())
            GTEST_SKIP() << "SoftHSM2 is not installed";
        TFlowCards cards(folder_ / "cards", certificates_, bin_, folder_ / "machine", config_);
        ASSERT_NO_FATAL_FAILURE(InsertTheCitizenCard(cards));
        server_.SetSealTrust({certificates_.caFile, {}, {}});
        QueueTheOwnReturn();
        const FlowRun run = Run(flow);
        ExpectCompleted(run);
        ExpectOneCardSignedDownload();
        ExpectWholeRunsLogged(1);
    }

    // Flow 2 by financial certificate: a certificate of the user's store for
    // the e-tax or the CA module, its PIN asked by the module, the download
    // signed. The certificates' issuers are not the test CA: the signature
    // holds for the holder's certificate the seal carries.
    void PlayDownloadByFinancialCert(TFlowCards::TCertModule module) {
        const std::string idn = "A123456789";
        const bool eTax = module == TFlowCards::TCertModule::ETax;
        TFlowCards cards(folder_ / "cards", certificates_, bin_, folder_ / "machine", config_);
        std::string holder;
        ASSERT_NO_FATAL_FAILURE(holder = cards.AddFinancialCertificate(module, idn, "cert-pin-1", data_));
        extraEnvironment_ = cards.Environment();
        extraEnvironment_.insert(extraEnvironment_.end(), {{"ZVR_E2E_IDN", idn},
                                                           {"ZVR_E2E_NAME", "林小華"},
                                                           {"ZVR_E2E_CERT_ISSUER", eTax ? "台新綜合證券" : "元大證券"},
                                                           {"ZVR_E2E_CERT_PIN", "cert-pin-1"}});
        QueueTheOwnReturn();
        const FlowRun run = Run(eTax ? "download-financial-cert-etax" : "download-financial-cert-ca");
        ExpectCompleted(run);
        const std::vector<TRecordedRequest> requests = server_.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].Field("certTp"), eTax ? "7" : "3") << "the kind of the issuer's module";
        EXPECT_EQ(requests[0].Field("idn"), idn);
        std::string signer;
        const std::optional<std::string> signedText = cards.CarriedSignerContent(requests[0].Field("seal"), signer);
        ASSERT_TRUE(signedText) << "the seal does not verify: " << requests[0].Field("seal");
        EXPECT_EQ(*signedText, idn);
        EXPECT_EQ(signer, holder);
        EXPECT_FALSE(requests[0].Field("name").empty()) << "the holder's name";
        ExpectWholeRunsLogged(1);
    }

    // The card of the taxpayer A123456789, 王小明, with the PIN 975310.
    void InsertTheCitizenCard(TFlowCards& cards) {
        ASSERT_NO_FATAL_FAILURE(cards.InsertCitizenCard("王小明", "6789", "975310"));
        extraEnvironment_ = cards.Environment();
        extraEnvironment_.insert(extraEnvironment_.end(), {{"ZVR_E2E_IDN", "A123456789"}, {"ZVR_E2E_NAME", "王小明"}});
    }

    // One download reached the server, signed by the card over the ID.
    void ExpectOneCardSignedDownload() {
        const std::vector<TRecordedRequest> requests = server_.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].Field("certTp"), "2");
        EXPECT_EQ(requests[0].Field("idn"), "A123456789");
        ExpectAsTheProtocolWants(requests[0], "A123456789");
    }

    // The server's check of the body passes: the seal chains to the CA and carries the ID.
    static void ExpectAsTheProtocolWants(const TRecordedRequest& request, const std::string& idn) {
        std::string problems;
        for (const std::string& problem : request.check.problems)
            problems += problem + "\n";
        EXPECT_EQ(problems, "");
        EXPECT_EQ(request.check.sealContent, idn);
        EXPECT_FALSE(request.Field("name").empty()) << "the holder's name";
    }

    // Flow 4: paper filing by barcode, on a day of the filing season. The
    // symbols of the barcode return PDF give back the record text of the
    // saved return; the payment slip's barcodes carry its payment.
    void PlayBarcodeFiling() {
        const std::filesystem::path saved = returns_ / (std::string("申報-") + PayerName + ".NTY");
        const std::filesystem::path returnPDF = returns_ / "二維申報書.pdf", slipPDF = returns_ / "繳款書.pdf";
        extraEnvironment_ = {{"ZVR_E2E_TODAY", BarcodeFilingDay},
                             {"ZVR_E2E_PASSWORD", "Abcd1234"},
                             {"ZVR_E2E_BARCODE_RETURN", saved.string()},
                             {"ZVR_E2E_BARCODE_PDF", returnPDF.string()},
                             {"ZVR_E2E_SLIP_PDF", slipPDF.string()}};
        const FlowRun run = Run("barcode-filing");
        ExpectCompleted(run);
        EXPECT_TRUE(server_.Requests().empty()) << "the paper road asks no server";
        ExpectWholeRunsLogged(1);
        ASSERT_TRUE(std::filesystem::exists(saved)) << Listing(returns_);
        ASSERT_TRUE(std::filesystem::exists(returnPDF)) << Listing(returns_);
        ASSERT_TRUE(std::filesystem::exists(slipPDF)) << Listing(returns_);
        const std::string password = "Abcd1234";
        EXPECT_EQ(RunCommand("qpdf --requires-password '" + returnPDF.string() + "'").second, 0);
        EXPECT_EQ(RunCommand("qpdf --requires-password '" + slipPDF.string() + "'").second, 0);

        // The barcode return: the attachment page and the first return page
        // carry the same symbols; they give back the record text the
        // program's builders make of the saved return, built on the flow's day.
        std::vector<std::vector<std::string>> symbolPages;
        for (const QImage& page : RenderPDFPages(returnPDF, password, folder_ / "return-pages"))
            if (std::vector<std::string> symbols = PDF417SymbolsOfPage(page); !symbols.empty())
                symbolPages.push_back(std::move(symbols));
        ASSERT_EQ(symbolPages.size(), 2u) << "pages with symbols";
        EXPECT_EQ(symbolPages[0], symbolPages[1]);
        const std::optional<std::string> text = RecordTextOfSymbols(symbolPages[0], std::string(PayerIDN).substr(6, 4));
        ASSERT_TRUE(text);
        const std::string stamp = BuildingStamp(*text);
        EXPECT_EQ(stamp.substr(0, 8), "20170515") << *text;
        const std::optional<TDateTime> built = StampTime(stamp);
        ASSERT_TRUE(built) << *text;
        ScopedEnvironment configuration("XDG_CONFIG_HOME", config_.string());
        EXPECT_EQ(*text, RecordTextOfSavedReturn(saved, password, bin_, folder_.path(), *built));
        // What the flow entered, as the records carry it.
        for (const char* entered : {"ZVR01A,105,F123456784,60,", "ZVR01B,王小明,,敦化北路１號,", ",800000,0,12000,",
                                    "ZVR12,24850,0,0,12000,0,0,0,0,0,12850,"})
            EXPECT_NE(text->find(entered), std::string::npos) << entered << "\n" << *text;

        // The payment slip: the store's collection code, the office,
        // payment number and period, and the amount due with its check,
        // worked by hand: 800,000 - 85,000 - 90,000 - 128,000 = 497,000
        // at 5 % is 24,850, less 12,000 withheld: 12,850.
        const std::vector<QImage> slip = RenderPDFPages(slipPDF, password, folder_ / "slip-pages");
        ASSERT_EQ(slip.size(), 1u);
        const std::string second = "A0500" + MakePaymentNo("106", "15G", PayerIDN) + "0500";
        const std::string amount = "0000012850";
        const std::string third = "15G1" + std::string(1, CalcPayBarcodeCheck({"0606036AE", second, "15G1" + amount})) + amount;
        EXPECT_EQ(ReadCode39Barcodes(slip[0]), (std::vector<std::string>{"0606036AE", second, third}));
    }

    // Flow 3: a new return filed on the internet, paid by the financial
    // chip card, by credit card, or refunded into an account.
    void PlayInternetFiling(const std::string& way) {
        const std::filesystem::path machine = folder_ / "machine", pay = folder_ / "pay";
        std::filesystem::create_directories(pay);
        filing::RegisterPaymentServer(machine, config_, pay / "script.ini", pay / "paid.txt",
                                      filing::PaymentScript);
        extraEnvironment_ = {{"ZVR_MACHINE_CONFIG", machine.string()},
                             {"ZVR_E2E_SALARY", "800000"},
                             {"ZVR_E2E_WITHHELD", way == "refund" ? "40000" : "12000"},
                             {"ZVR_E2E_CARD_NO", "4311950000000008"},
                             {"ZVR_E2E_BANK", "004"},
                             {"ZVR_E2E_ACCOUNT", "000000012345"},
                             {"ZVR_E2E_RECEIPT_PDF", (returns_ / "receipt.pdf").string()}};
        server_.Queue(HouseholdPath, TScriptedReply::Text("result_id=0>"));
        server_.Queue(UploadPath, TScriptedReply::Text(filing::AcceptedUpload(PayerIDN)));
        const FlowRun run = Run("filing-" + way);
        ExpectCompleted(run);
        std::vector<TRecordedRequest> uploads;
        for (const TRecordedRequest& request : server_.Requests())
            if (request.target == UploadPath)
                uploads.push_back(request);
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].Field("idn"), PayerIDN);
        EXPECT_EQ(uploads[0].Field("certTp"), "1") << "the household login's";
        EXPECT_TRUE(uploads[0].check.problems.empty()) << ::testing::PrintToString(uploads[0].check.problems);
        ASSERT_TRUE(std::filesystem::exists(ReturnFile())) << Listing(returns_);
        const std::string saved = UnsealBody(SealedBody(ReadFileBytes(ReturnFile().string())), PayerIDN);
        const std::vector<TZLBEntryData> entries = ReadZLBEntries(uploads[0].check.sealContent);
        ASSERT_EQ(entries.size(), 1u);
        // The return file saved before the upload is what reaches the server,
        // with the payment made after the save: the chip card's transaction,
        // the card's authorisation and its transaction.
        const filing::TPaymentTrace payment = way == "chip-card"     ? filing::TPaymentTrace{{"ZVR19"}, ""}
                                              : way == "credit-card" ? filing::TPaymentTrace{{"ZVR13", "ZVR19"}, "A1B2C3"}
                                                                     : filing::TPaymentTrace{};
        filing::ExpectSavedRecordsUploaded(saved, entries[0].data, payment);
        if (way == "refund") {
            EXPECT_NE(saved.find("000000012345"), std::string::npos) << "the refund account";
        }
        filing::ExpectPaymentHanded(filing::FileLines(pay / "paid.txt"), way, PayerIDN);
        const char* wayNote = way == "chip-card"     ? "應自行繳納稅額12,850"
                              : way == "credit-card" ? "您已信用卡繳稅12,850元"
                                                     : "應退還稅額16,850";
        filing::ExpectReceiptCopyAndPDF(folder_ / "PrnData", returns_ / "receipt.pdf", PayerIDN, wayNote);
        std::vector<std::string> householdChecks;
        for (const TRecordedRequest& request : server_.Requests())
            if (request.target == HouseholdPath)
                householdChecks.push_back(request.Field("houhldPfn"));
        // The login's check only: before a payment on line the dialog confirms it.
        EXPECT_EQ(householdChecks, std::vector<std::string>{Household});
        EXPECT_NE(run.result.find(std::string("filing number ") + filing::FilingNumber), std::string::npos)
            << "the print page's filing number";
        EXPECT_NE(run.result.find("preview 收執聯"), std::string::npos) << "the receipt copy opened again";
        if (way == "refund") {
            // The itemised deduction's documents: the mailing cover and the statement opened again.
            for (const char* title : {"preview 附件寄送信函封面", "preview 應檢送各項文件單據申報表"})
                EXPECT_NE(run.result.find(title), std::string::npos) << title;
        }
        ExpectWholeRunsLogged(1);
    }

    // The lines of the result that begin with `prefix`.
    static std::vector<std::string> LinesOf(const std::string& result, const std::string& prefix) {
        std::vector<std::string> lines;
        std::istringstream in(result);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // Action.Log holds that many runs, each from "系統啟動." to "系統結束.".
    void ExpectWholeRunsLogged(int runs) const {
        std::istringstream log(ActionLog());
        std::vector<std::string> ends, expected;
        for (std::string line; std::getline(log, line);)
            for (const char* end : {"系統啟動.", "系統結束."})
                if (line.find(end) != std::string::npos)
                    ends.push_back(end);
        for (int run = 0; run < runs; ++run)
            expected.insert(expected.end(), {"系統啟動.", "系統結束."});
        EXPECT_EQ(ends, expected) << ActionLog();
    }

    // The program's folders and what the flows read, as environment values.
    std::vector<std::pair<std::string, std::string>> FlowEnvironment(const std::string& flow) const {
        std::vector<std::pair<std::string, std::string>> env = TProgramFolders(folder_.path()).Environment();
        env.insert(env.end(), {
            {"ZVR_E2E_FLOW", flow},
            {"ZVR_E2E_HOST", Host()},
            {"ZVR_E2E_RESULT", ResultFile(flow).string()},
            {"ZVR_E2E_STEP_SECONDS", std::to_string(15 * FlowTimeFactor)},
            {"ZVR_E2E_IDN", PayerIDN},
            {"ZVR_E2E_NAME", PayerName},
            {"ZVR_E2E_HOUSEHOLD", Household},
            {"ZVR_E2E_RETURN_FILE", ReturnFile().string()}});
        env.insert(env.end(), extraEnvironment_.begin(), extraEnvironment_.end());
        return env;
    }
    std::filesystem::path ResultFile(const std::string& flow) const { return folder_.path() / (flow + ".result"); }
    // The host's pictures of the flow start afresh.
    void ClearPictures(const std::string& flow) const {
        std::error_code writtenMeanwhile; // by a run of the flow in another test program
        std::filesystem::remove_all(std::filesystem::path(ZVR_E2E_PICTURES) / flow / Host(), writtenMeanwhile);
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

    static std::string Listing(const std::filesystem::path& folder) {
        std::string names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            names += entry.path().string() + "\n";
        return names;
    }

    std::filesystem::path ReturnFile() const { return returns_ / (std::string("申報-") + PayerName + ".NTW"); }
    std::string ActionLog() const { return TryReadFileBytes((bin_ / "Action.Log").string()).value_or(""); }

    TemporaryFolder folder_;
    std::filesystem::path bin_ = folder_ / "bin";
    std::filesystem::path home_ = folder_ / "home";
    std::filesystem::path config_ = folder_ / "config";
    std::filesystem::path data_ = folder_ / "data";
    std::filesystem::path runtime_ = folder_ / "runtime";
    std::filesystem::path returns_ = folder_ / "returns";
    TTestCertificates certificates_;
    TLocalTaxServer server_;
    std::vector<std::pair<std::string, std::string>> extraEnvironment_;
};
