/*
 * Tests starting, stopping and waiting for a CThread, and locking a CMutex directly and through
 * its guard, with real threads and real time. Three small workers cover the ways a run can end: on
 * a stop request, on a flag set by the test, or by an exception.
 */
#include "common/Mutex.h"
#include "common/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace Velna;
using Clock = std::chrono::steady_clock;

namespace {

// Polls the stop flag every pollMs, as the middleware's worker threads do.
class PollingThread : public CThread {
public:
    explicit PollingThread(int pollMs) : m_pollMs(pollMs) {}
    void Run() override {
        m_started = true;
        while (!m_stopRequest)
            SleepMillisecs(m_pollMs);
    }
    bool StopRequested() const { return m_stopRequest; }
    std::atomic<bool> m_started{false};

private:
    int m_pollMs;
};

// Does not look at the stop request, so it plays a worker that fails to react: it runs until the
// test sets m_release.
class ReleasedThread : public CThread {
public:
    void Run() override {
        while (!m_release)
            SleepMillisecs(1);
    }
    std::atomic<bool> m_release{false};
};

class ThrowingThread : public CThread {
public:
    void Run() override { throw std::runtime_error("worker failed"); }
};

long MillisecondsSince(Clock::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

}  // namespace

TEST(Thread, StopEndsAPollingThread) {
    PollingThread t(100);
    EXPECT_FALSE(t.IsRunning());
    ASSERT_EQ(t.Start(), 0);
    EXPECT_TRUE(t.IsRunning());
    // Start can return before Run has been entered. Waiting for the flag makes sure that Stop
    // meets a thread already in its polling loop.
    while (!t.m_started)
        CThread::SleepMillisecs(1);
    auto start = Clock::now();
    t.Stop(10);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_LT(MillisecondsSince(start), 1000);  // one poll of the thread, not a time-out
}

TEST(Thread, WaitTimeoutModes) {
    PollingThread running(5);
    ASSERT_EQ(running.Start(), 0);
    // With 0 as the second argument the call only reports whether the thread has ended, and leaves
    // the stop flag alone.
    EXPECT_FALSE(running.WaitTimeout(0, 0));
    EXPECT_FALSE(running.StopRequested());
    EXPECT_FALSE(running.WaitTimeout(0, 1));  // asks to stop, does not wait
    EXPECT_TRUE(running.StopRequested());
    EXPECT_TRUE(running.WaitTimeout(5, 0));  // returns as soon as the thread has ended
    EXPECT_TRUE(running.WaitTimeout(0, 1));  // finished

    ReleasedThread stubborn;
    ASSERT_EQ(stubborn.Start(), 0);
    auto start = Clock::now();
    // The worker ignores any stop request, so the wait lasts its full second and returns false.
    EXPECT_FALSE(stubborn.WaitTimeout(1, 2));
    EXPECT_GE(MillisecondsSince(start), 1000);
    // Lets Run return, so that the thread can end before its object is destroyed.
    stubborn.m_release = true;
    stubborn.WaitTillStopped(1);
}

TEST(Thread, AnExceptionFromRunEndsOnlyTheThread) {
    ThrowingThread t;
    ASSERT_EQ(t.Start(), 0);
    t.WaitTillStopped(1);
    EXPECT_FALSE(t.IsRunning());
}

TEST(Thread, DestroyingAFinishedThreadObjectDoesNotAbort) {
    // The thread has ended but was never joined: the object must let go of it quietly.
    {
        ReleasedThread t;
        t.m_release = true;
        ASSERT_EQ(t.Start(), 0);
        t.WaitTillStopped(1);
    }
    SUCCEED();
}

TEST(Thread, Ids) {
    EXPECT_GT(CThread::getCurrentPid(), 0);
    unsigned long mine = CThread::getCurrentThreadId();
    unsigned long other = 0;
    // The join comes before the value is read, so a plain variable is enough. Both threads exist
    // while the second id is taken, so the two ids must differ.
    std::thread([&] { other = CThread::getCurrentThreadId(); }).join();
    EXPECT_NE(mine, 0u);
    EXPECT_NE(mine, other);
    EXPECT_EQ(mine, CThread::getCurrentThreadId());
}

TEST(Mutex, IsReentrantAndReleasedForOtherThreads) {
    CMutex mutex;
    mutex.Lock();
    mutex.Lock();
    std::atomic<bool> acquired{false};
    std::thread other([&] {
        mutex.Lock();
        acquired = true;
        mutex.Unlock();
    });
    mutex.Unlock();
    // Gives the other thread time to reach Lock. If it is slower than that, acquired is still
    // false and the check holds anyway.
    CThread::SleepMillisecs(20);
    EXPECT_FALSE(acquired);  // still held once
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(acquired);
}

TEST(Mutex, GuardReleasesWhenAScopeIsLeftByAnException) {
    CMutex mutex;
    try {
        CMutexGuard guard(&mutex);
        throw std::runtime_error("leave the scope");
    } catch (const std::runtime_error&) {
    }
    bool free = false;
    // The check needs a second thread: the mutex is reentrant, so this one could lock it again
    // even if the guard had kept it.
    std::thread([&] {
        mutex.Lock();
        free = true;
        mutex.Unlock();
    }).join();
    EXPECT_TRUE(free);
}
