#include "applayer/network/ProxyChoice.h"

#include "applayer/network/ConfigAccess.h"
#include "applayer/network/ProxyDiscovery.h"
#include "cardlayer/PinWipe.h"
#include "common/Log.h"
#include "common/ProxyServer.h"

#include <cstdlib>

namespace Velna {

std::string ProxyChoice::name() const { return ProxyName(host, port); }

ProxyChoice proxyOfTheMoment(const std::string& url) {
    ProxyChoice choice;
    APL_Config pacFile(CConfig::VELNA_CONFIG_PARAM_PROXY_PACFILE);
    const std::string pacUrl = pacFile.getString();
    if (!pacUrl.empty()) {
        std::string host;
        std::string port;
        // A script that fails, or answers DIRECT, sends the request directly.
        if (!GetProxyFromPac(pacUrl.c_str(), url.c_str(), &host, &port) || host.empty())
            return choice;
        choice.host = host;
        choice.port = port.empty() ? 0 : std::atol(port.c_str());
        choice.fromPac = true;
    } else {
        APL_Config hostSetting(CConfig::VELNA_CONFIG_PARAM_PROXY_HOST);
        choice.host = hostSetting.getString();
        if (choice.host.empty())
            return choice;
        APL_Config portSetting(CConfig::VELNA_CONFIG_PARAM_PROXY_PORT);
        choice.port = portSetting.getLong();
    }
    if (!IsProxyPort(choice.port)) {
        choice.kind = ProxyChoice::Misconfigured;
        MWLOG(LEV_ERROR, MOD_APPLAYER, "The proxy server %s%s has no port (%ld): no request is made for %s",
              choice.name().c_str(), choice.fromPac ? " that the PAC file names" : "", choice.port, url.c_str());
        return choice;
    }
    choice.kind = ProxyChoice::Proxy;
    return choice;
}

ProxyCredentials::ProxyCredentials(const ProxyChoice& proxy) {
    if (!proxy.takesTheSettingsCredentials())
        return;
    APL_Config userSetting(CConfig::VELNA_CONFIG_PARAM_PROXY_USERNAME);
    APL_Config passwordSetting(CConfig::VELNA_CONFIG_PARAM_PROXY_PWD);
    user = userSetting.getString();
    password = passwordSetting.getString();
}

ProxyCredentials::~ProxyCredentials() { WipeSecret(password); }

}  // namespace Velna
