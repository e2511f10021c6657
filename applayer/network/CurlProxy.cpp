#include "applayer/network/ConfigAccess.h"
#include "applayer/network/ProxyDiscovery.h"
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

void curl_set_proxy(CURL* curl, const char* url) {
    if (curl == nullptr || url == nullptr)
        return;

    std::string pacHost;
    std::string pacPort;
    APL_Config pacFile(CConfig::VELNA_CONFIG_PARAM_PROXY_PACFILE);
    const std::string pacUrl = pacFile.getString();
    if (!pacUrl.empty()) {
        Velna::GetProxyFromPac(pacUrl.c_str(), url, &pacHost, &pacPort);
        Velna::MWLOG(Velna::LEV_DEBUG, Velna::MOD_APPLAYER, "curl_set_proxy: using proxy from PAC host: %s port: %s",
                     pacHost.c_str(), pacPort.c_str());
    }
    const bool pacProxy = !pacHost.empty() && !pacPort.empty();
    if (pacProxy) {
        curl_easy_setopt(curl, CURLOPT_PROXY, pacHost.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, std::atol(pacPort.c_str()));
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    }

    APL_Config hostSetting(CConfig::VELNA_CONFIG_PARAM_PROXY_HOST);
    const std::string host = hostSetting.getString();
    if (host.empty()) {
        // No proxy chosen: the connection goes direct. libcurl would otherwise take a proxy from
        // the environment by itself, behind the settings that switched the system proxy off.
        if (!pacProxy)
            curl_easy_setopt(curl, CURLOPT_PROXY, "");
        return;
    }
    APL_Config portSetting(CConfig::VELNA_CONFIG_PARAM_PROXY_PORT);
    const long port = portSetting.getLong();
    curl_easy_setopt(curl, CURLOPT_PROXY, host.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPORT, port);
    Velna::MWLOG(Velna::LEV_DEBUG, Velna::MOD_APPLAYER,
                 "curl_set_proxy: using manual or system proxy host: %s port: %ld", host.c_str(), port);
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
    curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
}
