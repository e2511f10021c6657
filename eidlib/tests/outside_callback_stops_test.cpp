// Ending a card-event callback while it runs, from every side a host may end it: two host threads,
// a host thread while releaseSDK waits, another callback, callbacks that end each other. Each
// callback here is held in its first call (which comes at once, with the reader's state) until the
// test lets it go. A stop that returns true must find it returned; one that returns false must find
// it still running; and no end may hang.
#include "OutsideBench.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Velna;
using namespace outside_test;

namespace {

// How long the test waits for something that happens at once when the SDK works: only a bound that
// turns a hang into a failure. A hang leaves threads inside the SDK that no release can end: the
// program stops there.
const auto HANG = std::chrono::seconds(60);

void StopOnHang(bool ended, const char* what) {
    if (ended)
        return;
    std::fprintf(stderr, "hangs: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

pid_t ThisThread() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// Whether the thread sleeps on a lock or a condition (the kernel's view of it).
bool SleepsOnALock(pid_t thread) {
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    return (in >> number) && number == SYS_futex;
}

// A callback held in its first call until let go; then it runs `then` and returns. Later calls
// return at once.
struct tHeld {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    pid_t thread = 0;
    bool letGo = false;
    std::function<void()> then;
    bool returned = false;

    static void Callback(long, unsigned long, void* pvRef) {
        tHeld& held = *static_cast<tHeld*>(pvRef);
        std::function<void()> then;
        {
            std::unique_lock<std::mutex> lock(held.mutex);
            if (held.entered)
                return;
            held.entered = true;
            held.thread = ThisThread();
            held.changed.notify_all();
            held.changed.wait(lock, [&] { return held.letGo; });
            then = held.then;
        }
        if (then)
            then();
        std::lock_guard<std::mutex> lock(held.mutex);
        held.returned = true;
        held.changed.notify_all();
    }
    void WaitEntered() {
        std::unique_lock<std::mutex> lock(mutex);
        StopOnHang(changed.wait_for(lock, HANG, [&] { return entered; }), "the callback is not called");
    }
    void LetGo(std::function<void()> inside = nullptr) {
        std::lock_guard<std::mutex> lock(mutex);
        then = std::move(inside);
        letGo = true;
        changed.notify_all();
    }
    void WaitReturned() {
        std::unique_lock<std::mutex> lock(mutex);
        StopOnHang(changed.wait_for(lock, HANG, [&] { return returned; }), "the callback does not return");
    }
    bool Returned() {
        std::lock_guard<std::mutex> lock(mutex);
        return returned;
    }
};

// What a stop gave: its result, and whether the callback it ended had returned when it did.
struct tStopResult {
    bool made = false;
    bool result = false;
    bool targetReturned = false;
};

tStopResult Stop(QUARN_ReaderContext& reader, unsigned long handle, tHeld& target) {
    tStopResult stop;
    stop.result = reader.StopEventCallback(handle);
    stop.targetReturned = target.Returned();
    stop.made = true;
    return stop;
}

// A call of the SDK on a host thread of its own.
class tHostCall {
public:
    explicit tHostCall(std::function<void()> call)
        : m_thread([this, call] {
              {
                  std::lock_guard<std::mutex> lock(m_mutex);
                  m_id = ThisThread();
              }
              call();
              std::lock_guard<std::mutex> lock(m_mutex);
              m_done = true;
          }) {}
    ~tHostCall() { Join(); }
    void Join() {
        if (m_thread.joinable())
            m_thread.join();
    }
    // Waits until the call has returned or sleeps inside the SDK.
    void WaitInsideOrDone() {
        const auto limit = std::chrono::steady_clock::now() + HANG;
        for (;;) {
            pid_t id;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_done)
                    return;
                id = m_id;
            }
            if (id != 0 && SleepsOnALock(id))
                return;
            StopOnHang(std::chrono::steady_clock::now() < limit, "a host call neither returns nor waits");
            std::this_thread::yield();
        }
    }

private:
    std::mutex m_mutex;
    pid_t m_id = 0;
    bool m_done = false;
    std::thread m_thread;
};

// Every way of ending the callback while it runs: each end comes once the one before it is inside
// the SDK (or has returned, which a stop must not do yet).
enum tEnd { HOST_STOP, HOST_RELEASE, STOP_IN_ANOTHER_CALLBACK };

struct tEnds {
    const char* name;
    std::vector<tEnd> ends;
};

void PrintTo(const tEnds& ends, std::ostream* out) { *out << ends.name; }

class StopsOfARunningCallback : public OutsideTest, public ::testing::WithParamInterface<tEnds> {};

TEST_P(StopsOfARunningCallback, EveryStopReturnsOnlyOnceTheCallbackHasReturned) {
    tHeld running;
    QUARN_ReaderContext& reader = Reader("Reader A");
    const unsigned long handle = reader.SetEventCallback(&tHeld::Callback, &running);
    running.WaitEntered();

    std::vector<std::unique_ptr<tStopResult>> stops;
    std::vector<std::unique_ptr<tHostCall>> hostCalls;
    tHeld other;
    unsigned long otherHandle = 0;
    std::atomic<bool> otherStops{false};
    for (tEnd end : GetParam().ends) {
        stops.push_back(std::make_unique<tStopResult>());
        tStopResult& stop = *stops.back();
        if (end == HOST_STOP) {
            hostCalls.push_back(std::make_unique<tHostCall>([&] { stop = Stop(reader, handle, running); }));
            hostCalls.back()->WaitInsideOrDone();
        } else if (end == HOST_RELEASE) {
            stops.pop_back();
            hostCalls.push_back(std::make_unique<tHostCall>([] { QUARN_ReleaseSDK(); }));
            hostCalls.back()->WaitInsideOrDone();
        } else {
            otherHandle = Reader("PinPad B").SetEventCallback(&tHeld::Callback, &other);
            other.WaitEntered();
            QUARN_ReaderContext& through = Reader("Reader A");
            other.LetGo([&] {
                otherStops = true;
                stop = Stop(through, handle, running);
            });
            for (const auto limit = std::chrono::steady_clock::now() + HANG;
                 !other.Returned() && !(otherStops && SleepsOnALock(other.thread));)
                StopOnHang(std::chrono::steady_clock::now() < limit, "the other callback neither returns nor waits");
        }
    }
    running.LetGo();
    hostCalls.clear();
    if (otherHandle != 0) {
        other.WaitReturned();
        Reader("PinPad B").StopEventCallback(otherHandle);
    }
    for (size_t i = 0; i < stops.size(); i++) {
        SCOPED_TRACE("stop " + std::to_string(i + 1));
        EXPECT_TRUE(stops[i]->made);
        EXPECT_TRUE(stops[i]->result) << "a stop that waited says the callback still runs";
        EXPECT_TRUE(stops[i]->targetReturned) << "the stop returned while the callback ran";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, StopsOfARunningCallback,
    ::testing::Values(tEnds{"TwoHostThreads", {HOST_STOP, HOST_STOP}},
                      tEnds{"AHostThreadWhileReleaseSdkWaits", {HOST_RELEASE, HOST_STOP}},
                      tEnds{"AHostThreadAndAnotherCallback", {HOST_STOP, STOP_IN_ANOTHER_CALLBACK}},
                      tEnds{"AnotherCallbackAndAHostThread", {STOP_IN_ANOTHER_CALLBACK, HOST_STOP}}),
    [](const auto& info) { return std::string(info.param.name); });

// Callbacks that end each other from inside, let go at the same moment: callback i (on the reader
// named readers[i]) stops callback i + 1, the last one stops the first, or ends the SDK. Waiting
// all round would never end: exactly one stop of a ring of stops returns false at once (its
// callback still runs) and the others wait and return true; a stop of a callback that ends the SDK
// returns false, and the release waits for the callback that made it.
struct tRing {
    const char* name;
    std::vector<const char*> readers;
    bool lastEndsTheSdk;
};

void PrintTo(const tRing& ring, std::ostream* out) { *out << ring.name; }

class CallbacksThatEndEachOther : public OutsideTest, public ::testing::WithParamInterface<tRing> {};

TEST_P(CallbacksThatEndEachOther, NoneHangsAndEachStopSaysWhetherItsCallbackStillRuns) {
    const tRing& ring = GetParam();
    const size_t count = ring.readers.size();
    std::vector<std::unique_ptr<tHeld>> callbacks;
    std::vector<unsigned long> handles;
    std::vector<QUARN_ReaderContext*> readers;
    for (const char* name : ring.readers) {
        callbacks.push_back(std::make_unique<tHeld>());
        readers.push_back(&Reader(name));
        handles.push_back(readers.back()->SetEventCallback(&tHeld::Callback, callbacks.back().get()));
        callbacks.back()->WaitEntered();
    }
    std::vector<tStopResult> stops(count);
    for (size_t i = 0; i < count; i++) {
        const size_t next = (i + 1) % count;
        if (ring.lastEndsTheSdk && next == 0)
            callbacks[i]->LetGo([] { QUARN_ReleaseSDK(); });
        else
            callbacks[i]->LetGo([&, i, next] { stops[i] = Stop(*readers[next], handles[next], *callbacks[next]); });
    }
    for (auto& callback : callbacks)
        callback->WaitReturned();

    size_t stillRunning = 0;
    for (size_t i = 0; i < count; i++) {
        if (!stops[i].made)
            continue;
        SCOPED_TRACE("the stop made by callback " + std::to_string(i + 1));
        EXPECT_EQ(stops[i].result, stops[i].targetReturned) << "true once the callback returned, else false";
        stillRunning += stops[i].result ? 0 : 1;
    }
    EXPECT_EQ(stillRunning, ring.lastEndsTheSdk ? count - 1 : 1);
}

INSTANTIATE_TEST_SUITE_P(Rings, CallbacksThatEndEachOther,
                         ::testing::Values(tRing{"TwoOnOneReader", {"Reader A", "Reader A"}, false},
                                           tRing{"TwoOnTwoReaders", {"Reader A", "PinPad B"}, false},
                                           tRing{"ThreeOnTwoReaders", {"Reader A", "PinPad B", "Reader A"}, false},
                                           tRing{"AStopOfOneThatEndsTheSdk", {"Reader A", "PinPad B"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A callback that stops its own handle is not waited for: it still runs, and says so.
TEST_F(OutsideTest, ACallbackThatStopsItselfIsToldItStillRuns) {
    tHeld held;
    QUARN_ReaderContext& reader = Reader("Reader A");
    const unsigned long handle = reader.SetEventCallback(&tHeld::Callback, &held);
    held.WaitEntered();
    tStopResult stop;
    held.LetGo([&] { stop = Stop(reader, handle, held); });
    held.WaitReturned();
    EXPECT_TRUE(stop.made);
    EXPECT_FALSE(stop.result);
    EXPECT_TRUE(reader.StopEventCallback(handle)) << "a stop from outside, once it has returned";
}

// A registration that comes while the SDK ends: it waited for its reader (held by a card command)
// while releaseSDK removed every registration and waits for a callback that runs. It is refused, and
// nothing of it is left for a later stop of its number to reach: the card layer's reader that a
// registration keeps goes with the release. (A registration that passes its reader's check just
// before the release begins, and is added just after the removal, is refused the same way; no
// outside caller can hold that moment open.)
TEST_F(OutsideTest, ARegistrationWhileTheSdkEndsIsRefused) {
    tHeld running;
    const unsigned long runningHandle = Reader("PinPad B").SetEventCallback(&tHeld::Callback, &running);
    running.WaitEntered();
    QUARN_ReaderContext& reader = Reader("Reader A");
    QUARN_Card& card = InsertEIDCard("chip1-vob");
    Control("Reader A").fault("*", "hold");
    const unsigned char select[] = {0x00, 0xA4, 0x00, 0x0C, 0x02, 0x3F, 0x00};
    tHostCall cardCommand([&] { card.sendAPDU(QUARN_ByteArray(select, sizeof(select))); });
    StopOnHang(Control("Reader A").waitHeld(HANG), "the card command is not held");

    unsigned long handle = 0;
    bool refused = false;
    tHostCall registering([&] {
        try {
            handle = reader.SetEventCallback([](long, unsigned long, void*) {}, nullptr);
        } catch (QUARN_ExReaderSetChanged&) {
            refused = true;
        }
    });
    registering.WaitInsideOrDone();
    tHostCall release([] { QUARN_ReleaseSDK(); });
    release.WaitInsideOrDone();
    Control("Reader A").release();
    registering.Join();
    running.LetGo();
    release.Join();

    EXPECT_TRUE(refused) << "registered as " << handle;
    if (handle != 0) {
        EXPECT_THROW(Reader("Reader A").StopEventCallback(handle), QUARN_ExParamRange);
    }
    EXPECT_TRUE(Reader("PinPad B").StopEventCallback(runningHandle)) << "ended with the SDK before";
}

}  // namespace
