#pragma once
// The one rule by which every request of the application layer (OCSP, CRL, time-stamp, TLS)
// chooses its proxy, read from the settings at the time of the request: the proxy that a
// configured PAC file names for the address (none when it says DIRECT or gives no answer), else
// the manual or system proxy host with its port. A proxy that cannot be used (a port that is not
// one a request can use, settings written by hand or before the settings page refused them; a PAC
// entry without a host, without a usable port, or of a kind no request can use) is a misconfigured
// proxy: the request is not made, neither directly nor to a port of libcurl's choosing, and the
// failure names that proxy.
#include "applayer/network/ProxyDiscovery.h"

#include <string>

namespace Velna {

struct ProxyChoice {
    enum Kind {
        Direct,
        Proxy,
        Misconfigured,  // a proxy that cannot be used: no request is made
    };
    Kind kind = Direct;
    PacAnswer::Scheme scheme = PacAnswer::Http;
    std::string host;
    long port = 0;
    bool fromPac = false;
    // The PAC file's entry as written ("PROXY :3129"), which names a proxy without a host.
    std::string pacEntry;
    // The proxy is the host and port of the settings' proxy fields: the one the settings' user name
    // and password were typed for, also when a PAC file names it.
    bool isTheSettingsProxy = false;
    // The proxy as the messages name it: "host:port" ("[host]:port" for an IPv6 address), the host
    // alone when it has no usable port, the PAC file's entry when it has no host.
    std::string name() const;
    // The proxy credentials of the settings go to the proxy they were typed for, never to another
    // one that a PAC file names, which may be any server the script's author chose.
    bool takesTheSettingsCredentials() const { return kind == Proxy && isTheSettingsProxy; }
    // A client that speaks only to HTTP proxies (OCSP) cannot use any other kind: for it the proxy
    // is misconfigured, said in the log with what the client is.
    void refuseAllButHttp(const char* client, const std::string& url);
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
