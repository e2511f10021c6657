/*
 * Keeps the connection to whatever card is in one named reader and passes card operations on to
 * it. Status is the driver: its polls connect when a card appears and drop the connection when the
 * card goes, so operations that need a card raise VELNA_ERR_NO_CARD until a poll has connected
 * one. Card, PKCS#15 view and PIN pad handler are set up together in Connect and taken down
 * together in Disconnect. CardEvents gives pollers a cheap change counter, which stops answering
 * when its watch ends until Status has reached the reader again. File access verifies a missing
 * PIN once and then repeats the request.
 */
#include "cardlayer/Reader.h"

#include "cardlayer/CardFactory.h"
#include "cardlayer/CardLayerLog.h"
#include "cardlayer/CardLayerSettings.h"
#include "cardlayer/Context.h"
#include "cardlayer/Pinpad.h"
#include "cardlayer/PinpadGeneric.h"
#include "cardlayer/SignatureBlocks.h"
#include "common/MWException.h"

#include <atomic>

namespace Velna {

namespace {

// Only the first few status polls of a process are logged: callers poll every few seconds.
const int STATUS_LOG_LINES = 5;
std::atomic<int> g_statusLogCount{0};

void LogStatus(tCardStatus status) {
    // fetch_add gives the count before this call, so calls seeing 0 to 4 log and the sixth, seeing
    // 5, returns. Being atomic, the limit holds across the threads of all readers.
    if (g_statusLogCount.fetch_add(1) >= STATUS_LOG_LINES)
        return;
    // The starting text serves CARD_OTHER, which falls to the default branch.
    const char* text = "card removed and (another) card inserted";
    switch (status) {
    case CARD_INSERTED:
        text = "card inserted";
        break;
    case CARD_NOT_PRESENT:
        text = "no card present";
        break;
    case CARD_STILL_PRESENT:
        text = "card still present";
        break;
    case CARD_REMOVED:
        text = "card removed";
        break;
    default:
        break;
    }
    CardLayerLog(CL_DEBUG, "    ReaderStatus(): %s", text);
}

const char* CardKindName(tCardType type) {
    switch (type) {
    case CARD_VOB:
        return "Torlanda VOB";
    case CARD_KAL:
        return "Torlanda KAL";
    default:
        return "unknown";
    }
}

}  // namespace

CReader::CReader(const std::string& csReader, CContext* poContext)
    : m_csReader(csReader),
      m_poContext(poContext),
      m_poPinpad(std::make_unique<CPinpad>(poContext, csReader)),
      m_oPKCS15(poContext) {}

// Disconnect swallows a failing card disconnect, which matters here because an exception leaving a
// destructor ends the process.
CReader::~CReader() { Disconnect(DISCONNECT_LEAVE_CARD); }

const std::string& CReader::GetReaderName() const { return m_csReader; }

// The thread belongs to the context's pool and knows the reader by name only. The handle returned
// is what StopEventCallback needs to end it.
unsigned long CReader::SetEventCallback(tEventCallback callback, void* pvRef) {
    const unsigned long ulHandle = m_poContext->m_oThreadPool.StartThread(m_csReader, callback, pvRef);
    CardLayerLog(CL_INFO, "    Started event callback thread %lu", ulHandle);
    return ulHandle;
}

void CReader::StopEventCallback(unsigned long ulHandle) {
    m_poContext->m_oThreadPool.RemoveThread(ulHandle);
    CardLayerLog(CL_INFO, "    Stopped event callback thread %lu", ulHandle);
}

// Tests one bit, since a reader state is a set of flags and others can be set along with it.
bool CReader::CardPresent(unsigned long ulState) { return (ulState & PCSC_STATE_PRESENT) != 0; }

// Answers a count to compare with an earlier one: a different value means card events in between.
// No value means the count can't be relied on and the caller has to call Status. The mutex covers
// the watch, the base and the waiting flag, not the card itself.
std::optional<uint64_t> CReader::CardEvents() {
    std::lock_guard<std::mutex> lock(m_watchMutex);
    if (m_poWatch && m_poWatch->HasEnded()) {
        // Events after its end went uncounted: the count moves on, so that a caller who kept the last
        // one asks the service.
        m_ullEventBase += m_poWatch->CardEvents() + 1;
        // Example: base 0 and 3 events counted, so callers hold 3. The base becomes 4, and
        // whatever a new watch counts is added to that, so the old 3 can't come back.
        m_poWatch.reset();
        m_bWatchAwaitsPoll = true;
    }
    // No new watch is started for a reader that may be gone; a Status call that reaches it clears
    // the flag.
    if (m_bWatchAwaitsPoll)
        return std::nullopt;
    try {
        if (!m_poWatch)
            m_poWatch = std::make_unique<CReaderWatch>(m_csReader);
    } catch (...) {
        return std::nullopt;  // no memory for a watch: the caller asks the service
    }
    // A watch that ended right after its start is kept here; the next call folds it into the base
    // and begins the wait for a poll.
    if (m_poWatch->HasEnded())
        return std::nullopt;
    return m_ullEventBase + m_poWatch->CardEvents();
}

// Compares the connection held with what the reader shows. Without a card it tries to connect;
// with one it checks that it still answers. CARD_REMOVED is reported by the poll that drops the
// card, and later polls then give CARD_NOT_PRESENT or CARD_INSERTED.
tCardStatus CReader::Status(bool bReconnect) {
    tCardStatus status;
    if (!m_poCard) {
        bool bShown = m_poContext->m_oPCSC.Status(m_csReader);
        // A card that is present but for which the factory gives no object also counts as not
        // present.
        status = bShown && Connect() ? CARD_INSERTED : CARD_NOT_PRESENT;
    } else if (m_poCard->Status() && ReaderShowsCard()) {
        // Both: right after a card is pulled, pcsc-lite can still answer for the old handle.
        status = CARD_STILL_PRESENT;
    } else {
        // Its connection no longer answers: the card was pulled, even if it is back by now.
        Disconnect(DISCONNECT_LEAVE_CARD);
        status = CARD_REMOVED;
        // Without bReconnect, a card swapped between two polls shows as CARD_REMOVED now and as
        // CARD_INSERTED on the next poll; with it, both are folded into CARD_OTHER.
        if (bReconnect && m_poContext->m_oPCSC.Status(m_csReader) && Connect())
            status = CARD_OTHER;
    }
    LogStatus(status);
    if (status != CARD_REMOVED) {
        // The service answered for the reader (a removal may be seen without asking it): it is there
        // to be watched again.
        std::lock_guard<std::mutex> lock(m_watchMutex);
        m_bWatchAwaitsPoll = false;
    }
    return status;
}

// Answers 0 instead of raising when no card is connected.
unsigned long CReader::CardResetCount() const { return m_poCard ? m_poCard->ResetCount() : 0; }

bool CReader::ReaderShowsCard() {
    try {
        return m_poContext->m_oPCSC.Status(m_csReader);
    } catch (const CMWException&) {
        return false;  // the reader itself is gone, and the card with it
    }
}

// Replaces any card held. False means the factory found no card it could make an object for, and
// the reader then stays without one.
bool CReader::Connect() {
    if (m_poCard)
        Disconnect(DISCONNECT_LEAVE_CARD);

    std::unique_ptr<CCard> poCard(CardFactoryConnect(m_csReader, m_poContext));
    if (!poCard)
        return false;

    // The view and the PIN pad get the card before m_poCard does. Moving the unique_ptr leaves the
    // object at its address, so the view's pointer stays good.
    m_oPKCS15.Clear(poCard.get());
    m_poPinpad->Init(poCard->GetHandle());
    AttachPinpad(*poCard);
    m_poCard = std::move(poCard);

    CardLayerLog(CL_INFO, " Connected to %s card in reader %s", CardKindName(m_poCard->GetType()), m_csReader.c_str());
    return true;
}

// The card gets a plain pointer to a handler that the reader owns, so the handler has to outlive
// the card. With the setting at anything but 1 the reader isn't asked for a PIN pad, and the card
// keeps no handler from here.
void CReader::AttachPinpad(CCard& oCard) {
    long lPinpadEnabled = CardLayerSettings::PinpadEnabled();
    if (lPinpadEnabled == 1 && m_poPinpad->UsePinpad()) {
        CardLayerLog(CL_DEBUG, "Using Pinpad reader.");
        m_poPinpadHandler = m_poPinpad->getPinpadHandler();
        oCard.setPinpadHandler(m_poPinpadHandler.get());
    } else {
        CardLayerLog(CL_DEBUG, "Using non-pinpad reader. pinpadEnabled=%ld", lPinpadEnabled);
    }
}

void CReader::Disconnect(tDisconnectMode disconnectMode) {
    // The view lets go of the card first, as it holds a plain pointer to an object about to be
    // destroyed.
    m_oPKCS15.Clear(nullptr);
    if (!m_poCard)
        return;
    m_poPinpad->Init(0);
    std::unique_ptr<CCard> poCard = std::move(m_poCard);
    try {
        poCard->Disconnect(disconnectMode);
    } catch (...) {
        // Its handle is cleared already: the card stays until the next Status drops it, so that the
        // caller still learns that the card went. Its view stays bound, so that reads fail cleanly.
        m_poCard = std::move(poCard);
        m_oPKCS15.Clear(m_poCard.get());
        return;
    }
    CardLayerLog(CL_INFO, " Disconnected from card in reader %s", m_csReader.c_str());
    // Card before handler: the card still points to the handler.
    poCard.reset();
    m_poPinpadHandler.reset();
}

CPKCS15& CReader::View() {
    // Called for its exception only: without a card the view isn't handed out.
    Card();
    return m_oPKCS15;
}

CCard& CReader::Card() {
    if (!m_poCard)
        throw CMWException(VELNA_ERR_NO_CARD, __FILE__, __LINE__);
    return *m_poCard;
}

// The setting lies in the context, so it reaches beyond this reader.
void CReader::setSSO(bool bSSO) { m_poContext->SetSingleSignOn(bSSO); }

CByteArray CReader::GetATR() { return Card().GetATR(); }

// Tells what the reader can do, whatever the PinpadEnabled setting says; AttachPinpad needs both.
bool CReader::IsPinpadReader() { return m_poPinpad->UsePinpad(); }

tCardType CReader::GetCardType() { return Card().GetType(); }

std::string CReader::GetSerialNr() {
    // Outside the try, so that a missing card raises VELNA_ERR_NO_CARD and isn't taken for a card
    // that can't give its number, for which the PKCS#15 data steps in.
    CCard& oCard = Card();
    try {
        return oCard.GetSerialNr();
    } catch (const CMWException&) {
        return m_oPKCS15.GetSerialNr();
    }
}

std::string CReader::GetCardLabel() {
    std::string csLabel = Card().GetLabel();
    // Only an empty label leads to the PKCS#15 one; an error from the card goes to the caller.
    if (csLabel.empty())
        csLabel = m_oPKCS15.GetCardLabel();
    return csLabel;
}

void CReader::Lock() { Card().Lock(); }

void CReader::Unlock() { Card().Unlock(); }

void CReader::SelectApplication(const CByteArray& oAID) { Card().SelectApplication(oAID); }

// Verifies the PIN that a refused file access named. The two empty values make the card ask the
// user, by dialog or PIN pad. Returns only after success: 2 tries left gives VELNA_ERR_PIN_BAD, 0
// gives VELNA_ERR_PIN_BLOCKED, and a cancel comes out of PinCmd as its own error.
void CReader::VerifyPinForFile(long lPinRef) {
    tPin pin = m_oPKCS15.GetPinByRef(static_cast<unsigned long>(lPinRef));
    if (!pin.bValid)
        throw CMWException(VELNA_ERR_CMD_NOT_ALLOWED, __FILE__, __LINE__);
    unsigned long ulRemaining = 0;
    if (!Card().PinCmd(PIN_OP_VERIFY, pin, "", "", ulRemaining, nullptr, true, nullptr, 0))
        throw CMWException(ulRemaining == 0 ? VELNA_ERR_PIN_BLOCKED : VELNA_ERR_PIN_BAD, __FILE__, __LINE__);
}

CByteArray CReader::ReadFile(const std::string& csPath, unsigned long ulOffset, unsigned long ulMaxLen,
                             bool bDoNotCache) {
    try {
        return Card().ReadFile(csPath, ulOffset, ulMaxLen, bDoNotCache);
    } catch (const CNotAuthenticatedException& e) {
        VerifyPinForFile(e.GetPinRef());
    }
    // Tried once more only: a second refusal goes to the caller, so there is no endless asking for
    // PINs.
    return Card().ReadFile(csPath, ulOffset, ulMaxLen, bDoNotCache);
}

CByteArray CReader::ReadFileFromCard(const std::string& csPath, unsigned long ulOffset, unsigned long ulMaxLen) {
    try {
        return Card().ReadUncachedFile(csPath, ulOffset, ulMaxLen);
    } catch (const CNotAuthenticatedException& e) {
        VerifyPinForFile(e.GetPinRef());
    }
    return Card().ReadUncachedFile(csPath, ulOffset, ulMaxLen);
}

void CReader::WriteFile(const std::string& csPath, unsigned long ulOffset, const CByteArray& oData) {
    try {
        Card().WriteFile(csPath, ulOffset, oData);
        // Leaves here on success; the write below is reached only after a refusal and a verified
        // PIN, and starts again from ulOffset with all the data.
        return;
    } catch (const CNotAuthenticatedException& e) {
        VerifyPinForFile(e.GetPinRef());
    }
    Card().WriteFile(csPath, ulOffset, oData);
}

unsigned long CReader::PinStatus(const tPin& Pin) { return Card().PinStatus(Pin); }

CByteArray CReader::RootCAPubKey() { return Card().RootCAPubKey(); }

bool CReader::Activate(const char* pinCode, CByteArray BCDDate, bool blockActivationPIN) {
    return Card().Activate(pinCode, BCDDate, blockActivationPIN);
}

unsigned long CReader::getActivateTriesLeft() { return Card().getActivateTriesLeft(); }

unsigned long CReader::getTriesLeftPuk(const tPin& Pin) { return Card().getTriesLeftPuk(Pin); }

bool CReader::unlockPIN(const tPin& pin, const tPin* puk, const char* pszPuk, const char* pszNewPin,
                        unsigned long& triesLeft, unsigned long unblockFlags) {
    return Card().unlockPIN(pin, puk, pszPuk, pszNewPin, triesLeft, unblockFlags);
}

bool CReader::PinCmd(tPinOperation operation, const tPin& Pin, const std::string& csPin1, const std::string& csPin2,
                     unsigned long& ulRemaining, bool bShowDlg, void* wndGeometry, unsigned long unblockFlags) {
    // No key is passed, so the card names the PIN in its dialogs from the PIN alone.
    return Card().PinCmd(operation, Pin, csPin1, csPin2, ulRemaining, nullptr, bShowDlg, wndGeometry, unblockFlags);
}

tSignAlgo CReader::GetSupportedAlgorithms() { return Card().GetSupportedAlgorithms(); }

CByteArray CReader::Sign(const tPrivKey& key, tSignAlgo algo, const CByteArray& oData) {
    tSignAlgo supported = Card().GetSupportedAlgorithms();
    tPin pin = m_oPKCS15.GetPinByRef(key.ulAuthID);
    // The card may not support the algorithm asked for, so CardSignInput settles algorithm and
    // data together, given the key length. Both have to be taken from its result, not from the
    // arguments.
    tCardSignInput input = CardSignInput(supported, algo, oData, key.ulKeyLenBytes);
    return Card().Sign(key, pin, input.algo, input.data);
}

// Unlike Sign, looks up no PIN and passes none: the caller must have had it verified before.
CByteArray CReader::SignWithVerifiedPin(const tPrivKey& key, tSignAlgo algo, const CByteArray& oData) {
    const tCardSignInput input = CardSignInput(Card().GetSupportedAlgorithms(), algo, oData, key.ulKeyLenBytes);
    return Card().SignWithVerifiedPin(key, input.algo, input.data);
}

CByteArray CReader::GetRandom(unsigned long ulLen) { return Card().GetRandom(ulLen); }

CByteArray CReader::SendAPDU(const CByteArray& oCmdAPDU) { return Card().SendAPDU(oCmdAPDU); }

unsigned long CReader::PinCount() { return View().PinCount(); }

tPin CReader::GetPin(unsigned long ulIndex) { return View().GetPin(ulIndex); }

tPin CReader::GetPinByID(unsigned long ulPinRef) { return View().GetPinByRef(ulPinRef); }

unsigned long CReader::CertCount() { return View().CertCount(); }

tCert CReader::GetCert(unsigned long ulIndex) { return View().GetCert(ulIndex); }

tCert CReader::GetCertByID(unsigned long ulID) { return View().GetCertByID(ulID); }

unsigned long CReader::PrivKeyCount() { return View().PrivKeyCount(); }

tPrivKey CReader::GetPrivKey(unsigned long ulIndex) { return View().GetPrivKey(ulIndex); }

tPrivKey CReader::GetPrivKeyByID(unsigned long ulID) { return View().GetPrivKeyByID(ulID); }

PinUsage CReader::GetPinUsage(const tPin& pin) {
    // Without a key, the card judges by the PIN alone. Dialog usages with no public counterpart
    // become PIN_USG_UNKNOWN.
    switch (Card().PinUsage2Dlg(pin, nullptr)) {
    case DLG_PIN_AUTH:
        return PIN_USG_AUTH;
    case DLG_PIN_SIGN:
        return PIN_USG_SIGN;
    case DLG_PIN_GENERIC:
        return PIN_USG_GENERIC;
    default:
        return PIN_USG_UNKNOWN;
    }
}

}  // namespace Velna
