// Sessions and login: C_OpenSession, C_CloseSession, C_CloseAllSessions, C_GetSessionInfo,
// C_Login, C_Logout and C_SetPIN.
#include "pkcs11/Cal.h"
#include "pkcs11/P11Log.h"

#include <climits>
#include <unistd.h>

using namespace jurn_p11;

namespace {

// The first free entry of the session table, which grows by ten entries when none is free.
CK_RV p11_get_free_session(CK_SESSION_HANDLE* handle) {
    // The entry found is not reserved here: it counts as free until the caller sets inUse, so both
    // steps must happen under one hold of the module lock.
    std::vector<tSession>& sessions = Module().sessions;
    for (size_t i = 0; i < sessions.size(); i++) {
        if (!sessions[i].inUse) {
            *handle = i + 1;
            return CKR_OK;
        }
    }
    // The handle is the index plus one, which keeps 0 free as the invalid handle. With an empty
    // table, old is 0, the table grows to 10 and the handle is 1; with 10 entries all in use it
    // grows to 20 and the handle is 11.
    size_t old = sessions.size();
    try {
        // Growing may move the entries, so a tSession pointer obtained before this call must not
        // be used after it.
        sessions.resize(old + SESSION_TABLE_STEP);
    } catch (const std::bad_alloc&) {
        p11_log("p11_get_free_session()", "E: unable to allocate memory for session table, %d bytes\n",
                static_cast<int>((old + SESSION_TABLE_STEP) * sizeof(tSession)));
        return CKR_HOST_MEMORY;
    }
    *handle = old + 1;
    return CKR_OK;
}

// Document readers ask for the PIN at signing time themselves: their login verifies nothing.
bool CalledByDocumentReader() {
    // readlink writes no terminating zero. It gets at most 1024 bytes of room, so path[n] below
    // still lies inside the array when the path fills it.
    char path[1025];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    // When the link cannot be read or is empty, the program counts as an ordinary caller and the
    // login goes its normal way.
    if (n <= 0)
        return false;
    path[n] = '\0';
    std::string exe(path);
    // The names are searched in the whole path, case-sensitively, so a directory matches as well:
    // "/opt/Acrobat/bin/x" counts as a document reader.
    for (const char* name : {"acroread", "AcroRd32", "AdobeReader", "Acrobat"}) {
        if (exe.find(name) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

CK_RV C_OpenSession(CK_SLOT_ID slotID, CK_FLAGS flags, CK_VOID_PTR pApplication, CK_NOTIFY Notify,
                    CK_SESSION_HANDLE_PTR phSession) {
    // The guard lives inside the body, so when an exception leaves it the module lock is released
    // before p11_call turns the exception into a result code.
    return p11_call("C_OpenSession()", [&]() -> CK_RV {
        P11LockGuard lock;
        p11_log("C_OpenSession()", "S: C_OpenSession (slot %d)", static_cast<int>(slotID));
        if (phSession == nullptr)
            return CKR_ARGUMENTS_BAD;
        // PKCS #11 requires this flag on each open; it is a leftover from parallel sessions, which
        // no longer exist.
        if ((flags & CKF_SERIAL_SESSION) == 0)
            return CKR_SESSION_PARALLEL_NOT_SUPPORTED;
        tSlot* slot = p11_get_slot(slotID);
        if (slot == nullptr) {
            p11_log("C_OpenSession()", "E: p11_get_slot(%d) returns null", static_cast<int>(slotID));
            return CKR_SLOT_ID_INVALID;
        }
        // PKCS #11 has no read-only state for the security officer, so a read-only session cannot
        // open beside such a login.
        if ((flags & CKF_RW_SESSION) == 0 && slot->login == static_cast<int>(CKU_SO)) {
            p11_log("C_OpenSession()", "E: R/W Session exists");
            return CKR_SESSION_READ_WRITE_SO_EXISTS;
        }
        CK_SESSION_HANDLE handle = 0;
        CK_RV rv = p11_get_free_session(&handle);
        if (rv != CKR_OK) {
            p11_log("C_OpenSession()", "E: p11_get_free_session() returns %d", static_cast<int>(rv));
            return rv;
        }
        // The pointer is fetched after the table has possibly grown. Assigning a fresh tSession
        // clears the entry before it is filled.
        tSession* session = p11_get_session(handle);
        *session = tSession();
        session->inUse = true;
        // Without a card the session opens all the same, but can never be used.
        if (cal_token_usable(cal_update_token(slotID)))
            cal_connect(slotID);
        session->slot = slotID;
        session->flags = flags;
        session->application = pApplication;
        session->notify = Notify;
        session->state = SESSION_USABLE;
        // This count decides when the slot's login ends: both closing functions lower it and log
        // out when it reaches 0.
        slot->sessionCount++;
        *phSession = handle;
        p11_log("C_OpenSession()", "S: Open session (slot %d: hsession = %d )", static_cast<int>(slotID),
                static_cast<int>(handle));
        return CKR_OK;
    });
}

CK_RV C_CloseSession(CK_SESSION_HANDLE hSession) {
    return p11_call("C_CloseSession()", [&]() -> CK_RV {
        P11LockGuard lock;
        p11_log("C_CloseSession()", "S: C_CloseSession (session %d)", static_cast<int>(hSession));
        // Only the handle and inUse are tested, not the card as p11_checked_session would: a
        // session whose card was removed must still be closable.
        tSession* session = p11_get_session(hSession);
        if (session == nullptr || !session->inUse) {
            p11_log("C_CloseSession()", "E: Invalid session handle (%d)", static_cast<int>(hSession));
            return CKR_SESSION_HANDLE_INVALID;
        }
        CK_RV rv = CKR_OK;
        tSlot* slot = p11_get_slot(session->slot);
        if (slot != nullptr) {
            // The count is unsigned: lowering it at 0 would wrap to a huge value, and the logout
            // below would not happen.
            if (slot->sessionCount > 0)
                slot->sessionCount--;
            // The last session of a slot takes its login with it.
            if (slot->sessionCount == 0 && slot->login != LOGIN_NONE) {
                slot->login = LOGIN_NONE;
                cal_logout(session->slot);
            }
            // The result of the disconnect goes to the caller, but the session is freed whatever
            // it is; the handle is invalid afterwards.
            rv = cal_disconnect(session->slot);
        } else {
            p11_log("C_CloseSession()", "W: Invalid slot (%d) for session (%d)", static_cast<int>(session->slot),
                    static_cast<int>(hSession));
        }
        // This comes last because the steps above still read session->slot, which the reset sets
        // back to 0.
        p11_end_operations(session);
        *session = tSession();
        return rv;
    });
}

CK_RV C_CloseAllSessions(CK_SLOT_ID slotID) {
    return p11_call("C_CloseAllSessions()", [&]() -> CK_RV {
        P11LockGuard lock;
        p11_log("C_CloseAllSessions()", "S: C_CloseAllSessions(slot %d)", static_cast<int>(slotID));
        tSlot* slot = p11_get_slot(slotID);
        if (slot == nullptr) {
            p11_log("p11_close_all_sessions()", "E: Invalid slot (%d)", static_cast<int>(slotID));
            return CKR_SLOT_ID_INVALID;
        }
        // Entries are cleared in place and the table keeps its size, so the handles of sessions on
        // other slots stay valid. The loop ends once the slot's count is 0: with two sessions in
        // the first two entries, it stops at the third.
        for (tSession& session : Module().sessions) {
            if (slot->sessionCount == 0)
                break;
            if (!session.inUse || session.slot != slotID)
                continue;
            slot->sessionCount--;
            // The logout comes with the slot's last session, as in C_CloseSession; a slot that had
            // no session skips the loop and the call succeeds.
            if (slot->sessionCount == 0 && slot->login != LOGIN_NONE) {
                cal_logout(slotID);
                slot->login = LOGIN_NONE;
            }
            p11_end_operations(&session);
            session = tSession();
        }
        return CKR_OK;
    });
}

CK_RV C_GetSessionInfo(CK_SESSION_HANDLE hSession, CK_SESSION_INFO_PTR pInfo) {
    return p11_call("C_GetSessionInfo()", [&]() -> CK_RV {
        P11LockGuard lock;
        p11_log("C_GetSessionInfo()", "S: C_GetSessionInfo(session %d)", static_cast<int>(hSession));
        if (pInfo == nullptr)
            return CKR_ARGUMENTS_BAD;
        tSession* session = p11_get_session(hSession);
        // The check asks for the card's present status, so a session opened without a card or
        // whose card went gives CKR_DEVICE_REMOVED here and pInfo stays untouched.
        CK_RV rv = session == nullptr ? CKR_SESSION_HANDLE_INVALID : p11_check_session(session);
        if (rv != CKR_OK) {
            p11_log("C_GetSessionInfo()", "E: Invalid session handle (%d) (%s)", static_cast<int>(hSession),
                    p11_rv_name(rv).c_str());
            return rv;
        }
        tSlot* slot = p11_get_slot(session->slot);
        if (slot == nullptr) {
            p11_log("C_GetSessionInfo()", "E: slot not found for session %d", static_cast<int>(hSession));
            return CKR_SESSION_HANDLE_INVALID;
        }
        pInfo->slotID = session->slot;
        pInfo->flags = session->flags;
        pInfo->ulDeviceError = 0;
        bool rw = (session->flags & CKF_RW_SESSION) != 0;
        // The login is kept per slot, so a login through one session changes the state reported
        // for all sessions of that slot; read-only or read/write comes from the session's own
        // flags.
        if (slot->login == static_cast<int>(CKU_SO)) {
            pInfo->state = CKS_RW_SO_FUNCTIONS;
        } else if (slot->login == static_cast<int>(CKU_USER)) {
            pInfo->state = rw ? CKS_RW_USER_FUNCTIONS : CKS_RO_USER_FUNCTIONS;
        } else {
            // The token needs no login: a session without one may use everything.
            CK_TOKEN_INFO info;
            // On failure info is not read, because rv is tested first: the state becomes a public
            // one and the error is still returned, with pInfo filled.
            rv = cal_get_token_info(session->slot, &info);
            if (rv == CKR_OK && (info.flags & CKF_LOGIN_REQUIRED) == 0)
                pInfo->state = rw ? CKS_RW_USER_FUNCTIONS : CKS_RO_USER_FUNCTIONS;
            else
                pInfo->state = rw ? CKS_RW_PUBLIC_SESSION : CKS_RO_PUBLIC_SESSION;
        }
        return rv;
    });
}

CK_RV C_Login(CK_SESSION_HANDLE hSession, CK_USER_TYPE userType, CK_UTF8CHAR_PTR pPin, CK_ULONG ulPinLen) {
    return p11_call("C_Login()", [&]() -> CK_RV {
        P11LockGuard lock;
        // This comes before the handle is looked at, and slot->login stays LOGIN_NONE: a later
        // C_Logout then finds no login and returns CKR_USER_NOT_LOGGED_IN.
        if (CalledByDocumentReader()) {
            p11_log("C_Login()", "S: Login skipped: the caller is a document reader that logs in by itself");
            return CKR_OK;
        }
        p11_log("C_Login()", "S: Login (session %d)", static_cast<int>(hSession));
        // The token has no security officer PIN: an SO login would only spend a try of the
        // citizen's authentication PIN.
        if (userType != CKU_USER && userType != CKU_CONTEXT_SPECIFIC)
            return CKR_USER_TYPE_INVALID;
        tSession* session = nullptr;
        CK_RV rv = p11_checked_session("C_Login()", hSession, &session);
        if (rv != CKR_OK)
            return rv;
        if (userType == CKU_CONTEXT_SPECIFIC) {
            // Callers log in again before using a key that always asks for authentication. The card
            // layer asks for that key's PIN itself (dialog or PIN pad) when it signs, so nothing is
            // verified here and the given PIN is not kept.
            return session->signActive ? CKR_OK : CKR_OPERATION_NOT_INITIALIZED;
        }
        tSlot* slot = p11_get_slot(session->slot);
        if (slot == nullptr) {
            p11_log("C_Login()", "E: Slot not found for session %d", static_cast<int>(hSession));
            return CKR_SESSION_HANDLE_INVALID;
        }
        // One login serves all sessions of the slot. When it exists already the call succeeds
        // without handing the PIN to the card layer, so no try is spent.
        if (slot->login != LOGIN_NONE)
            return CKR_OK;
        rv = cal_logon(session->slot, ulPinLen, pPin);
        // Recorded only after the card layer accepted the logon, so a failed one leaves the slot
        // logged out. The value is CKU_USER here, since the context-specific case returned above.
        if (rv == CKR_OK)
            slot->login = static_cast<int>(userType);
        return rv;
    });
}

CK_RV C_Logout(CK_SESSION_HANDLE hSession) {
    return p11_call("C_Logout()", [&]() -> CK_RV {
        P11LockGuard lock;
        p11_log("C_Logout()", "S: Logout (session %d)", static_cast<int>(hSession));
        tSession* session = nullptr;
        CK_RV rv = p11_checked_session("C_Logout()", hSession, &session);
        if (rv != CKR_OK)
            return rv;
        tSlot* slot = p11_get_slot(session->slot);
        if (slot == nullptr) {
            p11_log("C_Logout()", "E: Slot not found for session %d", static_cast<int>(hSession));
            return CKR_SESSION_HANDLE_INVALID;
        }
        if (slot->login == LOGIN_NONE)
            return CKR_USER_NOT_LOGGED_IN;
        // Cleared before the card layer is called: even when cal_logout reports an error, the
        // module treats the slot, and with it all its sessions, as logged out.
        slot->login = LOGIN_NONE;
        return cal_logout(session->slot);
    });
}

CK_RV C_SetPIN(CK_SESSION_HANDLE hSession, CK_UTF8CHAR_PTR pOldPin, CK_ULONG ulOldLen, CK_UTF8CHAR_PTR pNewPin,
               CK_ULONG ulNewLen) {
    return p11_call("C_SetPIN()", [&]() -> CK_RV {
        P11LockGuard lock;
        p11_log("C_SetPIN()", "S: C_SetPIN(session %d)", static_cast<int>(hSession));
        tSession* session = nullptr;
        CK_RV rv = p11_checked_session("C_SetPIN()", hSession, &session);
        if (rv != CKR_OK)
            return rv;
        // Neither a login nor the PIN lengths are checked at this level, and slot->login is left
        // as it was; the caller gets the card layer's result unchanged.
        return cal_change_pin(session->slot, pOldPin, ulOldLen, pNewPin, ulNewLen);
    });
}
