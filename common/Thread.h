// CThread: base of the middleware's worker threads. A subclass implements Run; the base starts the
// thread and keeps two flags: running (set by Start, cleared when Run returns) and stop requested
// (set by RequestStop, polled by Run). Stopping is cooperative: no thread is ever killed.
//
// The owner waits until IsRunning() is false before destroying the object: the thread touches the
// object until Run has returned. The destructor itself neither stops nor waits for the thread.
#ifndef JURN_COMMON_THREAD_H
#define JURN_COMMON_THREAD_H

#include <atomic>
#include <thread>

namespace Velna {

class CThread {
public:
    CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;
    virtual ~CThread();

    // The thread body; it should poll stopRequested and return when it is set.
    virtual void Run() = 0;

    // 0 when the thread was started, -1 (and not running) when it could not be created.
    virtual int Start();
    virtual bool IsRunning();
    virtual void RequestStop();
    virtual void ForceStop();
    // RequestStop, then WaitTillStopped.
    virtual void Stop(unsigned long pollIntervalMs = 100);
    virtual void WaitTillStopped(unsigned long pollIntervalMs = 100);
    // Waits up to the given number of seconds for the thread to end: true when it has. Otherwise
    // mode 1 calls RequestStop, mode 2 ForceStop, any other mode nothing, and the result is false.
    virtual bool WaitTimeout(unsigned long seconds, int mode = 1);

    static void SleepMillisecs(int ms);
    static int getCurrentPid();
    // The kernel's id of the calling thread (as shown by ps and in the logs).
    static unsigned long getCurrentThreadId();

protected:
    std::atomic<bool> m_isRunning;
    std::atomic<bool> m_stopRequest;

private:
    static void ThreadEntry(CThread* thread);

    std::thread m_thread;
};

}  // namespace Velna

#endif
