// The revocation sources of a certificate: its CRL and its OCSP responder.
#include "applayer/certificates/Certif.h"
#include "applayer/card/AppLayer.h"
#include "applayer/certificates/Certifs.h"
#include "applayer/revocation/Crl.h"
#include "applayer/certificates/CryptoFwk.h"
#include "applayer/revocation/OcspResponse.h"
#include "common/Log.h"
#include "common/MWException.h"

namespace Velna {

namespace {

APL_CryptoFwk& CryptoFwk() { return *CAppLayer::instance().getCryptoFwk(); }

}  // namespace

// Built on the first call that finds a distribution point URL, then kept: later calls return the
// same object, which the certificate owns. Without a URL the result is null and nothing is
// remembered, so the next call parses the certificate again.
APL_Crl* APL_Certif::getCRL() {
    std::lock_guard<std::mutex> lock(m_revocationMutex);
    if (!m_crl) {
        X509Ptr cert = APL_CryptoFwk::ParseCertificate(getData());
        const std::optional<std::string> url = CryptoFwk().GetCDPUrl(cert.get());
        if (url && !url->empty())
            m_crl = std::make_unique<APL_Crl>(url->c_str(), this);
    }
    return m_crl.get();
}

// Works as getCRL() does and shares its mutex, so concurrent first calls create one object. Null
// means the certificate names no responder; validateCertificate() tells that apart from a
// responder without a definite answer.
APL_OcspResponse* APL_Certif::getOcspResponse() {
    std::lock_guard<std::mutex> lock(m_revocationMutex);
    if (!m_ocspResponse) {
        X509Ptr cert = APL_CryptoFwk::ParseCertificate(getData());
        const std::optional<std::string> url = CryptoFwk().GetOCSPUrl(cert.get());
        if (url && !url->empty()) {
            MWLOG(LEV_DEBUG, MOD_APPLAYER, "OCSPResponse ctor for URI: %s", url->c_str());
            m_ocspResponse = std::make_unique<APL_OcspResponse>(url->c_str(), this);
        }
    }
    return m_ocspResponse.get();
}

// A root stands as its own issuer here; with no issuer found, the array returned is empty.
CByteArray APL_Certif::getOCSPResponse() {
    APL_Certif* issuer = isRoot() ? this : getIssuer();
    CByteArray response;
    if (issuer == nullptr)
        return response;
    CryptoFwk().ValidateOCSP(getData(), issuer->getData(), m_store->getSODCACertificates(), &response);
    return response;
}

}  // namespace Velna
