#include "updater/update/HTTPGets.h"
#include "updater/update/tests/UpdateFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

class HTTPGetTest : public ::testing::Test {
protected:
    HTTPGetTest() {
        get.WaitThread = true;
        get.Settings.CAFile = UpdateTestCertificates().caFile.string();
        get.OnDoneFile = [this](const std::string& file, int64_t size) { events.push_back("file " + file + " " + std::to_string(size)); };
        get.OnDoneString = [this](const std::string& body) { events.push_back("text " + body); };
        get.OnError = [this](const std::string& text) { events.push_back("error " + text); };
    }
    std::string URL(const std::string& path) const { return server.BaseURL() + path; }

    TUpdateSandbox sandbox;
    ScopedScriptedUserInterface ui;
    TLocalTaxServer server{UpdateTestCertificates().server};
    THTTPGet get;
    std::vector<std::string> events;
};

TEST_F(HTTPGetTest, StatusOtherThan200GivesTheStatusText) {
    const std::vector<std::pair<int, std::string>> cases = {
        {404, "404( 找不到網頁！)"},
        {403, "403( 無法取得主機回應！)"},
        {401, "401( 未授權的請求訊息！)"},
        {500, "500( 伺服器內部發生錯誤！)"},
    };
    for (const auto& [status, text] : cases) {
        events.clear();
        server.Queue("/files/page", TScriptedReply::ErrorPage(status));
        get.Settings.URL = URL("/files/page");
        get.GetString();
        EXPECT_EQ(events, std::vector<std::string>{"error " + text});
        EXPECT_FALSE(get.Succeeded());
    }
}

TEST_F(HTTPGetTest, FileComesInChunksWithProgressBeforeItsEvent) {
    const std::string bytes(5000, 'z');
    server.Queue("/files/a.bin", TScriptedReply::Binary(bytes));
    std::vector<std::pair<int64_t, int64_t>> progress;
    get.OnProgress = [&](int64_t total, int64_t readed) { progress.emplace_back(total, readed); };
    get.Settings.BinaryData = true;
    get.Settings.URL = URL("/files/a.bin");
    get.Settings.FileName = sandbox.ProgramDir() + "a.bin";
    get.GetFile();
    // WaitThread: the event has run when GetFile returns.
    EXPECT_EQ(events, std::vector<std::string>{"file " + sandbox.ProgramDir() + "a.bin 5000"});
    EXPECT_EQ(sandbox.FileText("a.bin"), bytes);
    ASSERT_FALSE(progress.empty());
    int64_t last = 0;
    for (const auto& [total, readed] : progress) {
        EXPECT_EQ(total, 5000);
        EXPECT_GT(readed, last);
        EXPECT_LE(readed - last, 1281);
        last = readed;
    }
    EXPECT_EQ(last, 5000);
    EXPECT_GT(ui->pendingEventRuns, 0);
    const TRecordedRequest request = server.Requests().back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.version, "HTTP/1.0");
    EXPECT_EQ(request.agent, "HTTPGet");
    EXPECT_EQ(request.Header("Accept"), std::vector<std::string>{"*/*"});
}

TEST_F(HTTPGetTest, BinaryBodyWithoutLengthFailsWithoutAFileAndTextTakesIt) {
    server.Queue("/files/nolength", TScriptedReply::WithoutLength("no length given"));
    get.Settings.BinaryData = true;
    get.Settings.URL = URL("/files/nolength");
    get.Settings.FileName = sandbox.ProgramDir() + "nolength";
    get.GetFile();
    EXPECT_EQ(events, std::vector<std::string>{"error "});
    EXPECT_FALSE(fs::exists(sandbox.ProgramDir() + "nolength"));

    events.clear();
    server.Queue("/files/nolength", TScriptedReply::WithoutLength("no length given"));
    get.Settings.BinaryData = false;
    get.GetString();
    EXPECT_EQ(events, std::vector<std::string>{"text no length given"});
}

TEST_F(HTTPGetTest, SecondStartWhileRunningIsIgnored) {
    server.Queue("/files/slow", TScriptedReply::SlowBody(std::string(8 * 1024, 's')));
    get.WaitThread = false;
    get.Settings.BinaryData = true;
    get.Settings.URL = URL("/files/slow");
    get.Settings.FileName = sandbox.ProgramDir() + "slow";
    get.GetFile();
    EXPECT_TRUE(get.Running());
    get.GetFile();
    get.GetString();
    while (get.Running())
        get.ProcessEvents();
    EXPECT_EQ(events, std::vector<std::string>{"file " + sandbox.ProgramDir() + "slow 8192"});
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HTTPGetTest, AbortEndsTheRequestWithAnError) {
    server.Queue("/files/slow", TScriptedReply::SlowBody(std::string(64 * 1024, 's')));
    get.Settings.BinaryData = true;
    get.Settings.URL = URL("/files/slow");
    get.Settings.FileName = sandbox.ProgramDir() + "slow";
    get.OnProgress = [this](int64_t, int64_t readed) {
        if (readed >= 2048)
            get.Abort();
    };
    get.GetFile();
    EXPECT_EQ(events, std::vector<std::string>{"error "});
    EXPECT_FALSE(get.Succeeded());
}

TEST_F(HTTPGetTest, PostSendsTheFormHeaderAndTheExactBody) {
    server.Queue("/files/post", TScriptedReply::Text("posted"));
    get.Settings.URL = URL("/files/post?keep=a%2Fb");
    get.Settings.PostQuery = "ver=105&name=%E7%8E%8B+x";
    get.GetString();
    EXPECT_EQ(events, std::vector<std::string>{"text posted"});
    const TRecordedRequest request = server.Requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/files/post?keep=a%2Fb");
    EXPECT_EQ(request.Header("Content-Type"), std::vector<std::string>{"application/x-www-form-urlencoded"});
    EXPECT_EQ(request.body, "ver=105&name=%E7%8E%8B+x");
}

TEST_F(HTTPGetTest, UntrustedCertificatesFail) {
    server.Queue("/files/a", TScriptedReply::Text("secret"));
    get.Settings.URL = URL("/files/a");
    get.Settings.CAFile.clear(); // the system's certificates only
    get.GetString();
    EXPECT_EQ(events, std::vector<std::string>{"error "});

    events.clear();
    TLocalTaxServer other(UpdateTestCertificates().otherHost);
    other.Queue("/files/a", TScriptedReply::Text("secret"));
    get.Settings.CAFile = UpdateTestCertificates().caFile.string();
    get.Settings.URL = other.BaseURL() + "/files/a";
    get.GetString();
    EXPECT_EQ(events, std::vector<std::string>{"error "}); // the name does not match
}

} // namespace
