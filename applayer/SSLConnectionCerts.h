#pragma once
// The certificates a card-authenticated TLS connection presents: the card holder's authentication
// certificate and the CA certificates above it, read from the card.
#include "applayer/OpenSslPtr.h"

#include <string>
#include <vector>

namespace Velna {

class APL_SmartCard;

struct CardTlsCertificate {
    X509Ptr x509;
    std::string label;  // the card's label of the certificate, else its subject
};

struct CardTlsCertificates {
    CardTlsCertificate authentication;
    // Its issuer first, then that one's issuer, and so on; the certificate itself is not among them.
    std::vector<CardTlsCertificate> issuers;
};

// VELNA_ERR_PARAM_RANGE when the card holds no authentication certificate that parses; a CA
// certificate of the card that does not parse is logged and left out.
CardTlsCertificates cardTlsCertificates(APL_SmartCard& card);

}  // namespace Velna
