// Card events through the real pcscd: callbacks on their own threads, per reader and per card layer.
#include "CardBench.h"
#include "cardlayer/Context.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace Velna;
using namespace cardlayer_test;

namespace {

const auto EVENT_TIMEOUT = std::chrono::seconds(30);  // a bound for a loaded machine; waits end at the event

// Records what the callback of one registration receives.
class Recorder {
public:
    static void Callback(long lRet, unsigned long ulState, void* pvRef) {
        auto* self = static_cast<Recorder*>(pvRef);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_results.push_back(lRet);
        self->m_states.push_back(ulState);
        if (self->onEvent)
            self->onEvent();
        self->m_changed.notify_all();
    }
    // Waits until n events arrived (or the time is up); their states.
    std::vector<unsigned long> WaitFor(size_t n, std::chrono::milliseconds limit = EVENT_TIMEOUT) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, limit, [&] { return m_states.size() >= n; });
        return m_states;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_states.size();
    }
    bool AllResultsZero() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::all_of(m_results.begin(), m_results.end(), [](long r) { return r == 0; });
    }
    std::function<void()> onEvent;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<long> m_results;
    std::vector<unsigned long> m_states;
};

unsigned long Counter(unsigned long ulState) { return ulState >> 16; }
bool Present(unsigned long ulState) { return (ulState & PCSC_STATE_PRESENT) != 0; }
bool Changed(unsigned long ulState) { return (ulState & PCSC_STATE_CHANGED) != 0; }

unsigned long Watch(CContext& context, const std::string& reader, Recorder& recorder) {
    unsigned long ulHandle = 0;
    EXPECT_EQ(context.m_oThreadPool.NewThread(reader, &Recorder::Callback, ulHandle, &recorder).Start(), 0);
    return ulHandle;
}

// Waits until the pool reports the thread ended.
bool WaitStopped(CThreadPool& pool, unsigned long ulHandle) {
    auto deadline = std::chrono::steady_clock::now() + EVENT_TIMEOUT;
    while (!pool.HasThreadStopped(ulHandle)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

TEST(CardEvents, InsertAndRemoveReachEachReadersCallback) {
    CardBench& bench = CardBench::Get();
    bench.Insert(1, "iso-t0");
    CContext context;
    Recorder first, second;
    unsigned long h1 = Watch(context, bench.Reader(0), first);
    unsigned long h2 = Watch(context, bench.Reader(1), second);
    EXPECT_EQ(h2, h1 + 1);

    // Right after the start, each callback reports the reader's present state.
    std::vector<unsigned long> a = first.WaitFor(1);
    std::vector<unsigned long> b = second.WaitFor(1);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_FALSE(Present(a[0]));
    EXPECT_TRUE(a[0] & PCSC_STATE_EMPTY);
    EXPECT_TRUE(Changed(a[0]));
    EXPECT_TRUE(Present(b[0]));
    EXPECT_TRUE(Changed(b[0]));

    bench.Insert(0, "iso-t1");
    a = first.WaitFor(2);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_TRUE(Present(a[1]));
    EXPECT_TRUE(Changed(a[1]));
    EXPECT_GT(Counter(a[1]), Counter(a[0])) << "the service's event counter in the high 16 bits";

    bench.Remove(1);
    bench.Remove(0);
    a = first.WaitFor(3);
    b = second.WaitFor(2);
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_FALSE(Present(a[2]));
    EXPECT_TRUE(Changed(a[2]));
    EXPECT_GT(Counter(a[2]), Counter(a[1]));
    EXPECT_FALSE(Present(b[1]));
    EXPECT_GT(Counter(b[1]), Counter(b[0]));
    EXPECT_TRUE(first.AllResultsZero());
    // The whole word is the service's event state: its counter in the high 16 bits, its flags below
    // (all but the changed bit, which the card layer sets itself).
    EXPECT_EQ(a[2] & ~PCSC_STATE_CHANGED, bench.EventState(bench.Reader(0)) & ~PCSC_STATE_CHANGED);
    EXPECT_EQ(b[1] & ~PCSC_STATE_CHANGED, bench.EventState(bench.Reader(1)) & ~PCSC_STATE_CHANGED);
}

// A card removed and another inserted between two looks of the thread: the presence is the same,
// the reader's event counter tells the change, and the callback reports it.
TEST(CardEvents, CardSwappedBetweenTwoLooksIsReported) {
    CardBench& bench = CardBench::Get();
    bench.Insert(0, "iso-t0");
    CContext context;
    Recorder recorder;
    bool swapped = false;
    // Right after the thread's first look, before its next one.
    recorder.onEvent = [&] {
        if (swapped)
            return;
        swapped = true;
        bench.Remove(0);
        bench.Insert(0, "iso-t1");
    };
    unsigned long ulHandle = Watch(context, bench.Reader(0), recorder);
    std::vector<unsigned long> states = recorder.WaitFor(2);
    ASSERT_EQ(states.size(), 2u) << "no callback for the swap";
    EXPECT_TRUE(Present(states[1]));
    EXPECT_TRUE(Changed(states[1]));
    EXPECT_GE(Counter(states[1]), Counter(states[0]) + 2) << "a removal and an insertion";
    context.m_oThreadPool.RemoveThread(ulHandle);
    bench.Remove(0);
}

TEST(CardEvents, ThreadsOfOneCardLayerStopWithItOnly) {
    CardBench& bench = CardBench::Get();
    CContext survivor;
    Recorder kept, stopped;
    Watch(survivor, bench.Reader(0), kept);
    {
        CContext temporary;  // a second card layer in the same process, as the SDK makes one
        Watch(temporary, bench.Reader(0), stopped);
        stopped.WaitFor(1);
        kept.WaitFor(1);
    }  // joins its own thread
    size_t stoppedCount = stopped.Count();
    bench.Insert(0, "iso-t0");
    EXPECT_EQ(kept.WaitFor(2).size(), 2u) << "the first card layer still sees the card";
    EXPECT_EQ(stopped.Count(), stoppedCount) << "the temporary layer's thread has gone";
}

TEST(CardEvents, StoppedThreadEndsAndIsJoined) {
    CardBench& bench = CardBench::Get();
    CContext context;
    Recorder recorder;
    unsigned long ulHandle = Watch(context, bench.Reader(0), recorder);
    recorder.WaitFor(1);
    EXPECT_FALSE(context.m_oThreadPool.HasThreadStopped(ulHandle));
    context.m_oThreadPool.RemoveThread(ulHandle);  // does not wait
    EXPECT_TRUE(WaitStopped(context.m_oThreadPool, ulHandle));
    context.m_oThreadPool.RemoveThread(0);  // frees the ended thread; an unknown handle is harmless
    EXPECT_EQ(context.m_oThreadPool.ThreadCount(), 0u);

    unsigned long ulOther = Watch(context, bench.Reader(0), recorder);
    EXPECT_GT(ulOther, ulHandle) << "handles are never reused";
    recorder.WaitFor(2);
    Recorder witness;  // a registration that stays: it shows when the joined one would have been told
    Watch(context, bench.Reader(0), witness);
    witness.WaitFor(1);
    context.m_oThreadPool.JoinThread(ulOther);
    size_t count = recorder.Count();
    // One change at a time: a card that comes and goes between two looks of the witness's thread
    // changes no presence that it would report.
    bench.Insert(0, "iso-t0");
    ASSERT_EQ(witness.WaitFor(2).size(), 2u);
    bench.Remove(0);
    ASSERT_EQ(witness.WaitFor(3).size(), 3u);
    EXPECT_EQ(recorder.Count(), count) << "no callback after the join";
}

TEST(CardEvents, FinishThreadsStopsEveryThread) {
    CardBench& bench = CardBench::Get();
    CContext context;
    Recorder r0, r1;
    Watch(context, bench.Reader(0), r0);
    Watch(context, bench.Reader(1), r1);
    r0.WaitFor(1);
    r1.WaitFor(1);
    context.m_oThreadPool.FinishThreads();
    EXPECT_EQ(context.m_oThreadPool.ThreadCount(), 0u);
    size_t c0 = r0.Count(), c1 = r1.Count();
    CContext other;  // its registrations show when the finished ones would have been told
    Recorder w0, w1;
    Watch(other, bench.Reader(0), w0);
    Watch(other, bench.Reader(1), w1);
    w0.WaitFor(1);
    w1.WaitFor(1);
    bench.Insert(0, "iso-t0");
    bench.Insert(1, "iso-t0");
    ASSERT_EQ(w0.WaitFor(2).size(), 2u);
    ASSERT_EQ(w1.WaitFor(2).size(), 2u);
    EXPECT_EQ(r0.Count(), c0);
    EXPECT_EQ(r1.Count(), c1);

    Recorder later;  // the pool still serves new registrations
    Watch(context, bench.Reader(0), later);
    EXPECT_TRUE(Present(later.WaitFor(1).at(0)));
}

// A reader that is not there (unplugged, or not back yet after a restart of the service): told once,
// and watched for until the registration ends. The thread asks again after each pause of half a
// second: four of them pass before the test looks whether it was told again or has ended (a loaded
// machine can only hide a fault here, never make one up).
TEST(CardEvents, AMissingReaderIsToldOnceAndWatchedFor) {
    CContext context;
    Recorder recorder;
    unsigned long ulHandle = Watch(context, "No Such Reader 00 00", recorder);
    ASSERT_EQ(recorder.WaitFor(1).size(), 1u);
    EXPECT_FALSE(recorder.AllResultsZero());
    EXPECT_EQ(recorder.WaitFor(1).at(0), 0u);
    EXPECT_EQ(recorder.WaitFor(2, std::chrono::seconds(2)).size(), 1u) << "told again";
    EXPECT_FALSE(context.m_oThreadPool.HasThreadStopped(ulHandle));
    context.m_oThreadPool.JoinThread(ulHandle);
    EXPECT_EQ(recorder.Count(), 1u);
}

TEST(CardEvents, CallbackMayStopItsOwnRegistration) {
    CardBench& bench = CardBench::Get();
    CContext context;
    Recorder recorder;
    unsigned long ulHandle = 0;
    recorder.onEvent = [&] { context.m_oThreadPool.JoinThread(ulHandle); };
    // The handle is known before the thread starts, so the first callback can use it.
    ASSERT_EQ(context.m_oThreadPool.NewThread(bench.Reader(0), &Recorder::Callback, ulHandle, &recorder).Start(), 0);
    recorder.WaitFor(1);
    EXPECT_TRUE(WaitStopped(context.m_oThreadPool, ulHandle));
    Recorder witness;
    Watch(context, bench.Reader(0), witness);
    witness.WaitFor(1);
    bench.Insert(0, "iso-t0");
    ASSERT_EQ(witness.WaitFor(2).size(), 2u);
    EXPECT_EQ(recorder.Count(), 1u);
}
