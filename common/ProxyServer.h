// A proxy server as every part of the program checks and names it: the ports a request can be sent
// to, and the text that messages and logs name the proxy by. Header only: the desktop program
// names the proxy of the settings with it too.
#ifndef JURN_COMMON_PROXYSERVER_H
#define JURN_COMMON_PROXYSERVER_H

#include <string>

namespace Velna {

constexpr long kLowestProxyPort = 1;
constexpr long kHighestProxyPort = 65535;

constexpr bool IsProxyPort(long port) { return port >= kLowestProxyPort && port <= kHighestProxyPort; }

// The host as an address names it: an IPv6 address (the only host with a colon) in brackets, so
// that a port can follow it ("[::1]").
inline std::string ProxyAddress(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

// "host:port" ("[::1]:3128" for an IPv6 address); the host alone when the port is not one a request
// can use (a proxy without a port).
inline std::string ProxyName(const std::string& host, long port) {
    return IsProxyPort(port) ? ProxyAddress(host) + ":" + std::to_string(port) : ProxyAddress(host);
}

}  // namespace Velna

#endif
