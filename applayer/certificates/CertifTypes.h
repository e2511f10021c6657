// The application layer's certificate kinds and validation results; the public SDK maps both to
// enums of its own.
#ifndef JURN_APPLAYER_CERTIFTYPES_H
#define JURN_APPLAYER_CERTIFTYPES_H

namespace Velna {

enum APL_CertifType {
    APL_CERTIF_TYPE_UNKNOWN = 0,
    // Root CA; also every certificate of the certificates directory and every caller-given
    // certificate of the security object's CA list.
    APL_CERTIF_TYPE_ROOT = 1,
    APL_CERTIF_TYPE_CA = 2,              // intermediate CA of the card
    APL_CERTIF_TYPE_AUTHENTICATION = 3,  // the card holder's authentication certificate
    APL_CERTIF_TYPE_SIGNATURE = 4,       // the card holder's signature certificate
};

// Values 2 and 3 have no member: they are never produced.
enum APL_CertifStatus {
    APL_CERTIF_STATUS_NONE = 0,  // a CRL or OCSP check that could determine nothing
    APL_CERTIF_STATUS_VALID = 1,
    APL_CERTIF_STATUS_REVOKED = 4,
    APL_CERTIF_STATUS_SUSPENDED = 5,  // on hold
    APL_CERTIF_STATUS_CONNECT = 6,    // the responder or the CRL could not be reached
    APL_CERTIF_STATUS_ISSUER = 7,     // an issuer is missing in the chain
    APL_CERTIF_STATUS_ERROR = 8,
    APL_CERTIF_STATUS_EXPIRED = 9,   // outside the validity period
    APL_CERTIF_STATUS_UNKNOWN = 10,  // no answer about the certificate
};

// The CRL and OCSP levels of a status request; they do not change the result.
enum APL_ValidationLevel {
    APL_VALIDATION_LEVEL_NONE = 0,
    APL_VALIDATION_LEVEL_OPTIONAL = 1,
    APL_VALIDATION_LEVEL_MANDATORY = 2,
};

}  // namespace Velna

#endif
