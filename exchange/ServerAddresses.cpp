/*
 * Fills the global ServerAddresses from the program's settings and builds request and page
 * addresses from it. LoadServerAddresses replaces every value at once, using the built-in default
 * where a setting is blank. The address functions read the global at each call, so a later load
 * takes effect with the next address built.
 */
#include "exchange/ServerAddresses.h"

#include "recordmodel/RecordText.h"

#include <charconv>

// Holds the built-in defaults until LoadServerAddresses has run.
TServerAddresses ServerAddresses;

void LoadServerAddresses(const std::function<std::string(const std::string&)>& readSetting) {
    // Fallbacks come from a fresh object and not from the global, so loading again after a setting
    // was blanked returns to the default and not to the earlier value.
    TServerAddresses defaults;
    auto take = [&](const char* name, const std::string& fallback) {
        std::string value(TrimBlanks(readSetting(name)));
        return value.empty() ? fallback : value;
    };
    ServerAddresses.TaxServer = take(TaxServerSetting, defaults.TaxServer);
    // Must follow the TaxServer line, since an unset update server takes the tax server's address
    // just loaded.
    ServerAddresses.UpdateServer = take(UpdateServerSetting, ServerAddresses.TaxServer);
    ServerAddresses.ConnectionHelpPage = take(ConnectionHelpSetting, defaults.ConnectionHelpPage);
    ServerAddresses.ExtraCAFile = take(ExtraCAFileSetting, defaults.ExtraCAFile);
    ServerAddresses.ServerCertFile = take(ServerCertFileSetting, defaults.ServerCertFile);
    ServerAddresses.TaxWebSite = take(TaxWebSiteSetting, defaults.TaxWebSite);
    ServerAddresses.FilingSite = take(FilingSiteSetting, defaults.FilingSite);
    ServerAddresses.ServiceHost = take(ServiceHostSetting, defaults.ServiceHost);
    ServerAddresses.DeductionQueryPage = take(DeductionQuerySetting, defaults.DeductionQueryPage);
    ServerAddresses.CitizenCertAuthority = take(CitizenCertAuthoritySetting, defaults.CitizenCertAuthority);
    ServerAddresses.HealthCardService = take(HealthCardServiceSetting, defaults.HealthCardService);
    ServerAddresses.NoticeSubscribePage = take(NoticeSubscribeSetting, defaults.NoticeSubscribePage);
    ServerAddresses.CitizenPortalPage = take(CitizenPortalSetting, defaults.CitizenPortalPage);
    ServerAddresses.NoticeTutorialPage = take(NoticeTutorialSetting, defaults.NoticeTutorialPage);
    auto seconds = [&](const char* name, long fallback) {
        const std::string value = take(name, "");
        long number = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        // The whole text must be a number: "30" is taken, while "30s", "0", "-5", a blank and a
        // number too large for long keep the default.
        return error == std::errc() && end == value.data() + value.size() && number > 0 ? number : fallback;
    };
    ServerAddresses.TransferTimeoutSeconds = seconds(TransferTimeoutSetting, defaults.TransferTimeoutSeconds);
    ServerAddresses.CheckTimeoutSeconds = seconds(CheckTimeoutSetting, defaults.CheckTimeoutSeconds);
    ServerAddresses.PaymentHost = take(PaymentHostSetting, defaults.PaymentHost);
    ServerAddresses.PaymentSite = take(PaymentSiteSetting, defaults.PaymentSite);
    ServerAddresses.TaxPortal = take(TaxPortalSetting, defaults.TaxPortal);
}

namespace {

// A base setting may end in one or more slashes; all are removed, so a path that begins with "/"
// joins with exactly one.
std::string WithoutTrailingSlashes(std::string_view base) {
    while (!base.empty() && base.back() == '/')
        base.remove_suffix(1);
    return std::string(base);
}

} // namespace

std::string PaymentPageURL() { return WithoutTrailingSlashes(ServerAddresses.PaymentHost) + "/QNTax.aspx"; }

// The path must bring its own leading "/", because none is added here.
std::string TaxServerURL(std::string_view path) {
    return WithoutTrailingSlashes(ServerAddresses.TaxServer) + std::string(path);
}

std::string TaxWebPage(std::string_view pathAndQuery) {
    return WithoutTrailingSlashes(ServerAddresses.TaxWebSite) + std::string(pathAndQuery);
}

std::string ServiceHostAddress() { return WithoutTrailingSlashes(ServerAddresses.ServiceHost); }
