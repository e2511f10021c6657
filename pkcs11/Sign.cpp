// Signatures made by the card: C_SignInit, C_Sign, C_SignUpdate, C_SignFinal and cal_sign.
#include "pkcs11/Cal.h"
#include "pkcs11/Mechanisms.h"
#include "pkcs11/Objects.h"
#include "pkcs11/P11Log.h"

#include "common/MWException.h"

#include <cstring>

namespace jurn_p11 {

using namespace Velna;

namespace {

// The DigestInfo of a SHA-256 hash without the hash itself.
const unsigned char SHA256_DIGEST_INFO_PREFIX[] = {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                                   0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};
// The 19 prefix bytes and the 32 bytes of the hash make 51, the one input length that cal_sign
// treats as a possible DigestInfo.
const CK_ULONG SHA256_DIGEST_INFO_LEN = sizeof(SHA256_DIGEST_INFO_PREFIX) + 32;
// PKCS #1 v1.5 puts at least this many bytes of padding around the data within the signature
// length.
const CK_ULONG PKCS1_PADDING_MIN = 11;

}  // namespace

// Signs data with the card in the slot. For a hashing mechanism data is the finished digest; for
// CKM_RSA_PKCS it is the caller's own input, which is checked here before the card is used. On
// entry *signatureLength is the room in the buffer, on success the length written.
CK_RV cal_sign(CK_SLOT_ID id, const tSignData& sign, const unsigned char* data, CK_ULONG length,
               unsigned char* signature, CK_ULONG* signatureLength) {
    tSlot* slot = p11_get_slot(id);
    if (slot == nullptr) {
        p11_log("cal_sign()", "E: Invalid slot (%d)", static_cast<int>(id));
        return CKR_SLOT_ID_INVALID;
    }
    // A null buffer is a length query, answered from the sign data without using the card.
    if (signature == nullptr) {
        *signatureLength = sign.signatureLength;
        return CKR_OK;
    }
    const tMechanism* mechanism = p11_find_mechanism(sign.mechanism);
    if (mechanism == nullptr)
        return CKR_MECHANISM_INVALID;
    tSignAlgo algo = mechanism->signAlgo;
    CByteArray input(data, length);
    // The raw mechanism alone needs these checks; a digest made by C_Sign or C_SignFinal goes to
    // the card with the algorithm from the mechanism table.
    if (sign.mechanism == CKM_RSA_PKCS) {
        // With a 2048-bit key, 245 bytes give 245 + 11 = 256 and pass, while 246 give 257 and are
        // refused.
        if (length + PKCS1_PADDING_MIN > sign.signatureLength)
            return CKR_DATA_LEN_RANGE;
        if (length == SHA256_DIGEST_INFO_LEN) {
            // A SHA-256 DigestInfo: the card gets the bare hash. Anything else of this length is
            // refused rather than signed as something it is not.
            if (std::memcmp(data, SHA256_DIGEST_INFO_PREFIX, sizeof(SHA256_DIGEST_INFO_PREFIX)) != 0)
                return CKR_DATA_INVALID;
            // The algorithm changes together with the input, so that the card is told that the 32
            // bytes are a SHA-256 hash.
            input = CByteArray(data + sizeof(SHA256_DIGEST_INFO_PREFIX), 32);
            algo = SIGN_SHA256_RSA_PKCS;
        }
    }
    try {
        CReader& reader = cal_reader(*slot);
        tPrivKey key = reader.GetPrivKeyByID(sign.keyId);
        if (!key.bValid)
            return CKR_KEY_HANDLE_INVALID;
        CByteArray result = reader.Sign(key, algo, input);
        // The room is compared with the real result rather than the expected length, so a short
        // buffer is never written to and the caller learns the size needed.
        if (result.Size() > *signatureLength) {
            *signatureLength = result.Size();
            return CKR_BUFFER_TOO_SMALL;
        }
        if (result.Size() > 0)
            std::memcpy(signature, result.GetBytes(), result.Size());
        *signatureLength = result.Size();
    } catch (const CMWException& e) {
        // Exceptions from the reader end here as return codes: a CMWException is mapped by its
        // error code, anything else becomes CKR_FUNCTION_FAILED.
        return cal_map_error("cal_sign()", e.GetError());
    } catch (...) {
        p11_log("cal_sign()", "E: unknown exception thrown");
        return CKR_FUNCTION_FAILED;
    }
    return CKR_OK;
}

}  // namespace jurn_p11

using namespace jurn_p11;

namespace {

// Clears the flag and the sign data together, so that the session can take a new C_SignInit. A
// reference to *session->sign, as C_Sign and C_SignFinal hold, must not be used afterwards.
void EndSign(tSession* session) {
    session->signActive = false;
    session->sign.reset();
}

// The key checks of C_SignInit, in order.
CK_RV CheckKey(tSlot* slot, CK_OBJECT_HANDLE handle, CK_ULONG* bits, CK_ULONG* id) {
    tObject* key = p11_get_slot_object(slot, handle);
    if (key == nullptr || !key->inUse) {
        p11_log("C_SignInit()", "E: invalid key handle");
        return CKR_KEY_HANDLE_INVALID;
    }
    CK_ULONG value = 0;
    // A missing attribute is refused like a wrong value.
    if (!p11_get_ulong(key->attributes, CKA_KEY_TYPE, &value) || value != CKK_RSA) {
        p11_log("C_SignInit()", "E: Wrong keytype");
        return CKR_KEY_TYPE_INCONSISTENT;
    }
    if (!p11_get_ulong(key->attributes, CKA_CLASS, &value) || value != CKO_PRIVATE_KEY) {
        p11_log("C_SignInit()", "E: Key is not CKO_PRIVATE_KEY");
        return CKR_KEY_FUNCTION_NOT_PERMITTED;
    }
    const tAttribute* canSign = p11_find_attribute(key->attributes, CKA_SIGN);
    // The attribute must exist, be one byte long and hold CK_TRUE, so a key that says nothing
    // about signing is refused.
    if (canSign == nullptr || canSign->value.size() != 1 || canSign->value[0] != CK_TRUE) {
        p11_log("C_SignInit()", "E: Key cannot be used for signing");
        return CKR_KEY_FUNCTION_NOT_PERMITTED;
    }
    // C_SignInit derives the signature length from these bits, so a key without them cannot be
    // used.
    if (!p11_get_ulong(key->attributes, CKA_MODULUS_BITS, bits)) {
        p11_log("C_SignInit()", "E: Lengh not defined for modulus bits for private key");
        return CKR_FUNCTION_FAILED;
    }
    // This number becomes sign->keyId, by which cal_sign looks the key up on the card; the object
    // handle plays no part there.
    if (!p11_get_ulong(key->attributes, CKA_ID, id)) {
        p11_log("C_SignInit()", "E: ID missing for key");
        return CKR_FUNCTION_FAILED;
    }
    return CKR_OK;
}

// Signs the data to sign of a finished operation (the gathered data or the hash) on the card.
CK_RV SignOnCard(const char* function, tSession* session, const unsigned char* data, CK_ULONG length,
                 CK_BYTE_PTR signature, CK_ULONG_PTR signatureLength) {
    // Reads *session->sign, so the callers may run EndSign only after this returns.
    CK_RV rv = cal_sign(session->slot, *session->sign, data, length, signature, signatureLength);
    if (rv != CKR_OK)
        p11_log(function, "E: cal_sign() returned %s", p11_rv_name(rv).c_str());
    return rv;
}

}  // namespace

CK_RV C_SignInit(CK_SESSION_HANDLE hSession, CK_MECHANISM_PTR pMechanism, CK_OBJECT_HANDLE hKey) {
    return p11_call("C_SignInit()", [&]() -> CK_RV {
        P11LockGuard lock;
        // The pointer is tested here as well because this line runs before the argument check
        // below.
        p11_log("C_SignInit()", "S: C_SignInit() called with mechanism %d",
                pMechanism != nullptr ? static_cast<int>(pMechanism->mechanism) : -1);
        tSession* session = nullptr;
        CK_RV rv = p11_checked_session("C_SignInit()", hSession, &session);
        if (rv != CKR_OK)
            return rv;
        if (pMechanism == nullptr)
            return CKR_ARGUMENTS_BAD;
        // A second C_SignInit leaves the running operation and its data as they are.
        if (session->signActive) {
            p11_log("C_SignInit()", "W: Session %d: sign operation allready exists", static_cast<int>(hSession));
            return CKR_OPERATION_ACTIVE;
        }
        tSlot* slot = p11_get_slot(session->slot);
        if (slot == nullptr) {
            p11_log("C_SignInit()", "E: Slot not found for session %d", static_cast<int>(hSession));
            return CKR_SESSION_HANDLE_INVALID;
        }
        CK_MECHANISM_TYPE type = pMechanism->mechanism;
        bool hashed = type == CKM_MD5_RSA_PKCS || type == CKM_SHA1_RSA_PKCS || type == CKM_RIPEMD160_RSA_PKCS ||
                      type == CKM_SHA256_RSA_PKCS || type == CKM_SHA384_RSA_PKCS || type == CKM_SHA512_RSA_PKCS;
        if (type != CKM_RSA_PKCS && !hashed)
            return CKR_MECHANISM_INVALID;
        CK_ULONG bits = 0, id = 0;
        if ((rv = CheckKey(slot, hKey, &bits, &id)) != CKR_OK)
            return rv;
        // The sign data is built aside and moved into the session as the last step, so a failure
        // on the way leaves the session without a half-made operation.
        auto sign = std::make_unique<tSignData>();
        sign->mechanism = type;
        sign->key = hKey;
        // Rounds up to whole bytes: 2048 bits give 2055 / 8 = 256, and 2047 bits also give 256,
        // where plain division would give 255.
        sign->signatureLength = (bits + 7) / 8;
        sign->keyId = id;
        // The hash is set up for the hashing mechanisms alone. Later calls choose their path by
        // whether sign->hash is set: they feed it, or they take the raw bytes.
        if (hashed && hash_init(type, &sign->hash, &sign->hashLength) != CKR_OK) {
            p11_log("C_SignInit()", "E: could not initialize hash()");
            return CKR_FUNCTION_FAILED;
        }
        session->sign = std::move(sign);
        session->signActive = true;
        return CKR_OK;
    });
}

CK_RV C_Sign(CK_SESSION_HANDLE hSession, CK_BYTE_PTR pData, CK_ULONG ulDataLen, CK_BYTE_PTR pSignature,
             CK_ULONG_PTR pulSignatureLen) {
    return p11_operation_call("C_Sign()", hSession, tOperation::Sign, [&](tSession* session) -> CK_RV {
        tSignData& sign = *session->sign;
        // Parts given to C_SignUpdate are finished by C_SignFinal. This return leaves the
        // operation active, so that call can still follow.
        if (sign.updateUsed) {
            p11_log("C_Sign()", "E: C_Sign() cannot be used to finalize a C_SignUpdate() function");
            return CKR_FUNCTION_FAILED;
        }
        if (pulSignatureLen == nullptr || (pData == nullptr && ulDataLen > 0))
            return CKR_ARGUMENTS_BAD;
        bool done = false;
        // Must come before any hashing: when done is set, the operation stays active and the
        // caller comes back with the same data, which would otherwise be hashed twice.
        CK_RV rv = p11_output_room(sign.signatureLength, pSignature, pulSignatureLen, &done);
        if (done)
            return rv;
        if (sign.hash) {
            // 64 bytes hold the longest digest C_SignInit admits, that of SHA-512.
            unsigned char digest[64];
            CK_ULONG digestLength = sizeof(digest);
            rv = hash_update(sign.hash.get(), pData, ulDataLen);
            if (rv == CKR_OK)
                rv = hash_final(&sign.hash, digest, &digestLength);
            if (rv != CKR_OK)
                p11_log("C_Sign()", "E: hash failed()");
            else
                rv = SignOnCard("C_Sign()", session, digest, digestLength, pSignature, pulSignatureLen);
        } else {
            rv = SignOnCard("C_Sign()", session, pData, ulDataLen, pSignature, pulSignatureLen);
        }
        // Reached after success and failure alike, so a failed signature needs a new C_SignInit.
        EndSign(session);
        return rv;
    });
}

CK_RV C_SignUpdate(CK_SESSION_HANDLE hSession, CK_BYTE_PTR pPart, CK_ULONG ulPartLen) {
    return p11_operation_call("C_SignUpdate()", hSession, tOperation::Sign, [&](tSession* session) -> CK_RV {
        if (pPart == nullptr && ulPartLen > 0)
            return CKR_ARGUMENTS_BAD;
        tSignData& sign = *session->sign;
        // Set before the part is looked at, so even an empty part rules out C_Sign for this
        // operation.
        sign.updateUsed = true;
        if (sign.hash) {
            if (hash_update(sign.hash.get(), pPart, ulPartLen) != CKR_OK) {
                p11_log("C_SignUpdate()", "E: hash_update failed");
                return CKR_FUNCTION_FAILED;
            }
            return CKR_OK;
        }
        // The first test keeps the sum in the second from wrapping around. With a 256-byte
        // signature and 200 bytes gathered, a part of 60 makes 260 and is refused, and the 200
        // bytes stay.
        if (ulPartLen > sign.signatureLength || sign.gathered.size() + ulPartLen > sign.signatureLength) {
            p11_log("C_SignUpdate()", "E: size not possible for signing");
            return CKR_DATA_LEN_RANGE;
        }
        // An empty part may come with a null pointer, which is kept out of the insert.
        if (ulPartLen > 0)
            sign.gathered.insert(sign.gathered.end(), pPart, pPart + ulPartLen);
        return CKR_OK;
    });
}

CK_RV C_SignFinal(CK_SESSION_HANDLE hSession, CK_BYTE_PTR pSignature, CK_ULONG_PTR pulSignatureLen) {
    return p11_operation_call("C_SignFinal()", hSession, tOperation::Sign, [&](tSession* session) -> CK_RV {
        if (pulSignatureLen == nullptr)
            return CKR_ARGUMENTS_BAD;
        tSignData& sign = *session->sign;
        bool done = false;
        // A length query has to leave before hash_final, which uses up the hash.
        CK_RV rv = p11_output_room(sign.signatureLength, pSignature, pulSignatureLen, &done);
        if (done)
            return rv;
        if (sign.hash) {
            unsigned char digest[64];
            CK_ULONG digestLength = sizeof(digest);
            if (hash_final(&sign.hash, digest, &digestLength) != CKR_OK) {
                // The hash is spent: the operation ends, as C_Sign's does.
                p11_log("C_SignFinal()", "E: hash_final failed()");
                EndSign(session);
                return CKR_FUNCTION_FAILED;
            }
            rv = SignOnCard("C_SignFinal()", session, digest, digestLength, pSignature, pulSignatureLen);
        } else {
            // The parts were only held to the signature length so far; cal_sign now applies the
            // limit with padding and the DigestInfo check to the joined data.
            std::vector<unsigned char> data(sign.gathered);
            rv = SignOnCard("C_SignFinal()", session, data.data(), data.size(), pSignature, pulSignatureLen);
        }
        EndSign(session);
        return rv;
    });
}
