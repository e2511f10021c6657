/*
 * Translates certificate states of the application layer into the SDK's by name, so the two
 * enumerations can be numbered differently.
 */
#include "eidlib/CertifStatus.h"

#include "applayer/certificates/CertifTypes.h"

namespace Velna {
namespace sdk {

QUARN_CertifStatus PublicCertifStatus(int aplStatus) {
    switch (aplStatus) {
    case APL_CERTIF_STATUS_VALID:
        return QUARN_CERTIF_STATUS_VALID;
    case APL_CERTIF_STATUS_REVOKED:
        return QUARN_CERTIF_STATUS_REVOKED;
    case APL_CERTIF_STATUS_SUSPENDED:
        return QUARN_CERTIF_STATUS_SUSPENDED;
    case APL_CERTIF_STATUS_CONNECT:
        return QUARN_CERTIF_STATUS_CONNECT;
    case APL_CERTIF_STATUS_ISSUER:
        return QUARN_CERTIF_STATUS_ISSUER;
    case APL_CERTIF_STATUS_EXPIRED:
        return QUARN_CERTIF_STATUS_EXPIRED;
    // An outcome of its own, kept apart from the error that values without a case fall to.
    case APL_CERTIF_STATUS_UNKNOWN:
        return QUARN_CERTIF_STATUS_UNKNOWN;
    default:
        return QUARN_CERTIF_STATUS_ERROR;
    }
}

}  // namespace sdk
}  // namespace Velna
