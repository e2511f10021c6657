#include "cardlayer/PCSC.h"

#include "cardlayer/CardLayerLog.h"
#include "cardlayer/CardLayerSettings.h"
#include "cardlayer/PinWipe.h"
#include "common/MWException.h"

#include <PCSC/reader.h>
#include <PCSC/winscard.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace Velna {

namespace {

const unsigned long INFINITE_WAIT = 0xFFFFFFFF;
// The service counts a reader's card insertions and removals in the high 16 bits of its event state.
const DWORD EVENT_COUNTER_MASK = 0xFFFF0000;
const DWORD ATR_BUFFER_LEN = 64;
const DWORD RECEIVE_BUFFER_LEN = 258;
const unsigned long CONNECT_SETTLE_MS = 200;  // the card's first command may fail right after power-up
const unsigned long ERROR_SW_PAUSE_MS = 25;   // after an error status, before the next command
const unsigned long STATE_POLL_STEP_MS = 250;
const unsigned long RECOVER_ATTEMPTS = 10;
const unsigned long RECOVER_PAUSE_MS = 100;
const unsigned long REMOVAL_NOTICE_MS = 2000;  // the service's watch of a reader sees a removal well within this
const uint32_t LIST_READERS_LOG_LINES = 6;
const uint32_t CARD_STATUS_LOG_LINES = 5;

// Card-status lines are counted for the whole process.
std::atomic<uint32_t> g_cardStatusLogCount{0};

void SleepMs(unsigned long ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

[[noreturn]] void Raise(LONG lRet, const char* file, long line) {
    throw CMWException(CPCSC::PcscToErr(lRet), file, line);
}

SCARDCONTEXT ScardContext(tPcscContext h) { return static_cast<SCARDCONTEXT>(h); }

// A card event between two event states of a reader: the presence changed, or the reader's event
// counter moved (a card removed and another inserted between two looks leaves the presence as it was).
bool IsCardEvent(DWORD dwBefore, DWORD dwAfter) {
    return ((dwBefore ^ dwAfter) & (PCSC_STATE_EMPTY | PCSC_STATE_PRESENT | EVENT_COUNTER_MASK)) != 0;
}
SCARDHANDLE ScardHandle(tCardHandle h) { return static_cast<SCARDHANDLE>(h); }

unsigned int Code(LONG lRet) { return static_cast<unsigned int>(lRet); }

// The command as it may appear in the log: SELECT and MANAGE SECURITY ENVIRONMENT whole, any other
// command only its first 5 bytes, so that PINs and data stay out of the log.
std::string LoggableCommand(const CByteArray& oCmd) {
    unsigned long ulLen = oCmd.Size();
    bool bWhole = ulLen >= 4 && (oCmd.GetByte(1) == 0xA4 || oCmd.GetByte(1) == 0x22);
    if (!bWhole)
        ulLen = std::min<unsigned long>(ulLen, 5);
    return oCmd.ToString(true, true, 0, ulLen);
}

// SCardStatus of a card handle; the ATR goes to poATR when given.
LONG CardStatus(tCardHandle hCard, CByteArray* poATR, std::string* psReader = nullptr) {
    unsigned char atr[ATR_BUFFER_LEN];
    DWORD dwAtrLen = sizeof(atr);
    DWORD dwState = 0, dwProtocol = 0;
    char readerName[MAX_READERNAME];
    DWORD dwReaderLen = sizeof(readerName);
    LONG lRet = SCardStatus(ScardHandle(hCard), readerName, &dwReaderLen, &dwState, &dwProtocol, atr, &dwAtrLen);
    if (lRet == SCARD_S_SUCCESS && poATR != nullptr)
        *poATR = CByteArray(atr, std::min<DWORD>(dwAtrLen, sizeof(atr)));
    if (lRet == SCARD_S_SUCCESS && psReader != nullptr)
        psReader->assign(readerName, strnlen(readerName, sizeof(readerName)));
    return lRet;
}

const SCARD_IO_REQUEST* SendPci(unsigned long ulProtocol) {
    return ulProtocol == PCSC_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
}

// The service that a context was made with is gone: stopped, or restarted since (a context stays
// bound to the service it was made with, and a new one of the same name does not know it).
bool IsServiceGone(LONG lRet) {
    return lRet == SCARD_E_NO_SERVICE || lRet == SCARD_E_SERVICE_STOPPED || lRet == SCARD_E_INVALID_HANDLE;
}

tPcscContext NewContext() {
    SCARDCONTEXT hContext = 0;
    LONG lRet = SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &hContext);
    CardLayerLog(CL_DEBUG, "    SCardEstablishContext(): 0x%0x", Code(lRet));
    if (lRet != SCARD_S_SUCCESS)
        Raise(lRet, __FILE__, __LINE__);
    return static_cast<tPcscContext>(hContext);
}

}  // namespace

CConnectionContext::CConnectionContext() : m_hContext(NewContext()) {}

CConnectionContext::~CConnectionContext() { SCardReleaseContext(ScardContext(m_hContext)); }

CPCSC::CPCSC(tContextUse use) : m_use(use), m_ulTransmitDelay(CardLayerSettings::TransmitDelay()) {}

CPCSC::~CPCSC() { ReleaseContext(); }

void CPCSC::EstablishContext() { ContextForCall(); }

void CPCSC::ReleaseContext() {
    std::shared_ptr<const CConnectionContext> poContext;
    {
        std::lock_guard<std::mutex> lock(m_contextMutex);
        poContext.swap(m_poContext);
        m_hContext = 0;
    }
    // Released here unless a call on another thread still holds it; then when that call returns.
}

tPcscContext CPCSC::GetContext() const { return m_hContext; }

std::shared_ptr<const CConnectionContext> CPCSC::ContextForCall() {
    std::lock_guard<std::mutex> lock(m_contextMutex);
    if (!m_poContext) {
        m_poContext = std::make_shared<const CConnectionContext>();
        m_hContext = m_poContext->Get();
    }
    return m_poContext;
}

void CPCSC::DropLostContext(const std::shared_ptr<const CConnectionContext>& poContext) {
    std::shared_ptr<const CConnectionContext> poDropped;
    {
        std::lock_guard<std::mutex> lock(m_contextMutex);
        // Another call that met the same loss may have dropped it and made a fresh one already.
        if (m_poContext != poContext)
            return;
        poDropped.swap(m_poContext);
        m_hContext = 0;
        m_ullServiceLosses++;
    }
}

// A reader's status, asked on the kept context between two listings, meets a restart of the service
// (a card service that stopped and came back) as the listing does: the context is dropped and the
// loss counted. The call then runs once more on a fresh context, so that a reader whose service came
// back answers at once, whoever asks first; while the service is away, making that context fails.
long CPCSC::OnKeptContext(const std::function<long(tPcscContext)>& call) {
    std::shared_ptr<const CConnectionContext> poContext = ContextForCall();
    const LONG lRet = call(poContext->Get());
    if (!IsServiceGone(lRet))
        return lRet;
    DropLostContext(poContext);
    poContext = ContextForCall();
    return call(poContext->Get());
}

CByteArray CPCSC::ListReaders() {
    const std::shared_ptr<const CConnectionContext> poContext = ContextForCall();
    SCARDCONTEXT hContext = ScardContext(poContext->Get());
    // The list can grow between asking for its size and fetching it: ask again then.
    LONG lRet = SCARD_E_INSUFFICIENT_BUFFER;
    std::vector<char> buffer;
    DWORD dwLen = 0;
    for (int attempt = 0; attempt < 3 && lRet == SCARD_E_INSUFFICIENT_BUFFER; attempt++) {
        dwLen = 0;
        lRet = SCardListReaders(hContext, nullptr, nullptr, &dwLen);
        if (lRet != SCARD_S_SUCCESS)
            break;
        buffer.assign(std::max<DWORD>(dwLen, 1024), 0);
        dwLen = static_cast<DWORD>(buffer.size());
        lRet = SCardListReaders(hContext, nullptr, buffer.data(), &dwLen);
    }
    if (lRet != SCARD_S_SUCCESS || m_ulListReadersLogCount < LIST_READERS_LOG_LINES) {
        m_ulListReadersLogCount++;
        CardLayerLog(CL_DEBUG, "    SCardListReaders(): 0x%0x", Code(lRet));
    }
    if (lRet == SCARD_E_NO_READERS_AVAILABLE)
        return CByteArray();
    if (lRet != SCARD_S_SUCCESS) {
        DropLostContext(poContext);  // a restarted service is picked up by the next call
        Raise(lRet, __FILE__, __LINE__);
    }
    return CByteArray(reinterpret_cast<const unsigned char*>(buffer.data()), std::min<DWORD>(dwLen, buffer.size()));
}

bool CPCSC::GetStatusChange(unsigned long ulTimeout, tReaderInfo* pReaderInfos, unsigned long ulReaderCount) {
    if (ulTimeout == 0 || m_use == CONTEXT_ONE_THREAD)
        return WaitOnContext(ContextForCall()->Get(), ulTimeout, pReaderInfos, ulReaderCount);
    std::unique_lock<std::mutex> waiting(m_waitMutex, std::try_to_lock);
    if (!waiting.owns_lock()) {
        CConnectionContext oWaitContext;
        return WaitOnContext(oWaitContext.Get(), ulTimeout, pReaderInfos, ulReaderCount);
    }
    if (!m_poWaitContext)
        m_poWaitContext = std::make_unique<CConnectionContext>();
    try {
        return WaitOnContext(m_poWaitContext->Get(), ulTimeout, pReaderInfos, ulReaderCount);
    } catch (...) {
        m_poWaitContext.reset();  // a restarted service gets a context of its own at the next wait
        throw;
    }
}

bool CPCSC::WaitOnContext(tPcscContext hWaitContext, unsigned long ulTimeout, tReaderInfo* pReaderInfos,
                          unsigned long ulReaderCount) {
    SCARDCONTEXT hContext = ScardContext(hWaitContext);
    std::vector<SCARD_READERSTATE> states(ulReaderCount);
    for (unsigned long i = 0; i < ulReaderCount; i++) {
        states[i] = SCARD_READERSTATE();
        states[i].szReader = pReaderInfos[i].csReader.c_str();
        // Our own meaning of bit 0x2, and the unknown bit, are not the service's to see.
        states[i].dwCurrentState = pReaderInfos[i].ulEventState & ~(PCSC_STATE_CHANGED | PCSC_STATE_UNKNOWN);
    }

    unsigned long ulRemaining = ulTimeout;
    LONG lRet = SCardGetStatusChange(hContext, static_cast<DWORD>(ulRemaining), states.data(),
                                     static_cast<DWORD>(ulReaderCount));
    for (;;) {
        if (lRet == SCARD_E_TIMEOUT)
            return false;
        if (lRet != SCARD_S_SUCCESS)
            Raise(lRet, __FILE__, __LINE__);

        std::vector<uint32_t> changed(ulReaderCount, 0);
        bool bAnyChanged = false;
        for (unsigned long i = 0; i < ulReaderCount; i++) {
            if (IsCardEvent(states[i].dwCurrentState, states[i].dwEventState)) {
                changed[i] = PCSC_STATE_CHANGED;
                bAnyChanged = true;
            }
        }

        if (bAnyChanged) {
            // Read the settled states once more without waiting. When nothing moved since, the
            // service times out and the states of the first answer stand.
            std::vector<SCARD_READERSTATE> settled(states);
            for (auto& state : settled)
                state.dwCurrentState = state.dwEventState & ~(PCSC_STATE_CHANGED | PCSC_STATE_UNKNOWN);
            LONG lRefresh = SCardGetStatusChange(hContext, 0, settled.data(), static_cast<DWORD>(ulReaderCount));
            if (lRefresh == SCARD_S_SUCCESS)
                states = settled;
            else if (lRefresh != SCARD_E_TIMEOUT)
                Raise(lRefresh, __FILE__, __LINE__);
            for (unsigned long i = 0; i < ulReaderCount; i++) {
                pReaderInfos[i].ulCurrentState = pReaderInfos[i].ulEventState;
                pReaderInfos[i].ulEventState =
                    (static_cast<uint32_t>(states[i].dwEventState) & ~PCSC_STATE_CHANGED) | changed[i];
            }
            return true;
        }

        // The service answered for another bit (or there are no readers): poll in steps until the
        // presence changes or the time runs out.
        unsigned long ulStep = std::min(ulRemaining, STATE_POLL_STEP_MS);
        if (ulRemaining != INFINITE_WAIT)
            ulRemaining -= ulStep;
        if (ulRemaining == 0)
            return false;
        SleepMs(ulStep);
        lRet = SCardGetStatusChange(hContext, static_cast<DWORD>(ulRemaining), states.data(),
                                    static_cast<DWORD>(ulReaderCount));
    }
}

bool CPCSC::Status(const std::string& csReader) {
    SCARD_READERSTATE state = SCARD_READERSTATE();
    const LONG lRet = OnKeptContext([&](tPcscContext hContext) -> long {
        state = SCARD_READERSTATE();
        state.szReader = csReader.c_str();
        state.dwCurrentState = SCARD_STATE_UNAWARE;
        return SCardGetStatusChange(ScardContext(hContext), 0, &state, 1);
    });
    if (lRet != SCARD_S_SUCCESS && lRet != SCARD_E_TIMEOUT)
        Raise(lRet, __FILE__, __LINE__);
    if ((state.dwEventState & SCARD_STATE_UNKNOWN) != 0)
        throw CMWException(VELNA_ERR_NO_READER, __FILE__, __LINE__);
    return (state.dwEventState & SCARD_STATE_PRESENT) != 0;
}

CPCSC::tCardEventWait CPCSC::WaitForCardEvent(const std::string& csReader, uint32_t& ulState) {
    const std::shared_ptr<const CConnectionContext> poContext = ContextForCall();
    SCARD_READERSTATE state = SCARD_READERSTATE();
    state.szReader = csReader.c_str();
    // The whole state as last seen, the in-use bits of our own connections included: the service then
    // answers only for a change, and this thread sleeps in between.
    state.dwCurrentState = ulState & ~(PCSC_STATE_CHANGED | PCSC_STATE_UNKNOWN);
    const LONG lRet =
        SCardGetStatusChange(ScardContext(poContext->Get()), static_cast<DWORD>(INFINITE_WAIT), &state, 1);
    if (lRet == SCARD_E_CANCELLED)
        return WAIT_CANCELLED;
    if (lRet != SCARD_S_SUCCESS)
        Raise(lRet, __FILE__, __LINE__);
    const uint32_t ulNew = static_cast<uint32_t>(state.dwEventState) & ~PCSC_STATE_CHANGED;
    if ((ulNew & PCSC_STATE_UNKNOWN) != 0)
        throw CMWException(VELNA_ERR_NO_READER, __FILE__, __LINE__);
    const uint32_t ulBefore = ulState;
    ulState = ulNew;
    if (ulBefore == 0 || IsCardEvent(ulBefore, ulNew))
        return WAIT_CARD_EVENT;
    return ulNew == ulBefore ? WAIT_ANSWERED_FOR_NOTHING : WAIT_OTHER_CHANGE;
}

void CPCSC::Cancel() {
    const tPcscContext hContext = m_hContext;
    if (hContext != 0)
        SCardCancel(ScardContext(hContext));
}

tCardHandle CPCSC::Connect(const std::string& csReader, unsigned long ulShareMode, unsigned long ulPreferredProtocols,
                           unsigned long* pulProtocol) {
    return ConnectOn(ContextForCall()->Get(), csReader, ulShareMode, ulPreferredProtocols, pulProtocol);
}

tCardHandle CPCSC::Connect(const CConnectionContext& oConnectionContext, const std::string& csReader,
                           unsigned long ulShareMode, unsigned long ulPreferredProtocols, unsigned long* pulProtocol) {
    return ConnectOn(oConnectionContext.Get(), csReader, ulShareMode, ulPreferredProtocols, pulProtocol);
}

tCardHandle CPCSC::ConnectOn(tPcscContext hContext, const std::string& csReader, unsigned long ulShareMode,
                             unsigned long ulPreferredProtocols, unsigned long* pulProtocol) {
    SCARDHANDLE hCard = 0;
    DWORD dwProtocol = 0;
    LONG lRet = SCardConnect(ScardContext(hContext), csReader.c_str(), static_cast<DWORD>(ulShareMode),
                             static_cast<DWORD>(ulPreferredProtocols), &hCard, &dwProtocol);
    CardLayerLog(CL_DEBUG, "    SCardConnect(%s): 0x%0x", csReader.c_str(), Code(lRet));
    if (lRet == SCARD_E_NO_SMARTCARD)
        return 0;
    if (lRet != SCARD_S_SUCCESS)
        Raise(lRet, __FILE__, __LINE__);
    if (pulProtocol != nullptr)
        *pulProtocol = dwProtocol;
    SleepMs(CONNECT_SETTLE_MS);
    return static_cast<tCardHandle>(hCard);
}

void CPCSC::Disconnect(tCardHandle hCard, tDisconnectMode mode) {
    bool bReset = mode == DISCONNECT_RESET_CARD;
    LONG lRet = SCardDisconnect(ScardHandle(hCard), bReset ? SCARD_RESET_CARD : SCARD_LEAVE_CARD);
    CardLayerLog(CL_DEBUG, "    SCardDisconnect(0x%0x): 0x%0x ; mode: %d", static_cast<unsigned int>(hCard), Code(lRet),
                 bReset ? 1 : 0);
    if (lRet != SCARD_S_SUCCESS)
        Raise(lRet, __FILE__, __LINE__);
}

CByteArray CPCSC::GetATR(tCardHandle hCard) {
    CByteArray oATR;
    LONG lRet = CardStatus(hCard, &oATR);
    CardLayerLog(CL_DEBUG, "    SCardStatus(0x%0x): 0x%0x", static_cast<unsigned int>(hCard), Code(lRet));
    if (lRet != SCARD_S_SUCCESS)
        Raise(lRet, __FILE__, __LINE__);
    return oATR;
}

CByteArray CPCSC::GetIFDVersion(tCardHandle hCard) {
    unsigned char version[4] = {0, 0, 0, 0};
    DWORD dwLen = sizeof(version);
    LONG lRet = SCardGetAttrib(ScardHandle(hCard), SCARD_ATTR_VENDOR_IFD_VERSION, version, &dwLen);
    CardLayerLog(CL_DEBUG, "    SCardGetAttrib(0x%0x): 0x%0x", static_cast<unsigned int>(hCard), Code(lRet));
    if (lRet != SCARD_S_SUCCESS)
        return CByteArray();
    return CByteArray(version, std::min<DWORD>(dwLen, sizeof(version)));
}

bool CPCSC::Status(tCardHandle hCard) {
    LONG lRet = CardStatus(hCard, nullptr);
    if (lRet != SCARD_S_SUCCESS || g_cardStatusLogCount < CARD_STATUS_LOG_LINES) {
        g_cardStatusLogCount++;
        CardLayerLog(CL_DEBUG, "    SCardStatus(0x%0x): 0x%0x", static_cast<unsigned int>(hCard), Code(lRet));
    }
    return lRet == SCARD_S_SUCCESS;
}

CPCSC::tHandleState CPCSC::HandleState(tCardHandle hCard) {
    LONG lRet = CardStatus(hCard, nullptr);
    if (lRet == SCARD_S_SUCCESS)
        return HANDLE_ANSWERS;
    CardLayerLog(CL_DEBUG, "    SCardStatus(0x%0x): 0x%0x", static_cast<unsigned int>(hCard), Code(lRet));
    return lRet == SCARD_W_RESET_CARD ? HANDLE_CARD_RESET : HANDLE_CARD_GONE;
}

bool CPCSC::ReconnectAfterReset(tCardHandle hCard, unsigned long* pulProtocol) {
    DWORD dwPreferred = (pulProtocol != nullptr && *pulProtocol != 0) ? static_cast<DWORD>(*pulProtocol)
                                                                      : SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1;
    DWORD dwActive = 0;
    LONG lRet = SCardReconnect(ScardHandle(hCard), SCARD_SHARE_SHARED, dwPreferred, SCARD_LEAVE_CARD, &dwActive);
    CardLayerLog(CL_INFO, "    SCardReconnect(0x%0x) after a reset by another connection: 0x%0x",
                 static_cast<unsigned int>(hCard), Code(lRet));
    if (lRet != SCARD_S_SUCCESS)
        return false;
    if (pulProtocol != nullptr)
        *pulProtocol = dwActive;
    return true;
}

CByteArray CPCSC::Transmit(tCardHandle hCard, const CByteArray& oCmdAPDU, long* plRetVal, unsigned long ulProtocol) {
    // Our copy may carry a PIN: wiped on every way out (the service's own copies are its to wipe).
    CWipedCommand oCmdCopy(oCmdAPDU);
    CByteArray& oCmd = oCmdCopy.Get();
    CardLayerLog(CL_DEBUG, "      SCardTransmit(%s)", LoggableCommand(oCmd).c_str());

    // T=0 carries no Le in a command that also sends data (case 4): the card asks for it with 61xx.
    unsigned long ulLen = oCmd.Size();
    if (ulProtocol == PCSC_PROTOCOL_T0 && ulLen > 4 && oCmd.GetByte(4) == ulLen - 6)
        oCmd.Chop(1);

    SleepMs(m_ulTransmitDelay);

    unsigned char recv[RECEIVE_BUFFER_LEN];
    DWORD dwRecvLen = sizeof(recv);
    LONG lRet = SCardTransmit(ScardHandle(hCard), SendPci(ulProtocol), oCmd.GetBytes(), static_cast<DWORD>(oCmd.Size()),
                              nullptr, recv, &dwRecvLen);
    if (plRetVal != nullptr)
        *plRetVal = lRet;
    if (lRet != SCARD_S_SUCCESS) {
        CardLayerLog(CL_DEBUG, "        SCardTransmit(): 0x%0x", Code(lRet));
        Raise(lRet, __FILE__, __LINE__);
    }
    dwRecvLen = std::min<DWORD>(dwRecvLen, sizeof(recv));
    if (dwRecvLen >= 2) {
        unsigned char sw1 = recv[dwRecvLen - 2], sw2 = recv[dwRecvLen - 1];
        CardLayerLog(CL_DEBUG, "        SCardTransmit(): SW12 = %02X %02X Len = %ld", sw1, sw2,
                     static_cast<long>(dwRecvLen));
        if (sw1 != 0x90 && sw1 != 0x61 && sw2 != 0x00)
            SleepMs(ERROR_SW_PAUSE_MS);
    }
    return CByteArray(recv, dwRecvLen);
}

void CPCSC::Recover(tCardHandle hCard, unsigned long* pulLockCount, unsigned long* pulProtocol) {
    CardLayerLog(CL_WARNING, "Card is not responding properly, trying to recover...");
    DWORD dwPreferred = (pulProtocol != nullptr && *pulProtocol != 0) ? static_cast<DWORD>(*pulProtocol)
                                                                      : SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1;
    for (unsigned long attempt = 0; attempt < RECOVER_ATTEMPTS; attempt++) {
        if (attempt > 0)
            SleepMs(RECOVER_PAUSE_MS);
        DWORD dwActive = 0;
        LONG lRet = SCardReconnect(ScardHandle(hCard), SCARD_SHARE_SHARED, dwPreferred, SCARD_RESET_CARD, &dwActive);
        if (lRet != SCARD_S_SUCCESS) {
            CardLayerLog(CL_DEBUG, "        [%lu] SCardReconnect errorcode: [0x%02X]", attempt, Code(lRet));
            continue;
        }
        if (pulProtocol != nullptr)
            *pulProtocol = dwActive;
        if (pulLockCount != nullptr && *pulLockCount != 0) {
            // The caller's transaction must be open again, once: a service that ended it with the
            // reset refuses this end, one that kept it (pcsc-lite) counts it down, then it is begun.
            SCardEndTransaction(ScardHandle(hCard), SCARD_LEAVE_CARD);
            lRet = SCardBeginTransaction(ScardHandle(hCard));
            if (lRet != SCARD_S_SUCCESS) {
                CardLayerLog(CL_DEBUG, "        [%lu] SCardBeginTransaction errorcode: [0x%02X]", attempt, Code(lRet));
                continue;
            }
        }
        CardLayerLog(CL_INFO, "        Card recovered in loop %lu", attempt);
        return;
    }
}

// The reader's driver fails the request as the card leaves, and the service hears of the removal
// from its own watch of the reader a moment later (pcsc-lite polls a reader's card a few times a
// second): while the card still shows, its state is awaited for that moment, on a context of this
// call's own, so that no other caller's status waits behind it. A card that left or was swapped
// (the reader's event count moved) is gone for the request.
bool CPCSC::CardLeftDuringRequest(tCardHandle hCard) {
    std::string readerName;
    LONG lRet = CardStatus(hCard, nullptr, &readerName);
    CardLayerLog(CL_DEBUG, "    SCardStatus(0x%0x): 0x%0x", static_cast<unsigned int>(hCard), Code(lRet));
    if (lRet != SCARD_S_SUCCESS)
        return true;
    try {
        const CConnectionContext oWaitContext;
        SCARD_READERSTATE state = SCARD_READERSTATE();
        state.szReader = readerName.c_str();
        state.dwCurrentState = SCARD_STATE_UNAWARE;
        lRet = SCardGetStatusChange(ScardContext(oWaitContext.Get()), 0, &state, 1);
        if (lRet != SCARD_S_SUCCESS)
            return false;
        const DWORD dwFirst = state.dwEventState & ~SCARD_STATE_CHANGED;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(REMOVAL_NOTICE_MS);
        for (;;) {
            const DWORD dwNow = state.dwEventState & ~SCARD_STATE_CHANGED;
            if ((dwNow & SCARD_STATE_PRESENT) == 0 || IsCardEvent(dwFirst, dwNow))
                return true;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            state.dwCurrentState = dwNow;
            lRet = SCardGetStatusChange(ScardContext(oWaitContext.Get()), static_cast<DWORD>(left.count()), &state, 1);
            if (lRet != SCARD_S_SUCCESS)
                return false;
        }
    } catch (const CMWException&) {
        return false;  // no context to wait on: the request's own failure stands
    }
}

CByteArray CPCSC::Control(tCardHandle hCard, unsigned long ulControl, const CByteArray& oCmd,
                          unsigned long ulMaxResponseSize) {
    CardLayerLog(CL_DEBUG, "      SCardControl(ctrl=0x%0x, %s)", static_cast<unsigned int>(ulControl),
                 oCmd.ToString(true, true).c_str());
    std::vector<unsigned char> response;
    try {
        response.assign(std::max<unsigned long>(ulMaxResponseSize, 1), 0);
    } catch (const std::bad_alloc&) {
        throw CMWException(VELNA_ERR_MEMORY, __FILE__, __LINE__);
    }
    DWORD dwReturned = 0;
    LONG lRet = SCardControl(ScardHandle(hCard), static_cast<DWORD>(ulControl), oCmd.GetBytes(),
                             static_cast<DWORD>(oCmd.Size()), response.data(), static_cast<DWORD>(ulMaxResponseSize),
                             &dwReturned);
    if (lRet != SCARD_S_SUCCESS) {
        CardLayerLog(CL_DEBUG, "        SCardControl() err: 0x%0x", Code(lRet));
        // A card taken out while the reader waited on its keypad: the service says only that the
        // request failed. The card's absence is what the caller must hear.
        if (IsLostCommunication(lRet) && CardLeftDuringRequest(hCard))
            throw CMWException(VELNA_ERR_NO_CARD, __FILE__, __LINE__);
        Raise(lRet, __FILE__, __LINE__);
    }
    dwReturned = std::min<DWORD>(dwReturned, static_cast<DWORD>(ulMaxResponseSize));
    if (dwReturned == 2)
        CardLayerLog(CL_DEBUG, "        SCardControl(): 2 bytes returned: 0x%02X%02X", response[0], response[1]);
    else
        CardLayerLog(CL_DEBUG, "        SCardControl(): %02d bytes returned", static_cast<int>(dwReturned));
    return CByteArray(response.data(), dwReturned);
}

void CPCSC::BeginTransaction(tCardHandle hCard) {
    LONG lRet = SCardBeginTransaction(ScardHandle(hCard));
    CardLayerLog(CL_DEBUG, "    SCardBeginTransaction(0x%0x): 0x%0x", static_cast<unsigned int>(hCard), Code(lRet));
    if (lRet != SCARD_S_SUCCESS)
        Raise(lRet, __FILE__, __LINE__);
}

void CPCSC::EndTransaction(tCardHandle hCard) {
    LONG lRet = SCardEndTransaction(ScardHandle(hCard), SCARD_LEAVE_CARD);
    CardLayerLog(CL_DEBUG, "    SCardEndTransaction(0x%0x): 0x%0x", static_cast<unsigned int>(hCard), Code(lRet));
    if (lRet == SCARD_W_REMOVED_CARD)
        CardLayerLog(CL_DEBUG, "Smart card removed when performing SCardEndTransaction!");
}

}  // namespace Velna
