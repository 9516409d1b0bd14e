/*
 * Feeds named settings to LoadServerAddresses and checks what lands in the global ServerAddresses
 * and in the helpers that build URLs from it. The fixture's Load answers the loader's lookups from
 * a map. Each Load starts again from the defaults rather than from the previous values, which the
 * later loads within one test rely on. Because the addresses are shared by the whole process, the
 * fixture keeps a copy and puts it back afterwards.
 */
#include "exchange/ServerAddresses.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class ServerAddressSettings : public ::testing::Test {
protected:
    ~ServerAddressSettings() override { ServerAddresses = saved; }
    void Load(std::map<std::string, std::string> values) {
        // operator[] yields an empty string for a name the test left out, so an absent setting and
        // an empty one look alike to the loader.
        LoadServerAddresses([&](const std::string& name) { return values[name]; });
    }
    // Copied while the fixture is constructed, before any Load, so it holds the values to restore.
    TServerAddresses saved = ServerAddresses;
};

TEST_F(ServerAddressSettings, SetValuesReplaceTheDefaultsAndBlankOnesKeepThem) {
    const TServerAddresses defaults;
    Load({{"TaxServerURL", " https://127.0.0.1:8443/ "},
          {"ConnectionHelpURL", "https://help.tw/tls"},
          {"TaxServerCAFile", "/etc/zvr/ca.pem"},
          {"TaxWebSiteURL", "https://www.tax.test/"},
          {"FilingSiteURL", "https://filing.tax.test"},
          {"ServiceHostURL", "https://svc.tax.test//"},
          {"CitizenCAURL", "https://ca.test"},
          {"HealthCardServiceURL", "https://card.test"}});
    EXPECT_EQ(ServerAddresses.TaxServer, "https://127.0.0.1:8443/");
    EXPECT_EQ(ServerAddresses.UpdateServer, "https://127.0.0.1:8443/"); // unset: the tax server's
    EXPECT_EQ(ServerAddresses.ConnectionHelpPage, "https://help.tw/tls");
    EXPECT_EQ(ServerAddresses.ExtraCAFile, "/etc/zvr/ca.pem");
    // The stored address keeps its trailing slash, yet the joined URL has just one at the seam.
    EXPECT_EQ(TaxServerURL("/zvr/zvrversion10"), "https://127.0.0.1:8443/zvr/zvrversion10");
    EXPECT_EQ(TaxWebPage("/info_qa.html?id=1"), "https://www.tax.test/info_qa.html?id=1");
    EXPECT_EQ(ServerAddresses.FilingSite, "https://filing.tax.test");
    EXPECT_EQ(ServiceHostAddress(), "https://svc.tax.test");
    EXPECT_EQ(ServerAddresses.CitizenCertAuthority, "https://ca.test");
    EXPECT_EQ(ServerAddresses.HealthCardService, "https://card.test");

    Load({{"TaxServerURL", "  "}});
    EXPECT_EQ(ServerAddresses.TaxServer, defaults.TaxServer);
    EXPECT_EQ(ServerAddresses.ConnectionHelpPage, defaults.ConnectionHelpPage);
    EXPECT_EQ(ServerAddresses.ExtraCAFile, "");
    EXPECT_EQ(ServerAddresses.TaxWebSite, defaults.TaxWebSite);
    EXPECT_EQ(ServerAddresses.FilingSite, defaults.FilingSite);
    EXPECT_EQ(ServerAddresses.ServiceHost, defaults.ServiceHost);
    EXPECT_EQ(ServerAddresses.HealthCardService, defaults.HealthCardService);
    EXPECT_EQ(TaxServerURL("/zvr/zvr_houhld"), defaults.TaxServer + "/zvr/zvr_houhld");
    EXPECT_EQ(defaults.TaxServer.rfind("https://", 0), 0u);

    Load({{"TaxServerURL", "https://127.0.0.1:8443"}, {"UpdateServerURL", "https://update.tax.test:9443"}});
    EXPECT_EQ(ServerAddresses.UpdateServer, "https://update.tax.test:9443");
}

TEST_F(ServerAddressSettings, TheTimeLimitsAreWholeSecondsAboveZero) {
    const TServerAddresses defaults;
    EXPECT_EQ(defaults.TransferTimeoutSeconds, 120);
    EXPECT_EQ(defaults.CheckTimeoutSeconds, 30);
    Load({{"TransferTimeoutSeconds", " 300 "}, {"CheckTimeoutSeconds", "5"}});
    EXPECT_EQ(ServerAddresses.TransferTimeoutSeconds, 300);
    EXPECT_EQ(ServerAddresses.CheckTimeoutSeconds, 5);
    // The first bad value follows a load of 300 and 5, so 120 and 30 show a return to the
    // defaults. "12s" is refused whole, not read as 12.
    for (const char* bad : {"", "0", "-5", "12s", "abc"}) {
        Load({{"TransferTimeoutSeconds", bad}, {"CheckTimeoutSeconds", bad}});
        EXPECT_EQ(ServerAddresses.TransferTimeoutSeconds, 120) << bad;
        EXPECT_EQ(ServerAddresses.CheckTimeoutSeconds, 30) << bad;
    }
}

} // namespace
