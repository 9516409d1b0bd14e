/*
 * Checks the parsing of server replies and the texts made from result codes and server times,
 * using plain strings and no server. A reply is a run of key=value items closed by '>', and the
 * result_data of an upload holds a second level of items closed by ']'. In both levels a key
 * counts only where an item begins, which keeps payload text from being mistaken for a field. Some
 * result texts come from a message list that the test writes and loads first.
 */
#include "exchange/ServerReplies.h"
#include "ExchangeFixture.h"
#include "helpers/CusDialog.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using ServerReplies = LogFixture;

TEST_F(ServerReplies, DownloadReplyItemsInAnyOrderWithTheirValues) {
    struct Case {
        const char* name;
        std::string reply;
        TDownloadReply expected;
    };
    // A value runs to the next '>', or to the end of the reply when there is none, line break
    // included. In "result_data=QUJDidn=>idn=1234>" the first "idn=" is part of the data, so idn
    // becomes 1234.
    const Case cases[] = {
        {"two items", "result_id=0>result_data=QUJD>", {"0", "QUJD", "", "", ""}},
        {"reverse order, line ends",
         "ktq=K>\r\nidn=6789>\r\ndate_time=20170501093005>\r\nresult_data=x>\r\nresult_id=-5>",
         {"-5", "x", "20170501093005", "6789", "K"}},
        {"no terminator", "result_id=0>result_data=AB CD\r\n", {"0", "AB CD\r\n", "", "", ""}},
        {"= inside a value", "result_id=0>result_data=QUJD==>", {"0", "QUJD==", "", "", ""}},
        {"key inside a value",
         "result_data=QUJDidn=>idn=1234>result_id=0>",
         {"0", "QUJDidn=", "", "1234", ""}},
        {"key inside a value only", "result_id=0>result_data=Zidn=9999>", {"0", "Zidn=9999", "", "", ""}},
        {"blank result_id is kept as sent", "result_id= 0 >", {" 0 ", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        TDownloadReply r;
        ASSERT_TRUE(ParseDownloadReply(c.reply, r)) << c.name;
        EXPECT_EQ(r.result_id, c.expected.result_id) << c.name;
        EXPECT_EQ(r.result_data, c.expected.result_data) << c.name;
        EXPECT_EQ(r.date_time, c.expected.date_time) << c.name;
        EXPECT_EQ(r.idn, c.expected.idn) << c.name;
        EXPECT_EQ(r.ktq, c.expected.ktq) << c.name;
    }
    EXPECT_EQ(Log(), "");
}

TEST_F(ServerReplies, ARepliesWithoutAUsableResultIdIsFalseAndLoggedInPart) {
    // A result_id that is empty or only white space is as unusable as a missing one, and
    // "xresult_id" is a different key.
    for (const std::string reply :
         {"result_id=>result_data=QUJD>", "result_id= \r\n>", "<html>TITLE</html>", "xresult_id=0>"}) {
        // Filled beforehand to show that a failed parse clears old values. The first reply does
        // carry QUJD, yet result_data ends up empty.
        TDownloadReply download{"x", "x", "x", "x", "x"};
        EXPECT_FALSE(ParseDownloadReply(reply, download)) << reply;
        EXPECT_EQ(download.result_data, "");
        TUploadReply upload;
        EXPECT_FALSE(ParseUploadReply(reply, upload)) << reply;
        // One of the replies contains a line break, so only the part before its '\r' is searched
        // for; the others have none and are compared whole.
        EXPECT_THAT(Log(), HasSubstr("回傳訊息：" + reply.substr(0, reply.find('\r')))) << reply;
    }
    std::string before = Log();
    TDownloadReply r;
    EXPECT_FALSE(ParseDownloadReply(" \r\n", r));
    EXPECT_FALSE(ParseDownloadReply("", r));
    EXPECT_EQ(Log(), before) << "a blank reply is not logged";

    // Logging stops after 1000 bytes: the 11 of "result_id=>" and 989 of the z's. The line end
    // expected right after them proves the cut.
    EXPECT_FALSE(ParseDownloadReply("result_id=>" + std::string(1200, 'z') + "SECRETTAIL", r));
    EXPECT_THAT(Log(), Not(HasSubstr("SECRETTAIL")));
    EXPECT_THAT(Log(), HasSubstr("回傳訊息：result_id=>" + std::string(989, 'z') + "\r\n"));
}

TEST_F(ServerReplies, UploadReplyAndItsDetails) {
    TUploadReply r;
    // The ']' marks mean nothing at this level, so result_data arrives whole for
    // ParseUploadDetails to split. Only the first '=' separates key from value, which is why
    // MESSAGE can be "ok=fine".
    ASSERT_TRUE(ParseUploadReply("url=https://t/u>success_times=2>idn=6789>date_time=20170501093005>"
                                 "result_data=PFN=A1B2]MESSAGE=ok=fine]AMT=1200]>result_id=0>",
                                 r));
    EXPECT_EQ(r.result_id, "0");
    EXPECT_EQ(r.url, "https://t/u");
    EXPECT_EQ(r.success_times, "2");
    EXPECT_EQ(r.idn, "6789");
    EXPECT_EQ(r.date_time, "20170501093005");
    TUploadDetails d;
    ParseUploadDetails(r.result_data, d);
    EXPECT_EQ(d.PFN, "A1B2");
    EXPECT_EQ(d.MESSAGE, "ok=fine");
    EXPECT_EQ(d.AMT, "1200");

    // d still holds the values of the previous parse, so the empty AMT also shows that the details
    // are reset each time.
    ParseUploadDetails("MESSAGE=xAMT=1]PFN=Z", d);
    EXPECT_EQ(d.MESSAGE, "xAMT=1") << "a key counts only where an item begins";
    EXPECT_EQ(d.AMT, "");
    EXPECT_EQ(d.PFN, "Z");
}

// Positions count from 1, and 0 means that the key was not found. In "a=1]2>b=3" the key b is at
// 7, and 10 lies past the end, so it gives an empty value. A mode that is neither of the two named
// ones has no terminator, and the value runs to the end.
TEST_F(ServerReplies, ReplyValueRunsFromTheKeyToTheModesTerminator) {
    const std::string reply = "a=1]2>b=3";
    EXPECT_EQ(ReplyValue(1, reply, ReplyItem), "1]2");
    EXPECT_EQ(ReplyValue(1, reply, ReplyDetail), "1");
    EXPECT_EQ(ReplyValue(1, reply, 7), "1]2>b=3");
    EXPECT_EQ(ReplyValue(7, reply, ReplyItem), "3");
    EXPECT_EQ(ReplyValue(0, reply, ReplyItem), "");
    EXPECT_EQ(ReplyValue(10, reply, ReplyItem), "");
    // Blanks and line ends before an item are skipped: the b after "> \r\n " is the eleventh
    // character.
    EXPECT_EQ(FindReplyKey("  a=1> \r\n b=2>", "b=", ReplyItem), 11u);
    EXPECT_EQ(FindReplyKey("ab=1>b=2>", "b=", ReplyItem), 6u);
    EXPECT_EQ(FindReplyKey("ab=1>", "b=", ReplyItem), 0u);
}

TEST_F(ServerReplies, ResultCodeTexts) {
    struct Case {
        int code;
        std::string data;
        std::string text;
    };
    // Data sent with the code replaces the built-in text, as the second case with code 0 shows.
    // For -6 and -5 the data is a list of items, so blank data falls back to the general upload
    // failure text.
    const Case cases[] = {
        {0, "", "申報資料上傳/下載成功."},
        {0, "\xA6\xA8\xA5\x5C", "成功"},
        {1, "", "無申報成功資料可供下載."},
        {100, "", "申報資料上傳需線上繳稅."},
        {-745, "", "您今日已上傳成功超過五次,今日已不可再上傳,請明日再試."},
        {-744, "", "戶號+身分證字號比對錯誤."},
        {-126, "", "您已使用線上繳稅申報成功，不可再使用委託取款方式申報."},
        {-125, "", "與上次申報成功之申報時戶籍地不吻合，請於下載申報資料後，重新更正申報."},
        {-124, "", "與財金連線失敗"},
        {-121, "", "與財金連線失敗"},
        {-120, "", "與財金連線失敗"},
        {-123, "", "本日超過3,000,000元, 請於次日再次申報."},
        {-122, "", "本次交易超過2,000,000元，請重新申報."},
        {-116, "", "上傳檔案解壓縮失敗"},
        {-115, "", "主機解讀檔案失敗."},
        {-110, "", "主機解讀檔案失敗."},
        {-109, "", "上傳檔案失敗."},
        {-7, "", "取得PFN失敗."},
        {-132, "", "憑證過期"},
        {-131, "", "身分不符"},
        {-127, "", "憑證無效"},
        {-999, "", "上傳檔案失敗."},
        {-6, "  ", "上傳檔案失敗."},
        {-5, "", "上傳檔案失敗."},
    };
    // The texts for -132, -131 and -127 are looked up in this list, so it has to be loaded before
    // the loop.
    LoadMessageList(folder.Write("MsgList.Txt",
                                 "Error_Startup_CertInvalidDate=憑證過期\n"
                                 "Error_Startup_certIDN_Fail=身分不符\nError_IO_Cert_Invalid=憑證無效\n"));
    for (const Case& c : cases)
        EXPECT_EQ(ResultCodeText(c.code, c.data), c.text) << c.code;
    LoadMessageList(folder.Path("none"));
}

TEST_F(ServerReplies, ItemisedTextsOfMinusSixAndMinusFive) {
    // An item is 50 bytes: a code of 4 and a text of 46.
    const std::string first = "-126" + std::string(46, 'a');
    const std::string second = "E001" + std::string(46, 'b');
    // With -6, a known item code such as -126 or 0010 replaces the whole list by one fixed
    // sentence, whichever item carries it. With -5 the same data is simply listed, and -6 does
    // likewise when it knows none of the codes.
    EXPECT_EQ(ResultCodeText(-6, first + second), "此申報與上一次申報的戶籍地址不一致.\r");
    EXPECT_EQ(ResultCodeText(-6, second + "0010" + std::string(46, 'c')),
              "版本已過期請下載新程式,重新上傳.\r");
    EXPECT_EQ(ResultCodeText(-5, first + second),
              "\r" + std::string(46, 'a') + "\r" + std::string(46, 'b') + "\r");
    EXPECT_EQ(ResultCodeText(-6, second), "\r" + std::string(46, 'b') + "\r");

    // 75 bytes: the first item's 46 bytes and the 21 after the second's code.
    const std::string data = "E001" + std::string(46, 'x') + "E002" + std::string(21, 'y');
    // The last item may be shorter than 50 bytes; here 25 are left, 4 of code and 21 of text.
    EXPECT_EQ(ResultCodeText(-5, data), "\r" + std::string(46, 'x') + "\r" + std::string(21, 'y') + "\r");
    // Items are counted in bytes of the code page: "中" is two of them.
    std::string item = "E003", text;
    // 23 characters of two bytes fill the 46 exactly. In UTF-8 each takes three, so splitting
    // after conversion would cut in the wrong places.
    for (int i = 0; i < 23; ++i) {
        item += "\xA4\xA4";
        text += "中";
    }
    EXPECT_EQ(ResultCodeText(-5, item + item), "\r" + text + "\r" + text + "\r");
}

TEST_F(ServerReplies, ServerTimeAsRocText) {
    // The year is counted from 1911: 2017 - 1911 = 106.
    EXPECT_EQ(ServerTimeToRocText("20170501093005"), "106年05月01日 09:30:05");
    EXPECT_EQ(ServerTimeToRocText("20170501"), "106年05月01日 ::");
    // Missing parts leave their places blank, and a year that is empty or not a number counts as
    // 0, giving -1911.
    EXPECT_EQ(ServerTimeToRocText(""), "-1911年月日 ::");
    EXPECT_EQ(ServerTimeToRocText("YYYY0501093005"), "-1911年05月01日 09:30:05");
}

} // namespace
