#include "cardlayer/PinDialogs.h"

#include <atomic>

namespace Velna {

namespace {

std::atomic<CPinDialogs*> g_installed{nullptr};

}  // namespace

#ifdef JURN_CARDLAYER_HAVE_DIALOGS

DlgRet CPinDialogs::AskPin(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName, DlgPinInfo pinInfo,
                           wchar_t* pin, uint32_t pinLength, void* context) {
    return DlgAskPin(operation, usage, pinName, pinInfo, pin, pinLength, context);
}

DlgRet CPinDialogs::AskPins(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName, DlgPinInfo pin1Info,
                            wchar_t* pin1, uint32_t pin1Length, DlgPinInfo pin2Info, wchar_t* pin2,
                            uint32_t pin2Length, void* context) {
    return DlgAskPins(operation, usage, pinName, pin1Info, pin1, pin1Length, pin2Info, pin2, pin2Length, context);
}

DlgRet CPinDialogs::BadPin(DlgPinUsage usage, const wchar_t* pinName, uint32_t triesLeft, void* context) {
    return DlgBadPin(usage, pinName, triesLeft, context);
}

uint32_t CPinDialogs::ReservePinpadInfo() { return DlgReservePinpadInfo(); }

DlgRet CPinDialogs::DisplayPinpadInfo(DlgPinOperation operation, const wchar_t* reader, DlgPinUsage usage,
                                      const wchar_t* pinName, const wchar_t* message, uint32_t* handle,
                                      void* context) {
    return DlgDisplayPinpadInfo(operation, reader, usage, pinName, message, handle, context);
}

void CPinDialogs::ClosePinpadInfo(uint32_t handle) { DlgClosePinpadInfo(handle); }

#else

// SEAM: no dialog library in the build; every dialog answers as one that cannot be shown.
DlgRet CPinDialogs::AskPin(DlgPinOperation, DlgPinUsage, const wchar_t*, DlgPinInfo, wchar_t*, uint32_t, void*) {
    return DLG_CANCEL;
}

DlgRet CPinDialogs::AskPins(DlgPinOperation, DlgPinUsage, const wchar_t*, DlgPinInfo, wchar_t*, uint32_t, DlgPinInfo,
                            wchar_t*, uint32_t, void*) {
    return DLG_CANCEL;
}

DlgRet CPinDialogs::BadPin(DlgPinUsage, const wchar_t*, uint32_t, void*) { return DLG_CANCEL; }

uint32_t CPinDialogs::ReservePinpadInfo() { return 0; }

DlgRet CPinDialogs::DisplayPinpadInfo(DlgPinOperation, const wchar_t*, DlgPinUsage, const wchar_t*, const wchar_t*,
                                      uint32_t*, void*) {
    return DLG_OK;
}

void CPinDialogs::ClosePinpadInfo(uint32_t) {}

#endif

CPinDialogs& CPinDialogs::Current() {
    static CPinDialogs library;
    CPinDialogs* installed = g_installed.load();
    return installed != nullptr ? *installed : library;
}

void CPinDialogs::Install(CPinDialogs* dialogs) { g_installed.store(dialogs); }

}  // namespace Velna
