/*
 * Runs UploadReturn against the local tax server and checks everything it leaves behind. The
 * constructor enters one payer with one income, recalculates and sets the login globals; a test
 * then picks a login mode, queues a reply, uploads, and compares the decoded seal, the user
 * messages, the log and the stored filing data. Three outcomes are kept apart: filed, failed with
 * a message, and unknown because the reply was lost. Login state, CardSteps and the upload results
 * are globals, so the destructor resets them for the next test.
 */
#include "ProtocolFixture.h"
#include "helpers/Base64.h"
#include "helpers/DateTime.h"
#include "helpers/UploadChecks.h"
#include "helpers/ZLIBArchive.h"
#include "identity/FrontEndSigner.h"
#include "identity/TAXWLKSECURITYCLIENTLib.h"
#include "identity/tests/SecurityClientCard.h"
#include "returndata/CalcDriver.h"
#include "returndata/UploadTotals.h"
#include "tools/taxserver/LoopbackSocket.h"
#include "tools/taxserver/ZLBEntryReader.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const std::string PayerIDN = "A123456789";
const std::string Pfn = "A0310500001";

// Fields of the reply end with ">", and the items inside result_data end with "]". The message is
// in code page 950, as the server sends it, and has to be converted before it is compared with
// UTF-8 text.
std::string AcceptedReply() {
    return "result_id=0>result_data=PFN=" + Pfn + "]MESSAGE=" + Utf8ToCp950("已收件，謝謝") +
           "]AMT=1200]>date_time=20170501093000>idn=6789>success_times=2>";
}

class UploadReturnTest : public ProtocolFixture {
protected:
    UploadReturnTest() {
        EnterHousehold(*module, {"A", "王大明", PayerIDN, "065"}, nullptr, {});
        SetSingle(module->mpBasic, {{"HSN", "A"}, {"TOWN", "03"}, {"VILL", "02"}, {"LIN", "12"}, {"ADDR", Address}});
        AppendRecord(module->mpIncom, {{"IDN", PayerIDN}, {"INCM_CODE0", "1"}, {"INCM_CODE1", "1"},
                                       {"INCM_AMT", "150000"}, {"WH_TAX", "3000"}, {"LOSN", "公司甲"},
                                       {"BAN", "12345678"}, {"Seqno", "1"}});
        // An opinion over two lines: the cross-check must read past its line break.
        SetSingle(module->mpSurvey, {{"LEVEL", "5"}, {"OPINION", "很好\r\n謝謝"}});
        // Has to follow the records above: the upload cross-checks the return, and totals computed
        // before the income was entered would not include it.
        RecalculateFully(*module);
        LoginHouseholdIDN = LoginCardIDN = LoginCertIDN = LoginHealthCardIDN = PayerIDN;
        HouseholdNo = "F1234567";
        LoginPIN = TSecretText("123456");
        CertIssuerCode = "TWCA";
        OSVersionText = "Debian GNU/Linux 12 (bookworm)";
        UploadSucceeded = false;
        UploadPaidAmount = Currency();
        // CardSteps is a global pointer. The earlier value is kept so that the fixture's own card
        // can stand in for it during the test.
        savedSteps = CardSteps;
        CardSteps = &card;
    }
    ~UploadReturnTest() override {
        // Needed before the members go: card dies with the fixture, and some tests point CardSteps
        // at an object local to their body, which is already gone by now.
        CardSteps = savedSteps;
        for (std::string* value : {&LoginHouseholdIDN, &LoginCardIDN, &LoginCertIDN, &LoginHealthCardIDN,
                                   &HouseholdNo, &CertIssuerCode, &OSVersionText, &LoginTaxpayerName})
            value->clear();
        LoginPIN.Clear();
        HealthCardPassword.Clear();
        CardResultCode = 0;
        CertIssuerIndex = 0;
        UploadSucceeded = false;
        UploadPaidAmount = Currency();
        LoginMode = LoginModeInternet;
    }

    // The message of the upload's failure; empty when it returned.
    std::string Upload() {
        try {
            // Returning does not mean filed: a failed cross-check and an unknown result return as
            // well, so tests look at UploadSucceeded too. Exceptions other than ENetError are let
            // through and fail the test.
            io->UploadReturn(resultText);
        } catch (const ENetError& e) {
            return e.Message();
        }
        return {};
    }
    // The upload copy as the return stands.
    std::string UploadCopy() {
        // Saved to a work file of its own and read back as bytes, so that it can be compared
        // exactly with what the server unpacks.
        TMemoryFile work;
        EXPECT_TRUE(io->SaveFile(work.Path(), true));
        return ReadFileBytes(work.Path());
    }
    // Counts over the whole test and only for the upload path; the comparison adds 1 or 0. Tests
    // with several cases therefore take the count before each upload.
    int Uploads() const {
        int count = 0;
        for (const TRecordedRequest& r : server.Requests())
            count += r.target == UploadPath;
        return count;
    }
    // TempDir has to exist, as is_empty throws for a missing directory.
    bool TempFilesLeft() const { return !std::filesystem::is_empty(TempDir); }
    // The upload left the return unmarked as filed, and no file behind.
    void ExpectNothingRecorded() {
        EXPECT_FALSE(UploadSucceeded);
        EXPECT_EQ(resultText, "");
        EXPECT_EQ(TrimBlanks(module->mpUploadData.GetFieldAsString("PFN")), "");
        EXPECT_EQ(Setting("UploadLog-"), "");
        EXPECT_EQ(Setting("PfnAddr-"), "");
        EXPECT_FALSE(TempFilesLeft());
    }
    // The settings are kept per payer: the key is the prefix followed by the identity number, as
    // in UploadLog-A123456789.
    std::string Setting(const std::string& key) { return module->ReadSetting(key + PayerIDN); }
    // The leading :: is needed; without it the name would find this member itself.
    std::string Today() const { return DateTimeToText(::Today()); }

    // 31 characters of Big5: 62 bytes, more than the setting's 60.
    const std::string Address = "忠孝東路四段一二三四五六七八九十巷弄號樓之甲乙丙丁戊己庚辛壬癸";
    TestCardSteps card;
    // Starts with text so that an upload which leaves it untouched is noticed: the tests expect it
    // emptied or replaced.
    std::string resultText = "earlier";

private:
    TCardSteps* savedSteps = nullptr;
};

TEST_F(UploadReturnTest, EachLoginModeFilesTheCrossCheckedCopyAndRecordsTheFiling) {
    // The certificate and key serve the certificate cases below. They are set once, as switching
    // the login mode does not need them changed.
    TGCACtrl& gca = module->gcaMain;
    gca.SetCertFileName(Pki().card.certificateDer.string());
    gca.SetPvkFileName(Pki().card.keyPkcs8.string());
    gca.SetPassword(Pki().card.password);
    gca.CertUserIDN = PayerIDN;
    ServerAddresses.ServerCertFile = Pki().taxServer.certificateDer.string();
    struct Case {
        const char* label;
        int mode;
        int issuer;
        std::string certTp;
        bool signedSeal;
    };
    // The value of certTp follows the login mode and, for a financial certificate, the issuer
    // index as well: 20 gives 3, 60 gives 4 and 120 gives 7. The household, health card and server
    // certificate modes send a seal that is not signed by the user.
    const Case cases[] = {
        {"household", LoginModeHousehold, 0, "1", false},
        {"citizen card", LoginModeCitizenCard, 0, "2", true},
        {"certificate, issuer 20", LoginModeFinancialCert, 20, "3", true},
        {"certificate, issuer 60", LoginModeFinancialCert, 60, "4", true},
        {"certificate, issuer 120", LoginModeFinancialCert, 120, "7", true},
        {"health card, stored password", LoginModeHealthCard, 0, "A", false},
        {"server certificate", LoginModeInternet, 0, "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetLoginMode(c.mode);
        CertIssuerIndex = c.issuer;
        HealthCardPassword = TSecretText("stored-pw");
        // Cleared in each case, like the flag and the setting below, so that the checks cannot
        // pass on what an earlier case left behind.
        card.steps.clear();
        card.pins.clear();
        UploadSucceeded = false;
        module->WriteSetting("PfnAddr-" + PayerIDN, "");
        server.Queue(UploadPath, TScriptedReply::Text(AcceptedReply()));
        // Taken before the upload, because a filing writes to mpUploadData and a copy saved
        // afterwards need not match what was sent.
        const std::string copy = UploadCopy();
        ASSERT_NE(copy.find("\r\n"), std::string::npos) << "the opinion's line break";

        ASSERT_EQ(Upload(), "");
        const TRecordedRequest r = server.Requests().back();
        EXPECT_THAT(r.check.problems, IsEmpty());
        EXPECT_EQ(r.Field("certTp"), c.certTp);
        EXPECT_EQ(r.Field("idn"), PayerIDN);
        // The server unpacks the archive of the seal to the upload copy.
        std::vector<TZLBEntryData> entries = ReadZLBEntries(r.check.sealContent);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, "Upload.TXT");
        EXPECT_EQ(entries[0].level, fcMaximum);
        EXPECT_EQ(entries[0].data, copy);
        EXPECT_TRUE(CheckUploadData(entries[0].data));
        if (c.signedSeal) {
            std::string problem;
            const std::string signedText = VerifiedContent(r.Field("seal"), Pki().certificates.caFile, problem);
            EXPECT_EQ(problem, "");
            // What is signed is not the archive itself but its Base64 text with a CR LF behind it.
            EXPECT_EQ(signedText, Base64Encode(r.check.sealContent) + "\r\n");
        }
        if (c.mode == LoginModeCitizenCard) {
            EXPECT_THAT(card.pins, ElementsAre("123456"));
        }
        if (c.mode == LoginModeHealthCard) {
            // With a password already stored, the card logs in without asking the user for one.
            EXPECT_THAT(card.steps, Contains("login"));
            EXPECT_THAT(card.steps, Not(Contains("login, password asked")));
        }

        EXPECT_TRUE(UploadSucceeded);
        EXPECT_EQ(resultText, "已收件，謝謝");
        EXPECT_EQ(UploadPaidAmount, Currency::FromUnits(1200));
        // The year is counted from 1911: 20170501093000 becomes year 106, May 1st, 09:30:00. The
        // same text goes into the return and into the setting.
        EXPECT_EQ(Cp950ToUtf8(TrimBlanks(module->mpUploadData.GetFieldAsString("UploadDateTime"))),
                  "106年05月01日 09:30:00");
        EXPECT_EQ(TrimBlanks(module->mpUploadData.GetFieldAsString("PFN")), Pfn);
        EXPECT_EQ(Cp950ToUtf8(Setting("UploadLog-")), "106年05月01日 09:30:00");
        // The place is put together from HSN, TOWN and VILL, a blank and LIN: A, 03, 02 and 12
        // give "A0302 12". All 62 bytes of the address follow, uncut.
        EXPECT_EQ(Setting("PfnAddr-"), "105;" + Pfn + ";A0302 12" + Utf8ToCp950(Address));
        EXPECT_THAT(Messages(), Contains("　　　你已申報成功2次　　　　　"));
        EXPECT_FALSE(TempFilesLeft());
    }
}

TEST_F(UploadReturnTest, ACitizenCardOnASoftHsmTokenSignsTheArchiveWithTheLoginPin) {
    if (!TSecurityClientCard::SoftHsmInstalled())
        GTEST_SKIP() << "SoftHSM2 is not installed";
    ScopedEnvironment machine{"ZVR_MACHINE_CONFIG", (program / "machine").string()};
    TSecurityClientCard token(files.path());
    token.InsertSoftHsmCard(IssueShapedIdentity(Pki().certificates, files / "ids", "card", "x", "secret",
                                                CitizenCardShape("王大明", "6789", "20300415000000Z")),
                            "975310");
    TFrontEndCardSteps frontEnd;
    // Replaces the fixture's test card with the front end's steps, so the signature is made by the
    // token. The fixture's destructor puts the pointer back.
    CardSteps = &frontEnd;
    // Must equal the PIN the card was inserted with; the constructor's 123456 would not open it.
    LoginPIN = TSecretText("975310");
    SetLoginMode(LoginModeCitizenCard);
    server.Queue(UploadPath, TScriptedReply::Text(AcceptedReply()));
    const std::string copy = UploadCopy();

    EXPECT_EQ(Upload(), "");
    // Called while the token and its environment setting still exist; both end with this test
    // body.
    SecClientFinalize();
    const TRecordedRequest r = server.Requests().back();
    EXPECT_THAT(r.check.problems, IsEmpty());
    const std::vector<TZLBEntryData> entries = ReadZLBEntries(r.check.sealContent);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].data, copy);
    EXPECT_TRUE(UploadSucceeded);
    EXPECT_THAT(ui->cardPrompts, IsEmpty()) << "the login's PIN signs";
}

TEST_F(UploadReturnTest, AFailedCrossCheckSendsNothingAndLeavesNoFile) {
    SetLoginMode(LoginModeHousehold);
    // Changed after the constructor's recalculation, so the stored check no longer agrees with the
    // income entered.
    SetSingle(module->mpTestCalc, {{"chkIncm", "1"}});
    // A failed cross-check is no exception: UploadReturn returns normally and tells the user by
    // message.
    EXPECT_EQ(Upload(), "");
    EXPECT_EQ(resultText, "");
    EXPECT_EQ(Uploads(), 0);
    EXPECT_FALSE(TempFilesLeft());
    EXPECT_FALSE(UploadSucceeded);
    EXPECT_THAT(Messages(), Contains(std::string(IncomeDataErrorText)));
}

TEST_F(UploadReturnTest, RepliesThatRecordNothing) {
    // This mode matters to the results: both refusals end by asking for the health card, and A8002
    // concerns its password.
    SetLoginMode(LoginModeHealthCard);
    struct Case {
        const char* label;
        std::string reply;
        std::string failure;
        std::string shown; // the last message shown
    };
    // Acceptance alone is not enough: result_id=0 without result_data gives a warning and records
    // nothing. A refusal uses the server's text when there is one, and a general text when only
    // the code came.
    const Case cases[] = {
        {"accepted without details", "result_id=0>date_time=20170501093000>", "",
         GetMessageText("Warning_IO_Upload_NoResult")},
        {"refused password", "result_id=-1>result_data=" + Utf8ToCp950("A8002 密碼錯誤") + ">",
         "A8002 密碼錯誤", "請確定已插入申報人本人的健保IC卡."},
        {"refused by code", "result_id=-5>", "上傳檔案失敗.", "請確定已插入申報人本人的健保IC卡."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        server.Queue(UploadPath, TScriptedReply::Text(c.reply));
        EXPECT_EQ(Upload(), c.failure);
        EXPECT_EQ(Messages().back(), c.shown);
        ExpectNothingRecorded();
    }
    // "A8002" turned the picture code of the password dialog on.
    EXPECT_TRUE(card.pictureCode);
    EXPECT_TRUE(io->HealthCardPasswordRefused);
}

// The server read the whole upload and then gave no complete reply: it may
// have filed the return, so the user is told to check before filing again and
// nothing is recorded as filed.
TEST_F(UploadReturnTest, AMissingOrCutReplyAfterTheWholeUploadIsAnUnknownResult) {
    SetLoginMode(LoginModeHousehold);
    // Keeps the stalled case short; the upload would otherwise wait for the usual limit.
    ServerAddresses.TransferTimeoutSeconds = 1;
    struct Case {
        const char* label;
        TScriptedReply reply;
    };
    const Case cases[] = {
        {"connection closed without a reply", TScriptedReply::HungUp()},
        {"no reply within the time limit", TScriptedReply::Stalled()},
        {"reply cut short", TScriptedReply::CutShort(AcceptedReply())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int uploadsBefore = Uploads();
        server.Queue(UploadPath, c.reply);
        EXPECT_EQ(Upload(), "") << "no failure text";
        // One upload and no more: sending again without asking could file the return twice.
        EXPECT_EQ(Uploads(), uploadsBefore + 1);
        EXPECT_THAT(server.Requests().back().check.problems, IsEmpty()) << "the server had the whole upload";
        EXPECT_EQ(Messages().back(), GetMessageText("Warning_IO_Upload_NoResult"));
        EXPECT_THAT(Log(), HasSubstr("上傳結果不明"));
        ExpectNothingRecorded();
    }
}

// A server that never completes the TLS handshake times out as the stalled
// reply does, but the upload never went out: the plain failure stands.
TEST_F(UploadReturnTest, ATimeOutBeforeTheUploadWentOutIsAPlainFailure) {
    SetLoginMode(LoginModeHousehold);
    ServerAddresses.TransferTimeoutSeconds = 1;
    const TLoopbackListener silent = ListenOnLoopback("silent listener");
    ServerAddresses.TaxServer = "https://127.0.0.1:" + std::to_string(silent.port);
    // Kept in a variable so that the listener is closed before any check runs.
    const std::string failure = Upload();
    ::close(silent.fd);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(failure.rfind("上傳失敗:", 0), 0u) << failure;
    EXPECT_THAT(failure, HasSubstr("(錯誤代碼：28)"));
    EXPECT_THAT(Messages(), Not(Contains(GetMessageText("Warning_IO_Upload_NoResult"))));
    EXPECT_THAT(Log(), Not(HasSubstr("上傳結果不明")));
    EXPECT_FALSE(UploadSucceeded);
    EXPECT_FALSE(TempFilesLeft());
}

TEST_F(UploadReturnTest, HouseholdMismatchesAreCountedPerDay) {
    SetLoginMode(LoginModeHousehold);
    const std::string warning = GetMessageText("Error_CalcAll_UploadError");
    struct Case {
        std::string stored, after;
        bool warned;
    };
    // The setting holds a ten-character date followed by the count, so 2017/05/183 is a count of 3
    // on 2017/05/18. Another day, or no entry, starts again at 1. The warning comes once the new
    // count passes 5: a stored 4 becomes 5 silently, a stored 5 becomes 6 with it. The last case
    // shows that the count may have two digits.
    const Case cases[] = {
        {"", Today() + "1", false},
        {"2017/05/183", Today() + "1", false},
        {Today() + "4", Today() + "5", false},
        {Today() + "5", Today() + "6", true},
        {Today() + "10", Today() + "11", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        module->WriteSetting("WrongPayTax-" + PayerIDN, c.stored);
        server.Queue(UploadPath, TScriptedReply::Text("result_id=-744>"));
        // Messages pile up over the cases, so only those added by this upload are searched for the
        // warning.
        const size_t shownBefore = Messages().size();
        EXPECT_EQ(Upload(), "戶號+身分證字號比對錯誤.");
        EXPECT_EQ(Setting("WrongPayTax-"), c.after);
        const std::vector<std::string> shown = Messages();
        EXPECT_EQ(std::count(shown.begin() + static_cast<long>(shownBefore), shown.end(), warning),
                  c.warned ? 1 : 0);
    }
}

TEST_F(UploadReturnTest, FailuresBeforeThePostSendNothing) {
    struct ThrowingCard : TestCardSteps {
        std::string SecClientSignText(const std::string&, std::string_view) override {
            // Not an ENetError, yet Upload catches nothing else: UploadReturn has to turn it into
            // one. The user gets a general text, and the reason goes to the log.
            throw std::runtime_error("讀卡機無回應");
        }
    } throwingCard;
    struct Case {
        const char* label;
        int mode;
        std::function<void()> arrange;
        std::string failure;
        std::string logged;
    };
    // The arrangements are not undone between cases, so their order counts: the PIN case needs the
    // fixture's card in place and must come before the one that swaps in throwingCard. The login
    // mode set for each case keeps the earlier changes from mattering.
    const Case cases[] = {
        {"no server certificate configured", LoginModeInternet, [] { ServerAddresses.ServerCertFile.clear(); },
         GetMessageText("Error_IO_Upload_CreateSeal"), "上傳失敗:無憑證持有人身分或伺服器憑證"},
        {"certificate module refuses", LoginModeFinancialCert, [this] { signer.refuse = true; },
         GetMessageText("Error_IO_Upload_CreateSeal"), "上傳失敗:憑證簽章失敗"},
        {"card and PIN dialog refuse", LoginModeCitizenCard, [this] { card.pinCode = 0x6983; },
         "使用者取消輸入PIN碼", "上傳資料:上傳資料檢核"},
        {"card reader fails", LoginModeCitizenCard, [&throwingCard] { CardSteps = &throwingCard; },
         "與報稅主機交換資料失敗：上傳檔案失敗.", "上傳申報資料失敗:讀卡機無回應"},
        {"a mode without proof", LoginMode2D, [] {}, GetMessageText("Error_IO_Upload_CreateSeal"),
         "上傳失敗:登入方式無上傳憑證"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetLoginMode(c.mode);
        c.arrange();
        EXPECT_EQ(Upload(), c.failure);
        EXPECT_THAT(Log(), HasSubstr(c.logged));
        // No case resets the server, so this holds for all the uploads tried so far.
        EXPECT_EQ(Uploads(), 0);
        EXPECT_FALSE(TempFilesLeft());
        EXPECT_FALSE(UploadSucceeded);
    }
}

TEST_F(UploadReturnTest, AnUnreachableServerFailsWithTheReasonOfThePost) {
    SetLoginMode(LoginModeHousehold);
    ServerAddresses.TaxServer = "https://127.0.0.1:1";
    const std::string failure = Upload();
    EXPECT_EQ(failure.rfind("上傳失敗:", 0), 0u) << failure;
    // The help page from the settings reaches the user, which shows that the text of the failed
    // post is passed on behind the upload's own prefix.
    EXPECT_THAT(failure, HasSubstr("https://help.example.tw/tls"));
    EXPECT_FALSE(UploadSucceeded);
    EXPECT_FALSE(TempFilesLeft());
}

} // namespace
