// CPCSC: the card layer's only door to the PC/SC service (pcsc-lite). It owns a service context,
// turns every service failure into a CMWException with a card-layer error code, logs each call and
// holds the two mapping tables from card status words and PC/SC codes to error codes.
//
// pcsc-lite holds a context's lock for the whole of a state wait, a transmission or a control
// request. So a CPCSC that several threads share never blocks in a wait on its own context: a
// GetStatusChange with a time-out runs on a wait context of its own, which the object keeps for
// the next such wait (a context made per call would be a round trip to the service under the client
// library's process-wide lock at every step of a caller that waits in steps; a child made by fork()
// while another thread holds that lock cannot use the library at all). A wait that finds the kept
// context in use by another thread runs on a context made for that call. A CPCSC made for one thread
// (CONTEXT_ONE_THREAD, as the card-event threads have) waits on its own context. A card is connected
// on a CConnectionContext that the card object owns: a PIN-pad wait or a long transmission on one
// card then holds that card's context only, never the one used for listing readers and for status.
//
// The protocol (T=0 or T=1) belongs to the connection: Connect reports the one it negotiated and the
// caller passes it back to Transmit and Recover. Nothing here is shared between connections.
//
// pcsc-lite's own types stay inside PCSC.cpp; handles cross this interface as 64-bit values.
#ifndef JURN_CARDLAYER_PCSC_H
#define JURN_CARDLAYER_PCSC_H

#include "cardlayer/CardLayerConst.h"
#include "common/ByteArray.h"
#include "common/eidErrors.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Velna {

typedef uint64_t tCardHandle;   // a PC/SC card handle; 0 means none
typedef uint64_t tPcscContext;  // a PC/SC context handle; 0 means none

// The PC/SC values that callers of this interface pass.
const unsigned long PCSC_SHARE_EXCLUSIVE = 1;
const unsigned long PCSC_SHARE_SHARED = 2;
const unsigned long PCSC_PROTOCOL_T0 = 1;
const unsigned long PCSC_PROTOCOL_T1 = 2;
const unsigned long PCSC_PROTOCOL_T0_OR_T1 = 3;

// Reader state bits (the service's event-state word; its high 16 bits are an event counter).
const uint32_t PCSC_STATE_UNAWARE = 0x0000;
const uint32_t PCSC_STATE_CHANGED = 0x0002;  // card layer meaning: the card presence (or the card) changed
const uint32_t PCSC_STATE_UNKNOWN = 0x0004;
const uint32_t PCSC_STATE_EMPTY = 0x0010;
const uint32_t PCSC_STATE_PRESENT = 0x0020;

// pcsc-lite's control codes: SCARD_CTL_CODE(n) = 0x42000000 + n.
constexpr unsigned long PcscCtlCode(unsigned long n) { return 0x42000000UL + n; }

// One reader in a state query.
struct tReaderInfo {
    std::string csReader;         // the reader name as the service lists it
    uint32_t ulCurrentState = 0;  // ulEventState of the previous query
    // The service's event state of the last query, except bit 0x2 (PCSC_STATE_CHANGED): set when, and
    // only when, the card-presence bits (0x10, 0x20) or the event counter (the high 16 bits, so a card
    // swapped for another between two queries counts) differ from those passed in.
    uint32_t ulEventState = 0;
};

// A PC/SC context of its own for one card connection (or one blocking call). Established when
// made (raises on failure), released when destroyed: release it only after SCardDisconnect of the
// handles connected on it.
class CConnectionContext {
public:
    CConnectionContext();
    ~CConnectionContext();
    CConnectionContext(const CConnectionContext&) = delete;
    CConnectionContext& operator=(const CConnectionContext&) = delete;
    tPcscContext Get() const { return m_hContext; }

private:
    tPcscContext m_hContext = 0;
};

class CPCSC {
public:
    enum tContextUse {
        CONTEXT_SHARED,      // used by several threads: blocking waits get a context of their own
        CONTEXT_ONE_THREAD,  // used by one thread only: waits run on this object's context
    };

    explicit CPCSC(tContextUse use = CONTEXT_SHARED);
    ~CPCSC();  // releases the context
    CPCSC(const CPCSC&) = delete;
    CPCSC& operator=(const CPCSC&) = delete;

    // Establishes the context when none exists yet.
    void EstablishContext();
    // Releases the context (the next call that needs one establishes a new one); never raises.
    void ReleaseContext();
    tPcscContext GetContext() const;

    // The service's reader multi-string (names separated by one zero byte, ended by two); empty when
    // no reader is attached. Any other failure releases the context, so that a restarted service is
    // picked up by the next call, counts as a loss of the service (ServiceLosses) and raises.
    CByteArray ListReaders();
    // How many times a listing or a reader's status found the service lost since this object was
    // made. The next listing succeeds on a fresh context and may list the very readers of before: a
    // caller that compares reader lists compares this count too, or it misses a restart of the
    // service.
    uint64_t ServiceLosses() const { return m_ullServiceLosses.load(); }

    // Waits up to ulTimeout ms (0xFFFFFFFF: no limit, 0: only looks) until the card presence changes,
    // or a card is removed and inserted, in one of the readers; true when it did. The records are updated as
    // tReaderInfo describes.
    bool GetStatusChange(unsigned long ulTimeout, tReaderInfo* pReaderInfos, unsigned long ulReaderCount);

    // True when the reader shows a card; VELNA_ERR_NO_READER when the service does not know the
    // reader (or is away). A kept context that a restart of the service left behind is replaced on
    // the way, so that the reader answers at once when it is back.
    bool Status(const std::string& csReader);

    enum tCardEventWait {
        WAIT_CARD_EVENT,            // the card presence or the event counter changed
        WAIT_OTHER_CHANGE,          // another of the reader's state bits changed
        WAIT_ANSWERED_FOR_NOTHING,  // the service answered with the state as it was: pause before the next wait
        WAIT_CANCELLED,             // Cancel ended the wait
    };
    // Waits on this object's context, without a time limit, until the reader's event state differs
    // from ulState (its event-state word as last seen; 0 answers at once with the present state, as a
    // card event). ulState receives the state seen. Raises when the reader or the service went away.
    // For a CPCSC that one thread uses (CONTEXT_ONE_THREAD).
    tCardEventWait WaitForCardEvent(const std::string& csReader, uint32_t& ulState);
    // Ends a WaitForCardEvent that waits on this object's context, from another thread; a wait that
    // has not begun yet is not ended, so the caller repeats it until the waiting thread has let go.
    // Never raises.
    void Cancel();

    // Connects to the card in the reader on this object's context. Returns 0 when the reader holds no
    // card. The negotiated protocol is written to *pulProtocol (when given); pass it to Transmit and
    // Recover.
    tCardHandle Connect(const std::string& csReader, unsigned long ulShareMode = PCSC_SHARE_SHARED,
                        unsigned long ulPreferredProtocols = PCSC_PROTOCOL_T0_OR_T1,
                        unsigned long* pulProtocol = nullptr);
    // The same on the connection's own context, which must outlive the handle (the card layer's
    // cards are connected so).
    tCardHandle Connect(const CConnectionContext& oConnectionContext, const std::string& csReader,
                        unsigned long ulShareMode = PCSC_SHARE_SHARED,
                        unsigned long ulPreferredProtocols = PCSC_PROTOCOL_T0_OR_T1,
                        unsigned long* pulProtocol = nullptr);
    void Disconnect(tCardHandle hCard, tDisconnectMode mode);
    CByteArray GetATR(tCardHandle hCard);
    // The reader's vendor IFD version attribute; never raises (a failure gives an empty array).
    CByteArray GetIFDVersion(tCardHandle hCard);
    // True while the card behind the handle is still there; never raises.
    bool Status(tCardHandle hCard);
    // The card behind a handle: answering, reset by another connection (this one must reconnect
    // before it answers again), or gone. Never raises.
    enum tHandleState { HANDLE_ANSWERS, HANDLE_CARD_RESET, HANDLE_CARD_GONE };
    tHandleState HandleState(tCardHandle hCard);
    // Connects a handle again after another connection reset its card, leaving the card as it is,
    // with the connection's own protocol (*pulProtocol receives the new one); false when that
    // fails. Never raises.
    bool ReconnectAfterReset(tCardHandle hCard, unsigned long* pulProtocol);

    // Sends a command APDU under the connection's protocol and returns the response, status word
    // included. The service's code is written to *plRetVal (when given) before a failure raises, so a
    // handler can tell a lost communication (SCARD_E_COMM_DATA_LOST, SCARD_E_NOT_TRANSACTED) apart.
    CByteArray Transmit(tCardHandle hCard, const CByteArray& oCmdAPDU, long* plRetVal, unsigned long ulProtocol);

    // Tries (10 times, 100 ms apart) to reconnect a card that stopped answering, resetting it, with
    // the connection's own protocol. When a transaction was open (*pulLockCount > 0) it is begun
    // again, so the caller's nesting count stays valid. *pulProtocol receives the new protocol.
    // Never raises.
    void Recover(tCardHandle hCard, unsigned long* pulLockCount, unsigned long* pulProtocol);

    // SCardControl: sends a control request to the reader and returns its answer.
    CByteArray Control(tCardHandle hCard, unsigned long ulControl, const CByteArray& oCmd,
                       unsigned long ulMaxResponseSize = 258);

    void BeginTransaction(tCardHandle hCard);
    // Ends the transaction leaving the card; never raises (failures are logged).
    void EndTransaction(tCardHandle hCard);

    // True for the service codes of a lost communication with the card (SCARD_E_COMM_DATA_LOST,
    // SCARD_E_NOT_TRANSACTED), after which Recover may bring the card back.
    static bool IsLostCommunication(long lRet);

    // The error code of a card status word (0 for 90 00).
    static tErrorCode SW12ToErr(unsigned long ulSW12);
    // The error code of a PC/SC service code.
    static tErrorCode PcscToErr(long lRet);

    // The pause before every command (ms), from the card-transmit-delay setting.
    unsigned long GetTransmitDelay() const { return m_ulTransmitDelay; }

private:
    // The context for one call, established when there is none. The caller holds it for the call:
    // a ReleaseContext meanwhile (another thread's failed listing) releases it only once the last
    // call on it has returned.
    std::shared_ptr<const CConnectionContext> ContextForCall();
    // After a call on the kept context found the service gone (stopped, or restarted since the
    // context was made): drops that context, unless another call did already, and counts the loss.
    void DropLostContext(const std::shared_ptr<const CConnectionContext>& poContext);
    // Runs a call (it returns the service's code) on the kept context; when that context's service
    // is gone, drops it and runs the call once more on a fresh one.
    long OnKeptContext(const std::function<long(tPcscContext)>& call);
    // After a request that failed as if the card were lost: whether the card left the reader (see PCSC.cpp).
    bool CardLeftDuringRequest(tCardHandle hCard);
    tCardHandle ConnectOn(tPcscContext hContext, const std::string& csReader, unsigned long ulShareMode,
                          unsigned long ulPreferredProtocols, unsigned long* pulProtocol);
    bool WaitOnContext(tPcscContext hContext, unsigned long ulTimeout, tReaderInfo* pReaderInfos,
                       unsigned long ulReaderCount);

    tContextUse m_use;
    mutable std::mutex m_contextMutex;  // guards m_poContext
    std::shared_ptr<const CConnectionContext> m_poContext;
    std::mutex m_waitMutex;  // held by the wait on m_poWaitContext
    std::unique_ptr<CConnectionContext> m_poWaitContext;
    std::atomic<tPcscContext> m_hContext{0};  // m_poContext's handle, 0 without one
    std::atomic<uint32_t> m_ulListReadersLogCount{0};
    std::atomic<uint64_t> m_ullServiceLosses{0};
    unsigned long m_ulTransmitDelay;
};

}  // namespace Velna

#endif
