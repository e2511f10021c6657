// The six exported functions (and the PIN-pad handle reservation). Each checks its arguments,
// composes the texts in the current language, lets a window run and turns its answer into a DlgRet;
// nothing escapes as an exception.
#include <atomic>
#include <optional>

#include "common/Util.h"

#include "dialogs/dialogrunner.h"
#include "dialogs/dialogs.h"
#include "dialogs/dlglanguage.h"
#include "dialogs/dlglog.h"
#include "dialogs/pinpadprompts.h"
#include "dialogs/requestbuilder.h"

namespace Velna {
namespace {

using namespace Dlg;

// Parent window handle for the dialogs, 0 until SetApplicationWindow stores one. It is atomic so
// that one thread may set it while another is opening a dialog.
std::atomic<uint64_t> g_applicationWindow{0};

// A buffer that cannot hold even the shortest PIN the windows accept, with its terminator.
constexpr uint32_t kShortestUsableBuffer = kPinMinLength + 1;

// Lengths count wchar_t elements, terminator included. Testing this before a window opens keeps
// the user from typing a PIN that could not be handed back.
bool UsableBuffer(const wchar_t* buffer, uint32_t length) {
    return buffer != nullptr && length >= kShortestUsableBuffer;
}

// A null pointer becomes a printable word, so the %s in a log line gets a real string. The result
// is a temporary, so its c_str() holds only until the end of the statement that uses it.
std::string Utf8(const wchar_t* text) { return text == nullptr ? std::string("(null)") : utilStringNarrow(text); }

// Logs the code and gives it back unchanged, so that each exit of a dialog function stays a single
// return statement. DLG_RETRY has no case here, which is why DlgBadPin logs its own OK and retry
// answers.
DlgRet Returns(const char* function, DlgRet result) {
    switch (result) {
    case DLG_OK:
        DLG_DEBUG("  --> %s() returns DLG_OK", function);
        break;
    case DLG_CANCEL:
        DLG_DEBUG("  --> %s() returns DLG_CANCEL", function);
        break;
    case DLG_BAD_PARAM:
        DLG_DEBUG("  --> %s() returns DLG_BAD_PARAM", function);
        break;
    default:
        DLG_DEBUG("  --> %s() returns DLG_ERR", function);
        break;
    }
    return result;
}

// A PIN window's answer: no window is a cancel, and a PIN that does not fit its buffer an error.
DlgRet PinWindowResult(const char* function, const DialogAnswer& answer, bool fits) {
    // The outcome is tested before the result, so the button pressed counts only when neither a
    // missing window nor a failure was reported.
    if (answer.outcome == DialogAnswer::Outcome::NoWindow)
        return DLG_CANCEL;
    if (answer.outcome == DialogAnswer::Outcome::Failed)
        return DLG_ERR;
    if (answer.result != RESULT_OK)
        return DLG_CANCEL;
    // Tested last because callers compute `fits` for every answer, cancelled ones too: a cancel
    // must stay a cancel and not turn into a size error. The log names the function but says
    // nothing about the PIN.
    if (!fits) {
        DlgLog(DlgLogLevel::Error, "  --> %s(): the PIN entered does not fit the caller's buffer", function);
        return DLG_ERR;
    }
    return DLG_OK;
}

// Fills in the parent window at the last moment and returns once the dialog has its answer.
// `opened` stays empty for the PIN and wrong-PIN windows; ShowPinpadInfo passes one to receive the
// means of closing its prompt from outside.
DialogAnswer Run(DialogRequest& request, const OpenedHandler& opened = {}) {
    request.parentWindow = g_applicationWindow.load();
    return RunDialog(request, opened);
}

}  // namespace

// Takes effect at the next dialog, since Run copies the value into each request; a window already
// open keeps the parent it was given.
void SetApplicationWindow(uintptr_t applicationWindow) { g_applicationWindow.store(applicationWindow); }

// Asks for one PIN or PUK. `pin` is written only after the result has become DLG_OK, so a
// cancelled window leaves the caller's buffer as it was.
DlgRet DlgAskPin(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName, DlgPinInfo pinInfo, wchar_t* pin,
                 uint32_t pinLength, void* /*context*/) {
    const char* const function = "DlgAskPin";
    try {
        // Has to come before the request is composed: CurrentLanguage() keeps the language it read
        // until it is told to forget it.
        ForgetLanguage();
        DLG_DEBUG("DlgAskPin() called with arguments usage: %d, PinName: %s, Operation:%d", usage,
                  Utf8(pinName).c_str(), operation);
        // The operations that also set a new PIN need a second buffer and belong to DlgAskPins.
        if (operation != DLG_PIN_OP_VERIFY && operation != DLG_PIN_OP_UNBLOCK_NO_CHANGE)
            return Returns(function, DLG_BAD_PARAM);
        std::optional<DialogRequest> request = AskPinRequest(operation, usage, pinName, pinInfo, CurrentLanguage());
        // An empty request means the arguments were refused. Both tests come before Run, so a bad
        // call never shows a window.
        if (!request || !UsableBuffer(pin, pinLength))
            return Returns(function, DLG_BAD_PARAM);

        const DialogAnswer answer = Run(*request);
        // One more element is needed for the terminator: an 8-character PIN needs pinLength 9, and
        // with 8 the call ends in DLG_ERR instead of returning a shortened PIN. UsableBuffer only
        // made sure that the shortest PIN fits.
        const bool fits = answer.pin1.size() + 1 <= pinLength;
        const DlgRet result = PinWindowResult(function, answer, fits);
        if (result == DLG_OK)
            answer.pin1.CopyTo(pin, pinLength);
        return Returns(function, result);
    } catch (...) {
        return Returns(function, DLG_ERR);
    }
}

// Asks for an old secret and a new PIN: `pin1` receives the current PIN for a change or the PUK
// for an unblock, `pin2` the new PIN. For DLG_PIN_OP_UNBLOCK_CHANGE_NO_PUK there is no first
// entry, so `pin1` is neither checked nor written and may be null.
DlgRet DlgAskPins(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName, DlgPinInfo pin1Info,
                  wchar_t* pin1, uint32_t pin1Length, DlgPinInfo pin2Info, wchar_t* pin2, uint32_t pin2Length,
                  void* /*context*/) {
    const char* const function = "DlgAskPins";
    try {
        ForgetLanguage();
        DLG_DEBUG("DlgAskPins() called");
        const bool noPuk = operation == DLG_PIN_OP_UNBLOCK_CHANGE_NO_PUK;
        if (noPuk)
            DLG_DEBUG("dlgsWin32: Performing operation UNBLOCK_CHANGE_NO_PUK");
        if (operation != DLG_PIN_OP_CHANGE && operation != DLG_PIN_OP_UNBLOCK_CHANGE && !noPuk)
            return Returns(function, DLG_BAD_PARAM);
        std::optional<DialogRequest> request =
            AskPinsRequest(operation, usage, pinName, pin1Info, pin2Info, CurrentLanguage());
        // `pin2` must be usable for every operation, `pin1` only when a first entry will be asked
        // for.
        if (!request || (!noPuk && !UsableBuffer(pin1, pin1Length)) || !UsableBuffer(pin2, pin2Length))
            return Returns(function, DLG_BAD_PARAM);

        const DialogAnswer answer = Run(*request);
        // Both PINs fit, or neither buffer is written.
        const bool fits = (noPuk || answer.pin1.size() + 1 <= pin1Length) && answer.pin2.size() + 1 <= pin2Length;
        const DlgRet result = PinWindowResult(function, answer, fits);
        // The same `noPuk` condition guards the check, the fit and the copy of `pin1`; all three
        // must agree, or a null `pin1` would be written to.
        if (result == DLG_OK) {
            if (!noPuk)
                answer.pin1.CopyTo(pin1, pin1Length);
            answer.pin2.CopyTo(pin2, pin2Length);
        }
        return Returns(function, result);
    } catch (...) {
        return Returns(function, DLG_ERR);
    }
}

// Tells the user that a PIN was wrong and returns the choice made: DLG_OK, DLG_RETRY or
// DLG_CANCEL. Failing to show the notice gives DLG_ERR, unlike the PIN windows, where a missing
// window counts as a cancel.
DlgRet DlgBadPin(DlgPinUsage usage, const wchar_t* pinName, uint32_t triesLeft, void* /*context*/) {
    const char* const function = "DlgBadPin";
    try {
        ForgetLanguage();
        DLG_DEBUG("DlgBadPin() called");
        // Only the unknown usage must bring a name here. The null test comes first because the
        // second one reads the first character.
        if (usage == DLG_PIN_UNKNOWN && (pinName == nullptr || pinName[0] == L'\0'))
            return Returns(function, DLG_BAD_PARAM);
        std::optional<DialogRequest> request =
            BadPinRequest(usage, pinName, triesLeft, CurrentLanguage(), LanguageSettingAtLoad());
        if (!request)
            return Returns(function, DLG_BAD_PARAM);

        const DialogAnswer answer = Run(*request);
        // A notice that cannot be shown (no display) is no one's cancel: the caller then reports the
        // wrong PIN with its tries left instead of a cancelled entry.
        if (answer.outcome == DialogAnswer::Outcome::Failed || answer.outcome == DialogAnswer::Outcome::NoWindow)
            return Returns(function, DLG_ERR);
        // Only these two answers are passed on as a decision; whatever else ends the window falls
        // through to DLG_CANCEL below.
        if (answer.outcome == DialogAnswer::Outcome::Ended &&
            (answer.result == RESULT_OK || answer.result == RESULT_RETRY)) {
            const DlgRet result = answer.result == RESULT_OK ? DLG_OK : DLG_RETRY;
            // Logged as a number because Returns() would report DLG_RETRY as DLG_ERR.
            DLG_DEBUG("  --> DlgBadPin() returns %ld", static_cast<long>(result));
            return result;
        }
        return Returns(function, DLG_CANCEL);
    } catch (...) {
        return Returns(function, DLG_ERR);
    }
}

// Gives out a handle before its prompt exists, so the caller can pass it to the closing thread
// first and then call DlgDisplayReservedPinpadInfo with it. The answer is 0 when reserving throws.
uint32_t DlgReservePinpadInfo() {
    try {
        return PinpadPrompts::Instance().Reserve();
    } catch (...) {
        return 0;
    }
}

namespace {

// The prompt of DlgDisplayPinpadInfo and DlgDisplayReservedPinpadInfo. `begin` enters the prompt
// in the table and gives its handle; it returns false when there is nothing to show.
template <typename Begin>
DlgRet ShowPinpadInfo(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName, const wchar_t* message,
                      Begin begin) {
    // Both display functions log under this one name.
    const char* const function = "DlgDisplayPinpadInfo";
    // `shown` and `finished` are declared outside the try block because the catch block needs them
    // to end a prompt that had already begun.
    uint32_t shown = 0;
    std::shared_ptr<PinpadPrompts::Finished> finished;
    PinpadPrompts& prompts = PinpadPrompts::Instance();
    try {
        ForgetLanguage();
        DLG_DEBUG("DlgDisplayPinpadInfo() called");
        std::optional<DialogRequest> request = PinpadInfoRequest(operation, usage, pinName, message, CurrentLanguage());
        if (!request)
            return Returns(function, DLG_BAD_PARAM);

        // Runs after the arguments are accepted, so a refused call never begins a prompt, and
        // before the window opens, so the handle is already known when a close request arrives. An
        // early answer skips the window altogether.
        const std::optional<DlgRet> early = begin(prompts, shown, finished);
        if (early)
            return Returns(function, *early);
        // Once the window is open, the handler that closes it is filed under the prompt's handle,
        // where DlgClosePinpadInfo looks. `shown` is captured by value, so it must have its final
        // value by now, which `begin` has seen to.
        const DialogAnswer answer =
            Run(*request, [shown](CloseHandler close) { PinpadPrompts::Instance().Opened(shown, std::move(close)); });
        // The prompt is ended after Run has returned, whatever the answer was, and with the same
        // `finished` object that `begin` supplied.
        prompts.Ended(shown, finished);
        // A prompt that could not be shown counts as closed.
        return Returns(function, answer.outcome == DialogAnswer::Outcome::Failed ? DLG_ERR : DLG_OK);
    } catch (...) {
        // Still empty when the exception came before `begin` had entered the prompt; then there is
        // nothing to end.
        if (finished)
            prompts.Ended(shown, finished);
        return Returns(function, DLG_ERR);
    }
}

}  // namespace

// Gets a new handle from BeginShowing and publishes it through `handle` before the window runs,
// because this call returns only when the prompt is over. A null `handle` is accepted; the caller
// then has no handle to close the prompt with.
DlgRet DlgDisplayPinpadInfo(DlgPinOperation operation, const wchar_t* /*reader*/, DlgPinUsage usage,
                            const wchar_t* pinName, const wchar_t* message, uint32_t* handle, void* /*context*/) {
    return ShowPinpadInfo(operation, usage, pinName, message,
                          [handle](PinpadPrompts& prompts, uint32_t& shown,
                                   std::shared_ptr<PinpadPrompts::Finished>& finished) -> std::optional<DlgRet> {
                              prompts.BeginShowing(shown, finished);
                              // The caller's thread for closing may read it at any time.
                              if (handle != nullptr)
                                  __atomic_store_n(handle, shown, __ATOMIC_RELEASE);
                              return std::nullopt;
                          });
}

// Shows a prompt under a handle that DlgReservePinpadInfo gave out earlier, so the closing thread
// can know it before this call starts.
DlgRet DlgDisplayReservedPinpadInfo(uint32_t handle, DlgPinOperation operation, const wchar_t* /*reader*/,
                                    DlgPinUsage usage, const wchar_t* pinName, const wchar_t* message,
                                    void* /*context*/) {
    return ShowPinpadInfo(operation, usage, pinName, message,
                          [handle](PinpadPrompts& prompts, uint32_t& shown,
                                   std::shared_ptr<PinpadPrompts::Finished>& finished) -> std::optional<DlgRet> {
                              switch (prompts.BeginShowingReserved(handle, finished)) {
                              // `shown` is set in this case alone, since the other two return an
                              // answer and no window is run.
                              case PinpadPrompts::Reservation::Show:
                                  shown = handle;
                                  return std::nullopt;
                              // The prompt was closed before it could appear. That is DLG_OK
                              // without a window, the same answer as for a prompt that was shown
                              // and then closed.
                              case PinpadPrompts::Reservation::Closed:
                                  return DLG_OK;
                              default:
                                  return DLG_BAD_PARAM;
                              }
                          });
}

// Meant to be called while a display function is still waiting in another thread. It returns
// nothing and swallows exceptions, so the caller does not learn whether a prompt was closed.
void DlgClosePinpadInfo(uint32_t handle) {
    try {
        DLG_DEBUG("DlgClosePinpadInfo() called");
        PinpadPrompts::Instance().Close(handle);
        DLG_DEBUG("  --> DlgClosePinpadInfo() returns");
    } catch (...) {
    }
}

}  // namespace Velna
