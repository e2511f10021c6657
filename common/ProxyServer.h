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

// "host:port", with an IPv6 address in brackets ("[::1]:3128"); the host alone when the port is
// not one a request can use (a proxy without a port).
inline std::string ProxyName(const std::string& host, long port) {
    const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return IsProxyPort(port) ? shownHost + ":" + std::to_string(port) : shownHost;
}

}  // namespace Velna

#endif
