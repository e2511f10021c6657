// CThreadPool: the card-event threads of one card layer, by handle (1, 2, 3, ... per pool, never
// reused).
#ifndef JURN_CARDLAYER_THREADPOOL_H
#define JURN_CARDLAYER_THREADPOOL_H

#include "cardlayer/EventCallbackThread.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Velna {

class CThreadPool {
public:
    CThreadPool();
    // Close().
    ~CThreadPool();
    CThreadPool(const CThreadPool&) = delete;
    CThreadPool& operator=(const CThreadPool&) = delete;

    // Starts a new event thread for the reader and returns its handle. The thread is started before
    // it can be seen by anyone else, so no other caller can remove it half made.
    unsigned long StartThread(const std::string& csReader, tEventCallback callback, void* pvRef);
    // A new, not yet started event thread for the reader; its handle is written to ulHandle. The
    // caller starts it; the reference is valid only until another caller removes the thread.
    CEventCallbackThread& NewThread(const std::string& csReader, tEventCallback callback, unsigned long& ulHandle,
                                    void* pvRef);
    // Asks the thread with that handle to stop, then frees every thread of the pool that has ended.
    // Does not wait; an unknown handle changes nothing.
    void RemoveThread(unsigned long ulHandle);
    // True when the thread with that handle has ended, or no such thread is left in the pool.
    bool HasThreadStopped(unsigned long ulHandle);
    // Asks the thread with that handle to stop, waits until it has ended and frees it.
    void JoinThread(unsigned long ulHandle);
    // Stops every thread of this pool, waits until they have ended (at most FINISH_WAIT_MS: a callback
    // may wait on a lock the caller holds) and frees them; threads still in a callback then are let
    // go. Once the stop flags are set no thread starts a new callback. The pool still serves new
    // registrations afterwards.
    void FinishThreads();
    // FinishThreads for good: threads registered later never call their callback either. For the
    // end of the card layer.
    void Close();
    static const unsigned long FINISH_WAIT_MS = 120;
    // Number of threads held (running or ended but not yet freed).
    size_t ThreadCount();

private:
    std::mutex m_mutex;  // guards the map and the handle counter
    unsigned long m_ulHandleCounter = 0;
    std::map<unsigned long, std::unique_ptr<CEventCallbackThread>> m_threads;
    std::shared_ptr<CEventStopSignal> m_poStop;
};

}  // namespace Velna

#endif
