// The blocks that a signature needs when the card cannot build them itself: the DER DigestInfo
// around a bare hash (RFC 8017, section 9.2) and the PKCS#1 v1.5 type-1 block that a raw RSA
// operation signs.
#ifndef JURN_CARDLAYER_SIGNATUREBLOCKS_H
#define JURN_CARDLAYER_SIGNATUREBLOCKS_H

#include "cardlayer/CardLayerConst.h"
#include "common/ByteArray.h"

namespace Velna {

// The DigestInfo of a hash: the header of the first hash flag set in the order MD5, SHA-1, SHA-256,
// SHA-384, SHA-512, RIPEMD-160, followed by the hash. With no hash flag, the data alone.
CByteArray MakeDigestInfo(tSignAlgo algo, const CByteArray& oHash);

// 00 01 FF..FF 00 DigestInfo, exactly ulKeyLenBytes long. VELNA_ERR_PARAM_RANGE when the
// DigestInfo is longer than the key length minus 11 (the padding needs at least 8 bytes of FF).
CByteArray MakePkcs1Block(const CByteArray& oDigestInfo, unsigned long ulKeyLenBytes);

// What a card is handed for a signature request (algo, data): the request itself when the card
// offers that flag; else the DigestInfo with the caller's flag when it offers SIGN_RSA_PKCS; else
// the PKCS#1 block with SIGN_RSA_RAW when it offers that. VELNA_ERR_CHECK when it offers none.
struct tCardSignInput {
    tSignAlgo algo;
    CByteArray data;
};
tCardSignInput CardSignInput(tSignAlgo supported, tSignAlgo algo, const CByteArray& oData, unsigned long ulKeyLenBytes);

}  // namespace Velna

#endif
