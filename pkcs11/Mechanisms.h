// The module's mechanisms: the hash each one uses and the card's signature algorithm flag.
#ifndef JURN_PKCS11_MECHANISMS_H
#define JURN_PKCS11_MECHANISMS_H

#include "pkcs11/Cryptoki.h"

#include "cardlayer/CardLayerConst.h"
#include "common/Hash.h"

#include <memory>

namespace jurn_p11 {

struct tMechanism {
    CK_MECHANISM_TYPE type;
    bool hashed;  // a digest is made in the module (digest mechanisms, and hashed signatures)
    Velna::tHashAlgo algo;
    CK_ULONG hashLength;
    Velna::tSignAlgo signAlgo;
};

// The entry of a mechanism, or null.
const tMechanism* p11_find_mechanism(CK_MECHANISM_TYPE type);

// A started digest for a mechanism that has a hash; CKR_MECHANISM_INVALID otherwise.
CK_RV hash_init(CK_MECHANISM_TYPE type, std::unique_ptr<Velna::CHash>* hash, CK_ULONG* length);
CK_RV hash_update(Velna::CHash* hash, const unsigned char* data, CK_ULONG length);
// Finishes the digest into the buffer (room for the digest length) and frees the hash.
CK_RV hash_final(std::unique_ptr<Velna::CHash>* hash, unsigned char* out, CK_ULONG* length);

// The length query of an operation's output (digest or signature): a null buffer gives the length,
// a short one the length and CKR_BUFFER_TOO_SMALL; both set *done and leave the operation active.
// CKR_OK with *done false when the output fits.
CK_RV p11_output_room(CK_ULONG needed, const unsigned char* output, CK_ULONG* outputLength, bool* done);

}  // namespace jurn_p11

#endif
