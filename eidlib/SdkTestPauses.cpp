#include "eidlib/SdkTestPauses.h"

#ifdef JURN_SDK_TEST_PAUSES

#include <atomic>

namespace Velna {
namespace sdk {

namespace {
std::atomic<tTestPause> g_registrationPause{nullptr};
std::atomic<tTestPause> g_releaseFinishingPause{nullptr};

void CallIfSet(const std::atomic<tTestPause>& pause) {
    if (const tTestPause call = pause.load())
        call();
}
}  // namespace

void SetRegistrationPause(tTestPause pause) { g_registrationPause = pause; }
void RegistrationPause() { CallIfSet(g_registrationPause); }
void SetReleaseFinishingPause(tTestPause pause) { g_releaseFinishingPause = pause; }
void ReleaseFinishingPause() { CallIfSet(g_releaseFinishingPause); }

}  // namespace sdk
}  // namespace Velna

#endif
