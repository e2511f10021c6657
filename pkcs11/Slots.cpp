// Slots and tokens: C_GetSlotList, C_GetSlotInfo, C_GetTokenInfo and C_WaitForSlotEvent.
#include "pkcs11/Cal.h"
#include "pkcs11/P11Log.h"

#include "common/MWException.h"

#include <algorithm>
#include <cstring>

using namespace jurn_p11;

namespace {

// A blocking wait looks at the readers in steps of this length, so that C_Finalize ends it.
const unsigned long EVENT_STEP_MS = 200;

struct tReaderEvents {
    bool changed[MAX_SLOTS] = {};
    bool present[MAX_SLOTS] = {};
};

// One look (or one step of a wait) at every reader of the snapshot; false when nothing changed.
bool CheckEvents(tCardLayerRoot& root, unsigned long timeout, tReaderEvents* events) {
    CK_ULONG count = std::min<CK_ULONG>(root.readers.ReaderCount(), MAX_SLOTS);
    if (!root.readers.CheckReaderEvents(timeout, Velna::ALL_READERS))
        return false;
    for (CK_ULONG i = 0; i < count; i++) {
        events->changed[i] = root.readers.ReaderStateChanged(i);
        events->present[i] = root.readers.CardPresent(i);
    }
    return true;
}

// Under the module lock: the first changed slot is reported, the others wait as pending events.
CK_RV ReportEvents(const tReaderEvents& events, CK_SLOT_ID* slot) {
    tModule& module = Module();
    bool reported = false;
    for (CK_SLOT_ID id = 0; id < module.slotCount; id++) {
        if (!events.changed[id])
            continue;
        if (!reported) {
            *slot = id;
            reported = true;
        } else {
            module.slots[id].pendingEvent = events.present[id] ? 1 : -1;
        }
    }
    return reported ? CKR_OK : CKR_NO_EVENT;
}

// A blocking wait that reports: registered with the card layer root it waited on (RAII).
class tReporter {
public:
    explicit tReporter(const std::shared_ptr<tCardLayerRoot>& root) : m_root(root), m_entered(root->EnterReport()) {}
    ~tReporter() {
        if (m_entered)
            m_root->LeaveReport();
    }
    tReporter(const tReporter&) = delete;
    tReporter& operator=(const tReporter&) = delete;
    bool Entered() const { return m_entered; }

private:
    const std::shared_ptr<tCardLayerRoot>& m_root;
    bool m_entered;
};

// The module lock taken again for a scope, as an earlier call took it.
class tRelocked {
public:
    explicit tRelocked(const tLockHeld& held) : m_held(held) { p11_relock(m_held); }
    ~tRelocked() { p11_unlock(m_held); }
    tRelocked(const tRelocked&) = delete;
    tRelocked& operator=(const tRelocked&) = delete;

private:
    const tLockHeld& m_held;
};

}  // namespace

namespace jurn_p11 {

CK_RV cal_wait_for_slot_event(const std::shared_ptr<tCardLayerRoot>& root, const tLockHeld& lock, bool block,
                              bool* event, CK_SLOT_ID* slot) {
    *event = false;
    if (!root)
        return CKR_NO_EVENT;
    tReaderEvents events;
    try {
        if (block && root->readers.ReaderCount() == 0) {
            // Nothing can happen: sleep until C_Finalize.
            std::unique_lock<std::mutex> guard(root->closeMutex);
            root->closeSignal.wait(guard, [&] { return root->closed.load(); });
            return CKR_CRYPTOKI_NOT_INITIALIZED;
        }
        if (!block) {
            // Another thread waiting on the snapshot: nothing to report without waiting for it.
            std::unique_lock<std::mutex> guard(root->eventMutex, std::try_to_lock);
            if (!guard.owns_lock() || !CheckEvents(*root, 0, &events))
                return CKR_NO_EVENT;
            // Still under the module lock of the caller.
            CK_RV rv = ReportEvents(events, slot);
            *event = rv == CKR_OK;
            return rv;
        }
        bool changed = false;
        while (!changed && !root->closed) {
            std::lock_guard<std::mutex> guard(root->eventMutex);
            changed = CheckEvents(*root, EVENT_STEP_MS, &events);
        }
        p11_log("cal_wait_for_slot_event()", "W: calevent (1) = %d", changed ? 1 : 0);
        if (!changed)
            return CKR_CRYPTOKI_NOT_INITIALIZED;  // C_Finalize let the card layer go
    } catch (const Velna::CMWException& e) {
        cal_map_error("cal_wait_for_slot_event()", e.GetError());
        return CKR_NO_EVENT;
    } catch (...) {
        p11_log("cal_wait_for_slot_event()", "E: unknown exception thrown");
        return CKR_NO_EVENT;
    }
    // The event is reported under the module lock, the one this call took at its start: C_Finalize
    // keeps it alive while this reporter is registered, and no lock is touched once it let go.
    tReporter reporter(root);
    if (!reporter.Entered())
        return CKR_CRYPTOKI_NOT_INITIALIZED;
    tRelocked relocked(lock);
    if (root->closed || Module().root != root)
        return CKR_CRYPTOKI_NOT_INITIALIZED;
    CK_RV rv = ReportEvents(events, slot);
    *event = rv == CKR_OK;
    return rv;
}

}  // namespace jurn_p11

CK_RV C_GetSlotList(CK_BBOOL tokenPresent, CK_SLOT_ID_PTR pSlotList, CK_ULONG_PTR pulCount) {
    return p11_call("C_GetSlotList()", [&]() -> CK_RV {
        if (!Module().initialised) {
            p11_log("C_GetSlotList()", "I: CKR_CRYPTOKI_NOT_INITIALIZED");
            return CKR_CRYPTOKI_NOT_INITIALIZED;
        }
        P11LockGuard lock;
        p11_log("C_GetSlotList()", "S: C_GetSlotList()");
        if (pulCount == nullptr)
            return CKR_ARGUMENTS_BAD;
        tModule& module = Module();
        CK_ULONG found = 0;
        for (CK_SLOT_ID id = 0; id < module.slotCount; id++) {
            if (tokenPresent == CK_TRUE && !cal_token_listed(cal_update_token(id)))
                continue;
            if (pSlotList != nullptr && found < *pulCount)
                pSlotList[found] = id;
            found++;
        }
        CK_RV rv = pSlotList != nullptr && *pulCount < found ? CKR_BUFFER_TOO_SMALL : CKR_OK;
        *pulCount = found;
        return rv;
    });
}

CK_RV C_GetSlotInfo(CK_SLOT_ID slotID, CK_SLOT_INFO_PTR pInfo) {
    return p11_call("C_GetSlotInfo()", [&]() -> CK_RV {
        if (!Module().initialised)
            return CKR_CRYPTOKI_NOT_INITIALIZED;
        P11LockGuard lock;
        p11_log("C_GetSlotInfo()", "S: C_GetSlotInfo(slot %d)", static_cast<int>(slotID));
        if (pInfo == nullptr) {
            p11_log("C_GetSlotInfo()", "E: pInfo = NULL");
            return CKR_ARGUMENTS_BAD;
        }
        tSlot* slot = p11_get_slot(slotID);
        if (slot == nullptr) {
            p11_log("C_GetSlotInfo()", "E: p11_get_slot(%d) returns null", static_cast<int>(slotID));
            return CKR_SLOT_ID_INVALID;
        }
        std::memset(pInfo->slotDescription, ' ', sizeof(pInfo->slotDescription));
        std::memcpy(pInfo->slotDescription, slot->name.data(),
                    std::min(sizeof(pInfo->slotDescription), slot->name.size()));
        std::memset(pInfo->manufacturerID, ' ', sizeof(pInfo->manufacturerID));
        std::memcpy(pInfo->manufacturerID, "_ID_", 4);
        pInfo->flags = CKF_REMOVABLE_DEVICE | CKF_HW_SLOT;
        if (cal_token_listed(cal_update_token(slotID)))
            pInfo->flags |= CKF_TOKEN_PRESENT;
        pInfo->hardwareVersion = {1, 0};
        pInfo->firmwareVersion = {1, 0};
        return CKR_OK;
    });
}

CK_RV C_GetTokenInfo(CK_SLOT_ID slotID, CK_TOKEN_INFO_PTR pInfo) {
    return p11_call("C_GetTokenInfo()", [&]() -> CK_RV {
        if (!Module().initialised)
            return CKR_CRYPTOKI_NOT_INITIALIZED;
        P11LockGuard lock;
        p11_log("C_GetTokenInfo()", "S: C_GetTokenInfo(slot %d)", static_cast<int>(slotID));
        if (pInfo == nullptr) {
            p11_log("C_GetTokenInfo()", "E: pInfo = NULL");
            return CKR_ARGUMENTS_BAD;
        }
        CK_RV rv = cal_get_token_info(slotID, pInfo);
        if (rv != CKR_OK)
            p11_log("C_GetTokenInfo()", "E: p11_get_token_info returns %d", static_cast<int>(rv));
        return rv;
    });
}

CK_RV C_WaitForSlotEvent(CK_FLAGS flags, CK_SLOT_ID_PTR pSlot, CK_VOID_PTR /*pReserved*/) {
    return p11_call("C_WaitForSlotEvent()", [&]() -> CK_RV {
        if (!Module().initialised)
            return CKR_CRYPTOKI_NOT_INITIALIZED;
        if (pSlot == nullptr)
            return CKR_ARGUMENTS_BAD;
        P11LockGuard lock;
        p11_log("C_WaitForSlotEvent()", "S: C_WaitForSlotEvent(flags = 0x%0x)", static_cast<unsigned int>(flags));
        tModule& module = Module();
        if (!module.initialised)
            return CKR_CRYPTOKI_NOT_INITIALIZED;  // C_Finalize ran between the look above and the lock
        for (CK_SLOT_ID id = 0; id < module.slotCount; id++) {
            if (module.slots[id].pendingEvent != 0) {
                module.slots[id].pendingEvent = 0;
                *pSlot = id;
                return CKR_OK;
            }
        }
        bool block = (flags & CKF_DONT_BLOCK) == 0;
        // The wait keeps the card layer it started on, also when C_Finalize lets it go meanwhile.
        std::shared_ptr<tCardLayerRoot> root = module.root;
        if (block)
            lock.Release();
        bool event = false;
        CK_SLOT_ID slot = 0;
        CK_RV rv = cal_wait_for_slot_event(root, lock.Held(), block, &event, &slot);
        if (event)
            *pSlot = slot;
        return rv;
    });
}
