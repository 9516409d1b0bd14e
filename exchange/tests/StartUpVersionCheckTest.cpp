// The main data module's version check through the return-file module and
// the local tax server.
#include "ZVRIOFixture.h"
#include "exchange/ServerAddresses.h"
#include "tools/taxserver/LocalTaxServer.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

// Runs against a loopback server. The global server addresses are changed for one test at a time
// and put back by the destructor.
class StartUpVersionCheck : public ZVRIOFixture {
protected:
    StartUpVersionCheck()
        : certificates(MakeTestCertificates(program / "pki")), server(certificates.server),
          savedAddresses(ServerAddresses) {
        ::unsetenv("https_proxy");
        ::unsetenv("HTTPS_PROXY");
        // libcurl honours the proxy variables cleared above, so one set on the machine could
        // divert these requests. The addresses are changed only after savedAddresses has copied
        // them.
        ServerAddresses.TaxServer = server.BaseURL();
        ServerAddresses.ExtraCAFile = certificates.caFile.string();
    }
    ~StartUpVersionCheck() override { ServerAddresses = savedAddresses; }

    // Must stay declared before server: members are built in this order, and server takes its
    // identity from certificates.
    TTestCertificates certificates;
    TLocalTaxServer server;
    TServerAddresses savedAddresses;
};

// The program under test carries no version record, so it counts as 0.00.
TEST_F(StartUpVersionCheck, TheServersVersionReachesTheUser) {
    ui->messages.clear();
    server.Queue(VersionPath, TScriptedReply::Text("105,1060518"));
    EXPECT_FALSE(module->CheckVersion());
    EXPECT_THAT(Messages(), ElementsAre("最新版本為1.05版"));

    ui->messages.clear();
    // Empty fields give no version to compare, so the user gets the general error text, and the
    // check still does not cancel.
    server.Queue(VersionPath, TScriptedReply::Text(",,"));
    EXPECT_FALSE(module->CheckVersion());
    EXPECT_THAT(Messages(), ElementsAre(GetMessageText("Error_IO_CheckVersion")));
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_FALSE(io->Cancelled);
}

TEST_F(StartUpVersionCheck, TheModuleReadsTheServerAddressesFromTheSettings) {
    module->WriteSetting("TaxServerURL", server.BaseURL());
    module->WriteSetting("TaxServerCAFile", certificates.caFile.string());
    // Resetting the global first means the addresses checked below can come only from the
    // settings; the help page, not stored here, keeps its default.
    ServerAddresses = TServerAddresses();
    TdmZVRIO second(*module, *older);
    EXPECT_EQ(ServerAddresses.TaxServer, server.BaseURL());
    EXPECT_EQ(ServerAddresses.ExtraCAFile, certificates.caFile.string());
    EXPECT_EQ(ServerAddresses.ConnectionHelpPage, TServerAddresses().ConnectionHelpPage);

    server.Queue(VersionPath, TScriptedReply::Text("105,1060518"));
    EXPECT_EQ(second.CheckVersion(), "105,1060518");
}

} // namespace
