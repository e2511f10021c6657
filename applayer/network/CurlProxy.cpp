#include "applayer/network/ConfigAccess.h"
#include "applayer/network/ProxyChoice.h"
#include "applayer/util/Utils.h"
#include "common/Log.h"

#include <cstdlib>
#include <string>

using Velna::APL_Config;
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

}  // namespace

bool curl_set_proxy(CURL* curl, const char* url) {
    if (curl == nullptr || url == nullptr)
        return false;

    const Velna::ProxyChoice proxy = Velna::proxyOfTheMoment(url);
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
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.host.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPORT, proxy.port);
    curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    if (proxy.fromPac) {
        Velna::MWLOG(Velna::LEV_DEBUG, Velna::MOD_APPLAYER, "curl_set_proxy: using proxy from PAC: %s",
                     proxy.name().c_str());
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
        return true;
    }
    Velna::MWLOG(Velna::LEV_DEBUG, Velna::MOD_APPLAYER, "curl_set_proxy: using manual or system proxy: %s",
                 proxy.name().c_str());
    // A host that the settings do not hold came from the system's proxy environment.
    const bool fromSystem = CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_PROXY_HOST).empty();
    curl_easy_setopt(curl, CURLOPT_NOPROXY, fromSystem ? EnvironmentNoProxy() : "");

    APL_Config userName(CConfig::VELNA_CONFIG_PARAM_PROXY_USERNAME);
    const std::string user = userName.getString();
    if (!user.empty()) {
        APL_Config password(CConfig::VELNA_CONFIG_PARAM_PROXY_PWD);
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, password.getString());
    }
    return true;
}
