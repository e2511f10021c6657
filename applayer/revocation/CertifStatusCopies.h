// APL_CertifStatusCopies: the validation of a certificate on copies of its store. The validation
// waits for the network (OCSP responders, CRL servers) for as long as they take to answer or to
// time out. A caller that serialises its use of a card under a lock takes the copies under it
// and validates after letting it go: the card's other work (the reading of another page, the card
// events) goes on meanwhile, and a card that leaves meanwhile frees nothing the validation uses.
#ifndef JURN_APPLAYER_CERTIFSTATUSCOPIES_H
#define JURN_APPLAYER_CERTIFSTATUSCOPIES_H

#include "applayer/certificates/CertifTypes.h"
#include "common/ByteArray.h"

#include <vector>

namespace Velna {

class APL_Certif;

class APL_CertifStatusCopies {
public:
    // Copies the certificate's store: every certificate it holds with its type, and the CA list
    // that OCSP answers are checked against.
    explicit APL_CertifStatusCopies(APL_Certif& cert);

    // The certificate's status as APL_Certif::getStatus gives it, through the same status cache;
    // touches nothing of the store that was copied.
    APL_CertifStatus validate() const;

private:
    struct Copy {
        CByteArray der;
        APL_CertifType type;
        bool hidden;
    };
    unsigned long m_uniqueId;
    std::vector<Copy> m_certificates;
    std::vector<CByteArray> m_ocspTrusted;
};

}  // namespace Velna

#endif
