/*
 * Keeps the event callback threads in a map by handle and ends them singly or all together. The
 * map and the handle counter are touched only under m_mutex, while the waits for a thread's end
 * happen outside it, so that a callback can still call the pool. Closing raises the stop signal
 * given to every thread, waits a limited time, lets go of the threads still running and frees the
 * rest.
 */
#include "cardlayer/ThreadPool.h"

#include <vector>

namespace Velna {

CThreadPool::CThreadPool() : m_poStop(std::make_shared<CEventStopSignal>()) {}

CThreadPool::~CThreadPool() { Close(); }

void CThreadPool::Close() {
    m_poStop->Raise();
    FinishThreads();
}

unsigned long CThreadPool::StartThread(const std::string& csReader, tEventCallback callback, void* pvRef) {
    auto thread = std::make_unique<CEventCallbackThread>(csReader, callback, pvRef, m_poStop);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Started under the lock, so a callback that calls the pool at once waits until its own thread
    // is in the map.
    thread->Start();  // a thread that could not start counts as ended: the next removal frees it
    const unsigned long ulHandle = ++m_ulHandleCounter;
    m_threads[ulHandle] = std::move(thread);
    return ulHandle;
}

CEventCallbackThread& CThreadPool::NewThread(const std::string& csReader, tEventCallback callback,
                                             unsigned long& ulHandle, void* pvRef) {
    auto thread = std::make_unique<CEventCallbackThread>(csReader, callback, pvRef, m_poStop);
    // Moving the unique_ptr into the map leaves the object where it is, so the reference stays
    // good until the entry is taken out. The thread is not started here.
    CEventCallbackThread& oThread = *thread;
    std::lock_guard<std::mutex> lock(m_mutex);
    ulHandle = ++m_ulHandleCounter;
    m_threads[ulHandle] = std::move(thread);
    return oThread;
}

void CThreadPool::RemoveThread(unsigned long ulHandle) {
    // Ended threads are taken out under the lock and joined after it, so that a callback that is
    // just returning can still use the pool.
    std::vector<std::unique_ptr<CEventCallbackThread>> ended;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_threads.find(ulHandle);
        if (it != m_threads.end())
            it->second->Stop();
        // The sweep covers the whole map, not just ulHandle, and runs even for an unknown handle.
        // A thread told to stop just above may still be running; it then stays in the map until a
        // later call finds it ended.
        for (it = m_threads.begin(); it != m_threads.end();) {
            if (it->second->HasStopped()) {
                ended.push_back(std::move(it->second));
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
    }
}

bool CThreadPool::HasThreadStopped(unsigned long ulHandle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_threads.find(ulHandle);
    // An unknown handle counts as stopped, since an ended thread may have been swept out already.
    return it == m_threads.end() || it->second->HasStopped();
}

void CThreadPool::JoinThread(unsigned long ulHandle) {
    std::unique_ptr<CEventCallbackThread> thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_threads.find(ulHandle);
        if (it == m_threads.end())
            return;
        thread = std::move(it->second);
        m_threads.erase(it);
    }
    thread.reset();  // stops and joins
}

void CThreadPool::FinishThreads() {
    std::map<unsigned long, std::unique_ptr<CEventCallbackThread>> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Emptying the map in one step hides these threads from other calls and makes a second
        // Close, as from the destructor, find nothing to do.
        threads.swap(m_threads);
        for (auto& entry : threads)
            entry.second->Stop();
    }
    // One time limit serves all the threads together, so many slow ones cost no more than one.
    // With no threads the condition holds at once.
    m_poStop->WaitFor(FINISH_WAIT_MS, [&threads] {
        for (const auto& entry : threads) {
            if (!entry.second->HasStopped())
                return false;
        }
        return true;
    });
    // Must come before the clear, which would otherwise wait without limit for a thread whose
    // callback does not return.
    for (auto& entry : threads) {
        if (!entry.second->HasStopped())
            entry.second->LetGo();
    }
    threads.clear();  // joins the ended ones
}

size_t CThreadPool::ThreadCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_threads.size();
}

}  // namespace Velna
