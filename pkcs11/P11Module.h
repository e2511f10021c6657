// The module's state, one instance per process: the initialised flag, the card layer and its reader
// snapshot, the slot table (one slot per reader seen at C_Initialize), the session table and the
// module lock that the caller chose in C_Initialize. Every C_ function that touches slots,
// sessions, objects or the card holds the module lock for its whole run (P11Lock). A child made by
// fork() finds the module not initialised, with a state and a lock of its own: it calls
// C_Initialize again, and the parent's state stays the parent's.
#ifndef JURN_PKCS11_P11MODULE_H
#define JURN_PKCS11_P11MODULE_H

#include "pkcs11/Cryptoki.h"

#include "cardlayer/CardLayer.h"
#include "common/Hash.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <new>
#include <mutex>
#include <string>
#include <vector>

namespace jurn_p11 {

const CK_ULONG MAX_SLOTS = 10;
const size_t SESSION_TABLE_STEP = 10;
const size_t OBJECT_TABLE_STEP = 3;
const CK_ULONG MAX_ATTRIBUTE_LEN = 64000;
const CK_ULONG MAX_TEMPLATE_COUNT = 32000;
const int LOGIN_NONE = -1;
// The PIN lengths the token announces.
const CK_ULONG TOKEN_MIN_PIN_LEN = 4;
const CK_ULONG TOKEN_MAX_PIN_LEN = 8;
const int SESSION_USABLE = 2;  // CARD_STILL_PRESENT: every other card status ends a session

// One attribute of an object or of a search template; an attribute without a value is empty.
struct tAttribute {
    CK_ATTRIBUTE_TYPE type = 0;
    std::vector<unsigned char> value;
};
typedef std::vector<tAttribute> tAttributes;

struct tObject {
    bool inUse = false;
    bool loaded = false;  // the attributes that need the certificate file are filled
    tAttributes attributes;
};

struct tSlot {
    std::string name;  // the PC/SC reader name, at most 127 characters
    int login = LOGIN_NONE;
    CK_ULONG sessionCount = 0;
    CK_ULONG connectCount = 0;
    int pendingEvent = 0;          // 0 none, 1 a card came, -1 a card went
    unsigned long cardResets = 0;  // the resets by other programs seen on the slot's card
    std::vector<tObject> objects;  // handle = index + 1
};

struct tFindData {
    tAttributes templ;
    CK_OBJECT_HANDLE next = 1;
};

struct tDigestData {
    bool updateUsed = false;
    std::unique_ptr<Velna::CHash> hash;
    CK_ULONG length = 0;
};

struct tSignData {
    bool updateUsed = false;
    CK_MECHANISM_TYPE mechanism = 0;
    CK_OBJECT_HANDLE key = 0;
    CK_ULONG signatureLength = 0;
    CK_ULONG keyId = 0;
    std::unique_ptr<Velna::CHash> hash;  // hashed mechanisms only
    CK_ULONG hashLength = 0;
    std::vector<unsigned char> gathered;  // CKM_RSA_PKCS: the parts given to C_SignUpdate
};

struct tSession {
    bool inUse = false;
    CK_SLOT_ID slot = 0;
    CK_FLAGS flags = 0;
    void* application = nullptr;
    CK_NOTIFY notify = nullptr;
    int state = SESSION_USABLE;
    bool findActive = false;
    std::unique_ptr<tFindData> find;
    bool digestActive = false;
    std::unique_ptr<tDigestData> digest;
    bool signActive = false;
    std::unique_ptr<tSignData> sign;
};

// The card layer and its reader snapshot. A thread that waits for a card event holds its own
// reference, so both stay valid until it returns, also across C_Finalize. The snapshot's event
// state is guarded by eventMutex: only one thread looks at it at a time.
struct tCardLayerRoot {
    Velna::CCardLayer layer;
    Velna::CReadersInfo readers;
    std::mutex eventMutex;
    std::atomic<bool> closed{false};  // C_Finalize has let go of it
    // Signalled when C_Finalize lets go, and when a waiter is done with the module lock: a wait
    // without any reader to watch sleeps on it, and C_Finalize waits for the reporters on it.
    std::mutex closeMutex;
    std::condition_variable closeSignal;
    int reporters = 0;  // waiters that saw an event and take the module lock again to report it

    void Close() {
        {
            std::lock_guard<std::mutex> guard(closeMutex);
            closed = true;
        }
        closeSignal.notify_all();
    }
    // A waiter that saw an event: false once C_Finalize let go (the module lock may be gone then);
    // otherwise C_Finalize keeps the caller's mutex alive until LeaveReport.
    bool EnterReport() {
        std::lock_guard<std::mutex> guard(closeMutex);
        if (closed)
            return false;
        reporters++;
        return true;
    }
    void LeaveReport() {
        {
            std::lock_guard<std::mutex> guard(closeMutex);
            reporters--;
        }
        closeSignal.notify_all();
    }
    // C_Finalize, after it let go and released the module lock: waits until no waiter still uses it.
    void WaitForReporters() {
        std::unique_lock<std::mutex> guard(closeMutex);
        closeSignal.wait(guard, [this] { return reporters == 0; });
    }
};

struct tModule {
    std::atomic<bool> initialised{false};
    std::shared_ptr<tCardLayerRoot> root;
    tSlot slots[MAX_SLOTS];
    CK_ULONG slotCount = 0;
    std::vector<tSession> sessions;  // handle = index + 1
};

tModule& Module();

// The slot of that ID, or null when the ID is not below the slot count.
tSlot* p11_get_slot(CK_SLOT_ID id);
// The session of that handle, or null when it is out of range.
tSession* p11_get_session(CK_SESSION_HANDLE handle);
// CKR_SESSION_HANDLE_INVALID for a free entry, CKR_DEVICE_REMOVED once its card went (also now).
CK_RV p11_check_session(tSession* session);
// The session of a handle together with p11_check_session's result; a failure is logged for the function.
CK_RV p11_checked_session(const char* function, CK_SESSION_HANDLE handle, tSession** session);
enum class tOperation { Digest, Sign };
// The start of a call that goes on with an operation under way: logs the call ("S:"), then the
// checked session, CKR_OPERATION_NOT_INITIALIZED (logged) unless its operation was initialised.
CK_RV p11_active_session(const char* function, CK_SESSION_HANDLE handle, tOperation operation, tSession** session);
// Ends the search, digest and signature of a session and frees their data.
void p11_end_operations(tSession* session);

// The module lock as C_Initialize chose it: none, the module's own re-entrant mutex, or the
// caller's mutex callbacks. p11_lock returns what it took, and p11_unlock releases exactly that,
// also when C_Finalize changed the choice meanwhile. The choice itself is read and changed under a
// small mutex of its own, so a thread starting a call never sees half of it.
struct tLockHeld {
    int mode = 0;
    void* mutex = nullptr;  // the module's own mutex or the caller's
    CK_LOCKMUTEX lock = nullptr;
    CK_UNLOCKMUTEX unlock = nullptr;
};
tLockHeld p11_lock();
// Takes the same lock again as an earlier p11_lock took (a blocking wait that reports an event).
void p11_relock(const tLockHeld& held);
void p11_unlock(const tLockHeld& held);
// C_Initialize: chooses the lock from the caller's arguments (only when none is chosen yet).
void p11_choose_lock(const CK_C_INITIALIZE_ARGS* args);
// C_Finalize, holding the lock: forgets the choice, releases the lock, waits until no blocking wait
// of the card layer it let go still uses the lock (root, when there was one), destroys the caller's
// mutex.
void p11_free_lock(const tLockHeld& held, const std::shared_ptr<tCardLayerRoot>& root);

// Holds the module lock for a scope; Release lets it go early (C_WaitForSlotEvent).
class P11LockGuard {
public:
    P11LockGuard() : m_held(p11_lock()) {}
    ~P11LockGuard() { Release(); }
    P11LockGuard(const P11LockGuard&) = delete;
    P11LockGuard& operator=(const P11LockGuard&) = delete;
    void Release() {
        if (m_locked) {
            m_locked = false;
            p11_unlock(m_held);
        }
    }
    // What was taken: a blocking wait takes the same lock again to report.
    const tLockHeld& Held() const { return m_held; }

private:
    tLockHeld m_held;
    bool m_locked = true;
};

void p11_log_failure(const char* function, const char* what);

// Runs the body of a C_ function: no exception ever reaches the caller.
template <typename tBody>
CK_RV p11_call(const char* function, tBody body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        p11_log_failure(function, "E: out of memory");
        return CKR_HOST_MEMORY;
    } catch (...) {
        p11_log_failure(function, "E: unknown exception thrown");
        return CKR_GENERAL_ERROR;
    }
}

// Runs the body of C_Digest/C_Sign and their Update and Final calls under the module lock, with the
// session whose operation is under way.
template <typename tBody>
CK_RV p11_operation_call(const char* function, CK_SESSION_HANDLE handle, tOperation operation, tBody body) noexcept {
    return p11_call(function, [&]() -> CK_RV {
        P11LockGuard lock;
        tSession* session = nullptr;
        CK_RV rv = p11_active_session(function, handle, operation, &session);
        return rv != CKR_OK ? rv : body(session);
    });
}

}  // namespace jurn_p11

#endif
