#include "eidlib/SdkEventCallbacks.h"

#include "cardlayer/Reader.h"
#include "common/ProcessFork.h"

#include <cstdint>

namespace Velna {
namespace sdk {

namespace {
CPerProcess<EventCallbacks> g_callbacks;
}  // namespace

EventCallbacks& EventCallbacks::instance() { return g_callbacks.Get(); }

unsigned long EventCallbacks::add(tEventCallback callback, void* pvRef, CReader& reader) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const unsigned long handle = ++m_lastHandle;
    m_registrations[handle] = tRegistration{callback, pvRef, &reader, 0};
    return handle;
}

// The card layer keeps the handle, not a pointer: a call that comes after the registration ended
// finds nothing and touches nothing.
void* EventCallbacks::relayReference(unsigned long handle) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(handle));
}

void EventCallbacks::Relay(long lRet, unsigned long ulState, void* relayReference) {
    instance().relay(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(relayReference)), lRet, ulState);
}

void EventCallbacks::relay(unsigned long handle, long lRet, unsigned long ulState) {
    tRegistration registration;
    std::multimap<unsigned long, std::thread::id>::iterator running;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_registrations.find(handle);
        if (found == m_registrations.end() || found->second.callback == nullptr)
            return;
        registration = found->second;
        running = m_running.emplace(handle, std::this_thread::get_id());
    }
    struct tReturned {
        EventCallbacks& callbacks;
        std::multimap<unsigned long, std::thread::id>::iterator running;
        ~tReturned() {
            std::lock_guard<std::mutex> lock(callbacks.m_mutex);
            callbacks.m_running.erase(running);
            callbacks.m_returned.notify_all();
        }
    } returned{*this, running};
    registration.callback(lRet, ulState, registration.pvRef);
}

void EventCallbacks::setCardLayerHandle(unsigned long handle, unsigned long cardLayerHandle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_registrations.find(handle);
    if (found != m_registrations.end())
        found->second.cardLayerHandle = cardLayerHandle;
}

template <class Predicate>
void EventCallbacks::waitUntilReturned(std::unique_lock<std::mutex>& lock, Predicate ends) {
    const std::thread::id self = std::this_thread::get_id();
    m_returned.wait(lock, [&] {
        for (const auto& entry : m_running) {
            if (entry.second != self && ends(entry.first))
                return false;
        }
        return true;
    });
}

// The card layer's event thread is asked to stop under the lock: a registration that stands means
// that removeAll has not run, so the card layer, which ends only after it, is still there. Asking
// does not wait for the thread; the wait is for the callback, outside the lock.
EventCallbacks::tRemoval EventCallbacks::remove(unsigned long handle, const std::string& readerName) {
    std::unique_lock<std::mutex> lock(m_mutex);
    auto found = m_registrations.find(handle);
    if (found == m_registrations.end())
        return handle != 0 && handle <= m_lastHandle ? ENDED_BEFORE : NOT_OF_READER;
    if (found->second.reader->GetReaderName() != readerName)
        return NOT_OF_READER;
    const tRegistration registration = found->second;
    m_registrations.erase(found);
    try {
        if (registration.cardLayerHandle != 0)
            registration.reader->StopEventCallback(registration.cardLayerHandle);
    } catch (...) {
        // The thread then runs on until the card layer ends, and the relay calls nothing for it.
    }
    waitUntilReturned(lock, [handle](unsigned long running) { return running == handle; });
    return REMOVED;
}

void EventCallbacks::discard(unsigned long handle) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_registrations.erase(handle);
    waitUntilReturned(lock, [handle](unsigned long running) { return running == handle; });
}

void EventCallbacks::removeAll() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_registrations.clear();
    waitUntilReturned(lock, [](unsigned long) { return true; });
}

}  // namespace sdk
}  // namespace Velna
