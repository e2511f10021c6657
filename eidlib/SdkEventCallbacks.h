// The card-event callbacks that callers registered through the SDK. The card layer calls a relay
// of the SDK, which calls the caller's callback only while its registration stands, and counts the
// calls that run: ending a registration (StopEventCallback, releaseSDK) waits until its callback
// has returned, so nothing that the callback may reach is freed under it. A callback that ends its
// own registration or the SDK is not waited for (it would wait for itself).
//
// A registration belongs to its reader, named as the card layer names it, not to the reader object
// it was made through: releaseReaders frees the application layer's reader contexts and the SDK's
// reader objects of before refuse their calls, while the card layer's reader, whose event thread
// calls the relay, lives until the card layer ends (after every registration has ended).
#ifndef JURN_EIDLIB_SDKEVENTCALLBACKS_H
#define JURN_EIDLIB_SDKEVENTCALLBACKS_H

#include "cardlayer/EventCallbackThread.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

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
    // reference that the card layer hands back to Relay.
    unsigned long add(tEventCallback callback, void* pvRef, CReader& reader);
    static void* relayReference(unsigned long handle);
    static void Relay(long lRet, unsigned long ulState, void* relayReference);
    // The card layer's handle of the registration's event thread.
    void setCardLayerHandle(unsigned long handle, unsigned long cardLayerHandle);

    enum tRemoval {
        REMOVED,       // the registration ended, its event thread was asked to stop
        ENDED_BEFORE,  // a handle given out earlier whose registration has ended already
        NOT_OF_READER  // a handle never given out, or the registration of another reader
    };
    // Ends the registration on the reader of that name and waits for its running callback.
    tRemoval remove(unsigned long handle, const std::string& readerName);
    // Ends a registration whose card-layer part could not be made.
    void discard(unsigned long handle);
    // Ends every registration and waits for every running callback.
    void removeAll();

private:
    struct tRegistration {
        tEventCallback callback;
        void* pvRef;
        CReader* reader;
        unsigned long cardLayerHandle;
    };
    void relay(unsigned long handle, long lRet, unsigned long ulState);
    // Waits, holding lock, until no callback of another thread runs for which ends(handle) holds.
    template <class Predicate>
    void waitUntilReturned(std::unique_lock<std::mutex>& lock, Predicate ends);

    std::mutex m_mutex;
    std::condition_variable m_returned;
    unsigned long m_lastHandle = 0;
    std::map<unsigned long, tRegistration> m_registrations;
    std::multimap<unsigned long, std::thread::id> m_running;  // handle, thread of the running callback
};

}  // namespace sdk
}  // namespace Velna

#endif
