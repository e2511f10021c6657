#include "applayer/revocation/Crl.h"

#include "applayer/card/AppLayer.h"
#include "applayer/certificates/Certif.h"
#include "applayer/certificates/Certifs.h"
#include "applayer/revocation/CrlDownload.h"
#include "applayer/certificates/CryptoFwk.h"
#include "applayer/revocation/OcspResponse.h"
#include "common/Log.h"
#include "common/MWException.h"

#include <openssl/x509v3.h>

namespace Velna {

APL_Crl::APL_Crl(const char* uri) : APL_Crl(uri, nullptr) {}

APL_Crl::APL_Crl(const char* uri, APL_Certif* cert)
    : m_uri(uri ? uri : ""), m_cert(cert), m_cryptoFwk(CAppLayer::instance().getCryptoFwk()) {}

APL_Crl::~APL_Crl() = default;

APL_CrlStatus APL_Crl::getData(CByteArray& out, bool) {
    out = fetch_CRL_file(m_uri.c_str());
    m_fetched = true;
    if (out.Size() == 0) {
        MWLOG(LEV_DEBUG, MOD_APPLAYER, L"APL_Crl::getData: Returning an empty array");
        return APL_CRL_STATUS_CONNECT;
    }
    return APL_CRL_STATUS_OK;
}

APL_CertifStatus APL_Crl::verifyCert(bool forceDownload) {
    if (m_cert == nullptr)
        throw CMWException(VELNA_ERR_BAD_USAGE, __FILE__, __LINE__);
    CByteArray bytes;
    const APL_CrlStatus fetched = getData(bytes, forceDownload);
    if (fetched == APL_CRL_STATUS_CONNECT)
        return APL_CERTIF_STATUS_CONNECT;
    if (fetched != APL_CRL_STATUS_OK)
        return APL_CERTIF_STATUS_ERROR;

    X509Ptr cert;
    try {
        cert = APL_CryptoFwk::ParseCertificate(m_cert->getData());
    } catch (const CMWException&) {
        return revocationStatus(0);
    }
    const std::shared_ptr<X509_CRL> crl = m_cryptoFwk->GetX509CRL(bytes);
    if (!crl)
        return revocationStatus(REVOCATION_ERROR);
    // Only the certificate's own issuer speaks for it: a CRL that another CA of the store signed,
    // or that nobody of the store signed, is not used.
    APL_Certif* crlIssuer = m_cert->getCertificates()->findCrlIssuer(bytes);
    if (crlIssuer == nullptr || crlIssuer != m_cert->getIssuer()) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "CRL of %s not signed by the certificate's issuer", m_uri.c_str());
        return revocationStatus(REVOCATION_ERROR);
    }
    // A CRL past its next update may no longer list what was revoked since.
    const ASN1_TIME* nextUpdate = X509_CRL_get0_nextUpdate(crl.get());
    if (nextUpdate == nullptr || X509_cmp_current_time(nextUpdate) <= 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "CRL of %s is past its next update", m_uri.c_str());
        return revocationStatus(REVOCATION_ERROR);
    }

    const ASN1_INTEGER* serial = X509_get0_serialNumber(cert.get());
    STACK_OF(X509_REVOKED)* entries = X509_CRL_get_REVOKED(crl.get());
    for (int i = 0; i < sk_X509_REVOKED_num(entries); ++i) {
        X509_REVOKED* entry = sk_X509_REVOKED_value(entries, i);
        if (ASN1_INTEGER_cmp(X509_REVOKED_get0_serialNumber(entry), serial) != 0)
            continue;
        ASN1_ENUMERATED* reason =
            static_cast<ASN1_ENUMERATED*>(X509_REVOKED_get_ext_d2i(entry, NID_crl_reason, nullptr, nullptr));
        const long reasonCode = reason ? ASN1_ENUMERATED_get(reason) : -1;
        ASN1_ENUMERATED_free(reason);
        if (reasonCode == CRL_REASON_CERTIFICATE_HOLD) {
            MWLOG(LEV_DEBUG, MOD_APPLAYER, "DEBUG: certificate is on hold in CRL");
            return revocationStatus(REVOCATION_ON_HOLD);
        }
        return revocationStatus(REVOCATION_REVOKED);
    }
    return revocationStatus(REVOCATION_GOOD);
}

APL_Certif* APL_Crl::getIssuer() {
    if (m_cert == nullptr)
        throw CMWException(VELNA_ERR_BAD_USAGE, __FILE__, __LINE__);
    if (!m_fetched) {
        CByteArray bytes;
        getData(bytes);
    }
    return nullptr;
}

const char* APL_Crl::getIssuerName() { return ""; }

}  // namespace Velna
