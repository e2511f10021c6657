// CCard: the card object of one connected card, owned by the reader of its card. It holds the
// connection (handle and protocol), counts nested PC/SC transactions, exchanges command APDUs (with
// the GET RESPONSE and wrong-length retries and the recovery of a lost communication), reads card
// files through its card-file cache, and declares every card operation as a virtual member whose
// default raises VELNA_ERR_NOT_SUPPORTED. Card classes derive from it; CUnknownCard is what the card
// factory makes for a card that no card class recognises.
//
// A card object has no lock of its own: the layer above serialises callers per reader, and the PC/SC
// transaction taken by Lock keeps other processes off the card while the count is above 0.
#ifndef JURN_CARDLAYER_CARD_H
#define JURN_CARDLAYER_CARD_H

#include "cardlayer/Cache.h"
#include "cardlayer/CardLayerConst.h"
#include "cardlayer/P15Objects.h"
#include "cardlayer/PCSC.h"
#include "common/ByteArray.h"
#include "dialogs/dialogs.h"

#include <map>
#include <memory>
#include <string>

namespace Velna {

class CContext;
class GenericPinpad;

// A card class's caching rule for one card file.
enum tCachePolicy {
    CACHE_NONE = 0,             // never cached
    CACHE_SIMPLE = 1,           // trust the cache
    CACHE_CHECK_DER_TAIL = 2,   // trust it after comparing the last 16 bytes of the outer DER element
    CACHE_CHECK_AT_OFFSET = 3,  // trust it after comparing 16 bytes at ulOffset with the card
    CACHE_CHECK_SERIAL = 4,     // trust it only when the card's serial number occurs in it
};

struct tCacheInfo {
    tCachePolicy policy = CACHE_NONE;
    // For CACHE_CHECK_AT_OFFSET: where the 16 compared bytes are; 0xFFFFFFFF: no comparison is
    // possible and the card is read.
    unsigned long ulOffset = 0;
};

class CCard {
public:
    // Takes over a connected handle and its negotiated protocol (PCSC_PROTOCOL_T0 or _T1).
    CCard(tCardHandle hCard, unsigned long ulProtocol, CContext* poContext, GenericPinpad* poPinpad);
    // Disconnects a still-open handle, leaving the card; wipes the kept PINs.
    virtual ~CCard();
    CCard(const CCard&) = delete;
    CCard& operator=(const CCard&) = delete;

    // Takes over the PC/SC context that the handle was connected on; it is released after the
    // handle's disconnection. Without one, the handle belongs to the card layer's shared context.
    void TakeConnectionContext(std::unique_ptr<CConnectionContext> poConnectionContext) noexcept;

    // Clears the handle, then disconnects the old one (the handle is cleared even when that raises),
    // then releases the connection's own context.
    virtual void Disconnect(tDisconnectMode disconnectMode = DISCONNECT_LEAVE_CARD);
    virtual CByteArray GetATR();
    virtual CByteArray GetIFDVersion();
    // True while the card behind the handle is still present. A card that another connection reset
    // is the same card: the handle connects again (counted by ResetCount) and the applet is selected
    // again; what the card had verified is gone with the reset.
    virtual bool Status();
    // How often this object found the card reset by another connection (in Status, or when a
    // transaction began) and connected to it again.
    unsigned long ResetCount() const { return m_ulResetCount; }
    virtual bool IsPinpadReader();

    virtual tCardType GetType() = 0;
    // Upper-case hexadecimal text of GetSerialNrBytes, read once.
    virtual std::string GetSerialNr();
    virtual CByteArray GetSerialNrBytes();
    virtual std::string GetLabel();

    // Nested transaction: the first Lock begins a PC/SC transaction, the last Unlock ends it. A card
    // that another connection reset meanwhile is connected again first, as Status does.
    virtual void Lock();
    virtual void Unlock();

    virtual void SelectApplication(const CByteArray& oAID);
    virtual void setSSO(bool bSSO);

    // Reads a file through the cache as GetCacheInfo says. ulMaxLen 0xFFFFFFFF: to the end; offset 0
    // with that length is a whole-file read, the only kind stored (unless bDoNotCache).
    virtual CByteArray ReadFile(const std::string& csPath, unsigned long ulOffset = 0,
                                unsigned long ulMaxLen = FULL_FILE_LENGTH, bool bDoNotCache = false);
    virtual void WriteFile(const std::string& csPath, unsigned long ulOffset, const CByteArray& oData);
    virtual tCacheInfo GetCacheInfo(const std::string& csPath);
    virtual CByteArray ReadUncachedFile(const std::string& csPath, unsigned long ulOffset = 0,
                                        unsigned long ulMaxLen = FULL_FILE_LENGTH) = 0;
    virtual void WriteUncachedFile(const std::string& csPath, unsigned long ulOffset, const CByteArray& oData);

    virtual unsigned long PinStatus(const tPin& Pin);
    virtual CByteArray RootCAPubKey();
    virtual bool Activate(const char* pinCode, CByteArray BCDDate, bool blockActivationPIN);
    virtual unsigned long getActivateTriesLeft();
    virtual unsigned long getTriesLeftPuk(const tPin& Pin);
    virtual bool unlockPIN(const tPin& pin, const tPin* puk, const char* pszPuk, const char* pszNewPin,
                           unsigned long& triesLeft, unsigned long unblockFlags);
    virtual bool PinCmd(tPinOperation operation, const tPin& Pin, const std::string& csPin1, const std::string& csPin2,
                        unsigned long& ulRemaining, const tPrivKey* pKey, bool bShowDlg, void* wndGeometry,
                        unsigned long unblockFlags);
    // What a PIN is for, in the PIN dialogs' terms (DLG_PIN_UNKNOWN here).
    virtual DlgPinUsage PinUsage2Dlg(const tPin& Pin, const tPrivKey* pKey);
    virtual tSignAlgo GetSupportedAlgorithms();
    virtual CByteArray Sign(const tPrivKey& key, const tPin& Pin, tSignAlgo algo, const CByteArray& oData);
    // Signs as Sign does without presenting the key's PIN, for a caller that has just had it
    // verified: VELNA_ERR_NOT_AUTHENTICATED when the card no longer holds it verified.
    virtual CByteArray SignWithVerifiedPin(const tPrivKey& key, tSignAlgo algo, const CByteArray& oData);
    virtual CByteArray GetRandom(unsigned long ulLen);

    // Sends a command in a transaction of its own (nested in any open one). A 61xx answer is followed
    // by GET RESPONSE, a 6Cxx answer by the same command with the length the card asked for. A lost
    // communication is recovered once (reconnect, re-select the applet, send again).
    virtual CByteArray SendAPDU(const CByteArray& oCmdAPDU);
    // CLA ins p1 p2 Lc data.
    virtual CByteArray SendAPDU(unsigned char ucINS, unsigned char ucP1, unsigned char ucP2, const CByteArray& oData);
    // CLA ins p1 p2 Le.
    virtual CByteArray SendAPDU(unsigned char ucINS, unsigned char ucP1, unsigned char ucP2, unsigned long ulOutLen);

    virtual void setPinpadHandler(GenericPinpad* poPinpad);
    // Re-selects the card's applet after a reset; true when it did. Not supported by this base.
    virtual bool SelectApplet();

    // The byte written by the hexadecimal characters 2*index and 2*index+1 of the text.
    virtual unsigned char Hex2Byte(const std::string& csHex, unsigned long ulIndex);
    // VELNA_ERR_BAD_PATH for anything but 0-9, A-F, a-f.
    virtual unsigned char Hex2Byte(char cHex);
    // The file identifiers of a path as bytes: "3F005F00EF02" gives 3F 00 5F 00 EF 02.
    CByteArray PathBytes(const std::string& csPath);
    virtual bool IsDigit(char c);
    // The status word of a response. With ulExpected not 0, a different status word raises its
    // error code. VELNA_ERR_CARD_COMM for a response shorter than 2 bytes.
    virtual unsigned long getSW12(const CByteArray& oResp, unsigned long ulExpected = 0);

    // Only the cache (memory, then disk, a disk hit copied into memory), never the card.
    CByteArray ReadCachedFile(const std::string& csPath, const std::string& csName, bool& bFound,
                              unsigned long ulOffset, unsigned long ulMaxLen, bool& bFromDisk);
    // True when the card's serial-number bytes occur in the data.
    bool SerialNrPresent(const CByteArray& oData);

    tCardHandle GetHandle() const { return m_hCard; }
    unsigned long GetProtocol() const { return m_ulProtocol; }
    unsigned long GetLockCount() const { return m_ulLockCount; }

protected:
    CByteArray ReadThroughCache(const std::string& csPath, const tCacheInfo& info, unsigned long ulOffset,
                                unsigned long ulMaxLen, bool bDoNotCache);
    CByteArray ReadCheckedCache(const std::string& csPath, const tCacheInfo& info, unsigned long ulOffset,
                                unsigned long ulMaxLen, bool bDoNotCache);
    // True when the card holds the copy's bytes [ulPos, ulPos + ulLen); a check read that fails means
    // the copy differs.
    bool CachedTailMatchesCard(const std::string& csPath, const CByteArray& oCached, unsigned long ulPos,
                               unsigned long ulLen);
    CByteArray TransmitRecovering(const CByteArray& oCmdAPDU);
    // After a recovery reset the card: brings it back to the state the lost command needs (the
    // applet, and what a card class selects besides); false when the card's applet is not found.
    virtual bool RestoreAfterRecovery(const CByteArray& oLostCmd);
    // After another connection reset the card: connects the handle again, leaving the card as it is,
    // and counts the reset; false when that fails.
    bool RejoinAfterReset();
    // Selects the applet again after a reset; a card class without one is left as it is.
    void SelectAppletAfterReset();

    // Declared before the handle: the handle is disconnected (in the destructor's body) before this
    // context goes.
    std::unique_ptr<CConnectionContext> m_poConnectionContext;
    tCardHandle m_hCard;
    unsigned long m_ulProtocol;
    CContext* m_poContext;
    GenericPinpad* m_poPinpad;
    CCache m_oCache;
    tCardType m_cardType = CARD_UNKNOWN;
    unsigned long m_ulLockCount = 0;
    bool m_bSerialNrString = false;
    std::string m_csSerialNr;
    // Single-sign-on PIN cache: PIN id (tPin::ulID) to the PIN's value. Listed in the context, which
    // wipes it when single sign-on goes off from any reader; used under the context's kept-PIN lock.
    std::map<unsigned long, std::string> m_verifiedPINs;
    unsigned char m_ucCLA = 0x00;

private:
    bool m_bRecovering = false;  // no second recovery from inside the applet re-selection
    unsigned long m_ulResetCount = 0;
};

}  // namespace Velna

#endif
