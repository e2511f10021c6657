// CReader: the facade of one card reader. Every caller of the card layer reaches the card through
// it: it connects to the card in its reader through the card factory, tracks insertion and removal,
// owns the card object, the reader's PIN-pad helper and a PKCS#15 view of the card, forwards each
// card operation, asks for a PIN when a card file needs one, builds the DigestInfo or PKCS#1 block
// that a card cannot build itself, and registers card-event callbacks.
//
// Created only by CCardLayer, which owns it and hands it out by reference. A reader has no lock:
// the layer above serialises its callers. Card operations raise VELNA_ERR_NO_CARD while no card is
// connected.
#ifndef JURN_CARDLAYER_READER_H
#define JURN_CARDLAYER_READER_H

#include "cardlayer/Card.h"
#include "cardlayer/CardLayerConst.h"
#include "cardlayer/EventCallbackThread.h"
#include "cardlayer/P15Objects.h"
#include "cardlayer/PKCS15.h"
#include "cardlayer/Pinpad.h"
#include "cardlayer/PinpadGeneric.h"
#include "cardlayer/ReaderWatch.h"
#include "common/ByteArray.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Velna {

class CContext;

class CReader {
public:
    ~CReader();  // disconnects a connected card, leaving it in the reader
    CReader(const CReader&) = delete;
    CReader& operator=(const CReader&) = delete;

    const std::string& GetReaderName() const;

    // Starts a thread that calls the callback on every insertion and removal in this reader (and
    // once at the start with the present state); returns its handle.
    unsigned long SetEventCallback(tEventCallback callback, void* pvRef);
    void StopEventCallback(unsigned long ulHandle);
    // Bit 0x20 (card present) of a reader state word, as the callback receives it.
    static bool CardPresent(unsigned long ulState);

    // A count that grows with every card insertion and removal that the service reports for this
    // reader, kept by a thread that waits in the service (started by the first call): while it stands
    // still, a card seen since it had its value is still there, without asking the service. Nothing
    // when the reader cannot be watched (it or the service went away): ask the service. A watch that
    // ended is started again only after a poll (Status) reached the reader since, so that a gone
    // reader costs no thread per call. Never raises.
    std::optional<uint64_t> CardEvents();

    // Polls the reader. A connected card counts as the same card as long as its connection answers
    // and the reader shows a card:
    // CARD_STILL_PRESENT, else it is dropped and the result is CARD_REMOVED, or CARD_OTHER when
    // bReconnect is set and a card in the reader connects. Without a card: CARD_INSERTED when one
    // is present and connects, else CARD_NOT_PRESENT.
    tCardStatus Status(bool bReconnect = false);
    // How often Status found the connected card reset by another program (it stayed connected, but
    // what it had verified is gone); 0 without a card.
    unsigned long CardResetCount() const;
    // Connects to the card in the reader (dropping a connected one first); true when it did.
    bool Connect();
    // Forgets the card's PKCS#15 data and disconnects the card; never raises.
    void Disconnect(tDisconnectMode disconnectMode = DISCONNECT_LEAVE_CARD);

    // Single sign-on: with it on, a signature uses the PIN verified before instead of asking again.
    void setSSO(bool bSSO);
    CByteArray GetATR();
    // True when the reader offers PIN verification on its own keypad; no card needed.
    bool IsPinpadReader();
    tCardType GetCardType();
    std::string GetSerialNr();
    std::string GetCardLabel();

    // Brackets several operations in one card transaction (nested).
    void Lock();
    void Unlock();

    void SelectApplication(const CByteArray& oAID);
    // A file that the card refuses for want of a PIN makes the reader ask for that PIN (dialog or
    // PIN pad) and read again.
    CByteArray ReadFile(const std::string& csPath, unsigned long ulOffset = 0,
                        unsigned long ulMaxLen = FULL_FILE_LENGTH, bool bDoNotCache = false);
    // The same read from the card itself: the card-file cache is neither asked nor filled, so the
    // answer is the card's (a probe that a card must pass, whatever an earlier card left cached).
    CByteArray ReadFileFromCard(const std::string& csPath, unsigned long ulOffset, unsigned long ulMaxLen);
    void WriteFile(const std::string& csPath, unsigned long ulOffset, const CByteArray& oData);

    unsigned long PinStatus(const tPin& Pin);
    CByteArray RootCAPubKey();
    bool Activate(const char* pinCode, CByteArray BCDDate, bool blockActivationPIN);
    unsigned long getActivateTriesLeft();
    unsigned long getTriesLeftPuk(const tPin& Pin);
    bool unlockPIN(const tPin& pin, const tPin* puk, const char* pszPuk, const char* pszNewPin,
                   unsigned long& triesLeft, unsigned long unblockFlags);
    // An empty PIN is asked by dialog or on the PIN pad. False when the card refused the PIN, with
    // the tries left (0 when it is blocked).
    bool PinCmd(tPinOperation operation, const tPin& Pin, const std::string& csPin1, const std::string& csPin2,
                unsigned long& ulRemaining, bool bShowDlg = true, void* wndGeometry = nullptr,
                unsigned long unblockFlags = 0);

    tSignAlgo GetSupportedAlgorithms();
    // Signs with the key. With a hash flag the data is the bare hash, with SIGN_RSA_PKCS a whole
    // DigestInfo. What the card cannot build (the DigestInfo, the PKCS#1 block) is built here;
    // VELNA_ERR_CHECK when the card can sign neither way.
    CByteArray Sign(const tPrivKey& key, tSignAlgo algo, const CByteArray& oData);
    // The same without presenting the key's PIN, which the caller has just had verified
    // (VELNA_ERR_NOT_AUTHENTICATED when the card no longer holds it verified).
    CByteArray SignWithVerifiedPin(const tPrivKey& key, tSignAlgo algo, const CByteArray& oData);
    CByteArray GetRandom(unsigned long ulLen);
    // A raw command, with the GET RESPONSE and wrong-length retries; the status word is kept.
    CByteArray SendAPDU(const CByteArray& oCmdAPDU);

    // The card's PKCS#15 objects, read on first use. By index: VELNA_ERR_PARAM_RANGE beyond the
    // count. By identifier or reference: a record with bValid false when none matches.
    unsigned long PinCount();
    tPin GetPin(unsigned long ulIndex);
    tPin GetPinByID(unsigned long ulPinRef);
    unsigned long CertCount();
    tCert GetCert(unsigned long ulIndex);
    tCert GetCertByID(unsigned long ulID);
    unsigned long PrivKeyCount();
    tPrivKey GetPrivKey(unsigned long ulIndex);
    tPrivKey GetPrivKeyByID(unsigned long ulID);
    PinUsage GetPinUsage(const tPin& pin);

private:
    bool ReaderShowsCard();
    friend class CCardLayer;
    CReader(const std::string& csReader, CContext* poContext);

    // The connected card; VELNA_ERR_NO_CARD without one.
    CCard& Card();
    // The PKCS#15 view of the connected card; VELNA_ERR_NO_CARD without one.
    CPKCS15& View();
    // After a refusal for want of a PIN: asks for the PIN with that reference and verifies it.
    void VerifyPinForFile(long lPinRef);
    // Gives the card the reader's PIN-pad handler when the settings and the reader allow it.
    void AttachPinpad(CCard& oCard);

    std::string m_csReader;
    CContext* m_poContext;
    std::unique_ptr<CPinpad> m_poPinpad;
    // The handler given to the connected card (the card only borrows it); it goes with the card.
    std::unique_ptr<GenericPinpad> m_poPinpadHandler;
    CPKCS15 m_oPKCS15;
    std::unique_ptr<CCard> m_poCard;
    std::mutex m_watchMutex;  // guards the watch, its base and m_bWatchAwaitsPoll
    std::unique_ptr<CReaderWatch> m_poWatch;
    bool m_bWatchAwaitsPoll = false;  // the watch ended: none is started before a poll reaches the reader
    // Added to the watch's count: a watch started again counts on from above its ended one, so that
    // its count never repeats a value that a caller kept.
    uint64_t m_ullEventBase = 0;
};

}  // namespace Velna

#endif
