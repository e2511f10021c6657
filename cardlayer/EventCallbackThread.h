// Card events: one thread per registered callback watches one reader and calls the caller's
// callback, on that thread, whenever a card is inserted or removed.
//
// Each thread waits on a PC/SC context of its own, so that its waits never hold up the commands of
// other threads. A thread stops on its own stop flag or on its card layer's stop flag (never on
// another card layer's), never by itself: when the card service stops or restarts, or the reader
// goes, the callback hears of it once (a non-zero lRet) and the thread asks again every half
// second until the service and the reader answer, then goes on with the reader's state at that
// moment. Threads are joinable: their owner waits for them before it goes, and can ask whether one
// has ended.
#ifndef JURN_CARDLAYER_EVENTCALLBACKTHREAD_H
#define JURN_CARDLAYER_EVENTCALLBACKTHREAD_H

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Velna {

// The card-event callback. lRet is 0 for a card event; ulState is then the reader's event-state word
// after the change: low 16 bits the service's state bits (0x10 empty, 0x20 card present, ...), high
// 16 bits the service's event counter for that reader, with bit 0x2 set (the card presence changed).
// lRet is a card-layer error code (VELNA_ERR_..., non-zero) once when the service or the reader is
// lost, with ulState 0; calls with lRet 0 follow once they are back, the first with the reader's
// state then. pvRef is the pointer given at registration, passed unchanged.
typedef void (*tEventCallback)(long lRet, unsigned long ulState, void* pvRef);

// The stop signal that all event threads of one card layer share. Raising it wakes every thread
// that sleeps between two queries.
class CEventStopSignal {
public:
    void Raise();
    bool IsRaised() const { return m_bRaised.load(); }
    // Sleeps up to ulMillisecs or until this signal or the other flag is raised; true when stopped.
    bool SleepUnlessStopped(unsigned long ulMillisecs, const std::atomic<bool>& bOther);
    // Wakes sleepers so that they look at their own flags again (and whoever waits in WaitFor).
    void Wake();
    // Waits up to ulMillisecs until the condition holds, looking again at each wake-up (an event
    // thread that ends wakes its card layer's signal); true when it holds.
    bool WaitFor(unsigned long ulMillisecs, const std::function<bool()>& condition);

private:
    std::atomic<bool> m_bRaised{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

class CEventCallbackThread {
public:
    CEventCallbackThread(const std::string& csReader, tEventCallback callback, void* pvRef,
                         std::shared_ptr<CEventStopSignal> poLayerStop);
    // Stops the thread and waits for it to end.
    ~CEventCallbackThread();
    CEventCallbackThread(const CEventCallbackThread&) = delete;
    CEventCallbackThread& operator=(const CEventCallbackThread&) = delete;

    // Starts the thread; returns 0, or -1 when it could not be created.
    int Start();
    // Asks the thread to stop; does not wait. A callback that already runs finishes.
    void Stop();
    // True once the thread has ended, could not be started, or was stopped before it started.
    bool HasStopped() const;
    // Waits until the thread has ended. Called on the thread itself (from its own callback), it
    // cannot wait: the thread is then let go and ends on its own once the callback returns.
    void Join();
    // Lets the thread go without waiting: it ends on its own (its state is shared, so nothing it
    // touches goes away under it, apart from whatever its callback uses).
    void LetGo();

private:
    struct State;
    static void Run(std::shared_ptr<State> poState);
    // Reports the reader's card events on a context of its own until stopped (returns) or until the
    // service or the reader is lost (raises).
    static void WatchUntilLost(State& oState, bool& bLossReported);

    // Shared with the running thread, so that it stays valid even for a thread that was let go.
    std::shared_ptr<State> m_poState;
    std::thread m_thread;
};

}  // namespace Velna

#endif
