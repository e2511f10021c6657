// Ending the SDK from two sides at once while a card-event callback runs, as a host with two
// shutdown paths does: two host threads, a callback and a host thread in either order, two
// callbacks. Every releaseSDK made outside a callback returns only once the SDK has ended: no
// callback runs any more (the host then frees what it handed to them). One made inside a callback
// cannot wait for its own callback, nor for an end that waits for it; it returns once every other
// callback has returned, but one that itself waits for the caller's. No end may hang. The same holds
// in a child made by fork().
#include "HeldCalls.h"
#include "OutsideBench.h"

#include "ForkedChild.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace Velna;
using namespace outside_test;

namespace {

enum tRelease { HOST_THREAD, IN_A_CALLBACK };

struct tReleases {
    const char* name;
    std::vector<tRelease> order;  // each comes once the one before it is inside the SDK
    bool inAChild;
};

void PrintTo(const tReleases& releases, std::ostream* out) { *out << releases.name; }

using tCheck = std::function<void(bool ok, const std::string& what)>;

// A callback on reader A runs (held) while the releases come in the order given; a release in a
// callback is made by a callback of its own on PinPad B. Each release notes, as it returns, which
// callbacks still run. The reader objects are those of this process (of the child, in a child).
class ReleasesWhileACallbackRuns : public OutsideTest, public ::testing::WithParamInterface<tReleases> {
protected:
    void ReleaseWhileACallbackRuns(const std::vector<tRelease>& order, const tCheck& check);
};

void ReleasesWhileACallbackRuns::ReleaseWhileACallbackRuns(const std::vector<tRelease>& order, const tCheck& check) {
    tHeld running;
    Reader("Reader A").SetEventCallback(&tHeld::Callback, &running);
    running.WaitEntered();
    std::vector<std::unique_ptr<tHeld>> releasing;
    for (tRelease release : order) {
        if (release != IN_A_CALLBACK)
            continue;
        releasing.push_back(std::make_unique<tHeld>());
        Reader("PinPad B").SetEventCallback(&tHeld::Callback, releasing.back().get());
        releasing.back()->WaitEntered();
    }

    struct tReturn {
        tRelease release;
        std::atomic<bool> begun{false};
        bool runningReturned = false;
        std::vector<bool> releasingReturned;
    };
    std::vector<std::unique_ptr<tReturn>> returns;
    const auto releaseAndNote = [&](tReturn& noted) {
        noted.begun = true;
        QUARN_ReleaseSDK();
        noted.runningReturned = running.Returned();
        for (auto& callback : releasing)
            noted.releasingReturned.push_back(callback->Returned());
    };
    std::vector<std::unique_ptr<tHostCall>> hostCalls;
    size_t callbacksLetGo = 0;
    for (tRelease release : order) {
        returns.push_back(std::make_unique<tReturn>());
        tReturn& noted = *returns.back();
        noted.release = release;
        if (release == HOST_THREAD) {
            hostCalls.push_back(std::make_unique<tHostCall>([&] { releaseAndNote(noted); }));
            hostCalls.back()->WaitInsideOrDone();
            continue;
        }
        tHeld& callback = *releasing[callbacksLetGo++];
        callback.LetGo([&] { releaseAndNote(noted); });
        for (const auto limit = std::chrono::steady_clock::now() + HANG;
             !callback.Returned() && !(noted.begun && SleepsOnALock(callback.thread));)
            StopOnHang(std::chrono::steady_clock::now() < limit, "a callback's release neither returns nor waits");
    }
    running.LetGo();
    hostCalls.clear();
    for (auto& callback : releasing)
        callback->WaitReturned();

    for (size_t i = 0; i < returns.size(); i++) {
        const tReturn& noted = *returns[i];
        const std::string which = "release " + std::to_string(i + 1) + ": ";
        check(noted.runningReturned, which + "returned while the callback on reader A ran");
        if (noted.release != HOST_THREAD)
            continue;
        for (bool returned : noted.releasingReturned)
            check(returned, which + "returned while a callback that ends the SDK ran");
    }
}

TEST_P(ReleasesWhileACallbackRuns, EachReturnsOnlyOnceTheCallbacksItMayWaitForHaveReturned) {
    const tReleases& releases = GetParam();
    if (!releases.inAChild) {
        ReleaseWhileACallbackRuns(releases.order, [](bool ok, const std::string& what) { EXPECT_TRUE(ok) << what; });
        return;
    }
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer cannot follow a child that starts threads after the fork of a process with "
                    "threads";
#endif
    // The parent has the SDK in use (a callback registered) when it forks.
    tHeld parents;
    const unsigned long handle = Reader("Reader A").SetEventCallback(&tHeld::Callback, &parents);
    parents.WaitEntered();
    EXPECT_EQ("", JurnTest::RunInForkedChild([&](JurnTest::ChildReport& report) {
                  ReleaseWhileACallbackRuns(releases.order,
                                            [&](bool ok, const std::string& what) { report.Check(ok, what); });
              }));
    parents.LetGo();
    EXPECT_TRUE(Reader("Reader A").StopEventCallback(handle));
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ReleasesWhileACallbackRuns,
    ::testing::Values(tReleases{"TwoHostThreads", {HOST_THREAD, HOST_THREAD}, false},
                      tReleases{"ACallbackThenAHostThread", {IN_A_CALLBACK, HOST_THREAD}, false},
                      tReleases{"AHostThreadThenACallback", {HOST_THREAD, IN_A_CALLBACK}, false},
                      tReleases{"TwoCallbacks", {IN_A_CALLBACK, IN_A_CALLBACK}, false},
                      tReleases{"TwoHostThreadsInAForkChild", {HOST_THREAD, HOST_THREAD}, true},
                      tReleases{"ACallbackThenAHostThreadInAForkChild", {IN_A_CALLBACK, HOST_THREAD}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
