// The framework's second OCSP client, for the revocation values of signatures: one request for a
// certificate at the address given, through the proxy of the moment (ProxyChoice.h), and the answer kept only when
// its nonce matches and its signature verifies against the certificates of the card in the reader.
// Every failure is empty bytes and a line in the log.
#include "applayer/card/AppLayer.h"
#include "applayer/card/ReaderContext.h"
#include "applayer/card/SmartCard.h"
#include "applayer/certificates/Certif.h"
#include "applayer/certificates/Certifs.h"
#include "applayer/certificates/CryptoFwk.h"
#include "applayer/network/ConfigAccess.h"
#include "applayer/revocation/OcspExchange.h"
#include "common/Log.h"
#include "common/MWException.h"

#include <openssl/err.h>

#include <string>

namespace Velna {

namespace {

// The trust store: every certificate of the store of the card in the application layer's reader,
// by position. Null without a card there; VELNA_ERR_NO_READER passes without any reader.
X509StorePtr CardCertificatesStore() {
    APL_SmartCard* card = dynamic_cast<APL_SmartCard*>(CAppLayer::instance().getReader().getCard());
    if (card == nullptr) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "OCSP: no card to verify the response with");
        return nullptr;
    }
    X509StorePtr store(X509_STORE_new());
    if (!store)
        return nullptr;
    APL_Certifs* certificates = card->getCertificates();
    const unsigned long count = certificates->countAll();
    for (unsigned long i = 0; i < count; i++) {
        X509Ptr certificate;
        try {
            certificate = APL_CryptoFwk::ParseCertificate(certificates->getCert(i)->getData());
        } catch (const CMWException&) {
            char text[256] = "N/A";
            if (const unsigned long error = ERR_get_error())
                ERR_error_string_n(error, text, sizeof text);
            MWLOG(LEV_ERROR, MOD_APPLAYER, "OCSP: Error parsing certificate #%lu. Details: %s", i, text);
            continue;
        }
        if (X509_STORE_add_cert(store.get(), certificate.get()) != 1)
            MWLOG(LEV_ERROR, MOD_APPLAYER, "OCSP: error adding certificate #%lu", i);
    }
    ERR_clear_error();
    return store;
}

}  // namespace

bool APL_CryptoFwk::verifyOCSPResponse(OCSP_REQUEST* request, OCSP_RESPONSE* response) {
    OcspBasicResponsePtr basic(response != nullptr ? OCSP_response_get1_basic(response) : nullptr);
    if (!basic) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "OCSP: Error parsing OCSP response");
        return false;
    }
    const int nonce = OCSP_check_nonce(request, basic.get());
    if (nonce == -1) {
        MWLOG(LEV_WARNING, MOD_APPLAYER, "OCSP: no nonce in response");
    } else if (nonce <= 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "OCSP: Nonce Verify error");
        return false;
    }
    X509StorePtr store = CardCertificatesStore();
    if (store && OCSP_basic_verify(basic.get(), nullptr, store.get(), 0) > 0) {
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "OCSP: Response verify OK");
        return true;
    }
    const unsigned long error = ERR_peek_last_error();
    char text[256] = "N/A";
    if (error != 0)
        ERR_error_string_n(error, text, sizeof text);
    MWLOG(LEV_ERROR, MOD_APPLAYER, "OCSP: Response Verify Failure (%s)", text);
    return false;
}

CByteArray APL_CryptoFwk::sendOCSPRequest(X509* cert, X509* issuer, const char* url) {
    OcspRoute route;
    ProxyChoice proxyChoice;
    if (url == nullptr || !RouteOcsp(url, route, proxyChoice)) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "OCSP: Error connecting to OCSP host: %s", url != nullptr ? url : "");
        return CByteArray();
    }
    OcspCertIdPtr id(cert != nullptr && issuer != nullptr ? GetOCSPCertId(cert, issuer) : nullptr);
    OcspRequestPtr request = id ? BuildOCSPRequest(id.get()) : nullptr;
    if (!request) {
        ERR_clear_error();
        return CByteArray();
    }
    const ProxyCredentials proxy(proxyChoice);
    OcspResponsePtr response;
    const OcspExchangeResult result = ExchangeOcsp(route, request.get(), proxy, m_ocspLimits, response);
    if (result == OcspExchangeResult::NoConnection)
        MWLOG(LEV_ERROR, MOD_APPLAYER, "OCSP: Error connecting to OCSP host: %s", route.host.c_str());
    else if (result == OcspExchangeResult::Done && !response)
        MWLOG(LEV_ERROR, MOD_APPLAYER, "OCSP: Error in OCSP request: no answer");
    const bool verified = response && verifyOCSPResponse(request.get(), response.get());
    ERR_clear_error();
    return verified ? OcspResponseDer(response.get()) : CByteArray();
}

}  // namespace Velna
