#pragma once
// One OCSP request-answer exchange over HTTP, shared by the framework's two OCSP clients: the
// connection (directly or to a proxy, TLS for an https responder, tunnelled through the proxy),
// the request with its headers, and the non-blocking exchange bounded by the framework's limits.
#include "applayer/certificates/CryptoFwk.h"
#include "applayer/network/ProxyChoice.h"

#include <string>

namespace Velna {

// Where an OCSP request goes.
struct OcspRoute {
    std::string host;  // where to connect: the responder, or the proxy
    std::string port;
    std::string target;  // the request target: the responder's path, or the whole URL for a proxy
    std::string originHost;
    std::string originPort;
    std::string originPath;
    bool tls = false;  // an https responder
    bool viaProxy = false;
};

// Host, port (80 or 443 by default), path and scheme of an http or https address.
bool SplitOcspUrl(const std::string& url, std::string& host, std::string& port, std::string& path, bool& tls);

// Where a request for url goes, by the proxy rule of the moment (ProxyChoice.h): to the proxy (the
// whole url as the target) or to the url's own host, port and path. False when url does not parse,
// or when the proxy is misconfigured, or of a kind other than HTTP, which this exchange cannot speak
// to (proxy then says so): nothing may be sent.
bool RouteOcsp(const std::string& url, OcspRoute& route, ProxyChoice& proxy);

enum class OcspExchangeResult {
    Done,          // response holds the answer, or is empty when none came in time
    NoConnection,  // the responder or proxy could not be reached
    Stopped,       // the exchange stopped in an unexpected state
    Failed,        // the request could not be made
};

// Sends request along route and reads the answer. With a proxy user name (which only the proxy of
// the settings' fields is given), a proxied request carries "Proxy-Authorization" (and a tunnel
// authenticates with the same credentials); every copy of the credentials made here is wiped
// before its memory goes.
OcspExchangeResult ExchangeOcsp(const OcspRoute& route, OCSP_REQUEST* request, const ProxyCredentials& proxy,
                                const OcspLimits& limits, OcspResponsePtr& response);

}  // namespace Velna
