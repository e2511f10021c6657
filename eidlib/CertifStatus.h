// The application layer's certificate status as the SDK numbers it.
#ifndef JURN_EIDLIB_CERTIFSTATUS_H
#define JURN_EIDLIB_CERTIFSTATUS_H

#include "eidlib/eidlib.h"

namespace Velna {
namespace sdk {

// A value the SDK has no name for (none, error, or one never produced) is an error.
QUARN_CertifStatus PublicCertifStatus(int aplStatus);

}  // namespace sdk
}  // namespace Velna

#endif
