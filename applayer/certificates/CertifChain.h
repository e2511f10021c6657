#pragma once
// The chain of a certificate in its certificate store: the certificates above it, from its issuer
// up to and including the root, as the store linked them. The card's signing and TLS code send
// this chain with the card holder's certificate.
#include <vector>

namespace Velna {

class APL_Certif;

struct CertifChain {
    std::vector<APL_Certif*> issuers;  // its issuer first, the root last; empty for a root
    // The certificate at which the walk stopped without reaching a root (the store holds no issuer
    // for it, or cross-certified CAs led back to a certificate already met); null when it ended at
    // a root.
    APL_Certif* brokenAt = nullptr;
};

CertifChain certifChainOf(APL_Certif& cert);

}  // namespace Velna
