// CPkiCard: the base of ISO 7816-4 cards that hold PKI objects, between CCard and the national card
// class. It selects applications and files with the card lock held, reads and writes files, gets
// random numbers, and runs the PIN commands: it decides whether each PIN value comes from the
// caller, from a dialog (AskPinDialog, which the card class implements) or from the reader's PIN
// pad, builds the PIN blocks and the VERIFY, CHANGE REFERENCE DATA or RESET RETRY COUNTER command,
// turns the status word into tries left, offers a retry after a wrong PIN that it asked for, and
// keeps verified PIN values for single sign-on.
#ifndef JURN_CARDLAYER_PKICARD_H
#define JURN_CARDLAYER_PKICARD_H

#include "cardlayer/Card.h"
#include "cardlayer/PinDialogs.h"

#include <cstdint>
#include <string>

namespace Velna {

// Unblock flag used inside the card classes only: the PUK has already been verified, the first
// value is the new PIN and no PUK goes to the card.
const unsigned long UNLOCK_FLAG_PUK_VERIFIED = 0x8;

// What a file selection reports; nothing fills it yet.
struct tFileInfo {
    uint32_t lFileLen = 0;
    uint32_t lReadPINRef = 0;
    uint32_t lWritePINRef = 0;
};

class CPkiCard : public CCard {
public:
    CPkiCard(tCardHandle hCard, unsigned long ulProtocol, CContext* poContext, GenericPinpad* poPinpad);
    ~CPkiCard() override;

    CByteArray GetSerialNrBytes() override = 0;
    void SelectApplication(const CByteArray& oAID) override;
    // Writes at most 1000 bytes, in chunks of at most 255.
    void WriteUncachedFile(const std::string& csPath, unsigned long ulOffset, const CByteArray& oData) override;

    unsigned long PinStatus(const tPin& Pin) override = 0;
    CByteArray RootCAPubKey() override = 0;
    bool Activate(const char* pinCode, CByteArray BCDDate, bool blockActivationPIN) override = 0;
    unsigned long getActivateTriesLeft() override = 0;
    unsigned long getTriesLeftPuk(const tPin& Pin) override = 0;
    bool unlockPIN(const tPin& pin, const tPin* puk, const char* pszPuk, const char* pszNewPin,
                   unsigned long& triesLeft, unsigned long unblockFlags) override = 0;

    // Values (current PIN, PUK or new PIN; new PIN) come from the caller, else from the PIN pad
    // when the card has a handler, else from AskPinDialog. True when the card accepted the command;
    // false with the tries left when it refused the PIN (after a wrong PIN that was asked for, the
    // user may retry while tries are left, or cancel: VELNA_ERR_PIN_CANCEL).
    bool PinCmd(tPinOperation operation, const tPin& Pin, const std::string& csPin1, const std::string& csPin2,
                unsigned long& ulRemaining, const tPrivKey* pKey, bool bShowDlg, void* wndGeometry,
                unsigned long unblockFlags) override;
    // How the dialogs name the PIN.
    DlgPinUsage PinUsage2Dlg(const tPin& Pin, const tPrivKey* pKey) override = 0;

    CByteArray Sign(const tPrivKey& key, const tPin& Pin, tSignAlgo algo, const CByteArray& oData) override;
    CByteArray SignWithVerifiedPin(const tPrivKey& key, tSignAlgo algo, const CByteArray& oData) override;
    // Exactly ulLen bytes from the card's GET CHALLENGE; the class byte of later commands stays.
    CByteArray GetRandom(unsigned long ulLen) override;
    bool SelectApplet() override;

    // Selects a file by its path (2-byte identifiers as hexadecimal text), card lock held.
    virtual tFileInfo SelectFile(const std::string& csPath, bool bReturnFileInfo = false);
    // Selects by the whole path; answers the card's response (status 90 00, else its error).
    virtual CByteArray SelectByPath(const std::string& csPath, bool bReturnFileInfo = false);
    virtual CByteArray ReadBinary(unsigned long ulOffset, unsigned long ulLen);
    virtual CByteArray UpdateBinary(unsigned long ulOffset, const CByteArray& oData);
    // The PIN-type byte the PIN pads read: the PIN's identifier.
    virtual unsigned char PinUsage2Pinpad(const tPin& Pin, const tPrivKey* pKey);
    // Asks the user: fills csPin1 and, for the operations that set a new PIN, csPin2; raises
    // VELNA_ERR_PIN_CANCEL when the user cancels.
    virtual void AskPinDialog(tPinOperation operation, const tPin& Pin, std::string& csPin1, std::string& csPin2,
                              const tPrivKey* pKey, void* wndGeometry) = 0;
    virtual CByteArray MakePinHeader(tPinOperation operation, const tPin& Pin, bool bNoNewPin, bool bPukVerified);
    // One PIN block of the PIN's stored length; a placeholder block (bEmptyPin) is filler for the
    // PIN pad to write into. VELNA_ERR_PIN_FORMAT for a value of the wrong length or with other
    // characters than digits.
    virtual CByteArray MakePinBuf(const tPin& Pin, const std::string& csPin, bool bEmptyPin, bool bRightAlign);
    virtual void SetSecurityEnv(const tPrivKey& key, unsigned long algo, unsigned long ulInputLen) = 0;
    virtual CByteArray SignInternal(const tPrivKey& key, unsigned long algo, const CByteArray& oData,
                                    const tPin* pPin) = 0;

protected:
    // The applet, and for a command on the current file (READ or UPDATE BINARY) that file again:
    // the reset of the recovery left no file selected.
    bool RestoreAfterRecovery(const CByteArray& oLostCmd) override;

    // 1 once SelectApplet has re-selected the applet: from then on every selection and random
    // request re-selects it first.
    unsigned long m_ulAppletState = 0;
    // The file the last SelectFile made current (empty before any), and how it was selected.
    std::string m_csCurrentFile;
    bool m_bCurrentFileInfo = false;

private:
    // How one PinCmd call gets and sends its values.
    struct tPinCmdMode {
        bool bDefineNewPin = false;  // the command sets a new PIN
        bool bPukMerge = false;      // the user types the leading part of the PUK, the caller gives the rest
        bool bPukVerified = false;   // the PUK was verified before: the first value is the new PIN
        bool bAskPin = true;         // the values are asked (dialog or PIN pad), not all given
        bool bUsePinpad = false;     // asked on the reader's PIN pad
    };
    tPinCmdMode PinCmdMode(tPinOperation operation, const std::string& csPin1, const std::string& csPin2,
                           unsigned long unblockFlags) const;
    // The two values of one attempt: from the dialog, else as the caller gave them.
    void PinValues(tPinOperation operation, const tPin& Pin, const tPinCmdMode& mode, const std::string& csPin1,
                   const std::string& csPin2, const tPrivKey* pKey, void* wndGeometry, std::string& csFirst,
                   std::string& csSecond);
    // Header, Lc and the PIN blocks; VELNA_ERR_PIN_FORMAT when the blocks do not fit one command.
    CByteArray MakePinCmd(tPinOperation operation, const tPin& Pin, const tPinCmdMode& mode, const std::string& csFirst,
                          const std::string& csSecond);
    // Selects the PIN's directory and sends the command (through the PIN pad when asked there),
    // card lock held.
    CByteArray SendPinCmd(tPinOperation operation, const tPin& Pin, const tPinCmdMode& mode, const CByteArray& oCmd,
                          unsigned long& ulRemaining, const tPrivKey* pKey, void* wndGeometry);
    // True when the card accepted the PIN; sets the tries left. Other status words raise.
    static bool PinAccepted(tPinOperation operation, unsigned long ulSW12, unsigned long& ulRemaining);
    // Single sign-on after a successful command.
    void KeepPinAfter(tPinOperation operation, const tPin& Pin, const tPinCmdMode& mode, const std::string& csFirst,
                      const std::string& csSecond);
    // The wrong-PIN dialog: true when the user retries and tries are left; VELNA_ERR_PIN_CANCEL when
    // the user cancels.
    bool RetryAfterBadPin(const tPin& Pin, const tPrivKey* pKey, unsigned long ulRemaining, void* wndGeometry);
    // Keeps the PIN's value for single sign-on (or forgets it when the value is not known).
    void KeepPin(const tPin& Pin, const std::string& csValue);
};

}  // namespace Velna

#endif
