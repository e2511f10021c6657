#include "applayer/certificates/CertifChain.h"

#include "applayer/certificates/Certif.h"

#include <algorithm>

namespace Velna {

CertifChain certifChainOf(APL_Certif& cert) {
    CertifChain chain;
    APL_Certif* current = &cert;
    while (!current->isRoot()) {
        APL_Certif* issuer = current->getIssuer();
        // A certificate met again (also one that is its own issuer without being a root, which was
        // never linked) would make the walk endless.
        const bool metBefore =
            issuer == &cert || std::find(chain.issuers.begin(), chain.issuers.end(), issuer) != chain.issuers.end();
        if (issuer == nullptr || metBefore) {
            chain.brokenAt = current;
            break;
        }
        chain.issuers.push_back(issuer);
        current = issuer;
    }
    return chain;
}

}  // namespace Velna
