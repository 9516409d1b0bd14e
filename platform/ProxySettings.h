#pragma once
// The proxy settings file "SetProxy.ini": section "ProxyDeta", keys
// "ProxyIP" and "ProxyPort".
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct ProxySettings {
    std::string host; // DNS name, IPv4 address or bracketed IPv6 address; empty: no proxy
    std::string port; // decimal 1..65535; empty with the host
};

// Reads the settings of the file; a missing file or missing keys give no
// proxy. A host or port that is not valid refuses the pair: no proxy, and a
// line in the action log (without the values, which may hold credentials).
ProxySettings ReadProxySettings(const std::filesystem::path& iniFile);

// The host in the form passed on ("[...]" around an IPv6 address), nullopt
// when it is not a DNS name or an IP address literal.
std::optional<std::string> ValidProxyHost(std::string_view host);
// The port in decimal without leading zeros, nullopt outside 1..65535.
std::optional<std::string> ValidProxyPort(std::string_view port);
