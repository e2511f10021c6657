/*
 * Passes PIN dialog requests on to the dialog library through virtual methods, so that an
 * installed object can answer them instead. Callers go through Current, which consults one
 * process-wide pointer on each call.
 */
#include "cardlayer/PinDialogs.h"

#include <atomic>

namespace Velna {

namespace {

// Not owned: nothing here deletes the object, and replacing the pointer leaves the old object to
// its creator.
std::atomic<CPinDialogs*> g_installed{nullptr};

}  // namespace

DlgPinOperation DialogOperation(tPinOperation operation) {
    switch (operation) {
    case PIN_OP_CHANGE:
        return DLG_PIN_OP_CHANGE;
    case PIN_OP_UNBLOCK:
        return DLG_PIN_OP_UNBLOCK_CHANGE;
    case PIN_OP_UNBLOCK_NO_PUK:
        return DLG_PIN_OP_UNBLOCK_CHANGE_NO_PUK;
    default:
        return DLG_PIN_OP_VERIFY;
    }
}

DlgRet CPinDialogs::AskPin(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName, DlgPinInfo pinInfo,
                           wchar_t* pin, uint32_t pinLength, void* context) {
    return DlgAskPin(operation, usage, pinName, pinInfo, pin, pinLength, context);
}

DlgRet CPinDialogs::AskPins(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName, DlgPinInfo pin1Info,
                            wchar_t* pin1, uint32_t pin1Length, DlgPinInfo pin2Info, wchar_t* pin2, uint32_t pin2Length,
                            void* context) {
    return DlgAskPins(operation, usage, pinName, pin1Info, pin1, pin1Length, pin2Info, pin2, pin2Length, context);
}

DlgRet CPinDialogs::BadPin(DlgPinUsage usage, const wchar_t* pinName, uint32_t triesLeft, void* context) {
    return DlgBadPin(usage, pinName, triesLeft, context);
}

uint32_t CPinDialogs::ReservePinpadInfo() { return DlgReservePinpadInfo(); }

DlgRet CPinDialogs::DisplayPinpadInfo(DlgPinOperation operation, const wchar_t* reader, DlgPinUsage usage,
                                      const wchar_t* pinName, const wchar_t* message, uint32_t* handle, void* context) {
    // A handle reserved by the card layer is shown as such; otherwise the dialogs assign one.
    const uint32_t reserved = handle != nullptr ? __atomic_load_n(handle, __ATOMIC_ACQUIRE) : 0;
    // On this path *handle is left as it is, since the caller already knows the number. A null
    // pointer counts as no reservation and goes on to the call below.
    if (reserved != 0)
        return DlgDisplayReservedPinpadInfo(reserved, operation, reader, usage, pinName, message, context);
    return DlgDisplayPinpadInfo(operation, reader, usage, pinName, message, handle, context);
}

void CPinDialogs::ClosePinpadInfo(uint32_t handle) { DlgClosePinpadInfo(handle); }

CPinDialogs& CPinDialogs::Current() {
    // Built on the first call, with initialization that is thread-safe by the language rules.
    static CPinDialogs library;
    // Loaded once into a local, so that an Install(nullptr) on another thread cannot turn the
    // pointer null between the test and the dereference.
    CPinDialogs* installed = g_installed.load();
    return installed != nullptr ? *installed : library;
}

void CPinDialogs::Install(CPinDialogs* dialogs) { g_installed.store(dialogs); }

}  // namespace Velna
