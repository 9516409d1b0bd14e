#pragma once
// The addresses of the tax-server exchange: the tax server's base address
// that precedes the request paths, the help page the network-failure texts
// name, and an extra CA file trusted besides the system's certificates.
// Settings values of the program's key, with defaults.
#include <functional>
#include <string>
#include <string_view>

struct TServerAddresses {
    // "https://" and the host, with an optional ":port"; no path.
    std::string TaxServer = "https://zvr.tax.example.tw";
    std::string ConnectionHelpPage = "https://tax.example.tw/zvr/tls.html";
    // PEM certificates; empty: the system's certificates only.
    std::string ExtraCAFile;
};

// The settings names of the three values.
inline constexpr const char* TaxServerSetting = "TaxServerURL";
inline constexpr const char* ConnectionHelpSetting = "ConnectionHelpURL";
inline constexpr const char* ExtraCAFileSetting = "TaxServerCAFile";

extern TServerAddresses ServerAddresses;

// Reads the three settings through `readSetting`; a blank value keeps the default.
void LoadServerAddresses(const std::function<std::string(const std::string&)>& readSetting);

// The tax server's base address followed by the path ("/zvr/zvrversion10").
std::string TaxServerURL(std::string_view path);
