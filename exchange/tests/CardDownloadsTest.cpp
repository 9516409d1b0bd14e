#include "ProtocolFixture.h"
#include "helpers/Base64.h"
#include "helpers/Cp950.h"
#include "helpers/ZVRLoginState.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

const std::string PayerIDN = "A123456789";

class CardDownloads : public ProtocolFixture {
protected:
    CardDownloads() {
        LoginCardIDN = LoginCertIDN = LoginHealthCardIDN = PayerIDN;
        TaxpayerName = "王大明";
        CertLoginName = "王憑證";
        CardPIN = TSecretText("123456");
        OSVersionText = "Debian GNU/Linux 12 (bookworm)";
        CertIssuerIndex = 20;
        CertIssuerCode = "TWCA";
        savedSteps = CardSteps;
        CardSteps = &card;
    }
    ~CardDownloads() override {
        CardSteps = savedSteps;
        for (std::string* value :
             {&LoginCardIDN, &LoginCertIDN, &LoginHealthCardIDN, &TaxpayerName, &CertLoginName,
              &OSVersionText, &CertIssuerCode, &DownloadDateTime, &LoginTaxpayerName})
            value->clear();
        CardPIN.Clear();
        HealthCardPassword.Clear();
        CardResultCode = 0;
        CertIssuerIndex = 0;
        DataDownloaded = false;
    }

    std::string ReturnOf(const std::string& name) {
        return Base64Encode(Record(1, {{"YR", "105"}, {"TAX_PAYER", name}, {"IDN", PayerIDN}}) + Record(0));
    }
    void QueueReturn(const std::string& name, const std::string& code = "0") {
        server.Queue(DownloadPath,
                     TScriptedReply::Text("result_id=" + code + ">result_data=" + ReturnOf(name) +
                                          ">date_time=20170501093000>idn=6789>"));
    }
    // The message of the download's failure; empty when it succeeded.
    std::string Run(void (TZVRServerExchange::*download)()) {
        try {
            ((*io).*download)();
        } catch (const ENetError& e) {
            return e.Message();
        }
        return {};
    }
    std::string Payer() { return Cp950ToUtf8(TrimBlanks(module->mpBasic.GetFieldAsString("TAX_PAYER"))); }
    bool DownloadTempLeft() const { return std::filesystem::exists(TempFile("Download.TMP")); }

    TestCardSteps card;

private:
    TCardSteps* savedSteps = nullptr;
};

std::string DecodedName(const TRecordedRequest& r) { return Cp950ToUtf8(Base64Decode(r.Field("name"))); }

TEST_F(CardDownloads, EachProofPostsItsFieldsAndLoadsTheReturn) {
    struct Case {
        const char* label;
        void (TZVRServerExchange::*download)();
        int issuerIndex;
        std::string certTp, name;
    };
    const Case cases[] = {
        {"citizen card", &TZVRServerExchange::DownloadByCitizenCard, 0, "2", "王大明"},
        {"certificate, index 20", &TZVRServerExchange::DownloadByFinancialCert, 20, "3", "王憑證"},
        {"certificate, index 60", &TZVRServerExchange::DownloadByFinancialCert, 60, "4", "王憑證"},
        {"certificate, index 120", &TZVRServerExchange::DownloadByFinancialCert, 120, "7", "王憑證"},
        {"health card", &TZVRServerExchange::DownloadByHealthCard, 0, "A", "王健保"},
    };
    size_t posted = 0;
    for (const Case& c : cases) {
        CertIssuerIndex = c.issuerIndex;
        DataDownloaded = false;
        WriteFileAtomically(TempFile("Download.TMP"), "left from before");
        QueueReturn(std::string(c.label) + "的人");
        ASSERT_EQ(Run(c.download), "") << c.label;

        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), ++posted) << c.label;
        const TRecordedRequest& r = requests.back();
        // The server verified the order, certTp and the seal's signature over the ID.
        EXPECT_THAT(r.check.problems, IsEmpty()) << c.label;
        EXPECT_EQ(r.check.sealContent, PayerIDN) << c.label;
        EXPECT_EQ(r.Field("certTp"), c.certTp) << c.label;
        EXPECT_EQ(r.Field("entrance"), "0") << c.label;
        EXPECT_EQ(r.Field("osVer"), "Debian GNU/Linux 12 (bookworm)") << c.label;
        EXPECT_EQ(DecodedName(r), c.name) << c.label;
        EXPECT_EQ(Payer(), std::string(c.label) + "的人") << c.label;
        EXPECT_EQ(DownloadDateTime, "106年05月01日 09:30:00") << c.label;
        EXPECT_TRUE(DataDownloaded) << c.label;
        EXPECT_FALSE(DownloadTempLeft()) << c.label;
        EXPECT_EQ(ui->waitDepth, 0) << c.label;
    }
    // The card signed the Base64 of its ID with the login's PIN; the
    // certificate modules signed the plain ID with the issuer's code.
    EXPECT_THAT(card.pins, ElementsAre("123456"));
    EXPECT_EQ(signer.signedTexts, (std::vector<std::string>{PayerIDN, PayerIDN, PayerIDN}));
    EXPECT_EQ(signer.lastIssuer, 120);
    EXPECT_EQ(signer.lastIssuerCode, "TWCA");
    EXPECT_EQ(signer.lastSubject, PayerIDN);
    EXPECT_THAT(Log(), HasSubstr("下載資料起始"));

    // The health card's fields: the encrypted password and basic data in
    // Base64, the text its login signed, the login signature.
    const TRecordedRequest health = server.Requests().back();
    EXPECT_EQ(Base64Decode(health.Field("nhicPassword")), "enc(pw-9876)");
    EXPECT_EQ(health.Field("nhicRandomNo"), "V1.0R0123");
    EXPECT_EQ(Base64Decode(health.Field("nhicBaseData")), "basic(" + card.basic + ")");
    std::string problem;
    EXPECT_EQ(VerifiedContent(health.Field("nhicHSign"), Pki().certificates.caFile, problem), "V1.0R0123");
    EXPECT_THAT(card.steps, ElementsAre("create, steps shown", "login, password asked"));
    EXPECT_EQ(Cp950ToUtf8(LoginTaxpayerName), "王健保") << "kept in CP950, as the return stores it";
}

TEST_F(CardDownloads, TheCitizenCardAsksForThePINAgainAndABlankNameGoesAsOneBlank) {
    TaxpayerName = "  ";
    card.pinCode = 0x6300;
    QueueReturn("王大明");
    EXPECT_EQ(Run(&TZVRServerExchange::DownloadByCitizenCard), "");
    // The card's text was shown before the PIN dialog signed.
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "使用者取消輸入PIN碼");
    EXPECT_EQ(signer.signedTexts, std::vector<std::string>{Base64Encode(PayerIDN)});
    const TRecordedRequest r = server.Requests().at(0);
    EXPECT_THAT(r.check.problems, IsEmpty());
    EXPECT_EQ(r.Field("name"), " ");

    // The PIN dialog did not sign either: nothing is posted.
    signer.refuse = true;
    EXPECT_EQ(Run(&TZVRServerExchange::DownloadByCitizenCard), "下載失敗:憑證簽章失敗(使用者取消輸入PIN碼)");
    EXPECT_EQ(server.Requests().size(), 1u);

    // Without the card's PIN step the PIN dialog signs at once, no error shown.
    CardSteps = nullptr;
    signer.refuse = false;
    ui->messages.clear();
    QueueReturn("王大明");
    EXPECT_EQ(Run(&TZVRServerExchange::DownloadByCitizenCard), "");
    EXPECT_THAT(ui->messages, IsEmpty());
    EXPECT_THAT(server.Requests().back().check.problems, IsEmpty());
}

TEST_F(CardDownloads, FailedProofsPostNothing) {
    // A certificate module that does not sign gives its own text alone.
    signer.refuse = true;
    CertIssuerIndex = 120;
    EXPECT_EQ(Run(&TZVRServerExchange::DownloadByFinancialCert), "憑證模組120簽章失敗");

    // Basic data of fewer than three items, and a failed card login.
    card.basic = PayerIDN + ",000012345678";
    EXPECT_EQ(Run(&TZVRServerExchange::DownloadByHealthCard), "健保IC卡驗證失敗:[0] 讀卡失敗");
    card.basic = PayerIDN + ",000012345678,王健保";
    card.loginCode = 4012;
    EXPECT_EQ(Run(&TZVRServerExchange::DownloadByHealthCard), "健保IC卡驗證失敗:[4012] 讀卡失敗");

    // An old "Download.TMP" that cannot be removed stops before anything is signed.
    std::filesystem::create_directories(TempFile("Download.TMP") + "/inner");
    signer.refuse = false;
    card.loginCode = 0;
    card.steps.clear();
    signer.signedTexts.clear();
    for (auto download :
         {&TZVRServerExchange::DownloadByCitizenCard, &TZVRServerExchange::DownloadByFinancialCert,
          &TZVRServerExchange::DownloadByHealthCard})
        EXPECT_EQ(Run(download), "下載失敗:暫存資料匣存取錯誤");
    EXPECT_THAT(signer.signedTexts, IsEmpty());
    EXPECT_THAT(card.pins, IsEmpty());
    EXPECT_THAT(card.steps, IsEmpty());
    EXPECT_THAT(server.Requests(), IsEmpty());
}

TEST_F(CardDownloads, ARefusedHealthCardPasswordTurnsThePictureCodeOnUntilTheNextSuccess) {
    server.Queue(DownloadPath,
                 TScriptedReply::Text("result_id=-1>result_data=" + Utf8ToCp950("A8002 註冊密碼錯誤") + ">"));
    EXPECT_EQ(Run(&TZVRServerExchange::DownloadByHealthCard), "A8002 註冊密碼錯誤");
    EXPECT_TRUE(card.pictureCode);
    // Another refusal leaves it on.
    server.Queue(DownloadPath, TScriptedReply::Text("result_id=1>"));
    EXPECT_NE(Run(&TZVRServerExchange::DownloadByHealthCard), "");
    EXPECT_TRUE(card.pictureCode);
    QueueReturn("王健保");
    EXPECT_EQ(Run(&TZVRServerExchange::DownloadByHealthCard), "");
    EXPECT_FALSE(card.pictureCode);
}

TEST_F(CardDownloads, AnOlderFormatReturnIsReadByTheOlderReader) {
    io->ZVRIO87 = older.get();
    const std::string received = ReadFileBytes(std::string(ZVR_TEST_DATA) + "/repair_received.dat");
    server.Queue(DownloadPath,
                 TScriptedReply::Text("result_id=0>result_data=" + Base64Encode(received) + ">"));
    EXPECT_EQ(Run(&TZVRServerExchange::DownloadByFinancialCert), "");
    io->ZVRIO87 = nullptr;
    EXPECT_EQ(LoadedFileYear, 87);
    EXPECT_TRUE(DataDownloaded);
    EXPECT_EQ(module->mpBasic.GetRecordCount(), 1);
    EXPECT_FALSE(DownloadTempLeft());
}

// Every refused reply leaves the return and DataDownloaded as they were and
// no working file; accepted codes load the return.
TEST_F(CardDownloads, RepliesAndTheirMessages) {
    ASSERT_TRUE(io->LoadFile(WriteFile("before.dat", Base64Decode(ReturnOf("陳美美")))));
    const auto before = ReturnSnapshot();
    const std::string data = ReturnOf("王大明");
    const std::string help = "https://help.example.tw/tls";
    const std::string unreadable = "下載失敗:"
                                   "與報稅主機連線失敗，請確認您的網路設定，是否設有防火牆或被防毒軟體阻擋，"
                                   "或洽貴單位資訊人員\n\r舊系統提示";
    const std::string readData = "下載的申報資料無法讀取，請稍後重新執行下載作業。";
    const std::string exchangeFailed = "下載失敗:與報稅主機交換資料失敗：上傳檔案失敗.";
    const std::string serverText = Utf8ToCp950("主機忙碌中");
    struct Case {
        const char* label;
        std::string reply, message, logLine;
    };
    const Case cases[] = {
        {"HTML page without result_id", "<html><head><TITLE>503</TITLE></head></html>", unreadable,
         "回傳訊息：<html>"},
        {"empty body", "", unreadable, ""},
        {"idn mismatch at code 0", "result_id=0>result_data=" + data + ">idn=6780>",
         "下載失敗，可能為網路連線狀況異常所致，請重新執行下載作業!!",
         "下載資料與主機端傳回資訊一致性檢查失敗"},
        {"abc", "result_id=abc>", exchangeFailed, "下載失敗"},
        {"-5 without data", "result_id=-5>", exchangeFailed, "下載失敗"},
        {"-127", "result_id=-127>",
         "與報稅主機交換資料失敗：使用者憑證無效（已經過期或是被撤銷），請向發證單位確認。",
         "使用者憑證已經過期或是被撤銷."},
        {"-131", "result_id=-131>", "輸入之國民身分證統一編號與憑證中資料不符。",
         "輸入之身分證統一編號與憑證中資料不符."},
        {"-132", "result_id=-132>", "憑證不在有效期限內（已過期或尚未生效），請確認憑證之有效期限。",
         "IC卡憑證不在有效期限內."},
        {"-113", "result_id=-113>", "憑證資料解密或驗簽失敗（上傳檔案失敗.），請重新執行，或向發證單位確認。",
         "憑證資料解密或驗簽失敗，請重新執行，或向發證單位確認."},
        {"-127 with text", "result_id=-127>result_data=" + serverText + ">", "主機忙碌中", ""},
        {"-131 with text", "result_id=-131>result_data=" + serverText + ">", "主機忙碌中", ""},
        {"-132 with text", "result_id=-132>result_data=" + serverText + ">", "主機忙碌中", ""},
        {"-113 with text", "result_id=-113>result_data=" + serverText + ">", "主機忙碌中", ""},
        {"TITLE with a negative code", "<html><TITLE>x</TITLE></html>result_id=-1>",
         "下載失敗:"
         "網路連線失敗，請確認是否設有防火牆，或確認您的傳輸加密設定是否為TLS，細節說明請見報稅網站" +
             help + "，或洽貴單位資訊人員。\n\r舊系統提示",
         "下載失敗:網路連線失敗"},
        {"code 1 with text", "result_id=1>result_data=" + data + ">",
         "目前沒有您的申報資料可供下載，請確認輸入之資料是否正確。", "下載失敗:1"},
        {"code 0 with empty data", "result_id=0>result_data= >", readData, "下載失敗:下載資料錯誤"},
        {"undecodable Base64", "result_id=0>result_data=@@@@>", readData, "讀取下載資料失敗:下載資料錯誤"},
        {"a file that does not load", "result_id=0>result_data=" + Base64Encode("ZVR01105 damaged") + ">",
         readData, "讀取下載資料失敗:下載資料錯誤"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(ActionLogPath());
        DataDownloaded = false;
        server.Queue(DownloadPath, TScriptedReply::Text(c.reply));
        EXPECT_EQ(Run(&TZVRServerExchange::DownloadByCitizenCard), c.message) << c.label;
        if (!c.logLine.empty()) {
            EXPECT_THAT(Log(), HasSubstr(c.logLine)) << c.label;
        }
        EXPECT_EQ(ReturnSnapshot(), before) << c.label;
        EXPECT_FALSE(DataDownloaded) << c.label;
        EXPECT_FALSE(DownloadTempLeft()) << c.label;
    }

    // An empty idn passes; 100 and 2 with data are successes.
    for (const char* code : {"0", "100", "2"}) {
        DataDownloaded = false;
        server.Queue(DownloadPath, TScriptedReply::Text(std::string("result_id=") + code + ">result_data=" +
                                                        ReturnOf(std::string("王") + code) + ">idn=>"));
        EXPECT_EQ(Run(&TZVRServerExchange::DownloadByCitizenCard), "") << code;
        EXPECT_EQ(Payer(), std::string("王") + code);
        EXPECT_TRUE(DataDownloaded) << code;
        EXPECT_FALSE(DownloadTempLeft()) << code;
    }
}

} // namespace
