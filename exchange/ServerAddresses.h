#pragma once
// Every address the program opens or posts to: the tax server's base
// address that precedes the request paths, the help page the network-failure
// texts name, an extra CA file trusted besides the system's certificates, and
// the tax authority's web and filing sites that the start notices name and
// open, and the time limits of the requests to the tax server. Settings
// values of the program's key, with defaults; the program fixes only paths
// and queries.
#include <functional>
#include <string>
#include <string_view>

struct TServerAddresses {
    // "https://" and the host, with an optional ":port"; no path.
    std::string TaxServer = "https://zvr.tax.example.tw";
    // The updater's update list: "https://" and the host, with an optional
    // ":port"; no path. Unset, it is the tax server's.
    std::string UpdateServer = "https://zvr.tax.example.tw";
    std::string ConnectionHelpPage = "https://tax.example.tw/zvr/tls.html";
    // PEM certificates; empty: the system's certificates only.
    std::string ExtraCAFile;
    // The tax server's certificate as the signing library reads it, shipped
    // read-only with the program: the recipient of the envelope of an upload
    // by the server-certificate proof. Empty: that proof is not made.
    std::string ServerCertFile;
    // The tax authority's web site, "https://" and the host; no path.
    std::string TaxWebSite = "https://www.tax.example.tw";
    // The electronic filing site the security notice names as the right one.
    std::string FilingSite = "https://tax.example.tw";
    // The tax authority's service host of the start-up dialog's trial
    // computation links, "https://" and the host; no path.
    std::string ServiceHost = "https://service.tax.example.tw";
    // The tax authority's page on the query service of deduction data.
    std::string DeductionQueryPage = "https://www.tax.example.tw/ids/query.html";
    // The citizen certificate authority's site and the health-insurance card
    // service, "https://" and the host; no path.
    std::string CitizenCertAuthority = "https://moica.example.tw";
    std::string HealthCardService = "https://cloudicweb.nhi.example.tw";
    // The pages the print page opens: the subscription page of the
    // government's notification service, the citizen portal's home page and
    // the tutorial on subscribing to that service.
    std::string NoticeSubscribePage = "https://notice.gov.example.tw/subscribe";
    std::string CitizenPortalPage = "https://www.gov.example.tw";
    std::string NoticeTutorialPage = "https://notice.gov.example.tw/tutorial.html";
    // The time limit of a whole request to the tax server, in seconds: of a
    // download or an upload, and of a check (version, household, signature).
    long TransferTimeoutSeconds = 120;
    long CheckTimeoutSeconds = 30;
    // The tax authority's payment host that the payment server is handed
    // ("https://" and the host; the path is the program's), and the payment
    // site the credit-card notice opens.
    std::string PaymentHost = "https://paytax.example.tw";
    std::string PaymentSite = "https://www.paytax.example.tw";
    // The tax portal where a payment slip with barcodes can be printed (the
    // receipt's ATM memo names it), "https://" and the host.
    std::string TaxPortal = "https://www.etax.example.tw";
};

// The settings names of the values.
inline constexpr const char* TaxServerSetting = "TaxServerURL";
inline constexpr const char* UpdateServerSetting = "UpdateServerURL";
inline constexpr const char* ConnectionHelpSetting = "ConnectionHelpURL";
inline constexpr const char* ExtraCAFileSetting = "TaxServerCAFile";
inline constexpr const char* ServerCertFileSetting = "TaxServerCertFile";
inline constexpr const char* TaxWebSiteSetting = "TaxWebSiteURL";
inline constexpr const char* FilingSiteSetting = "FilingSiteURL";
inline constexpr const char* ServiceHostSetting = "ServiceHostURL";
inline constexpr const char* DeductionQuerySetting = "DeductionQueryURL";
inline constexpr const char* CitizenCertAuthoritySetting = "CitizenCAURL";
inline constexpr const char* HealthCardServiceSetting = "HealthCardServiceURL";
inline constexpr const char* NoticeSubscribeSetting = "NoticeSubscribeURL";
inline constexpr const char* CitizenPortalSetting = "CitizenPortalURL";
inline constexpr const char* NoticeTutorialSetting = "NoticeTutorialURL";
inline constexpr const char* TransferTimeoutSetting = "TransferTimeoutSeconds";
inline constexpr const char* CheckTimeoutSetting = "CheckTimeoutSeconds";
inline constexpr const char* PaymentHostSetting = "PaymentHostURL";
inline constexpr const char* PaymentSiteSetting = "PaymentSiteURL";
inline constexpr const char* TaxPortalSetting = "TaxPortalURL";

extern TServerAddresses ServerAddresses;

// Reads the settings through `readSetting`; a blank value keeps the default,
// and so does a time limit that is no whole number of seconds above 0.
void LoadServerAddresses(const std::function<std::string(const std::string&)>& readSetting);

// The tax server's base address followed by the path ("/zvr/zvrversion10").
std::string TaxServerURL(std::string_view path);
// The page of the tax authority's web site: the site followed by the path and query.
std::string TaxWebPage(std::string_view pathAndQuery);
// The payment page handed to the payment server: the host and "/QNTax.aspx".
std::string PaymentPageURL();
// The service host without a final "/".
std::string ServiceHostAddress();
