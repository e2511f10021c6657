#include "applayer/network/ProxyChoice.h"

#include "applayer/network/ConfigAccess.h"
#include "cardlayer/PinWipe.h"
#include "common/Log.h"
#include "common/ProxyServer.h"
#include "common/Util.h"

#include <strings.h>

namespace Velna {

namespace {

// The kind of proxy with its article, as the log says it: "an HTTPS proxy".
const char* KindOfProxy(PacAnswer::Scheme scheme) {
    switch (scheme) {
    case PacAnswer::Https:
        return "an HTTPS proxy";
    case PacAnswer::Socks4:
        return "a SOCKS4 proxy";
    case PacAnswer::Socks5:
        return "a SOCKS5 proxy";
    case PacAnswer::Http:
        break;
    }
    return "an HTTP proxy";
}

// The host and port stored in the settings' proxy fields, as the person typed them: a PAC file
// hides them from every other reader of the settings.
bool IsTheStoredProxy(const std::string& host, long port) {
    if (host.empty() || CConfig::GetLong(CConfig::VELNA_CONFIG_PARAM_PROXY_PORT) != port)
        return false;
    std::string stored = utilStringNarrow(CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_PROXY_HOST));
    if (stored.size() > 2 && stored.front() == '[' && stored.back() == ']')
        stored = stored.substr(1, stored.size() - 2);
    // Host names are compared as DNS compares them, without regard to case.
    return strcasecmp(stored.c_str(), host.c_str()) == 0;
}

void FromPac(const PacAnswer& answer, ProxyChoice& choice) {
    choice.fromPac = true;
    choice.scheme = answer.scheme;
    choice.host = answer.host;
    choice.port = answer.port;
    choice.pacEntry = answer.entry;
    const bool usable = answer.kind == PacAnswer::Proxy && !answer.host.empty() && IsProxyPort(answer.port);
    choice.kind = usable ? ProxyChoice::Proxy : ProxyChoice::Misconfigured;
    // The PAC file's own failure line says what is wrong with the entry.
    if (usable)
        choice.isTheSettingsProxy = IsTheStoredProxy(answer.host, answer.port);
}

}  // namespace

std::string ProxyChoice::name() const { return host.empty() && fromPac ? pacEntry : ProxyName(host, port); }

void ProxyChoice::refuseAllButHttp(const char* client, const std::string& url) {
    if (kind != Proxy || scheme == PacAnswer::Http)
        return;
    kind = Misconfigured;
    MWLOG(LEV_ERROR, MOD_APPLAYER,
          "The proxy server %s that the PAC file names is %s, which %s requests cannot use: no request is "
          "made for %s",
          EscapedForLog(name()).c_str(), KindOfProxy(scheme), client, url.c_str());
}

ProxyChoice proxyOfTheMoment(const std::string& url) {
    ProxyChoice choice;
    APL_Config pacFile(CConfig::VELNA_CONFIG_PARAM_PROXY_PACFILE);
    const std::string pacUrl = pacFile.getString();
    if (!pacUrl.empty()) {
        PacAnswer answer;
        // A script that fails, gives no answer or answers DIRECT sends the request directly.
        if (FindPacProxy(pacUrl.c_str(), url.c_str(), answer) && answer.kind != PacAnswer::Direct)
            FromPac(answer, choice);
        if (choice.kind == ProxyChoice::Misconfigured)
            MWLOG(LEV_ERROR, MOD_APPLAYER,
                  "The proxy server %s that the PAC file names cannot be used: no request is made for %s",
                  EscapedForLog(choice.name()).c_str(), url.c_str());
        return choice;
    }
    APL_Config hostSetting(CConfig::VELNA_CONFIG_PARAM_PROXY_HOST);
    choice.host = hostSetting.getString();
    if (choice.host.empty())
        return choice;
    APL_Config portSetting(CConfig::VELNA_CONFIG_PARAM_PROXY_PORT);
    choice.port = portSetting.getLong();
    if (!IsProxyPort(choice.port)) {
        choice.kind = ProxyChoice::Misconfigured;
        MWLOG(LEV_ERROR, MOD_APPLAYER, "The proxy server %s has no port (%ld): no request is made for %s",
              EscapedForLog(choice.name()).c_str(), choice.port, url.c_str());
        return choice;
    }
    choice.kind = ProxyChoice::Proxy;
    // The manual proxy, or the system's that stands in for it: the settings' credentials are its.
    choice.isTheSettingsProxy = true;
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
