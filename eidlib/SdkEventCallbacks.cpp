#include "eidlib/SdkEventCallbacks.h"
#include "eidlib/SdkTestPauses.h"
#include "eidlib/SdkInternal.h"

#include "cardlayer/Reader.h"
#include "common/ProcessFork.h"

#include <algorithm>

namespace Velna {
namespace sdk {

namespace {
CPerProcess<EventCallbacks> g_callbacks;
}  // namespace

EventCallbacks& EventCallbacks::instance() { return g_callbacks.Get(); }

// releaseSDK counts the generation on before it removes every registration under this lock: a
// registration that passed the reader object's check before, and comes here after, would outlive
// the card layer's reader that it keeps.
unsigned long EventCallbacks::add(tEventCallback callback, void* pvRef, CReader& reader, uint32_t epoch) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (epoch != CurrentEpoch())
        throw QUARN_ExReaderSetChanged();
    const std::string& name = reader.GetReaderName();
    uint32_t readerIndex = 0;
    while (readerIndex < m_readerNames.size() && m_readerNames[readerIndex] != name)
        readerIndex++;
    if (readerIndex == m_readerNames.size())
        m_readerNames.push_back(name);
    m_readerOfHandle.push_back(readerIndex);
    try {
        m_registrations[m_lastHandle + 1] = tRegistration{callback, pvRef, &reader, 0};
    } catch (...) {
        m_readerOfHandle.pop_back();
        throw;
    }
    return ++m_lastHandle;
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
    uint64_t call;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_registrations.find(handle);
        if (found == m_registrations.end() || found->second.callback == nullptr)
            return;
        registration = found->second;
        call = ++m_lastCall;
        m_running.emplace(call, tCall{handle, std::this_thread::get_id(), nullptr});
    }
    struct tReturned {
        EventCallbacks& callbacks;
        uint64_t call;
        ~tReturned() {
            std::lock_guard<std::mutex> lock(callbacks.m_mutex);
            callbacks.m_running.erase(call);
            callbacks.m_returned.notify_all();
        }
    } returned{*this, call};
    registration.callback(lRet, ulState, registration.pvRef);
}

bool EventCallbacks::setCardLayerHandle(unsigned long handle, unsigned long cardLayerHandle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_registrations.find(handle);
    if (found == m_registrations.end())
        return false;
    found->second.cardLayerHandle = cardLayerHandle;
    return true;
}

EventCallbacks::tCall* EventCallbacks::callOfThisThread() {
    const std::thread::id self = std::this_thread::get_id();
    for (auto& entry : m_running) {
        if (entry.second.thread == self)
            return &entry.second;
    }
    return nullptr;
}

bool EventCallbacks::waitsFor(const tCall& call, std::thread::id thread, std::set<uint64_t>& seen) const {
    if (call.waiting == nullptr)
        return false;
    for (uint64_t awaited : call.waiting->calls) {
        auto found = m_running.find(awaited);
        if (found == m_running.end() || !seen.insert(awaited).second)
            continue;
        if (found->second.thread == thread || waitsFor(found->second, thread, seen))
            return true;
    }
    return false;
}

// The calls to wait for are those that run now: no new one starts for an ended registration. Every
// wait that starts wakes the others, so that a stop that the new wait closes a ring with looks
// again; the wait that closes the ring looks before it sleeps.
template <class Predicate>
bool EventCallbacks::waitUntilReturned(std::unique_lock<std::mutex>& lock, Predicate ends, bool mayGiveUp) {
    const std::thread::id self = std::this_thread::get_id();
    bool ownRuns = false;
    tWait wait;
    for (const auto& entry : m_running) {
        if (!ends(entry.second.handle))
            continue;
        if (entry.second.thread == self)
            ownRuns = true;
        else
            wait.calls.insert(entry.first);
    }
    tCall* own = callOfThisThread();
    // The predicate allocates: whichever way the wait ends, no call is left pointing at it.
    struct tWaitingEnds {
        tCall* own;
        ~tWaitingEnds() {
            if (own != nullptr)
                own->waiting = nullptr;
        }
    } waitingEnds{own};
    if (own != nullptr)
        own->waiting = &wait;
    m_returned.notify_all();
    bool gaveUp = false;
    const tSdkWait sleeps;
    m_returned.wait(lock, [&] {
        for (auto awaited = wait.calls.begin(); awaited != wait.calls.end();) {
            auto found = m_running.find(*awaited);
            std::set<uint64_t> seen;
            const bool ring =
                found != m_running.end() && mayGiveUp && own != nullptr && waitsFor(found->second, self, seen);
            gaveUp = gaveUp || ring;
            awaited = found == m_running.end() || ring ? wait.calls.erase(awaited) : std::next(awaited);
        }
        return wait.calls.empty();
    });
    return !ownRuns && !gaveUp;
}

// The card layer's event thread is asked to stop under the lock: a registration that stands means
// that endAll has not run, so the card layer, which ends only after it, is still there. Asking
// does not wait for the thread; the wait is for the callback, outside the lock. A registration that
// ended before (another stop, the SDK's end) may still have its callback running: it is waited for
// the same way, so that every stop of a handle returns only once its callback has returned.
EventCallbacks::tRemoval EventCallbacks::remove(unsigned long handle, const std::string& readerName) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (handle == 0 || handle > m_lastHandle || m_readerNames[m_readerOfHandle[handle - 1]] != readerName)
        return NOT_OF_READER;
    auto found = m_registrations.find(handle);
    if (found != m_registrations.end()) {
        const tRegistration registration = found->second;
        m_registrations.erase(found);
        try {
            if (registration.cardLayerHandle != 0)
                registration.reader->StopEventCallback(registration.cardLayerHandle);
        } catch (...) {
            // The thread then runs on until the card layer ends, and the relay calls nothing for it.
        }
    }
    const bool returned = waitUntilReturned(
        lock, [handle](unsigned long running) { return running == handle; }, true);
    return returned ? RETURNED : STILL_RUNNING;
}

bool EventCallbacks::discard(unsigned long handle) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_registrations.erase(handle);
    return waitUntilReturned(
        lock, [handle](unsigned long running) { return running == handle; }, true);
}

// Under the SDK's lock, with the generation counted on: from here on the relay calls nothing, and
// an end that comes next finds this one begun.
uint64_t EventCallbacks::endAll() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_registrations.clear();
    m_endedUpTo = m_lastHandle;
    return ++m_endsBegun;
}

void EventCallbacks::waitForEndedCalls() {
    std::unique_lock<std::mutex> lock(m_mutex);
    waitUntilReturned(
        lock, [this](unsigned long running) { return endedBefore(running); }, false);
}

// The ends run one after the other, but the one that finishes may record it after the next one
// began, even after that one finished too: the count never goes back.
void EventCallbacks::endDone(uint64_t end) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_endsDone = std::max(m_endsDone, end);
    m_returned.notify_all();
}

void EventCallbacks::joinEnd() {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto ended = [this](unsigned long running) { return endedBefore(running); };
    if (callOfThisThread() != nullptr) {
        waitUntilReturned(lock, ended, true);
        return;
    }
    const uint64_t begun = m_endsBegun;
    {
        const tSdkWait sleeps;
        m_returned.wait(lock, [&] { return m_endsDone >= begun; });
    }
    waitUntilReturned(lock, ended, false);
}

}  // namespace sdk
}  // namespace Velna
