/*
 * Runs TZVRServerExchange against a local scripted server to check the version check, the
 * household check and a plain PostRequest. A test queues a reply for a path, makes the call, then
 * compares the return value with the messages the scripted user interface recorded, the log and
 * the requests the server received. The fixture points the global addresses and login fields at
 * that server before each test and resets them afterwards. Network failures and replies that
 * arrive but cannot be used are told apart throughout, since they give different texts.
 */
#include "ExchangeFixture.h"
#include "exchange/ServerAddresses.h"
#include "exchange/ZVRServerExchange.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRLoginState.h"

#include <gmock/gmock.h>

#include <curl/curl.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Pair;

// A user who presses the wait box's abort button while the request runs:
// the click is handled once events run again.
class AbortingUserInterface : public ScriptedUserInterface {
public:
    void ProcessPendingEvents() override {
        ScriptedUserInterface::ProcessPendingEvents();
        // Events can run while no abort callback is set, and an empty one must not be called.
        if (waitAbort)
            waitAbort();
    }
};

class ServerExchange : public ExchangeFixture {
protected:
    // The server has to be started first because its BaseURL becomes the tax server address. The
    // old addresses are copied before they are overwritten, and the extra CA file lets the test
    // server's certificate be verified.
    ServerExchange() {
        StartServer();
        savedAddresses = ServerAddresses;
        ServerAddresses.TaxServer = server->BaseURL();
        ServerAddresses.ExtraCAFile = certificates.caFile.string();
        ServerAddresses.ConnectionHelpPage = settings.helpPage;
        OldSystemNotice = settings.systemNotice;
        LoginHouseholdIDN = "A123456789";
        HouseholdNo = "12345678";
        HouseholdChecked = false;
    }
    ~ServerExchange() override {
        ServerAddresses = savedAddresses;
        OldSystemNotice.clear();
        LoginHouseholdIDN.clear();
        HouseholdNo.clear();
        HouseholdChecked = false;
    }

    // Reduces the recorded messages to their texts, in the order they were shown, so that a whole
    // sequence can be compared at once.
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const MessageRequest& request : ui->messages)
            texts.push_back(request.text);
        return texts;
    }

    ScopedScriptedUserInterface ui;
    TZVRServerExchange exchange;
    TServerAddresses savedAddresses;
};

// An accepted reply is returned exactly as received: " 105,1060518\r\n" passes with its blank and
// line end still attached. Only the characters are judged, not the shape, so ",," passes too,
// while the letter l in "105,10605l8" makes the check fail.
TEST_F(ServerExchange, TheVersionCheckTakesDigitsAndCommasOnly) {
    struct Case {
        std::string reply;
        bool accepted;
    };
    const Case cases[] = {{"105,1060518", true}, {",,", true}, {" 105,1060518\r\n", true}, {"1.05", false},
                          {"abc", false},        {"", false},  {"105,10605l8", false}};
    for (const Case& c : cases) {
        ui->messages.clear();
        server->Queue(VersionPath, TScriptedReply::Text(c.reply));
        EXPECT_EQ(exchange.CheckVersion(), c.accepted ? c.reply : "") << c.reply;
        if (c.accepted)
            EXPECT_THAT(Messages(), ElementsAre()) << c.reply;
        else
            EXPECT_THAT(Messages(), ElementsAre("目前無法透過網路檢查最新版次！")) << c.reply;
    }
    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr("檢查版本起始"));
    EXPECT_THAT(log, HasSubstr("檢查版本回傳：105,1060518"));
    EXPECT_THAT(log, HasSubstr("檢查版本成功"));
    EXPECT_THAT(log, HasSubstr("檢查版本回傳：1.05"));
    EXPECT_THAT(log, HasSubstr("檢查版本失敗."));
    EXPECT_THAT(log, Not(HasSubstr("取消")));

    const TRecordedRequest first = server->Requests().at(0);
    EXPECT_EQ(first.target, VersionPath);
    EXPECT_EQ(first.body, "");
}

TEST_F(ServerExchange, AnAbortDuringTheVersionCheckIsLoggedAsCancelled) {
    exchange.Cancelled = true; // left from an earlier request: cleared first
    // The error page is not a version, so the check fails. Logging it as a failure, not as a
    // cancellation, shows that the stale flag was cleared when the request began.
    server->Queue(VersionPath, TScriptedReply::ErrorPage(500));
    EXPECT_EQ(exchange.CheckVersion(), "");
    EXPECT_THAT(Log(), HasSubstr("檢查版本失敗."));

    // Installing an interface hands back the one it replaces, which is kept in restore and
    // reinstalled at the end. That last call also discards the aborting interface, so everything
    // read through the reference user has to come before it.
    ScriptedUserInterface* previous = &*ui;
    auto aborting = std::make_unique<AbortingUserInterface>();
    AbortingUserInterface& user = *aborting;
    auto restore = InstallUserInterface(std::move(aborting));
    // The callback is registered before the request, and fires when the request lets events run.
    // Cancelled is therefore set after CheckVersion has cleared it.
    user.ShowWaitAbortable("檢查版本中...", [this] { exchange.CancelRequest(); });
    // This reply would fail the digit check anyway, and the user sees the same message in both
    // cases. The log line and the flag are what distinguish a cancelled check.
    server->Queue(VersionPath, TScriptedReply::Text("<html>busy</html>"));
    EXPECT_EQ(exchange.CheckVersion(), "");
    EXPECT_TRUE(exchange.Cancelled);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].text, "目前無法透過網路檢查最新版次！");
    EXPECT_THAT(Log(), HasSubstr("檢查版本作業被使用者取消."));
    InstallUserInterface(std::move(restore));
    EXPECT_EQ(&UI(), previous);
}

TEST_F(ServerExchange, AFailedVersionRequestShowsTheTransportsMessage) {
    server->Stop();
    EXPECT_EQ(exchange.CheckVersion(), "");
    EXPECT_THAT(Messages(), ElementsAre(NetworkFailureText(CURLE_COULDNT_CONNECT, settings.helpPage,
                                                           settings.systemNotice)));
    // A request that never got a reply shows the transport's own text instead of the version
    // check's, and leaves out the log line used for an unusable reply.
    EXPECT_THAT(Log(), Not(HasSubstr("檢查版本失敗.")));

    ui->messages.clear();
    // A plain http address is rejected for its form, and the message quotes the complete URL with
    // the version path already joined on.
    ServerAddresses.TaxServer = "http://127.0.0.1";
    EXPECT_EQ(exchange.CheckVersion(), "");
    EXPECT_THAT(Messages(),
                ElementsAre("錯誤的 URL 型態，您輸入的 URL 為: \" http://127.0.0.1/zvr/zvrversion10 \" !!"));
}

// Each request has the time limit of its kind from the settings; a server
// that trickles its reply meets it as a network failure with its code.
TEST_F(ServerExchange, ATricklingServerMeetsTheTimeLimitOfTheRequestsKind) {
    const std::string timedOut = NetworkFailureText(CURLE_OPERATION_TIMEDOUT, settings.helpPage, settings.systemNotice);
    const auto slowly = TScriptedReply::Trickled("105,1060518", std::chrono::milliseconds(300));
    // The two limits are set far apart and swapped for the second half, so a timeout shows which
    // one was applied: CheckVersion obeys CheckTimeoutSeconds, PostRequest obeys
    // TransferTimeoutSeconds.
    ServerAddresses.CheckTimeoutSeconds = 1;
    ServerAddresses.TransferTimeoutSeconds = 100;
    server->Queue(VersionPath, slowly);
    EXPECT_EQ(exchange.CheckVersion(), "");
    EXPECT_THAT(Messages(), ElementsAre(timedOut));

    ServerAddresses.CheckTimeoutSeconds = 100;
    ServerAddresses.TransferTimeoutSeconds = 1;
    server->Queue(DownloadPath, slowly);
    // A marker value: a request that fails must leave the caller's string as it was, without a
    // partial reply.
    std::string reply = "untouched";
    try {
        exchange.PostRequest(TaxServerURL(DownloadPath), "a=1", reply);
        ADD_FAILURE() << "no failure";
    } catch (const ENetError& e) {
        EXPECT_EQ(e.Message(), timedOut);
    }
    EXPECT_EQ(reply, "untouched");
}

TEST_F(ServerExchange, AServerWhoseCertificateFailsIsNamedAsSuch) {
    // Replaces the server started by the fixture. The address has to be read again, because
    // TaxServer still holds that of the first one.
    StartServer(certificates.expired);
    ServerAddresses.TaxServer = server->BaseURL();
    EXPECT_EQ(exchange.CheckVersion(), "");
    EXPECT_THAT(Messages(), ElementsAre(CertificateFailureText(CURLE_PEER_FAILED_VERIFICATION, settings.systemNotice)));
}

// CheckHousehold returns 0 when the server accepts, -1 when it sends a negative result code and 1
// when the reply holds no result; -744, for example, becomes -1. The text goes to a message box,
// or to HouseholdCheckLabel when the call comes from the dialog. Result data sent without a
// result_id is still shown, but the return value stays 1.
TEST_F(ServerExchange, TheHouseholdCheckAnswersFromTheServersResultCode) {
    struct Case {
        const char* label;
        TScriptedReply reply;
        bool inDialog;
        int result;
        std::vector<std::string> messages;
        std::vector<std::string> labels;
    };
    const std::string rejection = "\xA4\xE1\xB8\xB9\xBF\xF9\xBB\x7E"; // 戶號錯誤 in CP950
    auto failure = [&](long code) { return NetworkFailureText(code, settings.helpPage, settings.systemNotice); };
    // With an empty body the HTTP status is what gets reported, 500 here, whereas a page that
    // arrives normally but is no reply is reported as -999.
    const TScriptedReply emptyError{TScriptedReply::Kind::Normal, 500, "", "text/html"};
    const Case cases[] = {
        {"accepted", TScriptedReply::Text("result_id=0>result_data=>"), false, 0, {}, {}},
        {"accepted, blanks", TScriptedReply::Text("result_id= 0 >"), true, 0, {}, {}},
        {"rejected", TScriptedReply::Text("result_id=-744>result_data=" + rejection + ">"), false, -1, {"戶號錯誤"}, {}},
        {"rejected in the dialog", TScriptedReply::Text("result_id=-1>result_data=" + rejection + ">"), true, -1,
         {}, {"戶號錯誤"}},
        {"a page that is no reply", TScriptedReply::Text("<html><TITLE>x</TITLE></html>"), false, 1, {failure(-999)}, {}},
        {"HTTP 500, empty", emptyError, false, 1, {failure(500)}, {}},
        {"HTTP 404 page in the dialog", TScriptedReply::ErrorPage(404), true, 1, {}, {failure(404)}},
        {"no result in the dialog", TScriptedReply::Text("result_data=x>"), true, 1, {}, {"x"}},
    };
    std::vector<std::string> labels;
    exchange.HouseholdCheckLabel = [&](const std::string& text) { labels.push_back(text); };
    for (const Case& c : cases) {
        ui->messages.clear();
        labels.clear();
        server->Queue(HouseholdPath, c.reply);
        EXPECT_EQ(exchange.CheckHousehold(c.inDialog), c.result) << c.label;
        // Comparing both lists in every case proves that a text reaches its one destination and
        // not the other as well.
        EXPECT_EQ(Messages(), c.messages) << c.label;
        EXPECT_EQ(labels, c.labels) << c.label;
    }
    const TRecordedRequest r = server->Requests().at(0);
    EXPECT_EQ(r.target, HouseholdPath);
    EXPECT_EQ(r.body, "idn=A123456789&houhldPfn=12345678&certTp=1");
}

// Both answers come without contacting the server: a blank number gives -1, and HouseholdChecked
// gives 0 because an earlier acceptance still counts. Neither shows a message.
TEST_F(ServerExchange, TheHouseholdCheckAsksNothingWithoutANumberOrAfterAnAcceptance) {
    HouseholdNo = "  ";
    EXPECT_EQ(exchange.CheckHousehold(false), -1);
    HouseholdNo = "87654321";
    HouseholdChecked = true;
    EXPECT_EQ(exchange.CheckHousehold(true), 0);
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(ServerExchange, ATypedHouseholdNumberCannotAddFields) {
    // The typed & and = would otherwise begin a second certTp field. Escaped as %26 and %3D they
    // stay inside houhldPfn, and the server reads back the text as typed.
    HouseholdNo = "123&certTp=9%";
    server->Queue(HouseholdPath, TScriptedReply::Text("result_id=0>"));
    EXPECT_EQ(exchange.CheckHousehold(false), 0);
    const TRecordedRequest r = server->Requests().at(0);
    EXPECT_EQ(r.body, "idn=A123456789&houhldPfn=123%26certTp%3D9%25&certTp=1");
    EXPECT_THAT(r.fields, ElementsAre(Pair("idn", "A123456789"), Pair("houhldPfn", "123&certTp=9%"),
                                      Pair("certTp", "1")));
    // FormValue is selective: the plus sign, the blank and the two high bytes pass unchanged,
    // while the carriage return and line feed are escaped.
    EXPECT_EQ(FormValue("A+b \xA4\xA4\r\n"), "A+b \xA4\xA4%0D%0A");
}

// CheckVersion shows a transport failure itself, but CheckHousehold throws it to the caller, even
// when called for the dialog. The notice is appended after "\n\r" and no message box is opened.
TEST_F(ServerExchange, AFailedHouseholdRequestRaisesTheTransportsTextWithTheNotice) {
    server->Stop();
    try {
        exchange.CheckHousehold(true);
        ADD_FAILURE() << "no failure";
    } catch (const ENetError& e) {
        EXPECT_EQ(e.Message(),
                  NetworkFailureText(CURLE_COULDNT_CONNECT, settings.helpPage, settings.systemNotice) +
                      "\n\r" + settings.systemNotice);
    }
    EXPECT_TRUE(ui->messages.empty());
}

} // namespace
