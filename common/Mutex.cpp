/*
 * Forwards locking to a recursive mutex; a guard's mutex must be non-null and outlive the guard.
 */
#include "common/Mutex.h"

namespace Velna {

CMutex::~CMutex() {
    m_mutex.lock();
    m_mutex.unlock();
}

void CMutex::Lock() { m_mutex.lock(); }

void CMutex::Unlock() { m_mutex.unlock(); }

CMutexGuard::CMutexGuard(CMutex* mutex) : m_mutex(mutex) { m_mutex->Lock(); }

CMutexGuard::~CMutexGuard() { m_mutex->Unlock(); }

}  // namespace Velna
