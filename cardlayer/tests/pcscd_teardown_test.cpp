// The end of a card layer while card-event callbacks run: the event threads end before the readers
// go, and a callback that never returns does not hold the end up for longer than the bounded wait.
#include "CardBench.h"
#include "cardlayer/CardLayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

using namespace Velna;
using namespace cardlayer_test;

namespace {

const auto EVENT_TIMEOUT = std::chrono::seconds(30);

// A one-shot signal between the callback's thread and the test.
class CLatch {
public:
    void Set() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
        m_changed.notify_all();
    }
    bool WaitFor(std::chrono::seconds timeout) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [this] { return m_set; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set = false;
};

struct tUsesReader {
    CReader* reader = nullptr;
    CLatch entered;
    std::atomic<bool> teardownBegun{false};
    std::atomic<bool> done{false};
    std::atomic<unsigned long> reads{0};
};

// On its first call: waits until the card layer's end has begun, then calls into the reader.
void UseReaderDuringTeardown(long, unsigned long, void* pvRef) {
    auto* state = static_cast<tUsesReader*>(pvRef);
    if (state->done.exchange(true))
        return;
    state->entered.Set();
    while (!state->teardownBegun.load())
        std::this_thread::yield();
    // Long enough to overlap the end of the card layer, short against its bounded wait.
    for (int i = 0; i < 5000; i++) {
        const std::string name = state->reader->GetReaderName();
        state->reads += name.size();
    }
}

struct tBlocked {
    std::mutex* held = nullptr;
    CLatch entered;
    CLatch returned;
    std::atomic<bool> done{false};
    std::atomic<pid_t> tid{0};  // the event thread's kernel id
};

// On its first call: waits for a lock that the test holds while it ends the card layer.
void WaitOnTheDestroyersLock(long, unsigned long, void* pvRef) {
    auto* state = static_cast<tBlocked*>(pvRef);
    if (state->done.exchange(true))
        return;
    state->tid = static_cast<pid_t>(syscall(SYS_gettid));
    state->entered.Set();
    { std::lock_guard<std::mutex> lock(*state->held); }
    state->returned.Set();
}

// Whether the thread of that kernel id still runs in this process.
bool ThreadAlive(pid_t tid) { return access(("/proc/self/task/" + std::to_string(tid)).c_str(), F_OK) == 0; }

}  // namespace

TEST(CardLayerEnd, CallbackRunningDuringTheEndStillHasItsReader) {
    CardBench& bench = CardBench::Get();
    auto layer = std::make_unique<CCardLayer>();
    tUsesReader state;
    state.reader = &layer->getReader(bench.Reader(0));
    state.reader->SetEventCallback(&UseReaderDuringTeardown, &state);
    ASSERT_TRUE(state.entered.WaitFor(EVENT_TIMEOUT));  // the first callback comes at once

    state.teardownBegun = true;
    layer.reset();  // (the sanitizer build reports a reader used after it went)
    EXPECT_GT(state.reads.load(), 0UL) << "the callback finished before the readers went";
}

TEST(CardLayerEnd, CallbackWaitingOnTheDestroyersLockDoesNotHoldTheEndUp) {
    CardBench& bench = CardBench::Get();
    std::mutex held;
    std::unique_lock<std::mutex> lock(held);
    tBlocked state;
    state.held = &held;
    auto layer = std::make_unique<CCardLayer>();
    layer->getReader(bench.Reader(0)).SetEventCallback(&WaitOnTheDestroyersLock, &state);
    ASSERT_TRUE(state.entered.WaitFor(EVENT_TIMEOUT));

    auto end = std::async(std::launch::async, [&layer] { layer.reset(); });
    const bool ended = end.wait_for(EVENT_TIMEOUT) == std::future_status::ready;
    lock.unlock();
    EXPECT_TRUE(ended) << "the card layer's end waited for a callback that waits on it";
    end.wait();
    // The callback, let go, finishes once the lock is free; it touches only what the test owns.
    EXPECT_TRUE(state.returned.WaitFor(EVENT_TIMEOUT));
    // Then its thread ends on its own (and releases its PC/SC context).
    const auto deadline = std::chrono::steady_clock::now() + EVENT_TIMEOUT;
    while (ThreadAlive(state.tid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(ThreadAlive(state.tid)) << "the let-go event thread did not end";
}
