// Ending a card-event callback while it runs, from every side a host may end it: two host threads,
// a host thread while releaseSDK waits, another callback, callbacks that end each other. Each
// callback here is held in its first call (which comes at once, with the reader's state) until the
// test lets it go. A stop that returns true must find it returned; one that returns false must find
// it still running; and no end may hang.
#include "HeldCalls.h"
#include "OutsideBench.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Velna;
using namespace outside_test;

namespace {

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

}  // namespace
