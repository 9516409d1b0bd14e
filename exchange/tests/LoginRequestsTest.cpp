/*
 * Runs the signature check and the query-code download against a scripted server. A test queues a
 * reply for a path, makes the call, then compares the recorded request and what the reply did to
 * the login values, the return, the wait box and the log. The login values are globals, so the
 * fixture fills them before a test and clears them after it.
 */
#include "ProtocolFixture.h"
#include "helpers/Base64.h"
#include "helpers/Cp950.h"
#include "helpers/ZVRLoginState.h"

#include <curl/curl.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Pair;


class LoginRequests : public ProtocolFixture {
protected:
    // The certificate ID differs from the other two, so a request shows which one was used. The
    // login name matches no return in these tests, so a replaced name is visible.
    LoginRequests() {
        LoginHouseholdIDN = "A123456789";
        LoginCardIDN = "A123456789";
        LoginCertIDN = "B223456780";
        QueryCode1 = "AB123";
        QueryCode2 = "CD456";
        QueryBirth = "0650101";
        HouseholdNo = "F1234567";
        OSVersionText = "Debian GNU/Linux 12 (bookworm)";
        LoginTaxpayerName = "打錯的名字";
        CertIssuerIndex = 60;
        CertIssuerCode = "TWCA";
        DownloadDateTime.clear();
        DataDownloaded = false;
    }
    ~LoginRequests() override {
        // These are globals that outlive the fixture; without the reset, later tests in the same
        // process would start with this taxpayer's data.
        for (std::string* value : {&LoginHouseholdIDN, &LoginCardIDN, &LoginCertIDN, &QueryCode1, &QueryCode2,
                                   &QueryBirth, &HouseholdNo, &OSVersionText, &LoginTaxpayerName, &CertIssuerCode,
                                   &DownloadDateTime})
            value->clear();
        CertIssuerIndex = 0;
        DataDownloaded = false;
    }

    // The Base64 of a return file of the taxpayer.
    std::string ReturnOf(const std::string& name, const std::string& year = "105") {
        return Base64Encode(Record(1, {{"YR", year}, {"TAX_PAYER", name}, {"IDN", "A123456789"}}) + Record(0));
    }

    std::string SignCheck() {
        // Starts with text, so an expected empty result proves that the check cleared it.
        std::string result = "left over";
        exchange.CheckSignValid(result);
        return result;
    }
    // Returns the text of the ENetError. A download that succeeds is recorded as a failure and
    // gives an empty text; an exception of another type passes through and fails the test.
    std::string DownloadFails() {
        try {
            io->DownloadByQueryCode();
        } catch (const ENetError& e) {
            return e.Message();
        }
        ADD_FAILURE() << "the download succeeded";
        return {};
    }
};

TEST_F(LoginRequests, TheSignatureCheckSignsTheLoginIDAndReadsTheServersVerdict) {
    LoginMode = LoginModeCitizenCard;
    struct Case {
        const char* label;
        TScriptedReply reply;
        std::string result;
    };
    // The %s in the refusal must come back as it is, which it would not if the text were used as a
    // format. A refusal without text gets the same error as a reply that cannot be read.
    const Case cases[] = {
        {"accepted", TScriptedReply::Text("result_id=0>result_data=ignored>url=x>"), ""},
        {"empty reply", TScriptedReply::Text(""), "Error 10001"},
        {"no result_id", TScriptedReply::Text("result_data=text>"), "Error 10001"},
        {"HTML page", TScriptedReply::ErrorPage(500), "Error 10001"},
        {"refused", TScriptedReply::Text("result_id=-1>result_data=" + Utf8ToCp950("憑證已撤銷 %s") + ">"),
         "憑證已撤銷 %s"},
        {"refused, no text", TScriptedReply::Text("result_id=-1>"), "Error 10001"},
    };
    for (const Case& c : cases) {
        server.Queue(SignValidPath, c.reply);
        EXPECT_EQ(SignCheck(), c.result) << c.label;
        const TRecordedRequest r = server.Requests().back();
        EXPECT_THAT(r.check.problems, IsEmpty()) << c.label;
        EXPECT_EQ(r.Field("certTp"), "2") << c.label;
        EXPECT_EQ(r.check.sealContent, "A123456789") << c.label;
    }
    EXPECT_EQ(signer.signedTexts.back(), Base64Encode("A123456789"));

    // The certificate login takes LoginCertIDN, and the signer also gets the issuer's number and
    // code, with the ID as the subject.
    LoginMode = LoginModeFinancialCert;
    server.Queue(SignValidPath, TScriptedReply::Text("result_id=0>"));
    EXPECT_EQ(SignCheck(), "");
    const TRecordedRequest r = server.Requests().back();
    EXPECT_THAT(r.check.problems, IsEmpty());
    EXPECT_EQ(r.Field("certTp"), "4");
    EXPECT_EQ(r.Field("idn"), "B223456780");
    EXPECT_EQ(signer.lastIssuer, 60);
    EXPECT_EQ(signer.lastIssuerCode, "TWCA");
    EXPECT_EQ(signer.lastSubject, "B223456780");
    EXPECT_EQ(signer.signedTexts.back(), Base64Encode("B223456780"));
}

TEST_F(LoginRequests, AFailingSignerEndsTheCheckWithItsTextAndPostsNothing) {
    signer.refuse = true;
    LoginMode = LoginModeCitizenCard;
    EXPECT_EQ(SignCheck(), "使用者取消輸入PIN碼");
    LoginMode = LoginModeFinancialCert;
    CertIssuerIndex = 120;
    EXPECT_EQ(SignCheck(), "憑證模組120簽章失敗");
    EXPECT_THAT(server.Requests(), IsEmpty());

    // Other logins post without a proof.
    LoginMode = LoginModeHousehold;
    // The signer still refuses here, so the empty result shows that this login does not ask it.
    server.Queue(SignValidPath, TScriptedReply::Text("result_id=0>"));
    EXPECT_EQ(SignCheck(), "");
    EXPECT_THAT(server.Requests().back().fields,
                ElementsAre(Pair("idn", ""), Pair("certTp", ""), Pair("seal", ""), Pair("ip", ::testing::_)));
}

TEST_F(LoginRequests, ASignatureCheckThatCannotReachTheServerIsLogged) {
    LoginMode = LoginModeCitizenCard;
    server.Stop();
    EXPECT_EQ(SignCheck(), "Error 10001");
    EXPECT_THAT(Log(), HasSubstr("Error 10001"));
}

TEST_F(LoginRequests, TheQueryCodeDownloadLoadsTheReturnAndTakesItsTaxpayersName) {
    const std::string data = ReturnOf("王大明");
    // A working file left by an earlier run must neither stop the download nor remain after it.
    WriteFileAtomically(TempFile("Download.TMP"), "left from before");
    server.Queue(DownloadPath,
                 TScriptedReply::Text("result_id=0>result_data=" + data + ">date_time=20170501093000>idn=6789>"));
    io->DownloadByQueryCode();

    const TRecordedRequest r = server.Requests().at(0);
    EXPECT_THAT(r.check.problems, IsEmpty());
    EXPECT_EQ(r.check.sealContent, "A123456789");
    // Compared as one string, so the order and the encoding count: the two query codes are joined
    // to AB123CD456, and the == of the seal is escaped while the blanks and the slash in osVer are
    // not.
    EXPECT_EQ(r.body, "seal=QTEyMzQ1Njc4OQ%3D%3D&name=rGS4371Y&certTp=8&idn=A123456789&version=000.000&entrance=0"
                      "&inqCode=AB123CD456&inqBirth=0650101&houhldPfn=F1234567"
                      "&osVer=Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(Cp950ToUtf8(LoginTaxpayerName), "王大明") << "kept in CP950, as the return stores it";
    // 20170501093000 is shown in the Republic of China calendar: 2017 - 1911 = 106.
    EXPECT_EQ(DownloadDateTime, "106年05月01日 09:30:00");
    EXPECT_TRUE(DataDownloaded);
    EXPECT_EQ(Cp950ToUtf8(TrimBlanks(module->mpBasic.GetFieldAsString("TAX_PAYER"))), "王大明");
    EXPECT_FALSE(std::filesystem::exists(TempFile("Download.TMP")));
    EXPECT_THAT(Log(), HasSubstr("下載資料起始"));
    // The wait box showed while the request ran and is closed.
    EXPECT_EQ(ui->waitTexts, std::vector<std::string>{"下載資料中..."});
    EXPECT_EQ(ui->waitDepth, 0);
}

TEST_F(LoginRequests, AFailedQueryCodeDownloadLeavesTheReturnAsItWas) {
    const std::string data = ReturnOf("王大明");
    ASSERT_TRUE(io->LoadFile(WriteFile("before.dat", Base64Decode(ReturnOf("陳美美")))));
    const auto before = ReturnSnapshot();
    // The data itself would load. The reply is refused because its idn is not 6789, the end of the
    // taxpayer's ID.
    server.Queue(DownloadPath, TScriptedReply::Text("result_id=0>result_data=" + data + ">idn=0000>"));
    EXPECT_EQ(DownloadFails(), "下載失敗，可能為網路連線狀況異常所致，請重新執行下載作業!!");
    EXPECT_EQ(ReturnSnapshot(), before);
    EXPECT_EQ(LoginTaxpayerName, "打錯的名字");

    // A file of another year or a damaged one is refused by the load, and
    // what the user is shown never names the working file.
    const std::string whole = Base64Decode(ReturnOf("王大明"));
    // These replies carry no idn and still reach the load, which refuses another year, text
    // without records and a file cut in half.
    for (const std::string& damaged : {ReturnOf("王大明", "104"), Base64Encode("not a return at all"),
                                       Base64Encode(whole.substr(0, whole.size() / 2))}) {
        ui->messages.clear();
        server.Queue(DownloadPath, TScriptedReply::Text("result_id=0>result_data=" + damaged + ">"));
        EXPECT_EQ(DownloadFails(), "下載的申報資料無法讀取，請稍後重新執行下載作業。");
        for (const MessageRequest& shown : ui->messages)
            EXPECT_THAT(shown.text, Not(HasSubstr("Download.TMP")));
        EXPECT_EQ(ReturnSnapshot(), before);
    }

    server.Queue(DownloadPath, TScriptedReply::Text("<html>busy</html>"));
    const std::string unreadable = DownloadFails();
    EXPECT_EQ(unreadable, "下載失敗:與報稅主機連線失敗，請確認您的網路設定，是否設有防火牆或被防毒軟體阻擋，或洽貴單位資訊人員");
    EXPECT_EQ(unreadable.find_first_of("\r\n"), std::string::npos);

    server.Queue(DownloadPath, TScriptedReply::Text("result_id=1>"));
    EXPECT_EQ(DownloadFails(), "目前沒有您的申報資料可供下載，請確認輸入之資料是否正確。");

    // Comes last, because no queued reply can be served after the stop.
    server.Stop();
    EXPECT_EQ(DownloadFails(), "下載失敗:" + NetworkFailureText(CURLE_COULDNT_CONNECT, "https://help.example.tw/tls",
                                                              "舊系統提示"));
    // Checked once at the end, since a wait box left open by a failure above would keep the depth
    // above zero.
    EXPECT_EQ(ui->waitDepth, 0);
    EXPECT_FALSE(std::filesystem::exists(TempFile("Download.TMP")));
}

} // namespace
