/*
 * Reads a proxy host and port from an ini file and lets them through only as a valid pair.
 * ReadProxySettings passes each text to ValidProxyHost or ValidProxyPort, which answer with a
 * normalised text or nullopt. One refusal drops both values, and the log line names only the keys
 * at fault.
 */
#include "platform/ProxySettings.h"

#include "helpers/LogUtil.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <arpa/inet.h>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsIPv4(const std::string& host) {
    in_addr address{};
    return ::inet_pton(AF_INET, host.c_str(), &address) == 1;
}

bool IsIPv6(const std::string& host) {
    in6_addr address{};
    return ::inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

bool IsDnsLabel(std::string_view label) {
    return !label.empty() && label.size() <= 63 && label.front() != '-' && label.back() != '-' &&
           std::all_of(label.begin(), label.end(),
                       [](char c) { return IsLetter(c) || IsDigit(c) || c == '-'; });
}

bool IsDnsName(std::string_view name) {
    // One final dot, as in "example.com.", is dropped before the length limit is applied.
    if (!name.empty() && name.back() == '.')
        name.remove_suffix(1);
    if (name.empty() || name.size() > 253)
        return false;
    std::string_view last;
    for (size_t start = 0;;) {
        size_t dot = name.find('.', start);
        // In the last round dot is npos, and the huge count is cut to the rest of the name. "a..b"
        // gives an empty label and is refused.
        last = name.substr(start, dot - start);
        if (!IsDnsLabel(last))
            return false;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    // An all-digit last label would be read as a short-form IPv4 address.
    return !std::all_of(last.begin(), last.end(), IsDigit);
}

} // namespace

std::optional<std::string> ValidProxyHost(std::string_view host) {
    std::string text(host);
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
        std::string inner = text.substr(1, text.size() - 2);
        return IsIPv6(inner) ? std::optional(text) : std::nullopt;
    }
    if (IsIPv6(text))
        return "[" + text + "]";
    if (IsIPv4(text) || IsDnsName(text))
        return text;
    return std::nullopt;
}

std::optional<std::string> ValidProxyPort(std::string_view port) {
    // At most five digits, so stoi sees 99999 at most and cannot overflow; signs and blanks are
    // refused here. "08080" becomes "8080".
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), IsDigit))
        return std::nullopt;
    int value = std::stoi(std::string(port));
    if (value < 1 || value > 65535)
        return std::nullopt;
    return std::to_string(value);
}

ProxySettings ReadProxySettings(const std::filesystem::path& iniFile) {
    TIniFile ini(iniFile);
    std::string host = ini.ReadString("ProxyDeta", "ProxyIP", "");
    std::string port = ini.ReadString("ProxyDeta", "ProxyPort", "");
    // Both empty means no proxy and no log line; just one empty fails validation below and is
    // logged.
    if (host.empty() && port.empty())
        return {};
    std::optional<std::string> validHost = ValidProxyHost(host);
    std::optional<std::string> validPort = ValidProxyPort(port);
    if (!validHost || !validPort) {
        std::string which = !validHost && !validPort ? "ProxyIP, ProxyPort"
                            : !validHost             ? "ProxyIP"
                                                     : "ProxyPort";
        AppendActionLog(iniFile.filename().string() + " 的代理伺服器設定不正確 (" + which +
                        "), 不使用代理伺服器");
        return {};
    }
    return {*validHost, *validPort};
}
