/*
 * Turns a certificate's OCSP check into an application status and holds back repeat requests for
 * certificates already found revoked or on hold. Both public queries run through check, which
 * either reuses the held answer or has the framework ask the responder again. One mutex covers the
 * held answer, its status and its expiry, and it stays locked during the request, so a second
 * caller waits for the first one's result.
 */
#include "applayer/revocation/OcspResponse.h"

#include "applayer/card/AppLayer.h"
#include "applayer/certificates/Certif.h"
#include "applayer/certificates/Certifs.h"
#include "applayer/network/ConfigAccess.h"
#include "applayer/certificates/CryptoFwk.h"
#include "common/Log.h"

namespace Velna {

// A code outside the listed ones becomes APL_CERTIF_STATUS_NONE, so it is never taken for a valid
// certificate.
APL_CertifStatus revocationStatus(int code) {
    switch (code) {
    case REVOCATION_GOOD:
        return APL_CERTIF_STATUS_VALID;
    case REVOCATION_REVOKED:
        return APL_CERTIF_STATUS_REVOKED;
    case REVOCATION_CONNECT:
        return APL_CERTIF_STATUS_CONNECT;
    case REVOCATION_ERROR:
        return APL_CERTIF_STATUS_ERROR;
    case REVOCATION_UNKNOWN:
        return APL_CERTIF_STATUS_UNKNOWN;
    case REVOCATION_ON_HOLD:
        return APL_CERTIF_STATUS_SUSPENDED;
    default:
        return APL_CERTIF_STATUS_NONE;
    }
}

namespace {

// Read once per object, at construction: a later change of the setting only affects objects made
// afterwards.
long ValiditySeconds() {
    APL_Config validity(CConfig::VELNA_CONFIG_PARAM_CERTCACHE_VALIDITY);
    return validity.getLong();
}

}  // namespace

APL_OcspResponse::APL_OcspResponse(const char* uri, APL_Certif* cert)
    : m_uri(uri ? uri : ""),
      m_cert(cert),
      m_validitySeconds(ValiditySeconds()),
      m_cryptoFwk(CAppLayer::instance().getCryptoFwk()) {}

APL_OcspResponse::APL_OcspResponse(const char* uri, APL_HashAlgo, const CByteArray&, const CByteArray&,
                                   const CByteArray&)
    : APL_OcspResponse(uri, nullptr) {}

APL_OcspResponse::~APL_OcspResponse() = default;

APL_CertifStatus APL_OcspResponse::verifyCert() { return check(nullptr); }

APL_CertifStatus APL_OcspResponse::getResponse(CByteArray& out) { return check(&out); }

APL_CertifStatus APL_OcspResponse::check(CByteArray* out) {
    MWLOG(LEV_DEBUG, MOD_APPLAYER, L"getOCSPResponse called");
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_response.Size() > 0) {
        // A good or failed result is not final, so the next call drops its bytes and asks again.
        const bool final =
            m_status == 3 || m_status == APL_CERTIF_STATUS_REVOKED || m_status == APL_CERTIF_STATUS_SUSPENDED;
        if (final && std::chrono::steady_clock::now() < m_validUntil) {
            if (out)
                *out = m_response;
            return m_status;
        }
        m_response.ClearContents();
    }
    if (m_cert == nullptr) {
        if (out)
            out->ClearContents();
        return APL_CERTIF_STATUS_UNKNOWN;
    }
    // A root acts as its own issuer, and a certificate whose issuer is not found is passed in both
    // places.
    APL_Certif* issuer = m_cert->isRoot() ? m_cert : m_cert->getIssuer();
    if (issuer == nullptr)
        issuer = m_cert;
    const int code = m_cryptoFwk->ValidateOCSP(m_cert->getData(), issuer->getData(),
                                               m_cert->getCertificates()->getSODCACertificates(), &m_response);
    if (out)
        *out = m_response;
    // The steady clock keeps the expiry independent of changes to the system time.
    m_validUntil = std::chrono::steady_clock::now() + std::chrono::seconds(m_validitySeconds);
    m_status = revocationStatus(code);
    return m_status;
}

}  // namespace Velna
