/*
 * Turns a signature request into something the card can process, doing as little of the work here
 * as the card's abilities allow. CardSignInput tries the request as it stands, then a DigestInfo
 * from MakeDigestInfo, then that DigestInfo padded by MakePkcs1Block for a raw RSA operation. The
 * functions keep no state.
 */
#include "cardlayer/SignatureBlocks.h"

#include "common/MWException.h"

namespace Velna {

namespace {

// The array has room for the longest header; a shorter one is filled up with zeros, so length says
// how many bytes count (18 of 19 for MD5).
struct tDigestInfoHeader {
    tSignAlgo algo;
    unsigned char header[19];
    unsigned long length;
};

// In the order in which MakeDigestInfo picks the first flag set.
const tDigestInfoHeader DIGEST_INFO_HEADERS[] = {
    {SIGN_MD5_RSA_PKCS,
     {0x30, 0x20, 0x30, 0x0C, 0x06, 0x08, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x02, 0x05, 0x05, 0x00, 0x04, 0x10},
     18},
    {SIGN_SHA1_RSA_PKCS,
     {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2B, 0x0E, 0x03, 0x02, 0x1A, 0x05, 0x00, 0x04, 0x14},
     15},
    {SIGN_SHA256_RSA_PKCS,
     {0x30, 0x31, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20},
     19},
    {SIGN_SHA384_RSA_PKCS,
     {0x30, 0x41, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02, 0x05, 0x00, 0x04, 0x30},
     19},
    {SIGN_SHA512_RSA_PKCS,
     {0x30, 0x51, 0x30, 0x0D, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03, 0x05, 0x00, 0x04, 0x40},
     19},
    // RIPEMD-160: algorithm identifier 1.3.36.3.2.1.
    {SIGN_RIPEMD160_RSA_PKCS,
     {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2B, 0x24, 0x03, 0x02, 0x01, 0x05, 0x00, 0x04, 0x14},
     15},
};

// 00 01, at least eight FF, 00.
const unsigned long PKCS1_OVERHEAD = 11;

}  // namespace

CByteArray MakeDigestInfo(tSignAlgo algo, const CByteArray& oHash) {
    for (const tDigestInfoHeader& entry : DIGEST_INFO_HEADERS) {
        if ((algo & entry.algo) != 0) {
            CByteArray oDigestInfo(entry.header, entry.length, entry.length + oHash.Size());
            oDigestInfo.Append(oHash);
            return oDigestInfo;
        }
    }
    return oHash;
}

CByteArray MakePkcs1Block(const CByteArray& oDigestInfo, unsigned long ulKeyLenBytes) {
    unsigned long ulDataLen = oDigestInfo.Size();
    // The first test protects the second: the lengths are unsigned, so a key length below 11 would
    // wrap to a huge limit. A 256-byte key takes at most 245 bytes.
    if (ulKeyLenBytes < PKCS1_OVERHEAD || ulDataLen > ulKeyLenBytes - PKCS1_OVERHEAD)
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    CByteArray oBlock(ulKeyLenBytes);
    oBlock.Append(0x00);
    oBlock.Append(0x01);
    // The 3 stands for the bytes 00, 01 and 00 around the padding. With a 256-byte key and a
    // 51-byte DigestInfo, 202 bytes of FF are added, and 2 + 202 + 1 + 51 gives 256.
    for (unsigned long i = 0; i < ulKeyLenBytes - 3 - ulDataLen; i++)
        oBlock.Append(0xFF);
    oBlock.Append(0x00);
    oBlock.Append(oDigestInfo);
    return oBlock;
}

tCardSignInput CardSignInput(tSignAlgo supported, tSignAlgo algo, const CByteArray& oData,
                             unsigned long ulKeyLenBytes) {
    if ((algo & supported) != 0)
        return {algo, oData};
    CByteArray oDigestInfo = MakeDigestInfo(algo, oData);
    // The caller's flag is kept although the data is now a DigestInfo; only the raw branch below
    // changes the flag.
    if ((supported & SIGN_RSA_PKCS) != 0)
        return {algo, oDigestInfo};
    // Only this branch uses the key length, so only here can a DigestInfo too long for the key
    // raise VELNA_ERR_PARAM_RANGE.
    if ((supported & SIGN_RSA_RAW) != 0)
        return {SIGN_RSA_RAW, MakePkcs1Block(oDigestInfo, ulKeyLenBytes)};
    throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
}

}  // namespace Velna
