// Card events, a card pulled during a session, another card between two calls, and what the module
// log receives.
#include "P11Fixture.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace p11_test;

namespace {

const char* const CARD = "chip1-vob";
const char* const OTHER_CARD = "chip0-vob";

// How long a test waits for something that happens at once when the module works: only a bound
// that turns a hang into a failure.
const auto HANG = std::chrono::seconds(60);

class EventTest : public P11Test {
protected:
    // Starts a blocking C_WaitForSlotEvent on a thread of its own; its thread ID goes to waiter.
    std::future<std::pair<CK_RV, CK_SLOT_ID>> WaitAsync(std::promise<pid_t>* waiter = nullptr) {
        return std::async(std::launch::async, [this, waiter] {
            if (waiter != nullptr)
                waiter->set_value(static_cast<pid_t>(syscall(SYS_gettid)));
            CK_SLOT_ID slot = 999;
            CK_RV rv = f->C_WaitForSlotEvent(0, &slot, nullptr);
            return std::make_pair(rv, slot);
        });
    }
};

// Mutex callbacks over a mutex of the heap, as callers give them; the test can see which thread
// locks and unlocks, and can hold the thread that locks for C_Finalize.
struct tCallerMutex {
    std::mutex mutex;
    int alive = 0x600D;  // read by every callback: a freed mutex shows up under AddressSanitizer
};
struct tCallerMutexWatch {
    std::mutex guard;
    std::condition_variable changed;
    std::thread::id waiter;
    bool waiterReleased = false;  // the waiter let the lock go for its wait
    bool waiterLocks = false;     // the waiter asks for the lock again
    bool waiterHolds = false;     // and has it
    std::function<void()> onNextLockOfMain;
    std::thread::id main;

    void Reset() {
        std::lock_guard<std::mutex> lock(guard);
        waiter = main = std::thread::id();
        waiterReleased = waiterLocks = waiterHolds = false;
        onNextLockOfMain = nullptr;
    }
};
tCallerMutexWatch g_watch;

CK_RV CreateCallerMutex(CK_VOID_PTR_PTR mutex) {
    *mutex = new tCallerMutex();
    return CKR_OK;
}
CK_RV DestroyCallerMutex(CK_VOID_PTR mutex) {
    delete static_cast<tCallerMutex*>(mutex);
    return CKR_OK;
}
CK_RV LockCallerMutex(CK_VOID_PTR mutex) {
    tCallerMutex* caller = static_cast<tCallerMutex*>(mutex);
    std::function<void()> hold;
    {
        std::lock_guard<std::mutex> guard(g_watch.guard);
        if (std::this_thread::get_id() == g_watch.waiter && g_watch.waiterReleased)
            g_watch.waiterLocks = true;
        if (std::this_thread::get_id() == g_watch.main)
            hold.swap(g_watch.onNextLockOfMain);
    }
    g_watch.changed.notify_all();
    if (caller->alive != 0x600D)
        return CKR_MUTEX_BAD;
    caller->mutex.lock();
    {
        std::lock_guard<std::mutex> guard(g_watch.guard);
        if (std::this_thread::get_id() == g_watch.waiter && g_watch.waiterLocks)
            g_watch.waiterHolds = true;
    }
    g_watch.changed.notify_all();
    if (hold)
        hold();
    return CKR_OK;
}
CK_RV UnlockCallerMutex(CK_VOID_PTR mutex) {
    tCallerMutex* caller = static_cast<tCallerMutex*>(mutex);
    if (caller->alive != 0x600D)
        return CKR_MUTEX_NOT_LOCKED;
    caller->mutex.unlock();
    {
        std::unique_lock<std::mutex> guard(g_watch.guard);
        if (std::this_thread::get_id() == g_watch.waiter)
            g_watch.waiterReleased = true;
        // C_Finalize letting the lock go while the waiter asks for it: the waiter takes it before
        // C_Finalize goes on to destroy the mutex.
        if (std::this_thread::get_id() == g_watch.main && g_watch.waiterLocks)
            g_watch.changed.wait_for(guard, HANG, [] { return g_watch.waiterHolds; });
    }
    g_watch.changed.notify_all();
    return CKR_OK;
}

TEST_F(EventTest, NothingPendingWithoutWaiting) {
    CK_SLOT_ID slot = 0;
    EXPECT_EQ(CKR_NO_EVENT, f->C_WaitForSlotEvent(CKF_DONT_BLOCK, &slot, nullptr));
    EXPECT_EQ(CKR_ARGUMENTS_BAD, f->C_WaitForSlotEvent(CKF_DONT_BLOCK, nullptr, nullptr));
}

TEST_F(EventTest, InsertionWakesABlockingWait) {
    CK_SLOT_ID expected = SlotOf("PinPad B");
    m_usedReaders.push_back("PinPad B");
    auto waiting = WaitAsync();
    // The module lock is free while the wait blocks.
    CK_ULONG count = 0;
    EXPECT_EQ(CKR_OK, f->C_GetSlotList(CK_FALSE, nullptr, &count));
    Bench().Insert("PinPad B", CARD);
    auto result = waiting.get();
    EXPECT_EQ(CKR_OK, result.first);
    EXPECT_EQ(expected, result.second);
}

TEST_F(EventTest, TwoReadersAreReportedOneByOne) {
    CK_SLOT_ID first = SlotOf("Reader A"), second = SlotOf("PinPad B");
    ASSERT_LT(first, second);
    m_usedReaders = {"Reader A", "PinPad B"};
    Bench().Insert("PinPad B", CARD);
    Bench().Insert("Reader A", CARD);
    CK_SLOT_ID slot = 999;
    ASSERT_EQ(CKR_OK, f->C_WaitForSlotEvent(0, &slot, nullptr));
    EXPECT_EQ(first, slot);
    ASSERT_EQ(CKR_OK, f->C_WaitForSlotEvent(CKF_DONT_BLOCK, &slot, nullptr));
    EXPECT_EQ(second, slot);
    EXPECT_EQ(CKR_NO_EVENT, f->C_WaitForSlotEvent(CKF_DONT_BLOCK, &slot, nullptr));
}

// With the module's own mutex: C_Finalize during the wait (the waiter is seen asleep in the card
// layer's wait first) ends it as "not initialised".
TEST_F(EventTest, FinalizeEndsABlockingWait) {
    std::promise<pid_t> waiter;
    std::future<pid_t> waiterId = waiter.get_future();
    auto waiting = WaitAsync(&waiter);
    const pid_t thread = waiterId.get();
    const auto giveUp = std::chrono::steady_clock::now() + HANG;
    bool started = false;
    while (!(started = ThreadPollsTheService(thread)) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    EXPECT_TRUE(started) << "the wait did not start; system call " << SystemCallOf(thread);
    ASSERT_EQ(CKR_OK, f->C_Finalize(nullptr));
    EXPECT_EQ(CKR_CRYPTOKI_NOT_INITIALIZED, waiting.get().first);
}

// With the caller's mutex callbacks: the waiter sees a card arrive while C_Finalize holds the lock,
// and asks for the lock to report it. C_Finalize then destroys the caller's mutex only once the
// waiter is done with it, and the waiter answers "not initialised" (before, it unlocked the freed
// mutex).
TEST_F(EventTest, FinalizeWithCallerMutexWhileAWaitReports) {
    ASSERT_EQ(CKR_OK, f->C_Finalize(nullptr));
    CK_C_INITIALIZE_ARGS callbacks = {
        CreateCallerMutex, DestroyCallerMutex, LockCallerMutex, UnlockCallerMutex, 0, nullptr};
    ASSERT_EQ(CKR_OK, f->C_Initialize(&callbacks));
    m_usedReaders.push_back("PinPad B");
    Bench().Empty("PinPad B");
    {
        std::lock_guard<std::mutex> guard(g_watch.guard);
        g_watch.main = std::this_thread::get_id();
    }
    auto waiting = std::async(std::launch::async, [this] {
        {
            std::lock_guard<std::mutex> guard(g_watch.guard);
            g_watch.waiter = std::this_thread::get_id();
        }
        CK_SLOT_ID slot = 999;
        return f->C_WaitForSlotEvent(0, &slot, nullptr);
    });
    {
        std::unique_lock<std::mutex> guard(g_watch.guard);
        ASSERT_TRUE(g_watch.changed.wait_for(guard, HANG, [] { return g_watch.waiterReleased; }))
            << "the wait did not start";
        // C_Finalize, once it holds the lock: a card arrives, and C_Finalize goes on only when the
        // waiter asks for the lock.
        g_watch.onNextLockOfMain = [this] {
            Bench().Insert("PinPad B", CARD);
            std::unique_lock<std::mutex> held(g_watch.guard);
            g_watch.changed.wait_for(held, HANG, [] { return g_watch.waiterLocks; });
        };
    }
    ASSERT_EQ(CKR_OK, f->C_Finalize(nullptr));
    EXPECT_EQ(CKR_CRYPTOKI_NOT_INITIALIZED, waiting.get());
    {
        std::lock_guard<std::mutex> guard(g_watch.guard);
        EXPECT_TRUE(g_watch.waiterLocks);
    }
    g_watch.Reset();
}

// A card pulled mid-session ends the session for good; a new session on the card back works.
TEST_F(EventTest, CardPulledMidSession) {
    CK_SLOT_ID slot = Insert(CARD);
    CK_SESSION_HANDLE session = Open(slot);
    ASSERT_EQ(CKR_OK, f->C_FindObjectsInit(session, nullptr, 0));
    Bench().Control("Reader A").remove();
    Bench().WaitEmpty("Reader A");
    CK_OBJECT_HANDLE handles[10];
    CK_ULONG count = 0;
    EXPECT_EQ(CKR_DEVICE_REMOVED, f->C_FindObjects(session, handles, 10, &count));
    EXPECT_EQ(CKR_OK, f->C_FindObjectsFinal(session));
    CK_SLOT_ID present[10];
    count = 10;
    ASSERT_EQ(CKR_OK, f->C_GetSlotList(CK_TRUE, present, &count));
    EXPECT_EQ(0u, count);
    Bench().Reinsert("Reader A");
    CK_SESSION_INFO info;
    EXPECT_EQ(CKR_DEVICE_REMOVED, f->C_GetSessionInfo(session, &info));
    EXPECT_EQ(CKR_OK, f->C_CloseSession(session));
    session = Open(slot);
    EXPECT_EQ(8u, Find(session).size());
}

// A card pulled during a card command is reported as gone, never as a blocked PIN.
TEST_F(EventTest, CardPulledDuringLoginAndSignature) {
    CK_SLOT_ID slot = Insert(CARD);
    CK_SESSION_HANDLE session = Open(slot);
    CK_OBJECT_HANDLE key = Object(session, CKO_PRIVATE_KEY, AUTH_ID);
    Bench().Control("Reader A").request("fault 0020 remove");
    unsigned char pin[] = "1234";
    EXPECT_EQ(CKR_DEVICE_REMOVED, f->C_Login(session, CKU_USER, pin, 4));
    Bench().WaitEmpty("Reader A");
    Bench().Reinsert("Reader A");
    session = Open(slot);
    key = Object(session, CKO_PRIVATE_KEY, AUTH_ID);
    Bench().Control("Reader A").request("fault 002A remove");
    AnswerPin(quarn_test::AUTH_PIN);
    tBytes signature;
    EXPECT_EQ(CKR_DEVICE_REMOVED, Sign(session, CKM_SHA256_RSA_PKCS, key, Bytes("data"), &signature));
}

// Another card between two calls: old sessions end, and the slot's objects are the new card's.
TEST_F(EventTest, TokenChangedBetweenCalls) {
    CK_SLOT_ID slot = Insert(CARD);
    CK_SESSION_HANDLE session = Open(slot);
    tBytes before = Attribute(session, Object(session, CKO_CERTIFICATE, AUTH_ID), CKA_VALUE);
    CK_TOKEN_INFO token;
    ASSERT_EQ(CKR_OK, f->C_GetTokenInfo(slot, &token));
    std::string serialBefore(reinterpret_cast<char*>(token.serialNumber), 16);
    Insert(OTHER_CARD);
    CK_ATTRIBUTE value = {CKA_VALUE, nullptr, 0};
    EXPECT_EQ(CKR_DEVICE_REMOVED, f->C_GetAttributeValue(session, 5, &value, 1));
    ASSERT_EQ(CKR_OK, f->C_GetTokenInfo(slot, &token));
    EXPECT_NE(serialBefore, std::string(reinterpret_cast<char*>(token.serialNumber), 16));
    CK_SESSION_HANDLE fresh = Open(slot);
    EXPECT_NE(before, Attribute(fresh, Object(fresh, CKO_CERTIFICATE, AUTH_ID), CKA_VALUE));
}

TEST_F(EventTest, LogReceivesErrorsButNoPin) {
    std::string path = std::string(std::getenv("XDG_DATA_HOME")) + "/.quarn-pkcs11.log";
    CK_SLOT_ID slot = Insert(CARD);
    CK_SESSION_HANDLE session = Open(slot);
    unsigned char pin[] = "1234";
    ASSERT_EQ(CKR_OK, f->C_Login(session, CKU_USER, pin, 4));
    CK_ATTRIBUTE missing = {CKA_MODULUS, nullptr, 0};
    EXPECT_EQ(CKR_ATTRIBUTE_TYPE_INVALID,
              f->C_GetAttributeValue(session, Object(session, CKO_CERTIFICATE, AUTH_ID), &missing, 1));
    std::ifstream in(path);
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, log.find("Attribute type : CKA_MODULUS\nAttribute Value: NULL\n")) << log;
    EXPECT_NE(std::string::npos,
              log.find("| E: p11_get_attribute_value (object=5) returned CKR_ATTRIBUTE_TYPE_INVALID"))
        << log;
    EXPECT_EQ(std::string::npos, log.find("1234")) << log;
    // Each line starts with the process, the thread and the local time, day first.
    const size_t error = log.find("| E: p11_get_attribute_value");
    ASSERT_NE(std::string::npos, error) << log;
    const size_t previousEnd = log.rfind('\n', error);
    const size_t lineStart = previousEnd == std::string::npos ? 0 : previousEnd + 1;
    int pid = 0, day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    long thread = 0;
    EXPECT_EQ(8, std::sscanf(log.c_str() + lineStart, "%d %ld %2d.%2d.%4d %2d:%2d:%2d", &pid, &thread, &day, &month,
                             &year, &hour, &minute, &second))
        << log.substr(lineStart, error - lineStart);
    EXPECT_TRUE(day >= 1 && day <= 31 && month >= 1 && month <= 12 && year >= 2020 && hour <= 23)
        << log.substr(lineStart, error - lineStart);
}

}  // namespace
