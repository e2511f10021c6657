#include "eidlib/SdkTestPauses.h"

#include <atomic>

namespace Velna {
namespace sdk {

namespace {
std::atomic<tTestPause> g_registrationPause{nullptr};
}  // namespace

void SetRegistrationPause(tTestPause pause) { g_registrationPause = pause; }

void RegistrationPause() {
    if (const tTestPause pause = g_registrationPause.load())
        pause();
}

}  // namespace sdk
}  // namespace Velna
