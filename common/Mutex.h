// CMutex: the process-local, re-entrant lock that guards shared objects in every layer (the thread
// that holds it may take it again; every Lock needs its own Unlock). CMutexGuard holds one for the
// length of a scope, so it is released on every path out of it, exceptions included.
#ifndef JURN_COMMON_MUTEX_H
#define JURN_COMMON_MUTEX_H

#include <mutex>

namespace Velna {

class CMutex {
public:
    CMutex() = default;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;
    // Waits until a current holder has let go before the lock goes away.
    ~CMutex();

    void Lock();
    void Unlock();

private:
    std::recursive_mutex m_mutex;
};

class CMutexGuard {
public:
    explicit CMutexGuard(CMutex* mutex);
    CMutexGuard(const CMutexGuard&) = delete;
    CMutexGuard& operator=(const CMutexGuard&) = delete;
    ~CMutexGuard();

private:
    CMutex* m_mutex;
};

}  // namespace Velna

#endif
