// The OCSP request and the check of a responder's answer.
#include "applayer/certificates/CryptoFwk.h"
#include "common/Log.h"
#include "common/MWException.h"

#include <openssl/err.h>

#include <utility>

namespace Velna {

namespace {

using X509StackPtr = std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)>;

void FreeStackOnly(STACK_OF(X509) * stack) { sk_X509_free(stack); }

// OpenSSL's text of its first queued error, and the additional data that came with it.
std::pair<std::string, std::string> OpenSslError() {
    const char* data = nullptr;
    int flags = 0;
    const unsigned long code = ERR_peek_error_data(&data, &flags);
    if (code == 0)
        return {"N/A", "N/A"};
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    const bool hasData = data != nullptr && (flags & ERR_TXT_STRING) && *data != '\0';
    return {text, hasData ? data : "N/A"};
}

// A store that trusts the given CA certificates; those that do not parse are left out.
X509StorePtr TrustStore(const std::vector<CByteArray>& trustedCAs) {
    X509StorePtr store(X509_STORE_new());
    if (!store)
        return store;
    for (const CByteArray& der : trustedCAs) {
        const unsigned char* data = der.GetBytes();
        X509Ptr certificate(der.Size() > 0 ? d2i_X509(nullptr, &data, static_cast<long>(der.Size())) : nullptr);
        if (certificate)
            X509_STORE_add_cert(store.get(), certificate.get());
    }
    return store;
}

}  // namespace

CByteArray APL_CryptoFwk::OcspResponseDer(OCSP_RESPONSE* response) {
    unsigned char* der = nullptr;
    const int length = response != nullptr ? i2d_OCSP_RESPONSE(response, &der) : -1;
    if (length <= 0)
        return CByteArray();
    CByteArray bytes(der, static_cast<unsigned long>(length));
    OPENSSL_free(der);
    return bytes;
}

OcspCertIdPtr APL_CryptoFwk::GetOCSPCertId(X509* cert, X509* issuer) {
    if (cert == nullptr || issuer == nullptr)
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    return OcspCertIdPtr(OCSP_cert_to_id(nullptr, cert, issuer));
}

OcspRequestPtr APL_CryptoFwk::BuildOCSPRequest(OCSP_CERTID* certId) {
    if (certId == nullptr)
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    OcspRequestPtr request(OCSP_REQUEST_new());
    OcspCertIdPtr id(OCSP_CERTID_dup(certId));
    if (!request || !id || OCSP_request_add0_id(request.get(), id.get()) == nullptr)
        return nullptr;
    id.release();  // now the request's
    if (OCSP_request_add1_nonce(request.get(), nullptr, -1) != 1)
        return nullptr;
    return request;
}

int APL_CryptoFwk::CheckOCSPResponse(OCSP_REQUEST* request, OCSP_RESPONSE* response, OCSP_CERTID* certId, X509* issuer,
                                     const std::vector<CByteArray>& trustedCAs, const char* url) {
    const char* address = url ? url : "";
    if (response == nullptr) {
        const auto [error, data] = OpenSslError();
        MWLOG(LEV_ERROR, MOD_APPLAYER, "GetOCSPResponse - Error querying OCSP: %s Additional data: %s", error.c_str(),
              data.c_str());
        return REVOCATION_ERROR;
    }
    if (request == nullptr || certId == nullptr || OCSP_response_status(response) != OCSP_RESPONSE_STATUS_SUCCESSFUL)
        return REVOCATION_ERROR;
    OcspBasicResponsePtr basic(OCSP_response_get1_basic(response));
    if (!basic)
        return REVOCATION_ERROR;

    // Only an answer that carries the request's own nonce is fresh: one without it could be a
    // replay of an older answer. A request without nonce therefore gets no answer accepted.
    if (OCSP_check_nonce(request, basic.get()) != 1) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Incorrect Nonce value in OCSP response! Discarding the obtained information");
        return REVOCATION_ERROR;
    }

    X509StorePtr store = TrustStore(trustedCAs);
    X509StackPtr intermediates(sk_X509_new_null(), FreeStackOnly);
    if (!store || !intermediates)
        return REVOCATION_ERROR;
    if (issuer == nullptr || sk_X509_push(intermediates.get(), issuer) <= 0)
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "Failed to add pX509_Issuer: intermediate_certs stack will be empty!");
    ERR_clear_error();
    if (OCSP_basic_verify(basic.get(), intermediates.get(), store.get(), 0) <= 0) {
        const std::string error = OpenSslError().first;
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Failed to validate OCSP_BASICRESP object! openssl error: %s", error.c_str());
        ERR_clear_error();
        return REVOCATION_ERROR;
    }

    int status = 0;
    int reason = 0;
    if (OCSP_resp_find_status(basic.get(), certId, &status, &reason, nullptr, nullptr, nullptr) != 1) {
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "Returning OCSP STATUS_ERROR for URL: %s", address);
        return REVOCATION_ERROR;
    }
    int code = REVOCATION_ERROR;
    switch (status) {
    case V_OCSP_CERTSTATUS_GOOD:
        code = REVOCATION_GOOD;
        break;
    case V_OCSP_CERTSTATUS_REVOKED:
        code = reason == OCSP_REVOKED_STATUS_CERTIFICATEHOLD ? REVOCATION_ON_HOLD : REVOCATION_REVOKED;
        break;
    case V_OCSP_CERTSTATUS_UNKNOWN:
        code = REVOCATION_UNKNOWN;
        break;
    default:
        break;
    }
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "GetOCSPResponse() Returning OCSP eStatus: %d for URL: %s", code, address);
    return code;
}

}  // namespace Velna
