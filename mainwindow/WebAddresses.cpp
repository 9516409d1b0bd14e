/*
 * Keeps the site addresses in one global that stored settings may override, and builds page
 * addresses from it.
 */
#include "mainwindow/WebAddresses.h"

#include "helpers/ZVRLib.h"

TWebAddresses WebAddresses;

namespace {

void ReadInto(std::string& value, const char* name,
              const std::function<std::string(const std::string&)>& readSetting) {
    // A missing or blank setting leaves the present address in force.
    std::string stored(TrimSpaces(readSetting(name)));
    if (!stored.empty())
        value = stored;
}

} // namespace

void LoadWebAddresses(const std::function<std::string(const std::string&)>& readSetting) {
    ReadInto(WebAddresses.TaxWebSite, TaxWebSiteSetting, readSetting);
    ReadInto(WebAddresses.FilingSite, FilingSiteSetting, readSetting);
}

// Joins the parts as they are, adding no slash between them.
std::string TaxWebPage(std::string_view pathAndQuery) { return WebAddresses.TaxWebSite + std::string(pathAndQuery); }
