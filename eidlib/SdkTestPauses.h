// Where the tests of the SDK's races hold one side at a chosen moment: a moment that no caller can
// hold open from outside, and in which another thread's call must find the SDK consistent. Each is a
// function that the SDK calls at that moment on the thread that reaches it. They exist only in a
// build with the tests (JURN_SDK_TEST_PAUSES): the library that a program links against has none,
// and the SDK's calls of them are empty there. The tests declare them through this header, which
// needs nothing but the language.
#ifndef JURN_EIDLIB_SDKTESTPAUSES_H
#define JURN_EIDLIB_SDKTESTPAUSES_H

namespace Velna {
namespace sdk {

using tTestPause = void (*)();

#ifdef JURN_SDK_TEST_PAUSES
// SetEventCallback, on the registering thread, once the card layer's event thread of the new
// registration runs (its callback may be called already) and before the registration is taken as
// made; the reader's lock is held.
void SetRegistrationPause(tTestPause pause);
void RegistrationPause();
// releaseSDK, on the releasing thread, once the SDK has ended and another end may begin, before
// this end is recorded as done (the releases that joined it still wait); no lock is held.
void SetReleaseFinishingPause(tTestPause pause);
void ReleaseFinishingPause();
// Not a pause, a notice: a thread about to sleep for the SDK's own lock, or for a card-event
// callback to return, is told so (true), and again once it no longer waits (false). A test thus
// tells a call that waits inside the SDK from one that sleeps on any other lock (the log's, the
// allocator's, the card service's).
using tWaitNotice = void (*)(bool waiting);
void SetWaitNotice(tWaitNotice notice);
void WaitNotice(bool waiting);
#else
inline void RegistrationPause() {}
inline void ReleaseFinishingPause() {}
inline void WaitNotice(bool) {}
#endif

// The notice for the length of a scope around one wait.
class tSdkWait {
public:
    tSdkWait() { WaitNotice(true); }
    ~tSdkWait() { WaitNotice(false); }
    tSdkWait(const tSdkWait&) = delete;
    tSdkWait& operator=(const tSdkWait&) = delete;
};

}  // namespace sdk
}  // namespace Velna

#endif
