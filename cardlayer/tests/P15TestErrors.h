// The error code that a call raises as CMWException, or VELNA_OK when it returns.
#ifndef JURN_CARDLAYER_TESTS_P15TESTERRORS_H
#define JURN_CARDLAYER_TESTS_P15TESTERRORS_H

#include "common/MWException.h"
#include "common/eidErrors.h"

#include <functional>

namespace Velna {
namespace p15test {

inline tErrorCode ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const CMWException& e) {
        return e.GetError();
    }
    return VELNA_OK;
}

}  // namespace p15test
}  // namespace Velna

#endif
