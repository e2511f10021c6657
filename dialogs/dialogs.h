// jurn-dlgswin32: the PIN dialogs of the middleware.
//
// The card layer asks for PINs, reports wrong PINs and shows the PIN-pad prompt through these
// functions; the desktop application hands over its main window. They never throw: a refused
// argument gives DLG_BAD_PARAM, a failure inside DLG_ERR.
//
// Strings are wide and zero-terminated; buffer lengths count characters, terminator included.
// In a process with a QApplication the windows run on its GUI thread (calls from other threads wait
// for the answer; when the GUI thread does not take a dialog up within a few seconds, as when it is
// blocked on the caller, the helper program shows it instead); any other process gets them from
// the helper program installed beside this library. Without a display every dialog answers as a
// window that cannot be created (cancel).
#pragma once

#include <cstdint>

#define DLGS_EXPORT __attribute__((visibility("default")))

namespace Velna {

enum DlgRet {
    DLG_OK = 0,
    DLG_CANCEL = 1,
    DLG_RETRY = 2,
    DLG_BAD_PARAM = 7,
    DLG_ERR = 8,
};

enum DlgPinOperation {
    DLG_PIN_OP_VERIFY = 0,
    DLG_PIN_OP_CHANGE = 1,
    DLG_PIN_OP_UNBLOCK_NO_CHANGE = 2,
    DLG_PIN_OP_UNBLOCK_CHANGE = 3,
    DLG_PIN_OP_UNBLOCK_CHANGE_NO_PUK = 4,
};

enum DlgPinUsage {
    DLG_PIN_UNKNOWN = 0,
    DLG_PIN_AUTH = 1,
    DLG_PIN_SIGN = 2,
    DLG_PIN_OTHER = 3,
    DLG_PIN_GENERIC = 4,
};

// The entry boxes accept digits only.
constexpr uint32_t PIN_FLAG_DIGITS = 1;

// The windows use only `flags`; they always allow 4 to 8 characters.
struct DlgPinInfo {
    uint32_t minLength;
    uint32_t maxLength;
    uint32_t flags;
};

// A native window id (an X11 window, as QWidget::winId() gives it); 0 means no parent. Every
// window created afterwards is centred on it and blocks it while it is shown.
DLGS_EXPORT void SetApplicationWindow(uintptr_t applicationWindow);

// DLG_PIN_OP_VERIFY or DLG_PIN_OP_UNBLOCK_NO_CHANGE. On DLG_OK the entry and its terminator are
// in `pin`; a buffer too short for the entry gives DLG_ERR and is left untouched (never a
// truncated PIN).
DLGS_EXPORT DlgRet DlgAskPin(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName, DlgPinInfo pinInfo,
                             wchar_t* pin, uint32_t pinLength, void* context);

// DLG_PIN_OP_CHANGE, DLG_PIN_OP_UNBLOCK_CHANGE or DLG_PIN_OP_UNBLOCK_CHANGE_NO_PUK (which leaves
// the first buffer untouched). On DLG_OK the current PIN or PUK is in `pin1`, the new PIN in `pin2`.
DLGS_EXPORT DlgRet DlgAskPins(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName, DlgPinInfo pin1Info,
                              wchar_t* pin1, uint32_t pin1Length, DlgPinInfo pin2Info, wchar_t* pin2,
                              uint32_t pin2Length, void* context);

// With tries left: DLG_RETRY or DLG_CANCEL; with none: the "PIN blocked" notice and DLG_OK.
DLGS_EXPORT DlgRet DlgBadPin(DlgPinUsage usage, const wchar_t* pinName, uint32_t triesLeft, void* context);

// Shows the PIN-pad prompt and returns DLG_OK once it has been closed. `handle` is only written:
// the prompt's new handle goes there (when not null, with an atomic store, so another thread may
// read it atomically) before the prompt is shown.
DLGS_EXPORT DlgRet DlgDisplayPinpadInfo(DlgPinOperation operation, const wchar_t* reader, DlgPinUsage usage,
                                        const wchar_t* pinName, const wchar_t* message, uint32_t* handle,
                                        void* context);

// Reserves the handle of a PIN-pad prompt before the thread that will show it has started, so
// that DlgClosePinpadInfo can close the prompt even when the close comes first; 0 on failure.
// Show it with DlgDisplayReservedPinpadInfo, or close it: a reservation closed before it is shown
// is freed.
DLGS_EXPORT uint32_t DlgReservePinpadInfo();

// As DlgDisplayPinpadInfo, under a handle from DlgReservePinpadInfo. A reservation that was closed
// first ends the call at once with DLG_OK, without a window; a handle that was never reserved, or
// is being shown by another call, gives DLG_BAD_PARAM.
DLGS_EXPORT DlgRet DlgDisplayReservedPinpadInfo(uint32_t handle, DlgPinOperation operation, const wchar_t* reader,
                                                DlgPinUsage usage, const wchar_t* pinName, const wchar_t* message,
                                                void* context);

// Closes the prompt with this handle, from any thread; an unknown handle changes nothing.
DLGS_EXPORT void DlgClosePinpadInfo(uint32_t handle);

}  // namespace Velna
