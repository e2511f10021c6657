// CQuarnCard: the national identity card. One class serves both chip families (chip version 0 and
// 1, told apart by the answer-to-reset) and both document kinds (identity card and residence permit,
// told apart by the applet that the card answers to).
//
// Files are selected and read in the way of each chip version and kept in the card-file cache by a
// rule per file; PIN commands are the PKI card's with the PUK references, tries left and dialogs of
// this card; signatures are MSE:SET followed by PSO commands, with the card session kept alive while
// the user types the PIN.
#ifndef JURN_CARDLAYER_CARDPLUGINQUARN_QUARNCARD_H
#define JURN_CARDLAYER_CARDPLUGINQUARN_QUARNCARD_H

#include "cardlayer/PkiCard.h"
#include "common/ByteArray.h"

#include <string>

namespace Velna {

class CPCSC;

// The two applets: national identity card (document kind 0) and residence permit (document kind 1).
extern const unsigned char QUARN_AID_VOB[7];
extern const unsigned char QUARN_AID_KAL[7];

// Sends SELECT of the identity-card applet, then, when the card does not know it, of the residence
// permit's. 1 when the card answered as a national card; documentKind tells which applet.
int ProbeQuarnApplet(CPCSC& oPCSC, tCardHandle hCard, unsigned long ulProtocol, int& documentKind);

// 1 for the two answers-to-reset of chip version 1, else 0.
unsigned int QuarnChipVersion(const CByteArray& oATR);

class CQuarnCard : public CPkiCard {
public:
    static const int DOCUMENT_VOB = 0;
    static const int DOCUMENT_KAL = 1;

    // Reads the TokenInfo (serial number). A card that cannot be read is disconnected: the object is
    // still made, and every later command on it fails.
    CQuarnCard(tCardHandle hCard, unsigned long ulProtocol, CContext* poContext, const CByteArray& oATR,
               int documentKind);
    ~CQuarnCard() override;

    tCardType GetType() override;
    CByteArray GetSerialNrBytes() override;
    tCacheInfo GetCacheInfo(const std::string& csPath) override;
    CByteArray ReadUncachedFile(const std::string& csPath, unsigned long ulOffset = 0,
                                unsigned long ulMaxLen = FULL_FILE_LENGTH) override;
    unsigned long PinStatus(const tPin& Pin) override;
    CByteArray RootCAPubKey() override;
    bool Activate(const char* pinCode, CByteArray BCDDate, bool blockActivationPIN) override;
    unsigned long getActivateTriesLeft() override;
    unsigned long getTriesLeftPuk(const tPin& Pin) override;
    bool unlockPIN(const tPin& pin, const tPin* puk, const char* pszPuk, const char* pszNewPin,
                   unsigned long& triesLeft, unsigned long unblockFlags) override;
    bool PinCmd(tPinOperation operation, const tPin& Pin, const std::string& csPin1, const std::string& csPin2,
                unsigned long& ulRemaining, const tPrivKey* pKey, bool bShowDlg, void* wndGeometry,
                unsigned long unblockFlags) override;
    DlgPinUsage PinUsage2Dlg(const tPin& Pin, const tPrivKey* pKey) override;
    tSignAlgo GetSupportedAlgorithms() override;
    bool SelectApplet() override;
    CByteArray SelectByPath(const std::string& csPath, bool bReturnFileInfo = false) override;

    // A copy of the TokenInfo as read at construction (without its last two bytes).
    virtual CByteArray GetRawTokenInfo();
    virtual CByteArray SelectByPathV1(const std::string& csPath, bool bReturnFileInfo = false);

    unsigned int GetChipVersion() const { return m_ulChipVersion; }

protected:
    void AskPinDialog(tPinOperation operation, const tPin& Pin, std::string& csPin1, std::string& csPin2,
                      const tPrivKey* pKey, void* wndGeometry) override;
    void SetSecurityEnv(const tPrivKey& key, unsigned long algo, unsigned long ulInputLen) override;
    CByteArray SignInternal(const tPrivKey& key, unsigned long algo, const CByteArray& oData,
                            const tPin* pPin = nullptr) override;

private:
    void ReadTokenInfo();
    // Leaves the card; the handle is cleared even when that fails.
    void DisconnectQuietly();
    // Tries left from the answer to a VERIFY without PIN data; ulVerified when the card says the
    // reference is verified already.
    unsigned long TriesLeftFromStatus(unsigned long ulSW12, unsigned long ulVerified);
    // Sends VERIFY without PIN data for the reference and returns the status word.
    unsigned long QueryPinStatus(unsigned long ulPinRef);
    // Chip version 1, once the PUK is verified: resets the PIN, with a new PIN when the flags ask.
    bool ResetAfterPuk(tPinOperation operation, const tPin& pin, std::string& csNewPin, unsigned long unblockFlags);
    // Chip version 1: unblocks a PIN, keeping it, once its PUK is verified.
    bool ResetRetryCounter(const tPin& pin);
    // Wipes and drops a value kept for single sign-on.
    void ForgetKeptPin(unsigned long ulID);
    void VerifyPinForSignature(const tPrivKey& key, const tPin& pin);
    CByteArray ComputeSignature(const CByteArray& oData);
    // Uses up the activation code's tries, so that the card cannot be activated again.
    void BlockActivationCode(const tPin& activationCode);

    CByteArray m_oTokenInfo;
    CByteArray m_oSerialNr;
    unsigned int m_ulChipVersion;
};

}  // namespace Velna

#endif
