// GenericPinpad: the PIN-pad handler for any PC/SC part 10 reader. It wraps the complete card
// command of a PIN operation in a PIN_VERIFY_STRUCTURE or PIN_MODIFY_STRUCTURE built from the PIN's
// description, sends it with the control codes the reader announced, and shows the PIN-pad prompt
// on a thread of its own while the reader waits for the keypad. GemPcPinpad and ACR83Pinpad
// (PinpadVendors.h) replace PinCmd for two reader models.
//
// A handler is made per card connection and keeps that connection's card handle. It is used by
// the thread that sends the PIN command, inside the card transaction the card holds.
#ifndef JURN_CARDLAYER_PINPADGENERIC_H
#define JURN_CARDLAYER_PINPADGENERIC_H

#include "cardlayer/CardLayerConst.h"
#include "cardlayer/P15Objects.h"
#include "cardlayer/PCSC.h"
#include "cardlayer/PinDialogs.h"
#include "cardlayer/PinpadFeatures.h"
#include "cardlayer/PinpadStructures.h"
#include "common/ByteArray.h"

#include <list>
#include <memory>
#include <string>

namespace Velna {

class CContext;
class PinpadDialogThread;

class GenericPinpad {
public:
    // Reads the reader's feature list (a failure means no features).
    GenericPinpad(CContext* poContext, tCardHandle hCard, const std::string& csReader);
    // Closes a prompt that is still open.
    virtual ~GenericPinpad();
    GenericPinpad(const GenericPinpad&) = delete;
    GenericPinpad& operator=(const GenericPinpad&) = delete;

    // Runs the PIN command on the reader: ucPinType is the PIN's identifier (1 authentication,
    // 2 signature, 3 address), oAPDU the complete card command. Returns the card's status word, or
    // an empty array when the reader answered something else. ulRemaining is left as it is.
    virtual CByteArray PinCmd(tPinOperation operation, const tPin& pin, unsigned char ucPinType,
                              const CByteArray& oAPDU, unsigned long& ulRemaining, void* wndGeometry);

    void GetFeatureList();
    const tPinpadFeatures& Features() const { return m_features; }

    // The format bytes of the structures for a PIN.
    unsigned char ToFormatString(const tPin& pin) const;
    unsigned char ToPinBlockString(const tPin& pin) const;
    unsigned char ToPinLengthFormat(const tPin& pin) const;
    unsigned char GetMaxPinLen(const tPin& pin) const;

protected:
    // Verification, and change or unblock: the reader's response as it came.
    virtual CByteArray PinCmd1(tPinOperation operation, const tPin& pin, unsigned char ucPinType,
                               const CByteArray& oAPDU, unsigned long& ulRemaining, void* wndGeometry);
    virtual CByteArray PinCmd2(tPinOperation operation, const tPin& pin, unsigned char ucPinType,
                               const CByteArray& oAPDU, unsigned long& ulRemaining, void* wndGeometry);

    // A structure sent with the direct code when the reader has one, else with the start code and
    // then an empty finish request, whose answer is the result.
    CByteArray SendStructure(unsigned long ulDirect, unsigned long ulStart, unsigned long ulFinish,
                             const CByteArray& oStruct, tPinOperation operation, unsigned char ucPinType,
                             const std::string& csPinLabel, void* wndGeometry);
    tPinpadFormat FormatOf(const tPin& pin) const;

    // One control request with the PIN-pad prompt shown for as long as it runs (none for the
    // feature request). The prompt is closed on every way out.
    CByteArray PinpadControl(unsigned long ulControl, const CByteArray& oCmd, tPinOperation operation,
                             unsigned char ucPinType, const std::string& csPinLabel, void* wndGeometry);

    // The prompt thread: ShowDlg starts it, CloseDlg closes its prompt and waits a bounded time for
    // it to go (the thread object is freed once its thread has ended).
    bool ShowDlg(tPinOperation operation, unsigned char ucPinType, const std::string& csPinLabel,
                 const std::string& csReader, PinpadDialogThread** ppThread, void* wndGeometry);
    void CloseDlg(PinpadDialogThread* pThread);
    // Frees the closed prompts' threads that have ended; the number still running.
    size_t ReapClosedPrompts();

    CContext* m_poContext;
    tCardHandle m_hCard;
    std::string m_csReader;
    tPinpadFeatures m_features;
    uint16_t m_usReaderFirmVers = 0;  // only the format-2 rule reads it; no reader reports it yet
    uint16_t m_wLangId = PINPAD_LANG_EN_US;

private:
    std::list<std::unique_ptr<PinpadDialogThread>> m_dialogThreads;
    // Prompts closed whose threads may still be running; freed once they have ended.
    std::list<std::unique_ptr<PinpadDialogThread>> m_closedThreads;
};

}  // namespace Velna

#endif
