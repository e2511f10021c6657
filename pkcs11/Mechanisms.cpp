// Mechanism list and information, and the digest functions: C_GetMechanismList,
// C_GetMechanismInfo, C_DigestInit, C_Digest, C_DigestUpdate and C_DigestFinal.
#include "pkcs11/Mechanisms.h"

#include "pkcs11/Cal.h"
#include "pkcs11/P11Log.h"

#include "common/MWException.h"

#include <cstring>

namespace jurn_p11 {

using namespace Velna;

namespace {

// Each row gives the mechanism, whether the module hashes for it, the hash algorithm, the digest
// length in bytes and the card layer's signature algorithm. A digest and its RSA variant share
// algorithm and length, so hash_init serves both. CKM_RSA_PKCS signs what the caller supplies: its
// false makes hash_init refuse it, and its algorithm is not used there.
const tMechanism MECHANISMS[] = {
    {CKM_MD5, true, ALGO_MD5, 16, SIGN_MD5_RSA_PKCS},
    {CKM_MD5_RSA_PKCS, true, ALGO_MD5, 16, SIGN_MD5_RSA_PKCS},
    {CKM_SHA_1, true, ALGO_SHA1, 20, SIGN_SHA1_RSA_PKCS},
    {CKM_SHA1_RSA_PKCS, true, ALGO_SHA1, 20, SIGN_SHA1_RSA_PKCS},
    {CKM_RIPEMD160, true, ALGO_RIPEMD160, 20, SIGN_RIPEMD160_RSA_PKCS},
    {CKM_RIPEMD160_RSA_PKCS, true, ALGO_RIPEMD160, 20, SIGN_RIPEMD160_RSA_PKCS},
    {CKM_SHA256, true, ALGO_SHA256, 32, SIGN_SHA256_RSA_PKCS},
    {CKM_SHA256_RSA_PKCS, true, ALGO_SHA256, 32, SIGN_SHA256_RSA_PKCS},
    {CKM_SHA384, true, ALGO_SHA384, 48, SIGN_SHA384_RSA_PKCS},
    {CKM_SHA384_RSA_PKCS, true, ALGO_SHA384, 48, SIGN_SHA384_RSA_PKCS},
    {CKM_SHA512, true, ALGO_SHA512, 64, SIGN_SHA512_RSA_PKCS},
    {CKM_SHA512_RSA_PKCS, true, ALGO_SHA512, 64, SIGN_SHA512_RSA_PKCS},
    {CKM_RSA_PKCS, false, ALGO_SHA256, 0, SIGN_RSA_PKCS},
};

// What C_GetMechanismInfo reports for one mechanism.
struct tMechanismInfo {
    CK_MECHANISM_TYPE type;
    CK_ULONG minKey, maxKey;
    CK_FLAGS flags;
};

// Digests have no key, so their rows carry the digest size in bits: SHA-256 has 32 bytes and shows
// 256. The RSA rows give the range of modulus bits and are marked as done in hardware. A mechanism
// without a row here is answered with CKR_MECHANISM_INVALID.
const tMechanismInfo MECHANISM_INFO[] = {
    {CKM_MD5, 128, 128, CKF_DIGEST},
    {CKM_SHA_1, 160, 160, CKF_DIGEST},
    {CKM_SHA256, 256, 256, CKF_DIGEST},
    {CKM_SHA384, 384, 384, CKF_DIGEST},
    {CKM_SHA512, 512, 512, CKF_DIGEST},
    {CKM_RIPEMD160, 160, 160, CKF_DIGEST},
    {CKM_RSA_PKCS, 2048, 3072, CKF_HW | CKF_SIGN},
    {CKM_MD5_RSA_PKCS, 2048, 3072, CKF_HW | CKF_SIGN},
    {CKM_SHA1_RSA_PKCS, 2048, 3072, CKF_HW | CKF_SIGN},
    {CKM_SHA256_RSA_PKCS, 2048, 3072, CKF_HW | CKF_SIGN},
    {CKM_SHA384_RSA_PKCS, 2048, 3072, CKF_HW | CKF_SIGN},
    {CKM_SHA512_RSA_PKCS, 2048, 3072, CKF_HW | CKF_SIGN},
};

// Digests always; signatures as the card's algorithm flags allow.
const CK_MECHANISM_TYPE DIGESTS[] = {CKM_MD5, CKM_SHA_1, CKM_SHA256, CKM_SHA384, CKM_SHA512, CKM_RIPEMD160};
// Links a bit of the card's algorithm flags to the mechanism announced for it. The order of the
// rows is the order in the list, after the digests.
const struct {
    tSignAlgo flag;
    CK_MECHANISM_TYPE type;
} SIGNATURES[] = {
    {SIGN_RSA_PKCS, CKM_RSA_PKCS},
    {SIGN_MD5_RSA_PKCS, CKM_MD5_RSA_PKCS},
    {SIGN_SHA1_RSA_PKCS, CKM_SHA1_RSA_PKCS},
    {SIGN_SHA256_RSA_PKCS, CKM_SHA256_RSA_PKCS},
    {SIGN_SHA384_RSA_PKCS, CKM_SHA384_RSA_PKCS},
    {SIGN_SHA512_RSA_PKCS, CKM_SHA512_RSA_PKCS},
};

}  // namespace

// The result points into the static table, so it stays valid and is not to be freed. An unknown
// type gives null, which callers have to test.
const tMechanism* p11_find_mechanism(CK_MECHANISM_TYPE type) {
    for (const tMechanism& mechanism : MECHANISMS) {
        if (mechanism.type == type)
            return &mechanism;
    }
    return nullptr;
}

// The hash is started in a local object and handed over only once Init has succeeded. On any
// failure both *hash and *length keep their old values.
CK_RV hash_init(CK_MECHANISM_TYPE type, std::unique_ptr<CHash>* hash, CK_ULONG* length) {
    const tMechanism* mechanism = p11_find_mechanism(type);
    if (mechanism == nullptr || !mechanism->hashed)
        return CKR_MECHANISM_INVALID;
    try {
        auto started = std::make_unique<CHash>();
        started->Init(mechanism->algo);
        *hash = std::move(started);
    } catch (...) {
        return CKR_FUNCTION_FAILED;
    }
    *length = mechanism->hashLength;
    return CKR_OK;
}

// An empty part is a success that does not reach the hash object, and its data pointer may be
// null. A null pointer with a length above zero is refused.
CK_RV hash_update(CHash* hash, const unsigned char* data, CK_ULONG length) {
    if (hash == nullptr || (data == nullptr && length > 0))
        return CKR_FUNCTION_FAILED;
    try {
        if (length > 0)
            hash->Update(CByteArray(data, length));
    } catch (...) {
        return CKR_FUNCTION_FAILED;
    }
    return CKR_OK;
}

// Writes the digest without checking the space, so the caller must have made sure of it, as
// C_Digest and C_DigestFinal do with p11_output_room. Success drops the hash object, so a second
// call fails; after an exception the object is still there.
CK_RV hash_final(std::unique_ptr<CHash>* hash, unsigned char* out, CK_ULONG* length) {
    if (!*hash)
        return CKR_FUNCTION_FAILED;
    try {
        CByteArray digest = (*hash)->GetHash();
        std::memcpy(out, digest.GetBytes(), digest.Size());
        *length = digest.Size();
    } catch (...) {
        return CKR_FUNCTION_FAILED;
    }
    hash->reset();
    return CKR_OK;
}

// Serves the usual pair of calls: one with a null list to learn the count, one to fetch the
// entries. The count is in entries, not bytes, and must not be null, which C_GetMechanismList
// checks beforehand. The list is built anew from the card's flags each time.
CK_RV cal_get_mechanism_list(CK_SLOT_ID id, CK_MECHANISM_TYPE* list, CK_ULONG* count) {
    tSlot* slot = p11_get_slot(id);
    if (slot == nullptr) {
        p11_log("cal_get_mechanism_list()", "E: Invalid slot (%d)", static_cast<int>(id));
        return CKR_SLOT_ID_INVALID;
    }
    if (!cal_token_usable(cal_update_token(id)))
        return CKR_TOKEN_NOT_PRESENT;
    // The six digests are there for every card. One whose flags hold just SIGN_RSA_PKCS and
    // SIGN_SHA256_RSA_PKCS adds two, so the count is 8.
    std::vector<CK_MECHANISM_TYPE> mechanisms(std::begin(DIGESTS), std::end(DIGESTS));
    try {
        tSignAlgo algorithms = cal_reader(*slot).GetSupportedAlgorithms();
        for (const auto& signature : SIGNATURES) {
            if (algorithms & signature.flag)
                mechanisms.push_back(signature.type);
        }
    } catch (const CMWException& e) {
        return cal_map_error("cal_get_mechanism_list()", e.GetError());
    }
    CK_ULONG n = mechanisms.size();
    if (list == nullptr) {
        *count = n;
        return CKR_OK;
    }
    // With room for 5 of 8 entries nothing is copied; the count becomes 8, so the caller knows
    // what to allocate.
    if (*count < n) {
        *count = n;
        return CKR_BUFFER_TOO_SMALL;
    }
    std::copy(mechanisms.begin(), mechanisms.end(), list);
    *count = n;
    return CKR_OK;
}

// Settles the length question before any work is done. With 32 bytes needed, a null output sets
// the length to 32 and returns CKR_OK; room for 20 sets 32 and returns CKR_BUFFER_TOO_SMALL. In
// both cases done is true and the caller must return at once. With room for 64, done is false and
// the length is left alone.
CK_RV p11_output_room(CK_ULONG needed, const unsigned char* output, CK_ULONG* outputLength, bool* done) {
    *done = true;
    if (output == nullptr) {
        *outputLength = needed;
        return CKR_OK;
    }
    if (*outputLength < needed) {
        *outputLength = needed;
        return CKR_BUFFER_TOO_SMALL;
    }
    *done = false;
    return CKR_OK;
}

}  // namespace jurn_p11

using namespace jurn_p11;

namespace {

// Clears the flag and the data together, so that digestActive is not left set without a digest
// behind it. References into session->digest are dead after this call.
void EndDigest(tSession* session) {
    session->digestActive = false;
    session->digest.reset();
}

}  // namespace

CK_RV C_GetMechanismList(CK_SLOT_ID slotID, CK_MECHANISM_TYPE_PTR pMechanismList, CK_ULONG_PTR pulCount) {
    return p11_call("C_GetMechanismList()", [&]() -> CK_RV {
        // Comes before the guard because the lock is chosen in C_Initialize.
        if (!Module().initialised)
            return CKR_CRYPTOKI_NOT_INITIALIZED;
        P11LockGuard lock;
        p11_log("C_GetMechanismList()", "S: C_GetMechanismList(slot %d)", static_cast<int>(slotID));
        if (pulCount == nullptr)
            return CKR_ARGUMENTS_BAD;
        CK_RV rv = cal_get_mechanism_list(slotID, pMechanismList, pulCount);
        if (rv != CKR_OK)
            p11_log("C_GetMechanismList()", "E: cal_get_mechanism_list(slotid=%d) returns %s", static_cast<int>(slotID),
                    p11_rv_name(rv).c_str());
        return rv;
    });
}

// Answers from MECHANISM_INFO alone, without asking the card; the slot number only goes into the
// log.
CK_RV C_GetMechanismInfo(CK_SLOT_ID slotID, CK_MECHANISM_TYPE type, CK_MECHANISM_INFO_PTR pInfo) {
    return p11_call("C_GetMechanismInfo()", [&]() -> CK_RV {
        if (!Module().initialised) {
            p11_log("C_GetMechanismInfo()", "I: leave, CKR_CRYPTOKI_NOT_INITIALIZED");
            return CKR_CRYPTOKI_NOT_INITIALIZED;
        }
        P11LockGuard lock;
        p11_log("C_GetMechanismInfo()", "S: C_GetMechanismInfo(slot %d)", static_cast<int>(slotID));
        if (pInfo == nullptr)
            return CKR_ARGUMENTS_BAD;
        for (const tMechanismInfo& info : MECHANISM_INFO) {
            if (info.type == type) {
                pInfo->ulMinKeySize = info.minKey;
                pInfo->ulMaxKeySize = info.maxKey;
                pInfo->flags = info.flags;
                return CKR_OK;
            }
        }
        p11_log("C_GetMechanismInfo()", "E: p11_get_mechanism_info(slotid=%d) returns %d", static_cast<int>(slotID),
                static_cast<int>(CKR_MECHANISM_INVALID));
        return CKR_MECHANISM_INVALID;
    });
}

// Opens a digest operation on the session, which C_Digest completes in one call, or C_DigestUpdate
// and C_DigestFinal in several.
CK_RV C_DigestInit(CK_SESSION_HANDLE hSession, CK_MECHANISM_PTR pMechanism) {
    return p11_call("C_DigestInit()", [&]() -> CK_RV {
        P11LockGuard lock;
        p11_log("C_DigestInit()", "S: C_DigestInit()");
        tSession* session = nullptr;
        CK_RV rv = p11_checked_session("C_DigestInit()", hSession, &session);
        if (rv != CKR_OK)
            return rv;
        if (pMechanism == nullptr)
            return CKR_ARGUMENTS_BAD;
        // A running digest is not replaced; it has to be finished first.
        if (session->digestActive) {
            p11_log("C_DigestInit()", "W: Session %d: digest operation allready exists", static_cast<int>(hSession));
            return CKR_OPERATION_ACTIVE;
        }
        // Built outside the session and moved in only after hash_init has succeeded, so a failure
        // leaves the session with no digest operation.
        auto digest = std::make_unique<tDigestData>();
        if (hash_init(pMechanism->mechanism, &digest->hash, &digest->length) != CKR_OK) {
            p11_log("C_DigestInit()", "E: could not initialize hash()");
            return CKR_FUNCTION_FAILED;
        }
        session->digest = std::move(digest);
        session->digestActive = true;
        return CKR_OK;
    });
}

CK_RV C_Digest(CK_SESSION_HANDLE hSession, CK_BYTE_PTR pData, CK_ULONG ulDataLen, CK_BYTE_PTR pDigest,
               CK_ULONG_PTR pulDigestLen) {
    return p11_operation_call("C_Digest()", hSession, tOperation::Digest, [&](tSession* session) -> CK_RV {
        tDigestData& digest = *session->digest;
        // Once a part has gone in through C_DigestUpdate, only C_DigestFinal may finish. Hashing
        // pData here would add it to those parts.
        if (digest.updateUsed) {
            p11_log("C_Digest()", "E: C_Digest() cannot be used to finalize C_DigestUpdate()");
            return CKR_FUNCTION_FAILED;
        }
        if (pulDigestLen == nullptr || (pData == nullptr && ulDataLen > 0))
            return CKR_ARGUMENTS_BAD;
        bool done = false;
        // Must come before hash_update. A length query or a short buffer returns with the hash
        // untouched, so the caller can repeat the call with the same data without it being hashed
        // twice.
        CK_RV rv = p11_output_room(digest.length, pDigest, pulDigestLen, &done);
        if (done)
            return rv;
        rv = hash_update(digest.hash.get(), pData, ulDataLen);
        if (rv == CKR_OK)
            rv = hash_final(&digest.hash, pDigest, pulDigestLen);
        if (rv != CKR_OK)
            p11_log("C_Digest()", "E: hash failed()");
        // Reached after success and failure alike: once data has gone into the hash, the operation
        // can't be repeated.
        EndDigest(session);
        return rv;
    });
}

CK_RV C_DigestUpdate(CK_SESSION_HANDLE hSession, CK_BYTE_PTR pPart, CK_ULONG ulPartLen) {
    return p11_operation_call("C_DigestUpdate()", hSession, tOperation::Digest, [&](tSession* session) -> CK_RV {
        if (pPart == nullptr && ulPartLen > 0)
            return CKR_ARGUMENTS_BAD;
        // Set before the hashing and also for an empty part, so any accepted update rules out
        // C_Digest for this operation.
        session->digest->updateUsed = true;
        if (hash_update(session->digest->hash.get(), pPart, ulPartLen) != CKR_OK) {
            p11_log("C_DigestUpdate()", "E: hash_update failed()");
            return CKR_FUNCTION_FAILED;
        }
        return CKR_OK;
    });
}

CK_RV C_DigestFinal(CK_SESSION_HANDLE hSession, CK_BYTE_PTR pDigest, CK_ULONG_PTR pulDigestLen) {
    return p11_operation_call("C_DigestFinal()", hSession, tOperation::Digest, [&](tSession* session) -> CK_RV {
        tDigestData& digest = *session->digest;
        if (pulDigestLen == nullptr)
            return CKR_ARGUMENTS_BAD;
        bool done = false;
        CK_RV rv = p11_output_room(digest.length, pDigest, pulDigestLen, &done);
        // A length query keeps the hash and the operation, so the real call can follow.
        if (done)
            return rv;
        rv = hash_final(&digest.hash, pDigest, pulDigestLen);
        if (rv != CKR_OK)
            p11_log("C_DigestFinal()", "E: hash_final failed()");
        // Ends the operation even when hash_final failed; a new digest then needs C_DigestInit.
        EndDigest(session);
        return rv;
    });
}
