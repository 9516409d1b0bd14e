/*
 * Builds the two version texts and picks the IPv4 address to report. GetLocalIP collects the
 * addresses of the host name and of the network interfaces, and ChooseLocalIP decides between the
 * two lists without touching the system itself. A lookup that fails gives an empty list or an
 * empty string instead of an exception, and the choice passes over both.
 */
#include "helpers/ZVREnvironment.h"

#include "helpers/FormatText.h"
#include "helpers/VerCtrls.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <unistd.h>

namespace {

const char* const DefaultLocalIP = "172.20.20.20";

bool IsLoopback(const std::string& address) { return address.starts_with("127."); }

// The address must be of family AF_INET, which both callers ensure before the cast.
std::string DottedAddress(const sockaddr* address) {
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    return inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) ? text : "";
}

std::vector<std::string> HostNameAddresses() {
    std::vector<std::string> addresses;
    // The zeroed buffer and the size passed as one less keep a cut-off name NUL-terminated.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return addresses;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    // Without a socket type getaddrinfo would list an address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0)
        return addresses;
    for (addrinfo* a = list; a; a = a->ai_next)
        addresses.push_back(DottedAddress(a->ai_addr));
    freeaddrinfo(list);
    return addresses;
}

std::vector<std::string> InterfaceAddresses() {
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    // An interface without an address has a null ifa_addr, so that test must precede the one of
    // the family.
    for (ifaddrs* i = list; i; i = i->ifa_next)
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET && (i->ifa_flags & IFF_UP) &&
            !(i->ifa_flags & IFF_LOOPBACK))
            addresses.push_back(DottedAddress(i->ifa_addr));
    freeifaddrs(list);
    return addresses;
}

} // namespace

std::string GetVersionText(const TVersionControl& version) {
    return Format("%d.%.02d", {version.GetVersionPart(0), version.GetVersionPart(1)});
}

std::string GetVersionText3(const TVersionControl& version) {
    return Format("%.03d.%.03d", {version.GetVersionPart(0), version.GetVersionPart(1)});
}

std::string GetLocalIP() { return ChooseLocalIP(HostNameAddresses(), InterfaceAddresses()); }

std::string ChooseLocalIP(const std::vector<std::string>& hostAddresses,
                          const std::vector<std::string>& interfaceAddresses) {
    for (auto it = hostAddresses.rbegin(); it != hostAddresses.rend(); ++it)
        if (!it->empty() && !IsLoopback(*it))
            return *it;
    for (const std::string& address : interfaceAddresses)
        if (!address.empty() && !IsLoopback(address))
            return address;
    return DefaultLocalIP;
}
