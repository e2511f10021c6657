// Where the tests of the SDK's races hold one side at a chosen moment: a moment that no caller can
// hold open from outside, and in which another thread's call must find the SDK consistent. Each is a
// function that the SDK calls at that moment on the thread that reaches it; none is set in a program
// (the call is then one load of an atomic pointer). The tests declare it through this header, which
// needs nothing but the language.
#ifndef JURN_EIDLIB_SDKTESTPAUSES_H
#define JURN_EIDLIB_SDKTESTPAUSES_H

namespace Velna {
namespace sdk {

using tTestPause = void (*)();

// SetEventCallback, on the registering thread, once the card layer's event thread of the new
// registration runs (its callback may be called already) and before the registration is taken as
// made; the reader's lock is held.
void SetRegistrationPause(tTestPause pause);
void RegistrationPause();

}  // namespace sdk
}  // namespace Velna

#endif
