// Error codes as an outside caller meets them: QUARN_Exception::GetError gives the 32-bit code
// sign-extended, and a call either raises one or none.
#ifndef JURN_EIDLIB_TESTS_OUTSIDECODES_H
#define JURN_EIDLIB_TESTS_OUTSIDECODES_H

#include "eidlib.h"

#include <cstdint>
#include <functional>

namespace outside_test {

inline long Code(uint32_t code) { return static_cast<int32_t>(code); }

// The code of the SDK exception the call raises; 0 when it raises none.
inline long ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (Velna::QUARN_Exception& e) {
        return e.GetError();
    }
    return 0;
}

}  // namespace outside_test

#endif
