#pragma once
// The tax authority's web sites that the start notices name and open:
// settings values of the program's key, with defaults. Only paths and
// queries of pages are fixed in the program.
#include <functional>
#include <string>
#include <string_view>

struct TWebAddresses {
    // The tax authority's web site, "https://" and the host; no path.
    std::string TaxWebSite = "https://www.tax.example.tw";
    // The electronic filing site the security notice names as the right one.
    std::string FilingSite = "https://tax.example.tw";
};

inline constexpr const char* TaxWebSiteSetting = "TaxWebSiteURL";
inline constexpr const char* FilingSiteSetting = "FilingSiteURL";

extern TWebAddresses WebAddresses;

// Reads both settings through `readSetting`; a blank value keeps the default.
void LoadWebAddresses(const std::function<std::string(const std::string&)>& readSetting);

// The page of the tax authority's web site: the site followed by the path and query.
std::string TaxWebPage(std::string_view pathAndQuery);
