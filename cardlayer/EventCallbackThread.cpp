#include "cardlayer/EventCallbackThread.h"

#include "cardlayer/PCSC.h"
#include "common/MWException.h"

#include <chrono>
#include <system_error>

namespace Velna {

namespace {
// One state query, then a pause: the thread sees a change within about half a second.
const unsigned long QUERY_TIMEOUT_MS = 10;
const unsigned long PAUSE_MS = 500;
}  // namespace

void CEventStopSignal::Raise() {
    m_bRaised = true;
    Wake();
}

void CEventStopSignal::Wake() {
    // Taking the mutex orders the flag writes before the sleepers' predicate check: no lost wake-up.
    { std::lock_guard<std::mutex> lock(m_mutex); }
    m_wake.notify_all();
}

bool CEventStopSignal::SleepUnlessStopped(unsigned long ulMillisecs, const std::atomic<bool>& bOther) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_wake.wait_for(lock, std::chrono::milliseconds(ulMillisecs),
                           [&] { return m_bRaised.load() || bOther.load(); });
}

bool CEventStopSignal::WaitFor(unsigned long ulMillisecs, const std::function<bool()>& condition) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_wake.wait_for(lock, std::chrono::milliseconds(ulMillisecs), condition);
}

struct CEventCallbackThread::State {
    std::string csReader;
    tEventCallback callback;
    void* pvRef;
    std::shared_ptr<CEventStopSignal> poLayerStop;
    std::atomic<bool> bStop{false};
    std::atomic<bool> bStarted{false};
    std::atomic<bool> bEnded{false};

    bool StopRequested() const { return bStop || poLayerStop->IsRaised(); }
};

CEventCallbackThread::CEventCallbackThread(const std::string& csReader, tEventCallback callback, void* pvRef,
                                           std::shared_ptr<CEventStopSignal> poLayerStop)
    : m_poState(std::make_shared<State>()) {
    m_poState->csReader = csReader;
    m_poState->callback = callback;
    m_poState->pvRef = pvRef;
    m_poState->poLayerStop = std::move(poLayerStop);
}

CEventCallbackThread::~CEventCallbackThread() {
    Stop();
    try {
        Join();
    } catch (...) {
        // join() only fails for a thread that cannot be joined; there is nothing left to wait for.
    }
}

int CEventCallbackThread::Start() {
    if (m_poState->bStarted.exchange(true))
        return -1;
    try {
        m_thread = std::thread(&CEventCallbackThread::Run, m_poState);
    } catch (const std::system_error&) {
        m_poState->bEnded = true;
        return -1;
    }
    return 0;
}

void CEventCallbackThread::Stop() {
    m_poState->bStop = true;
    if (!m_poState->bStarted)
        m_poState->bEnded = true;
    m_poState->poLayerStop->Wake();
}

bool CEventCallbackThread::HasStopped() const { return m_poState->bEnded; }

void CEventCallbackThread::Join() {
    if (!m_thread.joinable())
        return;
    if (m_thread.get_id() == std::this_thread::get_id()) {
        // Asked from the thread's own callback: it ends by itself once the callback returns, and its
        // state is shared, so nothing it touches goes away under it.
        m_thread.detach();
        return;
    }
    m_thread.join();
}

void CEventCallbackThread::LetGo() {
    if (m_thread.joinable())
        m_thread.detach();
}

// The registration lives as long as its owner keeps it: a card service that stops or restarts, or a
// reader that goes, is told to the callback once (lRet non-zero, ulState 0), and the thread goes on
// asking on a fresh context until the service and the reader answer again; the first answer then is
// the reader's state at that moment, as at the start.
void CEventCallbackThread::Run(std::shared_ptr<State> poState) {
    bool bLossReported = false;
    while (!poState->StopRequested()) {
        long lLoss = 0;
        try {
            WatchUntilLost(*poState, bLossReported);
        } catch (const CMWException& e) {
            lLoss = e.GetError();
        } catch (...) {
            lLoss = VELNA_ERR_UNKNOWN;
        }
        if (poState->StopRequested())
            break;
        if (lLoss != 0 && !bLossReported) {
            bLossReported = true;
            poState->callback(lLoss, 0, poState->pvRef);
        }
        if (poState->poLayerStop->SleepUnlessStopped(PAUSE_MS, poState->bStop))
            break;
    }
    poState->bEnded = true;
    poState->poLayerStop->Wake();  // for an owner waiting until its threads have ended
}

void CEventCallbackThread::WatchUntilLost(State& oState, bool& bLossReported) {
    CPCSC oPCSC(CPCSC::CONTEXT_ONE_THREAD);  // this thread's waits never hold up other callers
    tReaderInfo info;
    info.csReader = oState.csReader;
    // Starting from state 0 makes the first query report the present state.
    while (!oState.StopRequested()) {
        bool bChanged = oPCSC.GetStatusChange(QUERY_TIMEOUT_MS, &info, 1);
        if (oState.StopRequested())
            return;
        if (bChanged) {
            bLossReported = false;  // the service and the reader answer: a later loss is news again
            oState.callback(0, info.ulEventState, oState.pvRef);
        } else if (oState.poLayerStop->SleepUnlessStopped(PAUSE_MS, oState.bStop)) {
            return;
        }
    }
}

}  // namespace Velna
