#include "pkcs11/P11Module.h"

#include "pkcs11/Cal.h"
#include "pkcs11/P11Log.h"

#include "common/Mutex.h"
#include "common/ProcessFork.h"

namespace jurn_p11 {

namespace {

enum tLockMode { LOCK_NONE, LOCK_OWN, LOCK_CALLER };

struct tLockState {
    tLockMode mode = LOCK_NONE;
    void* callerMutex = nullptr;
    CK_CREATEMUTEX create = nullptr;
    CK_DESTROYMUTEX destroy = nullptr;
    CK_LOCKMUTEX lock = nullptr;
    CK_UNLOCKMUTEX unlock = nullptr;
};

// Everything of the module that belongs to one process. A child made by fork() starts with a state
// of its own: the parent's sessions, logins, slot objects and card layer (its PC/SC handles, its
// card connections and their transactions) are the parent's, and a lock that a thread of the parent
// held at the fork is never let go in the child. Nothing of the parent's state is used or freed
// there.
struct tProcessState {
    explicit tProcessState(const tProcessState* /*parent*/) {}
    tModule module;
    // The module lock with CKF_OS_LOCKING_OK; never destroyed: a caller thread may still hold it at
    // unload.
    Velna::CMutex ownMutex;
    tLockState lock;
    // Guards lock: a call that starts while C_Finalize or C_Initialize changes the choice.
    std::mutex lockChoiceMutex;
};

Velna::CPerProcess<tProcessState> g_process;

}  // namespace

tModule& Module() { return g_process.Get().module; }

tSlot* p11_get_slot(CK_SLOT_ID id) {
    tModule& module = Module();
    return id < module.slotCount ? &module.slots[id] : nullptr;
}

tSession* p11_get_session(CK_SESSION_HANDLE handle) {
    std::vector<tSession>& sessions = Module().sessions;
    if (handle < 1 || handle > sessions.size())
        return nullptr;
    return &sessions[handle - 1];
}

CK_RV p11_check_session(tSession* session) {
    if (session == nullptr || !session->inUse)
        return CKR_SESSION_HANDLE_INVALID;
    if (session->state != SESSION_USABLE)
        return CKR_DEVICE_REMOVED;
    return cal_update_token(session->slot) == Velna::CARD_STILL_PRESENT ? CKR_OK : CKR_DEVICE_REMOVED;
}

CK_RV p11_checked_session(const char* function, CK_SESSION_HANDLE handle, tSession** session) {
    *session = p11_get_session(handle);
    CK_RV rv = *session == nullptr ? CKR_SESSION_HANDLE_INVALID : p11_check_session(*session);
    if (rv != CKR_OK)
        p11_log(function, "E: Invalid session handle (%d)", static_cast<int>(handle));
    return rv;
}

CK_RV p11_active_session(const char* function, CK_SESSION_HANDLE handle, tOperation operation, tSession** session) {
    p11_log(function, "S: %s", function);
    CK_RV rv = p11_checked_session(function, handle, session);
    if (rv != CKR_OK)
        return rv;
    const bool digest = operation == tOperation::Digest;
    const char* kind = digest ? "digest" : "sign";
    if (!(digest ? (*session)->digestActive : (*session)->signActive)) {
        p11_log(function, "E: Session %d: no %s operation initialized", static_cast<int>(handle), kind);
        return CKR_OPERATION_NOT_INITIALIZED;
    }
    if (digest ? !(*session)->digest : !(*session)->sign) {
        p11_log(function, "E: no %s operation initialized", kind);
        return CKR_OPERATION_NOT_INITIALIZED;
    }
    return CKR_OK;
}

void p11_end_operations(tSession* session) {
    session->findActive = false;
    session->find.reset();
    session->digestActive = false;
    session->digest.reset();
    session->signActive = false;
    session->sign.reset();
}

void p11_log_failure(const char* function, const char* what) {
    try {
        p11_log(function, "%s", what);
    } catch (...) {
        // the log never fails a call
    }
}

tLockHeld p11_lock() {
    tProcessState& process = g_process.Get();
    tLockHeld held;
    {
        std::lock_guard<std::mutex> guard(process.lockChoiceMutex);
        held.mode = process.lock.mode;
        if (process.lock.mode == LOCK_OWN)
            held.mutex = &process.ownMutex;
        if (process.lock.mode == LOCK_CALLER) {
            held.mutex = process.lock.callerMutex;
            held.lock = process.lock.lock;
            held.unlock = process.lock.unlock;
        }
    }
    p11_relock(held);
    return held;
}

void p11_relock(const tLockHeld& held) {
    switch (held.mode) {
    case LOCK_OWN:
        static_cast<Velna::CMutex*>(held.mutex)->Lock();
        break;
    case LOCK_CALLER:
        while (held.lock(held.mutex) != CKR_OK) {
        }
        break;
    default:
        break;
    }
}

void p11_unlock(const tLockHeld& held) {
    switch (held.mode) {
    case LOCK_OWN:
        static_cast<Velna::CMutex*>(held.mutex)->Unlock();
        break;
    case LOCK_CALLER:
        while (held.unlock(held.mutex) != CKR_OK) {
        }
        break;
    default:
        break;
    }
}

void p11_choose_lock(const CK_C_INITIALIZE_ARGS* args) {
    tProcessState& process = g_process.Get();
    std::lock_guard<std::mutex> guard(process.lockChoiceMutex);
    tLockState& chosen = process.lock;
    if (args == nullptr || chosen.mode != LOCK_NONE)
        return;
    chosen = tLockState();
    if (args->flags & CKF_OS_LOCKING_OK) {
        chosen.mode = LOCK_OWN;
        return;
    }
    if (args->CreateMutex == nullptr || args->DestroyMutex == nullptr || args->LockMutex == nullptr ||
        args->UnlockMutex == nullptr)
        return;
    void* mutex = nullptr;
    if (args->CreateMutex(&mutex) != CKR_OK)
        return;
    chosen.mode = LOCK_CALLER;
    chosen.callerMutex = mutex;
    chosen.create = args->CreateMutex;
    chosen.destroy = args->DestroyMutex;
    chosen.lock = args->LockMutex;
    chosen.unlock = args->UnlockMutex;
}

void p11_free_lock(const tLockHeld& held, const std::shared_ptr<tCardLayerRoot>& root) {
    tProcessState& process = g_process.Get();
    tLockState chosen;
    {
        std::lock_guard<std::mutex> guard(process.lockChoiceMutex);
        chosen = process.lock;
        process.lock = tLockState();
    }
    p11_unlock(held);
    // A blocking wait that saw an event before the card layer was let go takes this lock once more
    // to learn that: the caller's mutex lives until it is done with it.
    if (root)
        root->WaitForReporters();
    if (chosen.mode == LOCK_CALLER)
        chosen.destroy(chosen.callerMutex);
    p11_log("C_Finalize()", "I: p11_free_lock()");
}

}  // namespace jurn_p11
