/*
 * Reads the proxy settings afresh on each call and turns them into the map the pages show. A PAC
 * file, once set, replaces the host and port settings entirely, even when it yields no host.
 */
#include "gapi/ProxyOfRequests.h"

#include "gapi/SdkText.h"

#include "common/ProxyServer.h"

#include "eidlib.h"

#include <cstdlib>

using namespace Velna;

namespace gapi_proxy {

QVariantMap ProxyOfRequestsTo(const std::string& address) {
    const std::string pacFile = QUARN_Config(QUARN_PARAM_PROXY_PACFILE).getString();
    std::string host;
    long port = 0;
    if (!pacFile.empty()) {
        std::string portText;
        QUARN_GetProxyFromPac(pacFile.c_str(), address.c_str(), &host, &portText);
        // A missing port and text that does not start with a number both become 0, which
        // NamedProxy passes to IsProxyPort.
        port = portText.empty() ? 0 : std::atol(portText.c_str());
    } else {
        host = QUARN_Config(QUARN_PARAM_PROXY_HOST).getString();
        port = QUARN_Config(QUARN_PARAM_PROXY_PORT).getLong();
    }
    return NamedProxy(host, port, !pacFile.empty());
}

QVariantMap NamedProxy(const std::string& host, long port, bool fromPac) {
    QVariantMap named;
    // An empty host leaves out every key, "proxyFromPac" included, whatever the port.
    if (host.empty())
        return named;
    named["proxy"] = gapitext::Utf8(ProxyName(host, port).c_str());
    named["proxyWithoutPort"] = !IsProxyPort(port);
    named["proxyFromPac"] = fromPac;
    return named;
}

}  // namespace gapi_proxy
