// The module's frame: the function table, C_Initialize and C_Finalize with the caller's choice of
// locking, the library information and the functions that the module does not offer.
#include "pkcs11/Cal.h"
#include "pkcs11/P11Log.h"

#include <cstring>

using namespace jurn_p11;

namespace {

// Pads text with blanks to a Cryptoki field's width, without a terminating zero.
void PadText(unsigned char* field, size_t width, const char* text) {
    // The blanks go in first, so whatever the text does not cover is already padded. The 27
    // characters of the manufacturer's name leave 5 blanks in its 32-byte field; a longer text is
    // cut at the width.
    std::memset(field, ' ', width);
    std::memcpy(field, text, std::min(width, std::strlen(text)));
}

// Cryptoki allows either no mutex callbacks or all four of them.
bool PartialCallbacks(const CK_C_INITIALIZE_ARGS* args) {
    // Each comparison counts as 0 or 1, so the sum is the number of callbacks given. Three of four
    // gives 3 and is refused, while 0 and 4 pass.
    int given = (args->CreateMutex != nullptr) + (args->DestroyMutex != nullptr) + (args->LockMutex != nullptr) +
                (args->UnlockMutex != nullptr);
    return given != 0 && given != 4;
}

}  // namespace

// Brings the module from unloaded to ready in a fixed order: logging, the check for a repeated
// call, the check of the arguments, the choice of the lock and then the card layer. Both refusals
// come before the first change to the module's state, so a refused call leaves it as it was.
CK_RV C_Initialize(CK_VOID_PTR pInitArgs) {
    return p11_call("C_Initialize()", [&]() -> CK_RV {
        p11_log_setup();
        p11_log("C_Initialize()", "I: enter pReserved = %p", pInitArgs);
        tModule& module = Module();
        // Tested without the lock, because the lock is chosen only further down, from the
        // arguments of the first successful call.
        if (module.initialised) {
            p11_log("C_Initialize()", "I: Module is already initialized in this process");
            return CKR_CRYPTOKI_ALREADY_INITIALIZED;
        }
        // A null pointer is allowed and skips the callback check; p11_choose_lock is then given
        // null as well.
        const CK_C_INITIALIZE_ARGS* args = static_cast<const CK_C_INITIALIZE_ARGS*>(pInitArgs);
        if (args != nullptr && PartialCallbacks(args)) {
            p11_log("C_Initialize()", "E: some but not all mutex callbacks given");
            return CKR_ARGUMENTS_BAD;
        }
        module.initialised = true;
        // Must come before the guard on the next line, which needs the lock chosen here. The card
        // layer is then started with the lock held.
        p11_choose_lock(args);
        P11LockGuard lock;
        // The result is only logged. The caller gets CKR_OK even when the card layer could not be
        // started.
        CK_RV rv = cal_init();  // without a card layer the module simply has no slots
        p11_log("C_Initialize()", "S: Initialize this PKCS11 Module");
        p11_log("C_Initialize()", "S: =============================");
        p11_log("C_Initialize()", "I: leave, ret = %i", static_cast<int>(rv));
        return CKR_OK;
    });
}

// Undoes C_Initialize in reverse: the card layer is closed first, then the module is marked as not
// initialised, and the lock goes last. After a successful call C_Initialize can be called again,
// since its flag test passes once more.
CK_RV C_Finalize(CK_VOID_PTR pReserved) {
    return p11_call("C_Finalize()", [&]() -> CK_RV {
        p11_log("C_Finalize()", "I: enter");
        tModule& module = Module();
        if (!module.initialised) {
            p11_log("C_Finalize()", "I: leave, CKR_CRYPTOKI_NOT_INITIALIZED");
            return CKR_CRYPTOKI_NOT_INITIALIZED;
        }
        // Taken by hand and not with P11LockGuard, because the successful path does not unlock but
        // gives the held lock to p11_free_lock. Each return after this line therefore has to
        // release or free it itself.
        tLockHeld held = p11_lock();
        p11_log("C_Finalize()", "S: C_Finalize()");
        // A refused call only unlocks; the module stays initialised and its card layer open.
        if (pReserved != nullptr) {
            p11_unlock(held);
            return CKR_ARGUMENTS_BAD;
        }
        // Kept until the lock is gone: a blocking wait on it may still be about to report.
        std::shared_ptr<tCardLayerRoot> root = module.root;
        // Runs while the lock is still held. The local root above was copied before this call, so
        // the object it shares lives on at least until this function body returns.
        cal_close();
        module.initialised = false;
        p11_free_lock(held, root);
        p11_log("C_Finalize()", "I: leave, ret = %i", 0);
        return CKR_OK;
    });
}

// Fills the structure from constants alone, so it takes no lock and does not look at the module's
// state.
CK_RV C_GetInfo(CK_INFO_PTR pInfo) {
    p11_log("C_GetInfo()", "S: C_GetInfo()");
    if (pInfo == nullptr)
        return CKR_ARGUMENTS_BAD;
    // The same Cryptoki version as at the head of g_functionList; the two have to be changed
    // together.
    pInfo->cryptokiVersion = {2, 11};
    PadText(pInfo->manufacturerID, sizeof(pInfo->manufacturerID), "HOXAN - Governo de Torlanda");
    pInfo->flags = 0;
    PadText(pInfo->libraryDescription, sizeof(pInfo->libraryDescription), "Torlanda eID PKCS#11 interface");
    pInfo->libraryVersion = {1, 0};
    return CKR_OK;
}

// Defines a whole function that logs one line and refuses. The parameter list is passed in its own
// parentheses, so its commas do not split the macro arguments. The parameters stay unnamed because
// nothing reads them.
#define P11_NOT_SUPPORTED(name, args, line) \
    CK_RV name args {                       \
        p11_log(#name "()", line);          \
        return CKR_FUNCTION_NOT_SUPPORTED;  \
    }
// The name is turned into a string and joined with its neighbours, so C_Encrypt logs "S:
// C_Encrypt(): nop". P11_PLAIN differs only in leaving out the nop.
#define P11_NOP(name, args) P11_NOT_SUPPORTED(name, args, "S: " #name "(): nop")
#define P11_PLAIN(name, args) P11_NOT_SUPPORTED(name, args, "S: " #name "()")

// Written out, like the three functions after it, because the log line shows an argument, which
// the macros can't do.
CK_RV C_InitToken(CK_SLOT_ID slotID, CK_UTF8CHAR_PTR, CK_ULONG, CK_UTF8CHAR_PTR) {
    p11_log("C_InitToken()", "I: CKR_FUNCTION_NOT_SUPPORTED");
    p11_log("C_InitToken()", "S: C_InitToken(slot %d)", static_cast<int>(slotID));
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_InitPIN(CK_SESSION_HANDLE hSession, CK_UTF8CHAR_PTR, CK_ULONG) {
    p11_log("C_InitPIN()", "S: C_InitPIN (session %d)", static_cast<int>(hSession));
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_GetOperationState(CK_SESSION_HANDLE hSession, CK_BYTE_PTR, CK_ULONG_PTR) {
    p11_log("C_GetOperationState()", "S: C_GetOperationState(sesssion %d)", static_cast<int>(hSession));
    return CKR_FUNCTION_NOT_SUPPORTED;
}
CK_RV C_SetOperationState(CK_SESSION_HANDLE hSession, CK_BYTE_PTR, CK_ULONG, CK_OBJECT_HANDLE, CK_OBJECT_HANDLE) {
    p11_log("C_SetOperationState()", "S: C_SetOperationState(session %d)", static_cast<int>(hSession));
    return CKR_FUNCTION_NOT_SUPPORTED;
}

// Each parameter list must match the declaration in the Cryptoki header, which also gives the
// function its C linkage and its visibility outside the library.
P11_NOP(C_CreateObject, (CK_SESSION_HANDLE, CK_ATTRIBUTE_PTR, CK_ULONG, CK_OBJECT_HANDLE_PTR))
P11_NOP(C_CopyObject, (CK_SESSION_HANDLE, CK_OBJECT_HANDLE, CK_ATTRIBUTE_PTR, CK_ULONG, CK_OBJECT_HANDLE_PTR))
P11_NOP(C_DestroyObject, (CK_SESSION_HANDLE, CK_OBJECT_HANDLE))
P11_NOP(C_GetObjectSize, (CK_SESSION_HANDLE, CK_OBJECT_HANDLE, CK_ULONG_PTR))
P11_NOP(C_SetAttributeValue, (CK_SESSION_HANDLE, CK_OBJECT_HANDLE, CK_ATTRIBUTE_PTR, CK_ULONG))
P11_NOP(C_EncryptInit, (CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_OBJECT_HANDLE))
P11_NOP(C_Encrypt, (CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR))
P11_NOP(C_EncryptUpdate, (CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR))
P11_NOP(C_EncryptFinal, (CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG_PTR))
P11_NOP(C_DecryptInit, (CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_OBJECT_HANDLE))
P11_NOP(C_Decrypt, (CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR))
P11_NOP(C_DecryptUpdate, (CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR))
P11_NOP(C_DecryptFinal, (CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG_PTR))
P11_NOP(C_DigestKey, (CK_SESSION_HANDLE, CK_OBJECT_HANDLE))
P11_NOP(C_SignRecoverInit, (CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_OBJECT_HANDLE))
P11_NOP(C_SignRecover, (CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR))
P11_NOP(C_VerifyInit, (CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_OBJECT_HANDLE))
P11_NOP(C_Verify, (CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG))
P11_NOP(C_VerifyUpdate, (CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG))
P11_NOP(C_VerifyFinal, (CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG))
P11_NOP(C_VerifyRecoverInit, (CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_OBJECT_HANDLE))
P11_NOP(C_VerifyRecover, (CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR))
P11_NOP(C_DigestEncryptUpdate, (CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR))
P11_NOP(C_DecryptDigestUpdate, (CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR))
P11_NOP(C_SignEncryptUpdate, (CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR))
P11_NOP(C_DecryptVerifyUpdate, (CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_BYTE_PTR, CK_ULONG_PTR))
P11_NOP(C_GenerateKey, (CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_ATTRIBUTE_PTR, CK_ULONG, CK_OBJECT_HANDLE_PTR))
P11_NOP(C_GenerateKeyPair, (CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_ATTRIBUTE_PTR, CK_ULONG, CK_ATTRIBUTE_PTR, CK_ULONG,
                            CK_OBJECT_HANDLE_PTR, CK_OBJECT_HANDLE_PTR))
P11_PLAIN(C_WrapKey,
          (CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_OBJECT_HANDLE, CK_OBJECT_HANDLE, CK_BYTE_PTR, CK_ULONG_PTR))
P11_PLAIN(C_UnwrapKey, (CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_OBJECT_HANDLE, CK_BYTE_PTR, CK_ULONG, CK_ATTRIBUTE_PTR,
                        CK_ULONG, CK_OBJECT_HANDLE_PTR))
P11_PLAIN(C_DeriveKey,
          (CK_SESSION_HANDLE, CK_MECHANISM_PTR, CK_OBJECT_HANDLE, CK_ATTRIBUTE_PTR, CK_ULONG, CK_OBJECT_HANDLE_PTR))
P11_PLAIN(C_SeedRandom, (CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG))
P11_PLAIN(C_GenerateRandom, (CK_SESSION_HANDLE, CK_BYTE_PTR, CK_ULONG))
P11_PLAIN(C_GetFunctionStatus, (CK_SESSION_HANDLE))
P11_PLAIN(C_CancelFunction, (CK_SESSION_HANDLE))

namespace {

// Filled by position, so the order must be that of CK_FUNCTION_LIST. The compiler does not catch
// every swap: C_Encrypt and C_Decrypt have the same type, and exchanging them would still build.
// Functions that the module does not offer are entered too, so a caller finds a callable pointer
// in every place and gets CKR_FUNCTION_NOT_SUPPORTED from it.
CK_FUNCTION_LIST g_functionList = {
    {2, 11},
    C_Initialize,
    C_Finalize,
    C_GetInfo,
    C_GetFunctionList,
    C_GetSlotList,
    C_GetSlotInfo,
    C_GetTokenInfo,
    C_GetMechanismList,
    C_GetMechanismInfo,
    C_InitToken,
    C_InitPIN,
    C_SetPIN,
    C_OpenSession,
    C_CloseSession,
    C_CloseAllSessions,
    C_GetSessionInfo,
    C_GetOperationState,
    C_SetOperationState,
    C_Login,
    C_Logout,
    C_CreateObject,
    C_CopyObject,
    C_DestroyObject,
    C_GetObjectSize,
    C_GetAttributeValue,
    C_SetAttributeValue,
    C_FindObjectsInit,
    C_FindObjects,
    C_FindObjectsFinal,
    C_EncryptInit,
    C_Encrypt,
    C_EncryptUpdate,
    C_EncryptFinal,
    C_DecryptInit,
    C_Decrypt,
    C_DecryptUpdate,
    C_DecryptFinal,
    C_DigestInit,
    C_Digest,
    C_DigestUpdate,
    C_DigestKey,
    C_DigestFinal,
    C_SignInit,
    C_Sign,
    C_SignUpdate,
    C_SignFinal,
    C_SignRecoverInit,
    C_SignRecover,
    C_VerifyInit,
    C_Verify,
    C_VerifyUpdate,
    C_VerifyFinal,
    C_VerifyRecoverInit,
    C_VerifyRecover,
    C_DigestEncryptUpdate,
    C_DecryptDigestUpdate,
    C_SignEncryptUpdate,
    C_DecryptVerifyUpdate,
    C_GenerateKey,
    C_GenerateKeyPair,
    C_WrapKey,
    C_UnwrapKey,
    C_DeriveKey,
    C_SeedRandom,
    C_GenerateRandom,
    C_GetFunctionStatus,
    C_CancelFunction,
    C_WaitForSlotEvent,
};

}  // namespace

// Usable before C_Initialize, as a caller needs the table to reach the other functions. The table
// is static: the caller gets a pointer to the module's own copy and must not free it.
CK_RV C_GetFunctionList(CK_FUNCTION_LIST_PTR_PTR ppFunctionList) {
    if (ppFunctionList == nullptr) {
        p11_log("C_GetFunctionList()", "I: leave, CKR_ARGUMENTS_BAD");
        return CKR_ARGUMENTS_BAD;
    }
    *ppFunctionList = &g_functionList;
    p11_log("C_GetFunctionList()", "I: leave, CKR_OK");
    return CKR_OK;
}
