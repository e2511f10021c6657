#include "applayer/network/ConfigAccess.h"
#include "applayer/network/ProxyChoice.h"
#include "applayer/util/Utils.h"
#include "common/Log.h"
#include "common/ProxyServer.h"
#include "common/Util.h"

#include <cstdlib>
#include <string>

using Velna::CConfig;

namespace {

// The environment's no_proxy list, which applies to a proxy taken from the same environment.
const char* EnvironmentNoProxy() {
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        const char* text = std::getenv(name);
        if (text)
            return text;
    }
    return "";
}

// The kind of proxy as libcurl speaks to it. A SOCKS5 proxy is given the host's name to resolve, as
// a SOCKS4 one cannot be.
long CurlProxyType(Velna::PacAnswer::Scheme scheme) {
    switch (scheme) {
    case Velna::PacAnswer::Https:
        return CURLPROXY_HTTPS;
    case Velna::PacAnswer::Socks4:
        return CURLPROXY_SOCKS4;
    case Velna::PacAnswer::Socks5:
        return CURLPROXY_SOCKS5_HOSTNAME;
    case Velna::PacAnswer::Http:
        break;
    }
    return CURLPROXY_HTTP;
}

}  // namespace

bool curl_set_proxy(CURL* curl, const char* url, Velna::ProxyChoice* chosen) {
    if (curl == nullptr || url == nullptr)
        return false;

    const Velna::ProxyChoice proxy = Velna::proxyOfTheMoment(url);
    if (chosen != nullptr)
        *chosen = proxy;
    switch (proxy.kind) {
    case Velna::ProxyChoice::Misconfigured:
        return false;
    case Velna::ProxyChoice::Direct:
        // libcurl would otherwise take a proxy from the environment by itself, behind the settings
        // that switched the system proxy off.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        return true;
    case Velna::ProxyChoice::Proxy:
        break;
    }
    curl_easy_setopt(curl, CURLOPT_PROXY, Velna::ProxyAddress(proxy.host).c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPORT, proxy.port);
    curl_easy_setopt(curl, CURLOPT_PROXYTYPE, CurlProxyType(proxy.scheme));
    if (proxy.fromPac) {
        Velna::MWLOG(Velna::LEV_DEBUG, Velna::MOD_APPLAYER, "curl_set_proxy: using proxy from PAC: %s",
                     Velna::EscapedForLog(proxy.name()).c_str());
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    } else {
        Velna::MWLOG(Velna::LEV_DEBUG, Velna::MOD_APPLAYER, "curl_set_proxy: using manual or system proxy: %s",
                     Velna::EscapedForLog(proxy.name()).c_str());
        // A host that the settings do not hold came from the system's proxy environment.
        const bool fromSystem = CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_PROXY_HOST).empty();
        curl_easy_setopt(curl, CURLOPT_NOPROXY, fromSystem ? EnvironmentNoProxy() : "");
    }

    const Velna::ProxyCredentials credentials(proxy);
    if (!credentials.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, credentials.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, credentials.password.c_str());
    }
    return true;
}
