/*
 * Takes the data of a whole certificate store while it is at hand, and later rebuilds a separate
 * store from it to validate one certificate, found again by its unique id.
 */
#include "applayer/revocation/CertifStatusCopies.h"

#include "applayer/certificates/Certif.h"
#include "applayer/certificates/Certifs.h"

namespace Velna {

APL_CertifStatusCopies::APL_CertifStatusCopies(APL_Certif& cert) : m_uniqueId(cert.getUniqueId()) {
    APL_Certifs* store = cert.getCertificates();
    const unsigned long count = store->countAll();
    // Every certificate is copied, since the validation climbs from issuer to issuer up to a root.
    for (unsigned long i = 0; i < count; i++) {
        APL_Certif* held = store->getCert(i);
        m_certificates.push_back({held->getData(), held->getType(), held->isHidden()});
    }
    m_ocspTrusted = store->getSODCACertificates();
}

APL_CertifStatus APL_CertifStatusCopies::validate() const {
    // A store without card and without the certificates folder: what the copied one held.
    APL_Certifs store(static_cast<APL_SmartCard*>(nullptr));
    for (const Copy& copy : m_certificates)
        store.addCert(copy.der, copy.type, copy.hidden);
    for (const CByteArray& der : m_ocspTrusted)
        store.addToSODCAs(der);
    // The status must be a value: the store ends with this call.
    return store.getCertUniqueId(m_uniqueId)->getStatus();
}

}  // namespace Velna
