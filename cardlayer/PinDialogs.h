// CPinDialogs: the card layer's one door to the PIN dialogs (jurn-dlgswin32). The card classes ask
// for PINs, report wrong PINs and show the PIN-pad prompt through CPinDialogs::Current(), which is
// the dialog library itself unless a program has installed other answers: a test answers the
// dialogs without any window this way.
#ifndef JURN_CARDLAYER_PINDIALOGS_H
#define JURN_CARDLAYER_PINDIALOGS_H

#include "cardlayer/CardLayerConst.h"
#include "dialogs/dialogs.h"

#include <cstdint>

namespace Velna {

// The dialog operation that asks for what a card-layer PIN operation needs; an unknown operation
// asks as for a verification.
DlgPinOperation DialogOperation(tPinOperation operation);

class CPinDialogs {
public:
    virtual ~CPinDialogs() = default;

    virtual DlgRet AskPin(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName, DlgPinInfo pinInfo,
                          wchar_t* pin, uint32_t pinLength, void* context);
    virtual DlgRet AskPins(DlgPinOperation operation, DlgPinUsage usage, const wchar_t* pinName, DlgPinInfo pin1Info,
                           wchar_t* pin1, uint32_t pin1Length, DlgPinInfo pin2Info, wchar_t* pin2, uint32_t pin2Length,
                           void* context);
    virtual DlgRet BadPin(DlgPinUsage usage, const wchar_t* pinName, uint32_t triesLeft, void* context);
    // A prompt handle, taken before the prompt's thread starts, so that a close that comes before
    // the prompt is shown still closes it; 0 when the dialogs hand out no handles in advance.
    virtual uint32_t ReservePinpadInfo();
    // Shows the PIN-pad prompt and returns once it has been closed. *handle is written before the
    // prompt shows (or, when it holds a reserved handle, that one is used).
    virtual DlgRet DisplayPinpadInfo(DlgPinOperation operation, const wchar_t* reader, DlgPinUsage usage,
                                     const wchar_t* pinName, const wchar_t* message, uint32_t* handle, void* context);
    virtual void ClosePinpadInfo(uint32_t handle);

    // The dialogs in force: the installed ones, else the dialog library's.
    static CPinDialogs& Current();
    // Installs other dialogs for the whole process (null: back to the library's). The object must
    // outlive its use; install before any card work starts.
    static void Install(CPinDialogs* dialogs);
};

}  // namespace Velna

#endif
