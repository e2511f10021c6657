// Bytes across the SDK's boundary: the caller's array copied in before the call frame (so that no
// lock of another reader is taken inside it), the result copied out into a new owned array.
#ifndef JURN_EIDLIB_SDKBYTES_H
#define JURN_EIDLIB_SDKBYTES_H

#include "eidlib/eidlib.h"

#include "common/ByteArray.h"

namespace Velna {
namespace sdk {

CByteArray CopyIn(const QUARN_ByteArray& bytes);
QUARN_ByteArray CopyOut(const CByteArray& bytes);

}  // namespace sdk
}  // namespace Velna

#endif
