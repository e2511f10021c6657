// The SDK's ends met at moments that no host can hold open from outside: the SDK's test pauses hold
// one thread there while others call. A build with the tests has the pauses; the library that a
// program links against has none, so these tests are no outside program: they reach the pauses
// through the SDK's own header.
#include "HeldCalls.h"
#include "OutsideBench.h"

#include "eidlib/SdkTestPauses.h"

#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <string>

using namespace Velna;
using namespace outside_test;

namespace {

// The threads that reach the pause under test, each held there until the test lets it go; they are
// counted in the order they came.
struct tPausedThreads {
    std::mutex mutex;
    std::condition_variable changed;
    int reached = 0;
    int letGo = 0;

    static tPausedThreads* current;
    static void Pause() {
        tPausedThreads& paused = *current;
        std::unique_lock<std::mutex> lock(paused.mutex);
        const int arrival = ++paused.reached;
        paused.changed.notify_all();
        paused.changed.wait(lock, [&] { return paused.letGo >= arrival; });
    }
    void WaitReached(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        StopOnHang(changed.wait_for(lock, HANG, [&] { return reached >= count; }), "no thread reaches the pause");
    }
    // Lets the first count threads go, and every one once count is INT_MAX.
    void LetGo(int count) {
        std::lock_guard<std::mutex> lock(mutex);
        letGo = count;
        changed.notify_all();
    }
};
tPausedThreads* tPausedThreads::current = nullptr;

// The threads that the SDK says wait for its own lock or for a callback: a table of atomics, so
// that a notice takes no lock of its own (a thread asleep on that lock would look like one waiting
// inside the SDK).
struct tSdkWaiters {
    static std::atomic<pid_t> slots[64];
    static void Notice(bool waiting) {
        const pid_t self = ThisThread();
        for (std::atomic<pid_t>& slot : slots) {
            pid_t expected = waiting ? 0 : self;
            if (slot.compare_exchange_strong(expected, waiting ? self : 0))
                return;
        }
    }
    static bool Noted(pid_t thread) {
        for (const std::atomic<pid_t>& slot : slots)
            if (slot.load() == thread)
                return true;
        return false;
    }
    // Noted as waiting on both sides of the kernel's view of it asleep on a lock.
    static bool WaitsInside(pid_t thread) { return Noted(thread) && SleepsOnALock(thread) && Noted(thread); }
};
std::atomic<pid_t> tSdkWaiters::slots[64] = {};

class PausedEnds : public OutsideTest {
protected:
    void SetUp() override {
        sdk::SetWaitNotice(&tSdkWaiters::Notice);
        WaitsInsideTheSdk() = &tSdkWaiters::WaitsInside;
        OutsideTest::SetUp();
        tPausedThreads::current = &paused;
    }
    void TearDown() override {
        sdk::SetRegistrationPause(nullptr);
        sdk::SetReleaseFinishingPause(nullptr);
        paused.LetGo(INT_MAX);
        OutsideTest::TearDown();
        WaitsInsideTheSdk() = SleepsOnALock;
        sdk::SetWaitNotice(nullptr);
    }
    tPausedThreads paused;
};

// A registration whose card-layer part is made, so that its callback was called at once (with the
// reader's state) and runs, held by the test, but not yet taken as made (the registration pause
// holds it there), when releaseSDK removes every registration (while it waits for another callback
// that runs): it is refused, and only once no call of its callback runs. The caller, told that
// nothing was registered, frees what it handed to the callback. Nothing of it is left for a later
// stop of its number to reach: the card layer's reader that a registration keeps goes with the
// release.
TEST_F(PausedEnds, ARegistrationWhoseCallbackRunsIsRefusedOnlyOnceItReturned) {
    tHeld running;
    const unsigned long runningHandle = Reader("PinPad B").SetEventCallback(&tHeld::Callback, &running);
    running.WaitEntered();
    QUARN_ReaderContext& reader = Reader("Reader A");
    sdk::SetRegistrationPause(&tPausedThreads::Pause);

    tHeld registered;
    unsigned long handle = 0;
    bool refused = false;
    bool runningWhenRefused = false;
    tHostCall registering([&] {
        try {
            handle = reader.SetEventCallback(&tHeld::Callback, &registered);
        } catch (QUARN_ExReaderSetChanged&) {
            refused = true;
            runningWhenRefused = registered.Entered() && !registered.Returned();
        }
    });
    paused.WaitReached(1);
    registered.WaitEntered();
    tHostCall release([] { QUARN_ReleaseSDK(); });
    release.WaitInsideOrDone();
    paused.LetGo(1);
    registering.WaitInsideOrDone();
    registered.LetGo();
    running.LetGo();
    registering.Join();
    release.Join();

    EXPECT_TRUE(refused) << "registered as " << handle;
    EXPECT_FALSE(runningWhenRefused) << "refused while its callback ran";
    if (handle != 0) {
        EXPECT_THROW(Reader("Reader A").StopEventCallback(handle), QUARN_ExParamRange);
    }
    EXPECT_TRUE(Reader("PinPad B").StopEventCallback(runningHandle)) << "ended with the SDK before";
}

// Ends that follow each other closely: the first has ended the SDK and lets another begin, but is
// not yet recorded as done (the finishing pause holds it); a second use of the SDK begins and its
// end waits for a callback that runs; a third release joins that second end. Once the first is
// recorded as done, the joining release still waits for the second end: it returns only once that
// end is done, never on the first one's record.
TEST_F(PausedEnds, AReleaseThatJoinsAnEndWaitsForThatEndNotTheOneBefore) {
    Reader("Reader A");
    sdk::SetReleaseFinishingPause(&tPausedThreads::Pause);
    tHostCall first([] { QUARN_ReleaseSDK(); });
    paused.WaitReached(1);

    tHeld running;
    const unsigned long handle = Reader("PinPad B").SetEventCallback(&tHeld::Callback, &running);
    running.WaitEntered();
    tHostCall second([] { QUARN_ReleaseSDK(); });
    second.WaitInsideOrDone();
    tHostCall joining([] { QUARN_ReleaseSDK(); });
    joining.WaitInsideOrDone();

    paused.LetGo(1);
    first.Join();
    running.LetGo();
    paused.WaitReached(2);
    joining.WaitInsideOrDone();
    EXPECT_FALSE(joining.Done()) << "returned while the end it joined was still under way";

    paused.LetGo(2);
    second.Join();
    joining.Join();
    EXPECT_TRUE(running.Returned());
    EXPECT_TRUE(Reader("PinPad B").StopEventCallback(handle)) << "ended with the second end";
}

}  // namespace
