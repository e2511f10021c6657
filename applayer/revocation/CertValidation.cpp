// The validation of one certificate along its chain, as the status cache runs it: the issuer
// first (a certificate is never better than its issuer), then the validity period, then OCSP, then
// the CRL.
#include "applayer/revocation/CertStatusCache.h"
#include "applayer/certificates/Certif.h"
#include "applayer/certificates/Certifs.h"
#include "applayer/revocation/Crl.h"
#include "applayer/certificates/CryptoFwk.h"
#include "applayer/revocation/OcspResponse.h"
#include "common/Log.h"
#include "common/MWException.h"

namespace Velna {

int APL_CertStatusCache::getCertStatus(unsigned long uniqueId, APL_Certifs* store) {
    if (store == nullptr)
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    return getCertStatus(uniqueId, [&] { return checkCertValidation(uniqueId, 2, store); });
}

int APL_CertStatusCache::checkCertValidation(unsigned long uniqueId, unsigned long, APL_Certifs* store) {
    // Cross-certified CAs can make the issuer links a loop: no chain is longer than the store.
    return validateCertificate(store->getCertUniqueId(uniqueId), store->countAll());
}

int APL_CertStatusCache::validateCertificate(APL_Certif* cert, unsigned long stepsLeft) {
    if (cert->isRoot())
        return CSC_STATUS_VALID;
    APL_Certif* issuer = cert->getIssuer();
    if (issuer == nullptr || issuer == cert || stepsLeft == 0)
        return CSC_STATUS_ISSUER;
    const int issuerCode = validateCertificate(issuer, stepsLeft - 1);
    if (issuerCode != CSC_STATUS_VALID && issuerCode != CSC_STATUS_VALID_OTHER)
        return issuerCode;

    X509Ptr parsed = APL_CryptoFwk::ParseCertificate(cert->getData());
    if (X509_cmp_current_time(X509_get0_notBefore(parsed.get())) >= 0 ||
        X509_cmp_current_time(X509_get0_notAfter(parsed.get())) <= 0)
        return CSC_STATUS_DATE;

    APL_OcspResponse* ocsp = cert->getOcspResponse();
    const int ocspCode = convertStatus(ocsp ? ocsp->verifyCert() : APL_CERTIF_STATUS_UNKNOWN);
    if (ocspCode == CSC_STATUS_VALID || ocspCode == CSC_STATUS_REVOKED || ocspCode == CSC_STATUS_SUSPENDED)
        return ocspCode;

    MWLOG(LEV_DEBUG, MOD_APPLAYER, "DEBUG: falling back to CRL validation for certificate %s: OCSP return code %d",
          cert->getOwnerName(), ocspCode);
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "APL_Certif::validationCRL() for certificate %s", cert->getOwnerName());
    APL_Crl* crl = cert->getCRL();
    if (crl != nullptr)
        return convertStatus(crl->verifyCert(false));
    // Without any revocation source the certificate stands as valid; a responder that was named
    // but gave no definite answer leaves its own failure, never "valid".
    return ocsp ? ocspCode : CSC_STATUS_VALID;
}

}  // namespace Velna
