#pragma once
// The one rule by which every request of the application layer (OCSP, CRL, time-stamp, TLS)
// chooses its proxy, read from the settings at the time of the request: the proxy that a
// configured PAC file names for the address (none when it says DIRECT or cannot be used), else the
// manual or system proxy host with its port. A proxy whose port is not one a request can use
// (settings written by hand or before the settings page refused them, a PAC answer "PROXY host")
// is a misconfigured proxy: the request is not made, neither directly nor to a port of libcurl's
// choosing, and the failure names that proxy.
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
    // The proxy credentials of the settings were typed for the proxy of the settings (the manual
    // one, or the system's that stands in for it): they go to that proxy only, never to one that a
    // PAC file names, which may be any server the script's author chose.
    bool takesTheSettingsCredentials() const { return kind == Proxy && !fromPac; }
};

ProxyChoice proxyOfTheMoment(const std::string& url);

// The proxy user name and password of the settings for one request through proxy, read when made:
// both empty when the proxy does not take them (ProxyChoice::takesTheSettingsCredentials). The copy
// of the password is wiped when the object goes.
struct ProxyCredentials {
    explicit ProxyCredentials(const ProxyChoice& proxy);
    ~ProxyCredentials();
    ProxyCredentials(const ProxyCredentials&) = delete;
    ProxyCredentials& operator=(const ProxyCredentials&) = delete;

    std::string user;
    std::string password;
};

}  // namespace Velna
