#pragma once
// The one rule by which every request of the application layer (OCSP, CRL, time-stamp, TLS)
// chooses its proxy, read from the settings at the time of the request: the proxy that a
// configured PAC file names for the address (none when it says DIRECT or cannot be used), else the
// manual or system proxy host with its port. A host whose port is not 1 to 65535 (settings
// written by hand, or before the settings page refused them) is a misconfigured proxy: the
// request is not made, neither directly nor to a port of libcurl's choosing, and the failure
// names that proxy.
#include <string>

namespace Velna {

struct ProxyChoice {
    enum Kind {
        Direct,
        Proxy,
        Misconfigured,  // a host without a usable port: no request is made
    };
    Kind kind = Direct;
    std::string host;
    long port = 0;
    bool fromPac = false;
    // The proxy as the messages name it: "host:port" ("[host]:port" for an IPv6 address), the host
    // alone when misconfigured.
    std::string name() const;
};

ProxyChoice proxyOfTheMoment(const std::string& url);

}  // namespace Velna
