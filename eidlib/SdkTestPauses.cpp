/*
 * Stores the functions a test installs, one atomic pointer per hook, and calls the installed one
 * on the thread that reaches the hook.
 */
#include "eidlib/SdkTestPauses.h"

#ifdef JURN_SDK_TEST_PAUSES

#include <atomic>

namespace Velna {
namespace sdk {

namespace {
std::atomic<tTestPause> g_registrationPause{nullptr};
std::atomic<tTestPause> g_releaseFinishingPause{nullptr};
std::atomic<tWaitNotice> g_waitNotice{nullptr};

void CallIfSet(const std::atomic<tTestPause>& pause) {
    // A single load serves both the test and the call, so another thread clearing the hook in
    // between cannot cause a call through null.
    if (const tTestPause call = pause.load())
        call();
}
}  // namespace

void SetRegistrationPause(tTestPause pause) { g_registrationPause = pause; }
void RegistrationPause() { CallIfSet(g_registrationPause); }
void SetReleaseFinishingPause(tTestPause pause) { g_releaseFinishingPause = pause; }
void ReleaseFinishingPause() { CallIfSet(g_releaseFinishingPause); }
void SetWaitNotice(tWaitNotice notice) { g_waitNotice = notice; }
void WaitNotice(bool waiting) {
    if (const tWaitNotice notice = g_waitNotice.load())
        notice(waiting);
}

}  // namespace sdk
}  // namespace Velna

#endif
