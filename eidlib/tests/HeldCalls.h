// What the tests of ending card-event callbacks share: a callback held in its first call (which
// comes at once, with the reader's state) until the test lets it go, an SDK call made on a host
// thread of its own, and the kernel's view of whether a thread sleeps on a lock or a condition (a
// call waiting inside the SDK).
#ifndef JURN_EIDLIB_TESTS_HELDCALLS_H
#define JURN_EIDLIB_TESTS_HELDCALLS_H

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

namespace outside_test {

// How long the test waits for something that happens at once when the SDK works: only a bound that
// turns a hang into a failure. A hang leaves threads inside the SDK that no release can end: the
// program stops there.
const auto HANG = std::chrono::seconds(60);

inline void StopOnHang(bool ended, const char* what) {
    if (ended)
        return;
    std::fprintf(stderr, "hangs: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

inline pid_t ThisThread() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// Whether the thread sleeps on a lock or a condition (the kernel's view of it): asleep, not only
// woken and not yet run again, inside a futex wait.
inline bool SleepsOnALock(pid_t thread) {
    const std::string task = "/proc/self/task/" + std::to_string(thread);
    std::ifstream status(task + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(status)), std::istreambuf_iterator<char>());
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 >= stat.size() || stat[nameEnd + 2] != 'S')
        return false;
    std::ifstream in(task + "/syscall");
    long number = -1;
    return (in >> number) && number == SYS_futex;
}

// Whether the thread waits inside the SDK. An outside program has only the kernel's view (it sleeps
// on a lock, any lock: the log's, the allocator's, the card service's too); a test with the SDK's
// paused copy puts in a judge that also asks whether the SDK said that the thread waits for its own
// lock or for a callback (the wait notice of SdkTestPauses.h).
inline std::function<bool(pid_t)>& WaitsInsideTheSdk() {
    static std::function<bool(pid_t)> judge = SleepsOnALock;
    return judge;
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
    bool Entered() {
        std::lock_guard<std::mutex> lock(mutex);
        return entered;
    }
    bool Returned() {
        std::lock_guard<std::mutex> lock(mutex);
        return returned;
    }
};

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
    bool Done() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_done;
    }
    // Waits until the call has returned or waits inside the SDK (WaitsInsideTheSdk).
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
            if (id != 0 && WaitsInsideTheSdk()(id))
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

}  // namespace outside_test

#endif
