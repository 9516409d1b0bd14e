#include "exchange/ServerAddresses.h"

#include "recordmodel/RecordText.h"

TServerAddresses ServerAddresses;

void LoadServerAddresses(const std::function<std::string(const std::string&)>& readSetting) {
    TServerAddresses defaults;
    auto take = [&](const char* name, const std::string& fallback) {
        std::string value(TrimBlanks(readSetting(name)));
        return value.empty() ? fallback : value;
    };
    ServerAddresses.TaxServer = take(TaxServerSetting, defaults.TaxServer);
    ServerAddresses.ConnectionHelpPage = take(ConnectionHelpSetting, defaults.ConnectionHelpPage);
    ServerAddresses.ExtraCAFile = take(ExtraCAFileSetting, defaults.ExtraCAFile);
}

std::string TaxServerURL(std::string_view path) {
    std::string_view base = ServerAddresses.TaxServer;
    while (!base.empty() && base.back() == '/')
        base.remove_suffix(1);
    return std::string(base) + std::string(path);
}
