// A card task's pool thread that ends only as the program ends, after OpenSSL's own clean-up at
// exit, loses nothing. Qt's pool threads are detached: the program's end waits until each has left
// its work, not until it has ended, so the end of one can come after OpenSSL's clean-up, which then
// no longer frees what OpenSSL kept for that thread (LeakSanitizer reports it). Here that order is
// made certain: a thread-specific value made before OpenSSL's own (a constructor before main), whose
// destructor runs first as the thread ends, holds the pool's thread until the program's exit
// handlers have run OpenSSL's clean-up; they then wait until the thread is gone, so that the leak
// check after them sees what it left. (This needs OpenSSL started after that constructor, which the
// libraries loaded with the program do not do: without the tasks' clean-up the case fails.)
#include "GapiBench.h"

#include <QThreadPool>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace gapitest {
namespace {

// Never destroyed: the exit handlers use it after the static destructors may have run.
struct Hold {
    pthread_key_t key;
    std::mutex mutex;
    std::condition_variable changed;
    bool exitHandlersRan = false;
    pid_t heldThread = 0;
};
Hold* g_hold = nullptr;

void HoldUntilTheExitHandlers(void*) {
    std::unique_lock<std::mutex> lock(g_hold->mutex);
    g_hold->changed.wait(lock, [] { return g_hold->exitHandlersRan; });
}

// Registered before OpenSSL registers its clean-up, so it runs after it.
void LetTheHeldThreadEnd() {
    pid_t held = 0;
    {
        std::lock_guard<std::mutex> lock(g_hold->mutex);
        g_hold->exitHandlersRan = true;
        held = g_hold->heldThread;
    }
    g_hold->changed.notify_all();
    if (held == 0)
        return;
    // A detached thread cannot be joined: its entry in /proc goes when it has ended.
    const std::string entry = "/proc/self/task/" + std::to_string(held);
    while (std::filesystem::exists(entry))
        sched_yield();
}

__attribute__((constructor)) void MakeTheHoldKey() {
    g_hold = new Hold;
    pthread_key_create(&g_hold->key, HoldUntilTheExitHandlers);
    std::atexit(LetTheHeldThreadEnd);
}

class CardTaskThreadAtTheEnd : public GapiTest {};

TEST_F(CardTaskThreadAtTheEnd, EndsAfterOpenSslsCleanUpAndLeavesNothingBehind) {
    // One pool thread that never expires: the one held, and the one the card tasks run on.
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    pool->start([] {
        std::lock_guard<std::mutex> lock(g_hold->mutex);
        g_hold->heldThread = static_cast<pid_t>(syscall(SYS_gettid));
        pthread_setspecific(g_hold->key, g_hold);
    });
    ASSERT_TRUE(InsertAndSettle("chip1-vob"));
    // The reading verifies the security object's signature and the card's certificates: OpenSSL's
    // state for the task's thread.
    ASSERT_TRUE(ReadCard());
}

}  // namespace
}  // namespace gapitest
