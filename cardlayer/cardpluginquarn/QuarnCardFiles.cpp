// The national card's file selection and reading, its cache rule per file and the root CA key.
#include "cardlayer/cardpluginquarn/QuarnCard.h"

#include "cardlayer/CardLayerLog.h"
#include "cardlayer/StatusWords.h"
#include "cardlayer/TransactionGuard.h"
#include "common/MWException.h"

namespace Velna {

namespace {

// The READ BINARY chunk: chip version 0 gives up to 256 bytes, chip version 1 231.
const unsigned long CHUNK_CHIP0 = 256;
const unsigned long CHUNK_CHIP1 = 231;
// READ BINARY offsets are 15 bits (a set high bit of P1 would name a short file identifier).
const unsigned long MAX_READ_OFFSET = 0x7FFF;

}  // namespace

CByteArray CQuarnCard::SelectByPath(const std::string& csPath, bool bReturnFileInfo) {
    if (m_ulChipVersion == 1)
        return SelectByPathV1(csPath, bReturnFileInfo);

    // Chip version 0 walks the path one file identifier at a time.
    CByteArray oPath = PathBytes(csPath);
    CByteArray oResp;
    for (unsigned long i = 0; i + 1 < oPath.Size(); i += 2) {
        oResp = SendAPDU(0xA4, 0x00, 0x0C, oPath.GetBytes(i, 2));
        getSW12(oResp, SW_OK);
    }
    return oResp;
}

CByteArray CQuarnCard::SelectByPathV1(const std::string& csPath, bool bReturnFileInfo) {
    SelectApplet();
    CByteArray oPath = PathBytes(csPath);
    const bool bFromMF = csPath.find("3F00") != std::string::npos;
    const unsigned char ucP1 = bFromMF && oPath.Size() == 4 ? 0x02 : 0x09;
    const unsigned char ucP2 = bReturnFileInfo ? 0x04 : 0x0C;
    // The path goes without its first file identifier when it names the master file: the path
    // "3F00" alone leaves no data, and the command then carries none.
    CByteArray oResp;
    if (bFromMF && oPath.Size() <= 2) {
        const unsigned char cmd[] = {m_ucCLA, 0xA4, ucP1, ucP2};
        oResp = SendAPDU(CByteArray(cmd, sizeof(cmd)));
    } else {
        oResp = SendAPDU(0xA4, ucP1, ucP2, bFromMF ? oPath.GetBytes(2) : oPath);
    }
    getSW12(oResp, SW_OK);
    return oResp;
}

CByteArray CQuarnCard::ReadUncachedFile(const std::string& csPath, unsigned long ulOffset, unsigned long ulMaxLen) {
    CByteArray oData;
    CTransactionGuard oTransaction(this);
    SelectFile(csPath, true);

    const unsigned long ulChunk = m_ulChipVersion == 1 ? CHUNK_CHIP1 : CHUNK_CHIP0;
    // The read advances by what the card returned, so a short answer (a 255-byte one, a chip 1
    // card answering 256 bytes) neither drops nor repeats bytes.
    unsigned long ulRead = 0;
    bool bFirstChunk = true;
    while (ulRead < ulMaxLen) {
        if (ulOffset + ulRead > MAX_READ_OFFSET)
            throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
        unsigned long ulRemaining = ulMaxLen - ulRead;
        // At most a chunk: Le 00 (256) on chip version 0; chip version 1 is asked for its 231 bytes
        // at once, since it answers a longer Le with 6C E7 and a second command.
        unsigned long ulLe = ulRemaining < ulChunk ? ulRemaining : ulChunk;
        CByteArray oResp = ReadBinary(ulOffset + ulRead, ulLe);
        unsigned long ulSW12 = getSW12(oResp);
        if (ulSW12 == SW_OK || (ulSW12 == SW_WRONG_OFFSET && !bFirstChunk)) {
            unsigned long ulGot = oResp.Size() - 2;
            if (ulGot > ulRemaining)
                ulGot = ulRemaining;  // never more than asked for
            oData.Append(oResp.GetBytes(), ulGot);
            ulRead += ulGot;
            // An answer shorter than a chunk is the file's end (6B 00 past the end is one too).
            if (oResp.Size() < ulChunk)
                break;
        } else if (ulSW12 == SW_NOT_AUTHENTICATED) {
            throw CNotAuthenticatedException(VELNA_ERR_NOT_AUTHENTICATED, 0);
        } else if (ulSW12 == SW_WRONG_OFFSET) {
            throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
        } else {
            throw CMWException(CPCSC::SW12ToErr(ulSW12), __FILE__, __LINE__);
        }
        bFirstChunk = false;
    }
    CardLayerLog(CL_INFO, "   Read file %s (%lu bytes) from card", csPath.c_str(), oData.Size());
    return oData;
}

tCacheInfo CQuarnCard::GetCacheInfo(const std::string& csPath) {
    tCacheInfo info;
    // The PKCS#15 files (EF.DIR, ODF, TokenInfo, PrKDF, CDF, AODF) and the security object are
    // written once, when the card is issued: every caller of the card reads them, so they are kept
    // as the identity files are.
    const size_t ID_LEN = 4;
    if (csPath.size() >= ID_LEN) {
        const std::string csId = csPath.substr(csPath.size() - ID_LEN);
        for (const char* staticId : {"2F00", "5031", "5032", "EF0D", "EF0E", "EF0F", "EF04"}) {
            if (csId == staticId) {
                info.policy = CACHE_SIMPLE;
                return info;
            }
        }
    }

    // Otherwise the rule looks only at the sum of the path's last two bytes.
    unsigned long ulBytes = csPath.size() / 2;
    unsigned long ulSum = 0;
    if (ulBytes >= 2)
        ulSum = Hex2Byte(csPath, ulBytes - 2) + Hex2Byte(csPath, ulBytes - 1);

    switch (ulSum) {
    case 240:  // ..EF01 photo
    case 241:  // ..EF02 identity
    case 251:
    case 257:
        info.policy = CACHE_SIMPLE;
        break;
    case 247:  // ..EF08 to ..EF11 certificates: checked against the card's last 16 bytes
    case 248:
    case 255:
    case 256:
        info.policy = CACHE_CHECK_DER_TAIL;
        break;
    default:
        info.policy = CACHE_NONE;
        break;
    }
    return info;
}

CByteArray CQuarnCard::RootCAPubKey() {
    if (m_cardType > CARD_KAL)
        throw CMWException(VELNA_ERR_CARDTYPE_UNKNOWN, __FILE__, __LINE__);
    // GET DATA of the root CA key (reference 44): modulus (81), then exponent (82).
    unsigned char cmd[] = {0x00, 0xCB, 0x00, 0xFF, 0x0A, 0xB6, 0x03, 0x83,
                           0x01, 0x44, 0x7F, 0x49, 0x02, 0x81, 0x00, 0x00};
    try {
        CByteArray oModulus = SendAPDU(CByteArray(cmd, sizeof(cmd)));
        getSW12(oModulus, SW_OK);
        oModulus.Chop(2);
        cmd[13] = 0x82;
        CByteArray oExponent = SendAPDU(CByteArray(cmd, sizeof(cmd)));
        getSW12(oExponent, SW_OK);
        oExponent.Chop(2);
        oModulus.Append(oExponent);
        return oModulus;
    } catch (const CMWException& e) {
        CardLayerLog(CL_ERROR, "Error in RootCAPubKey: Specific error code: %08x",
                     static_cast<unsigned int>(e.GetError()));
        throw;
    }
}

}  // namespace Velna
