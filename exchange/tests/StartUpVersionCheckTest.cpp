// The main data module's version check over the real exchange and the local
// tax server.
#include "exchange/ServerAddresses.h"
#include "exchange/ZVRServerExchange.h"
#include "returndata/tests/ModuleFixture.h"
#include "tools/taxserver/LocalTaxServer.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

// The return-file module's services with the real version check.
class ServerOnlyReturnFileModule : public TZVRIOServices, public TZVRServerExchange {
public:
    bool SaveFile(const std::string&, bool) override { return false; }
    bool LoadFile(const std::string&) override { return false; }
    int ReadFileYear(const std::string&) override { return 0; }
    bool ImportFile(const std::string&) override { return false; }
    std::string CheckVersion() override { return TZVRServerExchange::CheckVersion(); }
};

class StartUpVersionCheck : public ModuleFixture {
protected:
    StartUpVersionCheck()
        : certificates(MakeTestCertificates(program / "pki")), server(certificates.server),
          savedAddresses(ServerAddresses) {
        ::unsetenv("https_proxy");
        ::unsetenv("HTTPS_PROXY");
        ServerAddresses.TaxServer = server.BaseURL();
        ServerAddresses.ExtraCAFile = certificates.caFile.string();
        CreateModule();
        module->ZVRIO = &io;
    }
    ~StartUpVersionCheck() override { ServerAddresses = savedAddresses; }

    TTestCertificates certificates;
    TLocalTaxServer server;
    TServerAddresses savedAddresses;
    ServerOnlyReturnFileModule io;
};

// The program under test carries no version record, so it counts as 0.00.
TEST_F(StartUpVersionCheck, TheServersVersionReachesTheUser) {
    ui->messages.clear();
    server.Queue(VersionPath, TScriptedReply::Text("105,1060518"));
    EXPECT_FALSE(module->CheckVersion());
    EXPECT_THAT(Messages(), ElementsAre("最新版本為1.05版"));

    ui->messages.clear();
    server.Queue(VersionPath, TScriptedReply::Text(",,"));
    EXPECT_FALSE(module->CheckVersion());
    EXPECT_THAT(Messages(), ElementsAre("Error_IO_CheckVersion"));
    EXPECT_EQ(server.Requests().size(), 2u);
}

} // namespace
