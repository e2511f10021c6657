#include "applayer/network/ProxyChoice.h"

#include "applayer/network/ConfigAccess.h"
#include "applayer/network/ProxyDiscovery.h"
#include "common/Log.h"

#include <cstdlib>

namespace Velna {

namespace {

const long kHighestPort = 65535;

}  // namespace

std::string ProxyChoice::name() const {
    const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return kind == Proxy ? shownHost + ":" + std::to_string(port) : shownHost;
}

ProxyChoice proxyOfTheMoment(const std::string& url) {
    ProxyChoice choice;
    APL_Config pacFile(CConfig::VELNA_CONFIG_PARAM_PROXY_PACFILE);
    const std::string pacUrl = pacFile.getString();
    if (!pacUrl.empty()) {
        std::string host;
        std::string port;
        // A script that fails, or answers DIRECT, sends the request directly.
        if (GetProxyFromPac(pacUrl.c_str(), url.c_str(), &host, &port) && !host.empty() && !port.empty()) {
            choice.kind = ProxyChoice::Proxy;
            choice.host = host;
            choice.port = std::atol(port.c_str());
            choice.fromPac = true;
        }
        return choice;
    }
    APL_Config hostSetting(CConfig::VELNA_CONFIG_PARAM_PROXY_HOST);
    choice.host = hostSetting.getString();
    if (choice.host.empty())
        return choice;
    APL_Config portSetting(CConfig::VELNA_CONFIG_PARAM_PROXY_PORT);
    choice.port = portSetting.getLong();
    if (choice.port < 1 || choice.port > kHighestPort) {
        choice.kind = ProxyChoice::Misconfigured;
        MWLOG(LEV_ERROR, MOD_APPLAYER, "The proxy server %s has no port (%ld): no request is made for %s",
              choice.host.c_str(), choice.port, url.c_str());
        return choice;
    }
    choice.kind = ProxyChoice::Proxy;
    return choice;
}

}  // namespace Velna
