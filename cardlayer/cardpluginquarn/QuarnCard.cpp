/*
 * Builds the card object for a card that was already probed: the answer-to-reset fixes the chip
 * version, the document kind the card type, and the TokenInfo file gives the serial number. The
 * constructor does this once, and the getters return the stored values without going to the card.
 * When the TokenInfo cannot be read, the object survives but its connection is dropped.
 * SelectApplet repeats the probe and changes none of these fields.
 */
#include "cardlayer/cardpluginquarn/QuarnCard.h"

#include "cardlayer/CardLayerLog.h"
#include "cardlayer/Context.h"
#include "common/MWException.h"

#include <cstring>

namespace Velna {

namespace {

const char* const TOKENINFO_PATH = "3F004F005032";
// The serial number: 8 bytes of the TokenInfo from offset 7.
const unsigned long SERIAL_OFFSET = 7;
const unsigned long SERIAL_LEN = 8;

const unsigned char ATR_CHIP1_VOB[] = {0x3B, 0xD8, 0x96, 0x00, 0x80, 0x31, 0xFE, 0x44, 0x00,
                                       0x53, 0x12, 0x00, 0x84, 0x0F, 0x90, 0x00, 0x1F};
const unsigned char ATR_CHIP1_KAL[] = {0x3B, 0xD8, 0x96, 0x00, 0x80, 0x31, 0xFE, 0x44, 0x00,
                                       0x53, 0x12, 0x10, 0x84, 0x0F, 0x90, 0x00, 0x0F};

bool AtrIs(const CByteArray& oATR, const unsigned char* atr, unsigned long len) {
    return oATR.Size() == len && std::memcmp(oATR.GetBytes(), atr, len) == 0;
}

}  // namespace

// All 17 bytes must match, so any other answer-to-reset, even a longer one with the same start,
// counts as version 0.
unsigned int QuarnChipVersion(const CByteArray& oATR) {
    return AtrIs(oATR, ATR_CHIP1_VOB, sizeof(ATR_CHIP1_VOB)) || AtrIs(oATR, ATR_CHIP1_KAL, sizeof(ATR_CHIP1_KAL)) ? 1
                                                                                                                  : 0;
}

CQuarnCard::CQuarnCard(tCardHandle hCard, unsigned long ulProtocol, CContext* poContext, const CByteArray& oATR,
                       int documentKind)
    : CPkiCard(hCard, ulProtocol, poContext, nullptr), m_ulChipVersion(QuarnChipVersion(oATR)) {
    m_ucCLA = 0x00;
    if (documentKind == DOCUMENT_VOB)
        m_cardType = CARD_VOB;
    else if (documentKind == DOCUMENT_KAL)
        m_cardType = CARD_KAL;
    CardLayerLog(CL_DEBUG, "Building new card object: chip_version=%u", m_ulChipVersion);
    // Comes after the chip version is set: file selection and the READ BINARY chunk (231 bytes on
    // version 1, 256 on version 0) depend on it.
    ReadTokenInfo();
}

CQuarnCard::~CQuarnCard() = default;

void CQuarnCard::ReadTokenInfo() {
    try {
        // From the card: the cache's names need the serial number that this file gives.
        const CByteArray oFile = ReadUncachedFile(TOKENINFO_PATH, 0, FULL_FILE_LENGTH);
        // Only this copy is trimmed; the cache gets oFile whole, last two bytes included.
        CByteArray oTokenInfo = oFile;
        m_ucCLA = 0x00;
        // At least 10 bytes pass: 8 are left once the last two are chopped, so offset 7 still
        // holds a byte.
        if (oTokenInfo.Size() <= SERIAL_OFFSET + 2)
            throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
        oTokenInfo.Chop(2);
        m_oSerialNr = oTokenInfo.GetBytes(SERIAL_OFFSET, SERIAL_LEN);
        m_oTokenInfo = oTokenInfo;
        // Later reads of the file (the PKCS#15 view, the application layer) are served from here.
        m_oCache.StoreFile(CCache::GetSimpleName(GetSerialNr(), TOKENINFO_PATH), oFile);
    } catch (const CMWException& e) {
        CardLayerLog(CL_CRITICAL, "Error reading Card Info (serial number): 0x%0x File: %s, Line:%ld",
                     static_cast<unsigned int>(e.GetError()), e.GetFile().c_str(), e.GetLine());
        // Nothing is rethrown, so the constructor completes and QuarnCardGetInstance returns this
        // object instead of nullptr.
        DisconnectQuietly();
    } catch (...) {
        CardLayerLog(CL_CRITICAL, "Error reading Card Info  (serial number): generic exception!");
        DisconnectQuietly();
    }
}

void CQuarnCard::DisconnectQuietly() {
    try {
        Disconnect(DISCONNECT_LEAVE_CARD);
    } catch (...) {
        // The handle is cleared either way; every later command fails on it.
    }
}

tCardType CQuarnCard::GetType() { return m_cardType; }

CByteArray CQuarnCard::GetSerialNrBytes() { return m_oSerialNr; }

CByteArray CQuarnCard::GetRawTokenInfo() { return m_oTokenInfo; }

bool CQuarnCard::SelectApplet() {
    // The kind found here is only logged; m_cardType keeps its value from construction.
    int documentKind = DOCUMENT_VOB;
    int found = ProbeQuarnApplet(m_poContext->m_oPCSC, m_hCard, m_ulProtocol, documentKind);
    CardLayerLog(CL_DEBUG, "CQuarnCard::SelectApplet result=%d for card_version=%d", found, documentKind);
    return found != 0;
}

tSignAlgo CQuarnCard::GetSupportedAlgorithms() {
    return SIGN_RSA_PKCS | SIGN_SHA1_RSA_PKCS | SIGN_SHA256_RSA_PKCS | SIGN_SHA384_RSA_PKCS | SIGN_SHA512_RSA_PKCS;
}

}  // namespace Velna
