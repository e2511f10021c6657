// The English message of every error code that has one.
#ifndef JURN_EIDLIB_ERRORMESSAGES_H
#define JURN_EIDLIB_ERRORMESSAGES_H

namespace Velna {
namespace sdk {

// Null for a code without a message of its own.
const char* ErrorMessage(long code);

}  // namespace sdk
}  // namespace Velna

#endif
