/*
 * Feeds hand-written server replies to ReadDownloadReply and ReadUploadReply and checks the
 * message, the log and the state each one leaves. A reply is a run of "name=value>" items; an
 * accepted download is decoded, put into Download.TMP, loaded and removed, and an accepted upload
 * comes back as a TUploadOutcome. Refusals arrive as ENetError, whose text the helpers Judge and
 * Fails hand to the tests. No request is sent here: the strings go straight to the exchange, whose
 * LoadFile is scripted through its load member.
 */
#include "ProtocolFixture.h"
#include "helpers/Base64.h"
#include "helpers/Cp950.h"
#include "helpers/ZVRLoginState.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const std::string ReturnFile = "ZVR01105 a return file\r\n";
// The file is 24 bytes, so its Base64 is 32 characters without padding and the value holds no "="
// of its own.
const std::string ReturnData = Base64Encode(ReturnFile);
// The replies' idn is compared with the last four digits, here 6789.
const std::string SentIDN = "A123456789";
const std::string NoData = "目前沒有您的申報資料可供下載，請確認輸入之資料是否正確。";
const std::string ReadData = "下載的申報資料無法讀取，請稍後重新執行下載作業。";
const std::string Unreadable =
    "下載失敗:與報稅主機連線失敗，請確認您的網路設定，是否設有防火牆或被防毒軟體阻擋，或洽貴單位資訊人員";

class ReplyJudging : public ProtocolFixture {
protected:
    // The download time and flag are globals that outlive a test, so they are reset both before
    // and after each one. Loading succeeds unless a test sets another answer.
    ReplyJudging() {
        DownloadDateTime.clear();
        DataDownloaded = false;
        exchange.load = [](const std::string&) { return true; };
    }
    ~ReplyJudging() override {
        DownloadDateTime.clear();
        DataDownloaded = false;
    }

    // The message of the failure; empty when the reply was accepted.
    std::string Judge(const std::string& reply, bool plain = false) {
        // Only ENetError is caught. Another exception type would escape and fail the test, so this
        // also shows that load errors are turned into ENetError.
        try {
            exchange.ReadDownloadReply(reply, SentIDN, plain);
        } catch (const ENetError& e) {
            return e.Message();
        }
        return {};
    }
    bool DownloadTempLeft() const { return std::filesystem::exists(TempFile("Download.TMP")); }
};

TEST_F(ReplyJudging, AnAcceptedReplyStoresTheServerTimeAndLoadsItsReturn) {
    EXPECT_EQ(Judge("result_id=0>result_data=" + ReturnData + ">date_time=20170501093000>idn=6789>ktq=x>"), "");
    // The year is counted from 1911: 2017 - 1911 = 106.
    EXPECT_EQ(DownloadDateTime, "106年05月01日 09:30:00");
    EXPECT_TRUE(DataDownloaded);
    ASSERT_EQ(exchange.loadedBytes.size(), 1u);
    EXPECT_EQ(exchange.loadedBytes[0], ReturnFile);
    EXPECT_FALSE(DownloadTempLeft());
    EXPECT_THAT(Log(), HasSubstr("下載資料傳回訊息:\"0\""));
    EXPECT_THAT(Log(), HasSubstr("下載資料成功"));

    // The return file was private while it lay in the temp folder.
    exchange.load = [](const std::string& path) {
        // Permissions have to be looked at during the load, since the file is gone once the reply
        // is read. A wrong mode answers false, which turns the reply into a failure and breaks the
        // expectation below.
        return (std::filesystem::status(path).permissions() & std::filesystem::perms::all) ==
               (std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    };
    EXPECT_EQ(Judge("result_id=0>result_data=" + ReturnData + ">"), "");
}

TEST_F(ReplyJudging, TheReplysIdnMustMatchTheIDSent) {
    EXPECT_EQ(Judge("result_id=0>result_data=" + ReturnData + ">date_time=20170501093000>idn=6780>"),
              "下載失敗，可能為網路連線狀況異常所致，請重新執行下載作業!!");
    // The comparison comes before the load, so a reply for another person never reaches the return
    // in memory.
    EXPECT_THAT(exchange.loadedBytes, IsEmpty());
    EXPECT_FALSE(DataDownloaded);
    // The server time is stored before the idn is compared, and so it stays even though the
    // download is refused.
    EXPECT_EQ(DownloadDateTime, "106年05月01日 09:30:00");
    EXPECT_THAT(Log(), HasSubstr("下載資料與主機端傳回資訊一致性檢查失敗"));

    // Without an idn there is nothing to compare; an idn inside a value is no item.
    EXPECT_EQ(Judge("result_id=0>result_data=" + ReturnData + ">"), "");
    EXPECT_EQ(Judge("result_id=0>result_data=" + ReturnData + "idn=0000>idn=6789>"), "");
}

// One reply with the text Judge should give for it, where an empty message means accepted.
struct CodeCase {
    const char* label;
    std::string reply;
    std::string message;
    std::string logLine; // empty: none asked for
};

TEST_F(ReplyJudging, ResultCodesAndTheirMessages) {
    const std::string httpHelp = "https://help.example.tw/tls";
    // Server text can hold format marks; they must come through unchanged and not be taken for
    // arguments.
    const std::string busy = Utf8ToCp950("主機忙碌中 %s %d");
    // Codes 0, 2 and 100 need usable data to be accepted, while 1 is refused even with data. A
    // code without a text of its own, such as -5 or one that is no number, gets the general
    // failure text. An HTML page is told apart by whether a result_id follows it.
    const CodeCase cases[] = {
        {"no data", "result_id=1>result_data=" + ReturnData + ">", NoData, "下載失敗:1"},
        {"100 with data", "result_id=100>result_data=" + ReturnData + ">", "", "下載資料成功"},
        {"2 with data", "result_id=2>result_data=" + ReturnData + ">", "", "下載資料成功"},
        {"0 without data", "result_id=0>result_data=>", ReadData, "下載失敗:下載資料錯誤"},
        {"-5 without data", "result_id=-5>", "下載失敗:與報稅主機交換資料失敗：上傳檔案失敗.", "下載失敗"},
        {"server text", "result_id=-1>result_data=" + busy + ">", "主機忙碌中 %s %d", ""},
        {"-127", "result_id=-127>",
         "與報稅主機交換資料失敗：使用者憑證無效（已經過期或是被撤銷），請向發證單位確認。",
         "使用者憑證已經過期或是被撤銷."},
        {"-131", "result_id=-131>", "輸入之國民身分證統一編號與憑證中資料不符。",
         "輸入之身分證統一編號與憑證中資料不符."},
        {"-132", "result_id=-132>", "憑證不在有效期限內（已過期或尚未生效），請確認憑證之有效期限。",
         "IC卡憑證不在有效期限內."},
        {"-113", "result_id=-113>", "憑證資料解密或驗簽失敗（上傳檔案失敗.），請重新執行，或向發證單位確認。",
         "憑證資料解密或驗簽失敗，請重新執行，或向發證單位確認."},
        {"no number", "result_id=abc>", "下載失敗:與報稅主機交換資料失敗：上傳檔案失敗.", "下載失敗"},
        {"HTML page with a code", "<html><head><TITLE>500</TITLE></head>result_id=-1>",
         "下載失敗:網路連線失敗，請確認是否設有防火牆，或確認您的傳輸加密設定是否為TLS，細節說明請見報稅網站" + httpHelp +
             "，或洽貴單位資訊人員。\n\r舊系統提示",
         "下載失敗:網路連線失敗"},
        {"HTML page without a code", "<html><head><TITLE>500</TITLE></head></html>", Unreadable + "\n\r舊系統提示",
         "回傳訊息：<html>"},
        {"empty reply", "", Unreadable + "\n\r舊系統提示", ""},
        {"undecodable data", "result_id=0>result_data=@@@>", ReadData, "讀取下載資料失敗:下載資料錯誤"},
    };
    for (const CodeCase& c : cases) {
        // A fresh log for each case keeps a line of an earlier one from matching.
        std::filesystem::remove(ActionLogPath());
        EXPECT_EQ(Judge(c.reply), c.message) << c.label;
        if (!c.logLine.empty()) {
            EXPECT_THAT(Log(), HasSubstr(c.logLine)) << c.label;
        }
        EXPECT_FALSE(DownloadTempLeft()) << c.label;
    }
    EXPECT_THAT(Log(), Not(HasSubstr("訊息格式與參數不符")));
    // Just the cases 100 and 2 with data get as far as loading; the undecodable data is refused
    // before it.
    EXPECT_EQ(exchange.loadedBytes.size(), 2u);

    // The query-code download's unreadable reply ends after the text.
    EXPECT_EQ(Judge("", true), Unreadable);
}

TEST_F(ReplyJudging, AFailedLoadIsReportedAndLeavesNoReturnFile) {
    exchange.load = [](const std::string&) { return false; };
    EXPECT_EQ(Judge("result_id=0>result_data=" + ReturnData + ">"), ReadData);
    EXPECT_THAT(Log(), HasSubstr("讀取下載資料失敗:下載資料錯誤"));
    // A load that throws must end like one that answers false: same message, and no return file
    // left behind.
    exchange.load = [](const std::string&) -> bool { throw EFileError("Cannot open file", 5); };
    EXPECT_EQ(Judge("result_id=0>result_data=" + ReturnData + ">"), ReadData);
    EXPECT_FALSE(DownloadTempLeft());

    // A file left from before is removed first; one that cannot be is reported.
    WriteFileAtomically(TempFile("Download.TMP"), "old");
    exchange.RemoveDownloadTemp();
    EXPECT_FALSE(DownloadTempLeft());
    // A folder with something in it cannot be deleted by a plain remove, which forces the failure.
    std::filesystem::create_directories(TempFile("Download.TMP") + "/inner");
    try {
        exchange.RemoveDownloadTemp();
        ADD_FAILURE() << "no failure";
    } catch (const ENetError& e) {
        EXPECT_EQ(e.Message(), "下載失敗:暫存資料匣存取錯誤");
    }
}

TEST_F(ReplyJudging, AHealthCardPasswordRefusalIsMarked) {
    // The server's code is passed on as the message, without a prefix, and the flag can still be
    // read after the exception.
    EXPECT_EQ(Judge("result_id=-1>result_data=A8002>"), "A8002");
    EXPECT_TRUE(exchange.HealthCardPasswordRefused);
}

class UploadReplies : public ProtocolFixture {
protected:
    // The reverse of Judge: a refusal is expected, so an accepted reply is itself a test failure.
    std::string Fails(const std::string& reply) {
        try {
            exchange.ReadUploadReply(reply, SentIDN);
        } catch (const ENetError& e) {
            return e.Message();
        }
        ADD_FAILURE() << "accepted: " << reply;
        return {};
    }
};

TEST_F(UploadReplies, AnAcceptedUploadGivesItsDetails) {
    // Inside result_data the details are items of their own, each ended by "]" where the outer
    // ones end with ">".
    const TUploadOutcome outcome = exchange.ReadUploadReply(
        "result_id=0>result_data=PFN=1050000123]MESSAGE=" + Utf8ToCp950("已收件") +
            "]AMT=1200]>date_time=20170501093000>url=x>idn=6789>success_times=2>",
        SentIDN);
    EXPECT_EQ(outcome.PFN, "1050000123");
    // The server's message stays in Big5, while the texts built here, such as the upload time, are
    // UTF-8.
    EXPECT_EQ(outcome.MESSAGE, Utf8ToCp950("已收件"));
    EXPECT_EQ(outcome.AMT, "1200");
    EXPECT_EQ(outcome.UploadDateTime, "106年05月01日 09:30:00");
    EXPECT_EQ(outcome.SuccessText, "　　　你已申報成功2次　　　　　");
    EXPECT_THAT(Log(), HasSubstr("上傳資料傳回訊息:\"0\""));
    // 100 (the tax is to be paid on line) is accepted too.
    EXPECT_EQ(exchange.ReadUploadReply("result_id=100>result_data=PFN=7]>", SentIDN).PFN, "7");
}

TEST_F(UploadReplies, RefusedUploadsAndTheirMessages) {
    const std::string help = "https://help.example.tw/tls";
    // A result of 0 is not enough: 0000 differs from 6789, so the upload counts as failed.
    EXPECT_EQ(Fails("result_id=0>idn=0000>"), "上傳失敗，可能為網路連線狀況異常所致，請重新申報上傳!!");
    EXPECT_EQ(Fails("result_id=-745>"), "您今日已上傳成功超過五次,今日已不可再上傳,請明日再試.");
    EXPECT_EQ(Fails("result_id=-5>"), "上傳檔案失敗.");
    EXPECT_EQ(Fails("result_id=-1>result_data=" + Utf8ToCp950("檔案格式錯誤 %n") + ">"), "檔案格式錯誤 %n");
    // An upload's HTML page gets the TLS advice even without a result_id, unlike a download's,
    // which then gets the text for an unreadable reply.
    EXPECT_EQ(Fails("<html><TITLE>404</TITLE></html>"),
              "上傳失敗:網路連線失敗，請確認是否設有防火牆，或確認您的傳輸加密設定是否為TLS，細節說明請見報稅網站" + help +
                  "，或洽貴單位資訊人員。\n\r舊系統提示");
    EXPECT_EQ(Fails("result_id=-1>result_data=A8002>"), "A8002");
    EXPECT_TRUE(exchange.HealthCardPasswordRefused);
}

} // namespace
