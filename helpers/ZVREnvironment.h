#pragma once
// Facts about the program and the machine that the system reports to the
// tax server: the program version texts and the local IP address.
#include <string>
#include <vector>

class TVersionControl;

// Major and minor number of the version as "%d.%.02d" (1 and 5 give "1.05").
std::string GetVersionText(const TVersionControl& version);
// The same parts as "%.03d.%.03d" ("001.005"), the version of server requests.
std::string GetVersionText3(const TVersionControl& version);

// The address the server is told: the last address of the host name that is
// not a loopback address, else the first address of an interface that is up
// and not a loopback, else "172.20.20.20".
std::string GetLocalIP();
std::string ChooseLocalIP(const std::vector<std::string>& hostAddresses,
                          const std::vector<std::string>& interfaceAddresses);
