// CPinDialogs: the card layer's one door to the PIN dialogs (jurn-dlgswin32). The card classes ask
// for PINs, report wrong PINs and show the PIN-pad prompt through CPinDialogs::Current(), which is
// the dialog library itself unless a program has installed other answers: a test answers the
// dialogs without any window this way.
//
// SEAM: while jurn-dlgswin32 is not part of the build, its records and enums are declared here
// with the library's values, and the default dialogs answer as a window that cannot be created
// does: cancel for the PIN and wrong-PIN dialogs, a prompt that closes at once.
#ifndef JURN_CARDLAYER_PINDIALOGS_H
#define JURN_CARDLAYER_PINDIALOGS_H

#include <cstdint>

#if __has_include("dialogs/dialogs.h")
#include "dialogs/dialogs.h"
#define JURN_CARDLAYER_HAVE_DIALOGS 1
#else
namespace Velna {
enum DlgRet { DLG_OK = 0, DLG_CANCEL = 1, DLG_RETRY = 2, DLG_BAD_PARAM = 7, DLG_ERR = 8 };
enum DlgPinOperation {
    DLG_PIN_OP_VERIFY = 0,
    DLG_PIN_OP_CHANGE = 1,
    DLG_PIN_OP_UNBLOCK_NO_CHANGE = 2,
    DLG_PIN_OP_UNBLOCK_CHANGE = 3,
    DLG_PIN_OP_UNBLOCK_CHANGE_NO_PUK = 4,
};
enum DlgPinUsage { DLG_PIN_UNKNOWN = 0, DLG_PIN_AUTH = 1, DLG_PIN_SIGN = 2, DLG_PIN_OTHER = 3, DLG_PIN_GENERIC = 4 };
constexpr uint32_t PIN_FLAG_DIGITS = 1;
struct DlgPinInfo {
    uint32_t minLength;
    uint32_t maxLength;
    uint32_t flags;
};
}  // namespace Velna
#endif

namespace Velna {

class CPinDialogs {
public:
    virtual ~CPinDialogs() = default;

    virtual DlgRet AskPin(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName, DlgPinInfo pinInfo,
                          wchar_t* pin, uint32_t pinLength, void* context);
    virtual DlgRet AskPins(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName, DlgPinInfo pin1Info,
                           wchar_t* pin1, uint32_t pin1Length, DlgPinInfo pin2Info, wchar_t* pin2,
                           uint32_t pin2Length, void* context);
    virtual DlgRet BadPin(DlgPinUsage usage, const wchar_t* pinName, uint32_t triesLeft, void* context);
    // A prompt handle, taken before the prompt's thread starts, so that a close that comes before
    // the prompt is shown still closes it; 0 when the dialogs hand out no handles in advance.
    virtual uint32_t ReservePinpadInfo();
    // Shows the PIN-pad prompt and returns once it has been closed. *handle is written before the
    // prompt shows (or, when it holds a reserved handle, that one is used).
    virtual DlgRet DisplayPinpadInfo(DlgPinOperation operation, const wchar_t* reader, DlgPinUsage usage,
                                     const wchar_t* pinName, const wchar_t* message, uint32_t* handle,
                                     void* context);
    virtual void ClosePinpadInfo(uint32_t handle);

    // The dialogs in force: the installed ones, else the dialog library's.
    static CPinDialogs& Current();
    // Installs other dialogs for the whole process (null: back to the library's). The object must
    // outlive its use; install before any card work starts.
    static void Install(CPinDialogs* dialogs);
};

}  // namespace Velna

#endif
