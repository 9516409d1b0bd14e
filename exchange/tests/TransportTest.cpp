/*
 * Drives PostToServer over loopback connections and checks what goes out on the wire, what comes
 * back, and the exception, text and log line of a failure. A typical test starts the local server,
 * queues a scripted reply before the post that consumes it, posts with the fixture's settings and
 * then reads the requests the server recorded. Failures are told apart by how far the request got:
 * a refused scheme, a target refused before connecting, a failed transfer, or a reply lost after
 * the whole request went out.
 */
#include "ExchangeFixture.h"
#include "tools/taxserver/LoopbackSocket.h"
#include "tools/taxserver/RawRequestCapture.h"
#include "tools/taxserver/RecordingProxy.h"

#include <gmock/gmock.h>

#include <curl/curl.h>

#include <functional>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;

class Transport : public ExchangeFixture {
protected:
    // The text and log line of a failed transfer with the code.
    void ExpectTransferFailure(const std::string& url, long code) {
        try {
            PostToServer(url, "", settings);
            ADD_FAILURE() << "no failure for " << url;
        } catch (const ENetError& e) {
            // A failed certificate check has its own wording, without the help page; the other
            // codes share the network text. The expected text comes from the formatting functions,
            // whose literal wording is checked in a test of its own further down.
            EXPECT_EQ(e.Message(), code == CURLE_PEER_FAILED_VERIFICATION
                                       ? CertificateFailureText(code, settings.systemNotice)
                                       : NetworkFailureText(code, settings.helpPage, settings.systemNotice));
        }
        // The log line is the same for both wordings and carries the bare libcurl code, so a
        // timeout ends in (28).
        EXPECT_THAT(Log(), HasSubstr("資料傳輸錯誤,請確認網路連線狀態！(" + std::to_string(code) + ")"));
    }
    // For a URL that is turned down before a connection is tried: the text names the failed step,
    // has no libcurl code, and stands unchanged in both the exception and the log.
    void ExpectStepFailure(const std::string& url, const std::string& text) {
        try {
            PostToServer(url, "", settings);
            ADD_FAILURE() << "no failure for " << url;
        } catch (const ENetError& e) {
            EXPECT_EQ(e.Message(), text);
        }
        EXPECT_THAT(Log(), HasSubstr(text));
    }
};

TEST_F(Transport, PostsTheBodyAsTheOldClientDidAndHandsTheReplyBackByteForByte) {
    StartServer();
    // The length is given because the reply contains a NUL byte; built from the literal alone, the
    // string would end there.
    const std::string reply("result_id=0>\r\n\0\xA4\xA4\xA4\xE5 \xFF>", 20);
    const std::string body = "idn=A123456789&houhldPfn=12345678&certTp=1&seal=ab%2B%2Fcd%3D+x";
    for (const char* scheme : {"https://", "HTTPS://", "HtTpS://"}) {
        server->Queue(HouseholdPath, TScriptedReply::Text(reply));
        std::string url = scheme + server->BaseURL().substr(8) + HouseholdPath;
        EXPECT_EQ(PostToServer(url, body, settings), reply) << scheme;
    }
    std::vector<TRecordedRequest> requests = server->Requests();
    ASSERT_EQ(requests.size(), 3u);
    const TRecordedRequest& r = requests.back();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, HouseholdPath);
    EXPECT_EQ(r.version, "HTTP/1.0");
    EXPECT_EQ(r.agent, "HTTPClientLink");
    EXPECT_THAT(r.Header("Content-Type"), ElementsAre("application/x-www-form-urlencoded"));
    // libcurl adds an Accept header to a request unless told not to, so its absence has to be
    // checked.
    EXPECT_THAT(r.Header("Accept"), IsEmpty());
    EXPECT_THAT(r.Header("Content-Length"), ElementsAre(std::to_string(body.size())));
    EXPECT_EQ(r.body, body);
    // Only the percent escapes are decoded: ab%2B%2Fcd%3D+x becomes ab+/cd=+x. The bare plus stays
    // a plus and does not turn into a blank.
    EXPECT_THAT(r.fields, ElementsAre(Pair("idn", "A123456789"), Pair("houhldPfn", "12345678"),
                                      Pair("certTp", "1"), Pair("seal", "ab+/cd=+x")));
    EXPECT_EQ(Log(), "") << "a request that worked writes no log line";
}

TEST_F(Transport, TheRequestIsSpelledAsTheServerExpectsIt) {
    // The capture keeps the request as raw bytes, which pins header order and spacing that a
    // parsed request would hide, such as the missing blank after "Content-Type:". The reply has no
    // Content-Length, so its body ends where the connection closes.
    TRawRequestCapture capture(certificates.server, "HTTP/1.0 200 OK\r\n\r\nresult_id=0>");
    const std::string host = "127.0.0.1:" + std::to_string(capture.Port());
    EXPECT_EQ(PostToServer("https://" + host + "/zvr/zvr_houhld", "idn=A1&certTp=1", settings),
              "result_id=0>");
    // The length counts the body alone: idn=A1 is 6 bytes, the ampersand 1 and certTp=1 8, which
    // makes 15.
    EXPECT_EQ(capture.Request(), "POST /zvr/zvr_houhld HTTP/1.0\r\n"
                                 "Host: " +
                                     host +
                                     "\r\n"
                                     "User-Agent: HTTPClientLink\r\n"
                                     "Content-Type:application/x-www-form-urlencoded\r\n"
                                     "Content-Length: 15\r\n"
                                     "\r\n"
                                     "idn=A1&certTp=1");
}

TEST_F(Transport, AnEmptyBodyIsAPostWithTheHeaderAndNoBody) {
    StartServer().Queue(VersionPath, TScriptedReply::Text("105,1060518"));
    EXPECT_EQ(PostToServer(URL(VersionPath), "", settings), "105,1060518");
    const TRecordedRequest r = server->Requests().at(0);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.body, "");
    EXPECT_THAT(r.Header("Content-Type"), ElementsAre("application/x-www-form-urlencoded"));
    EXPECT_THAT(r.Header("Content-Length"), ElementsAre("0"));
}

TEST_F(Transport, OtherSchemesRaiseTheURLTextWithoutALogLine) {
    // HTTPX shares its first four letters with the accepted scheme, and the empty string has no
    // scheme at all; both must be refused like the plain http and ftp addresses.
    for (const std::string url :
         {"http://127.0.0.1/zvr/zvrversion10", "ftp://127.0.0.1/zvr", "HTTPX://a/b", ""}) {
        try {
            PostToServer(url, "", settings);
            ADD_FAILURE() << url;
        } catch (const ENetError&) {
            // Handled apart from the wider Exception, because a wrong scheme is a mistake in the
            // URL and must not be reported as a network failure.
            ADD_FAILURE() << "ENetError for " << url;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "錯誤的 URL 型態，您輸入的 URL 為: \" " + url + " \" !!");
        }
    }
    EXPECT_EQ(Log(), "");
}

TEST_F(Transport, ABackslashBeforeTheFirstSlashSplitsHostAndPath) {
    struct Case {
        const char* url;
        const char* host;
        const char* path;
    };
    // The first slash or backslash after the scheme ends the host and stays as the first character
    // of the path. A later one of the other kind is ordinary path text, so h.tw/zvr\a keeps its
    // backslash. Without any separator both parts come back empty, even though a host was given.
    for (const Case& c :
         {Case{"https://h.tw/zvr/a", "h.tw", "/zvr/a"}, Case{"https://h.tw\\zvr/a", "h.tw", "\\zvr/a"},
          Case{"https://h.tw/zvr\\a", "h.tw", "/zvr\\a"}, Case{"https://h.tw\\zvr", "h.tw", "\\zvr"},
          Case{"https://h.tw:8443/", "h.tw:8443", "/"}, Case{"https://h.tw", "", ""}}) {
        TServerTarget target = SplitServerURL(c.url);
        EXPECT_EQ(target.host, c.host) << c.url;
        EXPECT_EQ(target.path, c.path) << c.url;
    }

    StartServer();
    // No reply is queued for this target, so the server answers with its default text. The
    // recorded target shows that the backslashes are sent as they are, not turned into slashes.
    EXPECT_EQ(PostToServer(server->BaseURL() + "\\zvr\\zvrversion10", "", settings), "not served");
    EXPECT_EQ(server->Requests().at(0).target, "\\zvr\\zvrversion10");
}

TEST_F(Transport, ATargetWithoutHostOrThatLibcurlRefusesFailsAtItsStep) {
    // No path means that the split yields no host either, so this fails at the same step as the
    // empty host on the next line. The later three do split, but are refused as URLs: for user
    // information, a blank in the path, and a port above 65535.
    ExpectStepFailure("https://127.0.0.1", "關聯目標地址或者域名以及服務IP錯誤！");
    ExpectStepFailure("https:///zvr/zvrversion10", "關聯目標地址或者域名以及服務IP錯誤！");
    ExpectStepFailure("https://user@127.0.0.1/zvr/zvrversion10", "關聯要下載的內容名字錯誤！");
    ExpectStepFailure("https://127.0.0.1/zvr/a b", "關聯要下載的內容名字錯誤！");
    ExpectStepFailure("https://127.0.0.1:99999/zvr/zvrversion10", "關聯要下載的內容名字錯誤！");
}

TEST_F(Transport, AnHttpErrorPageIsTheReply) {
    StartServer().Queue(DownloadPath, TScriptedReply::ErrorPage(500));
    // The HTTP status raises nothing: the caller receives the page of a 500 like any other reply
    // and has to judge it by its content.
    EXPECT_EQ(PostToServer(URL(DownloadPath), "a=1", settings), TScriptedReply::ErrorPage(500).body);
}

TEST_F(Transport, CertificatesAreVerifiedWithTheirHostName) {
    // The server is started anew for each certificate, and the URL is asked for again after each
    // start.
    StartServer(certificates.otherHost);
    ExpectTransferFailure(URL(VersionPath), CURLE_PEER_FAILED_VERIFICATION);
    StartServer(certificates.expired);
    ExpectTransferFailure(URL(VersionPath), CURLE_PEER_FAILED_VERIFICATION);
    StartServer(certificates.server);
    settings.extraCAFile.clear(); // the system's CAs alone do not know the test CA
    ExpectTransferFailure(URL(VersionPath), CURLE_PEER_FAILED_VERIFICATION);
    // A CA file that cannot be read is a different libcurl error from a failed check, so the
    // helper expects the network text here.
    settings.extraCAFile = folder.Path("missing.crt");
    ExpectTransferFailure(URL(VersionPath), CURLE_SSL_CACERT_BADFILE);
    // The handshake fails before the request is written, so the form data does not reach a server
    // that could not be verified.
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(Transport, TheFailureTextEndsWithLineFeedCarriageReturnAndTheSystemNotice) {
    // The help page stands inside the network text and the code just before the line break. The
    // certificate text takes no help page.
    EXPECT_EQ(
        NetworkFailureText(7, "https://h/t", "NOTICE"),
        "網路連線失敗，請確認您的網路設定，是否設有防火牆或被防毒軟體阻擋，或確認您的傳輸加密設定是否為TLS，"
        "細節說明請見報稅網站https://h/t，或洽貴單位資訊人員！(錯誤代碼：7)\n\rNOTICE");
    // A certificate that fails is no fault of the network, and the text says so.
    EXPECT_EQ(CertificateFailureText(60, "NOTICE"),
              "無法驗證報稅主機之憑證，連線已中止：可能是電腦的日期時間不正確，或連線被其他程式或網路設備攔截，"
              "請確認後再試，或洽貴單位資訊人員！(錯誤代碼：60)\n\rNOTICE");
}

// A server that keeps sending a byte now and then never falls under the
// low-speed limit; the request's own time limit ends it.
TEST_F(Transport, ATricklingReplyEndsAtTheRequestsTimeLimit) {
    StartServer();
    // Eleven characters with 300 ms between them need about three seconds, well over the
    // one-second limit set next.
    server->Queue(VersionPath, TScriptedReply::Trickled("105,1060518", std::chrono::milliseconds(300)));
    settings.timeoutSeconds = 1;
    ExpectTransferFailure(URL(VersionPath), CURLE_OPERATION_TIMEDOUT);
    settings.timeoutSeconds = 0; // no limit: the whole reply comes
    // The server may still be trickling the first reply; a busy machine must
    // not turn that wait into a stall.
    TransportLimits.lowSpeedSeconds = 30;
    server->Queue(VersionPath, TScriptedReply::Trickled("105", std::chrono::milliseconds(50)));
    EXPECT_EQ(PostToServer(URL(VersionPath), "", settings), "105");
}

TEST_F(Transport, StalledCutRefusedAndOversizedRepliesAreNetworkFailures) {
    StartServer();
    server->Queue(VersionPath, TScriptedReply::Stalled());
    ExpectTransferFailure(URL(VersionPath), CURLE_OPERATION_TIMEDOUT);
    server->Queue(VersionPath, TScriptedReply::CutShort("result_id=0>result_data=AAAA"));
    ExpectTransferFailure(URL(VersionPath), CURLE_PARTIAL_FILE);
    // The limit is inclusive: 11 bytes fail against a limit of 10, and the same 11 bytes pass once
    // the limit is 11.
    TransportLimits.maxReplyBytes = 10;
    server->Queue(VersionPath, TScriptedReply::Text(std::string(11, 'x')));
    ExpectTransferFailure(URL(VersionPath), CURLE_FILESIZE_EXCEEDED);
    TransportLimits.maxReplyBytes = 11;
    server->Queue(VersionPath, TScriptedReply::Text(std::string(11, 'x')));
    EXPECT_EQ(PostToServer(URL(VersionPath), "", settings), std::string(11, 'x'));

    // The URL is taken while the server still runs; after Stop nothing listens on that port and
    // the connection is refused.
    const std::string url = URL(VersionPath);
    server->Stop();
    ExpectTransferFailure(url, CURLE_COULDNT_CONNECT);
}

// Once the whole request is out, a missing or cut reply leaves open what the
// server did with it; a failure before that point is a plain network failure.
TEST_F(Transport, AFailureAfterTheWholeRequestWentOutIsAnUnknownResult) {
    StartServer();
    // As large as the local server takes a form body (8 KiB).
    const std::string body = "idn=A123456789&seal=" + std::string(8000, 'A');
    // Accepts connections but never speaks TLS: the request never goes out.
    const TLoopbackListener silent = ListenOnLoopback("silent listener");
    settings.timeoutSeconds = 2;
    struct Case {
        const char* label;
        std::function<std::string()> arrange; // the URL to post to
        // Negative where no particular libcurl code is expected; then only the type of the
        // exception is checked.
        long code;
        bool afterSend;
    };
    const Case cases[] = {
        {"closed after reading the request",
         [&] {
             server->Queue(UploadPath, TScriptedReply::HungUp());
             return URL(UploadPath);
         },
         -1, true},
        {"no reply within the time limit",
         [&] {
             server->Queue(UploadPath, TScriptedReply::Stalled());
             return URL(UploadPath);
         },
         CURLE_OPERATION_TIMEDOUT, true},
        {"reply cut short",
         [&] {
             server->Queue(UploadPath, TScriptedReply::CutShort("result_id=0>result_data=PFN="));
             return URL(UploadPath);
         },
         CURLE_PARTIAL_FILE, true},
        {"no TLS handshake within the time limit",
         [&] { return "https://127.0.0.1:" + std::to_string(silent.port) + UploadPath; },
         CURLE_OPERATION_TIMEDOUT, false},
        {"connection refused",
         [&] {
             // Opening a listener and closing it again yields a port number that was free a moment
             // ago, so connecting to it is refused.
             const TLoopbackListener closed = ListenOnLoopback("closed listener");
             ::close(closed.fd);
             return "https://127.0.0.1:" + std::to_string(closed.port) + UploadPath;
         },
         CURLE_COULDNT_CONNECT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case is arranged just before its own post, so a queued reply cannot be used up by
        // another case.
        const std::string url = c.arrange();
        const size_t requestsBefore = server->Requests().size();
        try {
            PostToServer(url, body, settings);
            ADD_FAILURE() << "no failure";
        } catch (const ENetNoReply& e) {
            EXPECT_TRUE(c.afterSend) << e.Message();
            if (c.code >= 0) {
                EXPECT_THAT(e.Message(), HasSubstr("(錯誤代碼：" + std::to_string(c.code) + ")"));
            }
        } catch (const ENetError& e) {
            EXPECT_FALSE(c.afterSend) << e.Message();
            EXPECT_EQ(e.Message(), NetworkFailureText(c.code, settings.helpPage, settings.systemNotice));
        }
        const std::vector<TRecordedRequest> requests = server->Requests();
        if (c.afterSend) {
            // Exactly one more request: a client that quietly posted the form again after losing
            // the reply would be caught here. The assertion also keeps back() off an empty list.
            ASSERT_EQ(requests.size(), requestsBefore + 1);
            EXPECT_EQ(requests.back().body, body) << "the server read the whole request";
        }
    }
    ::close(silent.fd);
}

TEST_F(Transport, TheProxyOfTheSettingsCarriesTheTunnelWhenHostAndPortAreSet) {
    StartServer();
    TRecordingProxy proxy;
    settings.proxyHost = "127.0.0.1";
    settings.proxyPort = std::to_string(proxy.Port());
    server->Queue(VersionPath, TScriptedReply::Text("105,1060518"));
    EXPECT_EQ(PostToServer(URL(VersionPath), "", settings), "105,1060518");
    // The proxy sees only the CONNECT line with host and port. The path and the form travel inside
    // the TLS tunnel and stay hidden from it.
    EXPECT_THAT(proxy.RequestLines(),
                ElementsAre("CONNECT 127.0.0.1:" + std::to_string(server->Port()) + " HTTP/1.1"));

    settings.proxyPort.clear(); // a host alone is no proxy
    server->Queue(VersionPath, TScriptedReply::Text("105,1060518"));
    EXPECT_EQ(PostToServer(URL(VersionPath), "", settings), "105,1060518");
    // Still the one line of the first post, while the server has both requests: the second went
    // there directly.
    EXPECT_EQ(proxy.RequestLines().size(), 1u);
    EXPECT_EQ(server->Requests().size(), 2u);
}

} // namespace
