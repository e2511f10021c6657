// The OCSP client of the framework: where to connect (directly, through the proxy that the settings
// or their PAC file name at the time of the request, ProxyChoice.h) and the check of the answer; the
// exchange itself is OcspExchange's.
#include "applayer/certificates/CryptoFwk.h"
#include "applayer/network/ConfigAccess.h"
#include "applayer/revocation/OcspExchange.h"
#include "common/Log.h"
#include "common/MWException.h"

#include <openssl/err.h>

namespace Velna {

bool APL_CryptoFwk::ParseOcspUrl(const std::string& url, std::string& host, std::string& port, std::string& path,
                                 bool& tls, bool& viaProxy) {
    OcspRoute route;
    ProxyChoice proxy;
    if (!RouteOcsp(url, route, proxy))
        return false;
    host = route.host;
    port = route.port;
    path = route.target;
    tls = route.tls;
    viaProxy = route.viaProxy;
    return true;
}

int APL_CryptoFwk::GetOCSPResponse(const char* url, OCSP_CERTID* certId, OcspResponsePtr& response, X509* issuer,
                                   const std::vector<CByteArray>& trustedCAs) {
    if (url == nullptr || *url == '\0' || certId == nullptr)
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    response.reset();
    OcspRoute route;
    ProxyChoice choice;
    if (!RouteOcsp(url, route, choice))
        // A proxy without a port reaches nothing: a connection problem, as the proxy not reached.
        return choice.kind == ProxyChoice::Misconfigured ? REVOCATION_CONNECT : REVOCATION_ERROR;
    const ProxyCredentials proxy(choice);

    OcspRequestPtr request = BuildOCSPRequest(certId);
    if (!request)
        return REVOCATION_ERROR;
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "DEBUG: OCSP connecting to host %s port: %s IsSSL? %d", route.host.c_str(),
          route.port.c_str(), route.tls ? 1 : 0);
    switch (ExchangeOcsp(route, request.get(), proxy, m_ocspLimits, response)) {
    case OcspExchangeResult::NoConnection:
        MWLOG(LEV_ERROR, MOD_APPLAYER, "GetOCSPResponse: failed to connect to socket!");
        return REVOCATION_CONNECT;
    case OcspExchangeResult::Stopped:
        return REVOCATION_STOPPED;
    case OcspExchangeResult::Failed:
        return REVOCATION_ERROR;
    case OcspExchangeResult::Done:
        break;
    }
    const int code = CheckOCSPResponse(request.get(), response.get(), certId, issuer, trustedCAs, url);
    ERR_clear_error();
    return code;
}

int APL_CryptoFwk::ValidateOCSP(const CByteArray& certDer, const CByteArray& issuerDer,
                                const std::vector<CByteArray>& trustedCAs, CByteArray* out) {
    try {
        X509Ptr cert = ParseCertificate(certDer);
        X509Ptr issuer = ParseCertificate(issuerDer);
        const std::optional<std::string> url = GetOCSPUrl(cert.get());
        if (!url || url->empty())
            return REVOCATION_UNKNOWN;
        OcspCertIdPtr id = GetOCSPCertId(cert.get(), issuer.get());
        if (!id)
            return REVOCATION_ERROR;
        OcspResponsePtr response;
        int code = GetOCSPResponse(url->c_str(), id.get(), response, issuer.get(), trustedCAs);
        if (code != REVOCATION_CONNECT && code != REVOCATION_ERROR && out != nullptr) {
            const CByteArray der = OcspResponseDer(response.get());
            if (der.Size() == 0)
                return REVOCATION_ERROR;
            out->Append(der);
        }
        return code;
    } catch (const CMWException&) {
        ERR_clear_error();
        return REVOCATION_ERROR;
    }
}

}  // namespace Velna
