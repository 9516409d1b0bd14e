/*
 * Cuts an error text into message, link and host tag, and decides whether such a link belongs to
 * the service. The two jobs are separate: splitting checks nothing about the link, so
 * IsServiceLink has to be asked before one is opened.
 */
#include "identity/HealthCardErrorText.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

constexpr std::string_view kScheme = "https://";

// "host[:port]" of an https address, lower case; empty for any other text.
std::string Authority(std::string_view address) {
    if (address.substr(0, kScheme.size()) != kScheme)
        return {};
    address.remove_prefix(kScheme.size());
    std::string authority(address.substr(0, address.find_first_of("/?#")));
    for (char& c : authority)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // With "@" the real host would be what follows it, and browsers may read "\" as "/"; either
    // could make the host compared differ from the host opened.
    if (authority.empty() || authority.find_first_of("@\\") != std::string::npos)
        return {};
    return authority;
}

} // namespace

THealthCardErrorParts SplitHealthCardErrorText(const std::string& text) {
    THealthCardErrorParts parts;
    const size_t link = text.find(kScheme);
    parts.message = text.substr(0, link);
    if (link != std::string::npos) {
        size_t end = text.find('x', link + kScheme.size());
        if (end != std::string::npos)
            ++end;
        else
            end = text.find_first_of(" [", link + kScheme.size());
        parts.link = text.substr(link, end == std::string::npos ? end : end - link);
    }
    const size_t open = text.find('[');
    if (open != std::string::npos) {
        const size_t close = text.find(']', open);
        parts.hostTag = text.substr(open, close == std::string::npos ? close : close - open + 1);
    }
    return parts;
}

bool IsServiceLink(const std::string& link, const std::string& serviceAddress) {
    // The cast keeps UTF-8 bytes above 127 from turning negative and counting as control
    // characters.
    if (std::any_of(link.begin(), link.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '<' || c == '>'; }))
        return false;
    const std::string host = Authority(link);
    // Without the empty test, two unusable addresses would compare equal. Ports are compared as
    // text, so "host:443" does not match "host".
    return !host.empty() && host == Authority(serviceAddress);
}
