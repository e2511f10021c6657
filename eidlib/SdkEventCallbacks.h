// The card-event callbacks that callers registered through the SDK. The card layer calls a relay
// of the SDK, which calls the caller's callback only while its registration stands, and counts the
// calls that run: ending a registration (StopEventCallback, releaseSDK) waits until its callback
// has returned, so nothing that the callback may reach is freed under it, however many threads end
// it and whenever they come.
//
// Two ends that would wait for each other for ever are never both waited for. A callback that
// ends its own registration or the SDK is not waited for (it would wait for itself). A stop made
// from inside a callback does not wait for a callback that waits, itself or through other
// callbacks, for the one that makes the stop (two callbacks that stop each other, or a callback
// that stops one that ends the SDK); the stop that would close such a ring says so and returns.
// The end of the SDK always waits: a stop inside the ring it closes gives way to it, and so does
// a second end of the SDK made inside a callback that the first one waits for.
//
// A registration belongs to its reader, named as the card layer names it, not to the reader object
// it was made through: releaseReaders frees the application layer's reader contexts and the SDK's
// reader objects of before refuse their calls, while the card layer's reader, whose event thread
// calls the relay, lives until the card layer ends (after every registration has ended). Every
// handle given out keeps its reader's name, so that a stop through another reader's object is
// refused also once the registration has ended.
#ifndef JURN_EIDLIB_SDKEVENTCALLBACKS_H
#define JURN_EIDLIB_SDKEVENTCALLBACKS_H

#include "cardlayer/EventCallbackThread.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Velna {

class CReader;

namespace sdk {

class EventCallbacks {
public:
    // This process's registrations. A child made by fork() starts without any: the callbacks of the
    // parent's registrations run on threads that the child does not have.
    static EventCallbacks& instance();
    explicit EventCallbacks(const EventCallbacks* /*parent*/) {}

    // A registration of the caller's callback on the card layer's reader: its handle, and the
    // reference that the card layer hands back to Relay. epoch is the SDK generation of the reader
    // object it is made through: one of before the SDK's end is refused (QUARN_ExReaderSetChanged),
    // checked under the lock that the end takes to remove every registration.
    unsigned long add(tEventCallback callback, void* pvRef, CReader& reader, uint32_t epoch);
    static void* relayReference(unsigned long handle);
    static void Relay(long lRet, unsigned long ulState, void* relayReference);
    // The card layer's handle of the registration's event thread; false when the registration has
    // ended meanwhile (the SDK ended).
    bool setCardLayerHandle(unsigned long handle, unsigned long cardLayerHandle);

    enum tRemoval {
        RETURNED,       // the registration has ended and its callback no longer runs
        STILL_RUNNING,  // it has ended, but its callback runs on: the caller's own, or one in a ring
        NOT_OF_READER   // a handle never given out, or the registration of another reader
    };
    // Ends the registration on the reader of that name (or finds it ended) and waits for its
    // running callback, unless waiting could never end.
    tRemoval remove(unsigned long handle, const std::string& readerName);
    // Ends a registration that the SDK's end removed, or whose card-layer part could not be made,
    // and waits for its running callback as remove does. True when none runs any more.
    bool discard(unsigned long handle);

    // The SDK's end, one at a time. The one that ends it first counts the SDK generation on (no
    // registration is added after that), then calls endAll, under the same lock as that count,
    // which gives the end its number; then waitForEndedCalls, which waits for every callback of the
    // ended registrations but the caller's own; then, once everything is freed, endDone with that
    // number. Another end may begin before an earlier one's endDone: each is done by its own number.
    uint64_t endAll();
    void waitForEndedCalls();
    void endDone(uint64_t end);
    // An end of the SDK that comes while another runs. Outside a callback it waits until that end
    // is done and every callback of the registrations it ended has returned. Inside a callback it
    // cannot wait for the end that may be waiting for the caller's own callback: it waits for every
    // other callback of those registrations but one that waits for the caller's (the one that ends
    // the SDK, a stop of the caller's handle).
    void joinEnd();

private:
    struct tRegistration {
        tEventCallback callback;
        void* pvRef;
        CReader* reader;
        unsigned long cardLayerHandle;
    };
    struct tWait;
    // A callback that runs, on its event thread; waiting is set while that thread waits for others.
    struct tCall {
        unsigned long handle;
        std::thread::id thread;
        const tWait* waiting;
    };
    struct tWait {
        std::set<uint64_t> calls;  // the calls not yet returned
    };
    void relay(unsigned long handle, long lRet, unsigned long ulState);
    tCall* callOfThisThread();
    // Whether the thread of the call waits, itself or through the calls it waits for, for a call
    // that runs on the thread given.
    bool waitsFor(const tCall& call, std::thread::id thread, std::set<uint64_t>& seen) const;
    bool endedBefore(unsigned long handle) const { return handle <= m_endedUpTo; }
    // Waits, holding lock, until no call of another thread runs for which ends(handle) holds; with
    // mayGiveUp, not for one whose thread waits for this thread's callback. True when no such call
    // runs any more, the caller's own included.
    template <class Predicate>
    bool waitUntilReturned(std::unique_lock<std::mutex>& lock, Predicate ends, bool mayGiveUp);

    std::mutex m_mutex;
    std::condition_variable m_returned;
    unsigned long m_lastHandle = 0;
    std::map<unsigned long, tRegistration> m_registrations;
    // The reader of every handle given out, by its index in m_readerNames (handle 1 first).
    std::vector<uint32_t> m_readerOfHandle;
    std::vector<std::string> m_readerNames;
    // The SDK's ends: how many began, and the number of the last one done (the ends before it are
    // done); the handles up to m_endedUpTo are of registrations that an end removed (or that ended
    // before it).
    uint64_t m_endsBegun = 0;
    uint64_t m_endsDone = 0;
    unsigned long m_endedUpTo = 0;
    uint64_t m_lastCall = 0;
    std::map<uint64_t, tCall> m_running;
};

}  // namespace sdk
}  // namespace Velna

#endif
