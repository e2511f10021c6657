#include "cardlayer/Card.h"

#include "cardlayer/CardLayerLog.h"
#include "cardlayer/Context.h"
#include "cardlayer/PinWipe.h"
#include "cardlayer/TransactionGuard.h"
#include "common/MWException.h"

#include <algorithm>

namespace Velna {

namespace {

// A card that keeps answering 61xx or 6Cxx without data is broken: stop following it.
const int MAX_RESPONSE_RETRIES = 10;

[[noreturn]] void NotSupported(const char* file, long line) { throw CMWException(VELNA_ERR_NOT_SUPPORTED, file, line); }

bool IsWholeFile(unsigned long ulOffset, unsigned long ulMaxLen) {
    return ulOffset == 0 && ulMaxLen == FULL_FILE_LENGTH;
}

// Clears a flag on every way out of a scope.
class CFlagGuard {
public:
    explicit CFlagGuard(bool& bFlag) : m_bFlag(bFlag) { m_bFlag = true; }
    ~CFlagGuard() { m_bFlag = false; }
    CFlagGuard(const CFlagGuard&) = delete;
    CFlagGuard& operator=(const CFlagGuard&) = delete;

private:
    bool& m_bFlag;
};

}  // namespace

CCard::CCard(tCardHandle hCard, unsigned long ulProtocol, CContext* poContext, GenericPinpad* poPinpad)
    : m_hCard(hCard), m_ulProtocol(ulProtocol), m_poContext(poContext), m_poPinpad(poPinpad), m_oCache(poContext) {
    m_poContext->ListKeptPins(&m_verifiedPINs);
}

CCard::~CCard() {
    if (m_hCard != 0) {
        try {
            m_poContext->m_oPCSC.Disconnect(m_hCard, DISCONNECT_LEAVE_CARD);
        } catch (...) {
            // The card may already be gone; the handle is released either way.
        }
        m_hCard = 0;
    }
    m_poContext->UnlistKeptPins(&m_verifiedPINs);
}

void CCard::TakeConnectionContext(std::unique_ptr<CConnectionContext> poConnectionContext) noexcept {
    m_poConnectionContext = std::move(poConnectionContext);
}

void CCard::Disconnect(tDisconnectMode disconnectMode) {
    if (m_hCard == 0)
        return;
    tCardHandle hCard = m_hCard;
    m_hCard = 0;
    // Released on leaving, after the disconnection, whether or not that raises.
    std::unique_ptr<CConnectionContext> poConnectionContext = std::move(m_poConnectionContext);
    m_poContext->m_oPCSC.Disconnect(hCard, disconnectMode);
}

CByteArray CCard::GetATR() { return m_poContext->m_oPCSC.GetATR(m_hCard); }

CByteArray CCard::GetIFDVersion() { return m_poContext->m_oPCSC.GetIFDVersion(m_hCard); }

bool CCard::Status() {
    switch (m_poContext->m_oPCSC.HandleState(m_hCard)) {
    case CPCSC::HANDLE_ANSWERS:
        return true;
    case CPCSC::HANDLE_CARD_RESET:
        if (!RejoinAfterReset())
            return false;
        SelectAppletAfterReset();
        return true;
    default:
        return false;
    }
}

bool CCard::RejoinAfterReset() {
    // Another program reset the card: it is still the same card, and its other users carry on.
    if (!m_poContext->m_oPCSC.ReconnectAfterReset(m_hCard, &m_ulProtocol))
        return false;
    m_ulResetCount++;
    return true;
}

void CCard::SelectAppletAfterReset() {
    try {
        SelectApplet();
    } catch (const CMWException&) {
        // A card class without an applet, or one that selects it before each file anyway.
    }
}

bool CCard::IsPinpadReader() { return false; }

std::string CCard::GetSerialNr() {
    if (!m_bSerialNrString) {
        m_csSerialNr = GetSerialNrBytes().ToString(false, true);
        m_bSerialNrString = true;
    }
    return m_csSerialNr;
}

CByteArray CCard::GetSerialNrBytes() { NotSupported(__FILE__, __LINE__); }

std::string CCard::GetLabel() { return ""; }

void CCard::Lock() {
    if (m_ulLockCount > 0) {
        m_ulLockCount++;
        return;
    }
    CPCSC& oPCSC = m_poContext->m_oPCSC;
    try {
        oPCSC.BeginTransaction(m_hCard);
    } catch (const CMWException& e) {
        // The card was reset by another program since our last command: the service refuses every
        // call on this connection until it connects again. Then the command that takes this lock
        // finds the card as it expects it: in a transaction, its applet selected.
        if (e.GetError() != VELNA_ERR_CARD_RESET || !RejoinAfterReset())
            throw;
        oPCSC.BeginTransaction(m_hCard);
        m_ulLockCount = 1;
        SelectAppletAfterReset();
        return;
    }
    m_ulLockCount = 1;
}

void CCard::Unlock() {
    if (m_ulLockCount == 0) {
        CardLayerLog(CL_ERROR, "More Unlock()s then Lock()s called!!");
        return;
    }
    if (--m_ulLockCount == 0)
        m_poContext->m_oPCSC.EndTransaction(m_hCard);
}

void CCard::SelectApplication(const CByteArray&) { NotSupported(__FILE__, __LINE__); }

void CCard::setSSO(bool bSSO) { m_poContext->SetSingleSignOn(bSSO); }

CByteArray CCard::ReadFile(const std::string& csPath, unsigned long ulOffset, unsigned long ulMaxLen,
                           bool bDoNotCache) {
    tCacheInfo info = GetCacheInfo(csPath);
    switch (info.policy) {
    case CACHE_SIMPLE:
    case CACHE_CHECK_SERIAL:
        return ReadThroughCache(csPath, info, ulOffset, ulMaxLen, bDoNotCache);
    case CACHE_CHECK_DER_TAIL:
    case CACHE_CHECK_AT_OFFSET:
        return ReadCheckedCache(csPath, info, ulOffset, ulMaxLen, bDoNotCache);
    default:
        return ReadUncachedFile(csPath, ulOffset, ulMaxLen);
    }
}

// CACHE_SIMPLE and CACHE_CHECK_SERIAL: a cached copy is trusted (the latter only when it holds the
// card's serial number).
CByteArray CCard::ReadThroughCache(const std::string& csPath, const tCacheInfo& info, unsigned long ulOffset,
                                   unsigned long ulMaxLen, bool bDoNotCache) {
    bool bCheckSerial = info.policy == CACHE_CHECK_SERIAL;
    std::string csName = CCache::GetSimpleName(GetSerialNr(), csPath);
    bool bFound = false;
    bool bFromDisk = true;  // a disk hit goes into memory at once
    CByteArray oData = m_oCache.GetFile(csName, bFound, bFromDisk, bCheckSerial ? 0 : ulOffset,
                                        bCheckSerial ? FULL_FILE_LENGTH : ulMaxLen);
    if (bFound) {
        if (bCheckSerial && !SerialNrPresent(oData))
            throw CMWException(VELNA_CACHE_TAMPERED, __FILE__, __LINE__);
        CardLayerLog(CL_INFO, "   Read file %s (%lu bytes) from cache", csPath.c_str(), oData.Size());
        return bCheckSerial ? CCache::Slice(oData, ulOffset, ulMaxLen) : oData;
    }
    oData = ReadUncachedFile(csPath, ulOffset, ulMaxLen);
    if (!bDoNotCache && IsWholeFile(ulOffset, ulMaxLen)) {
        m_oCache.StoreFile(csName, oData);
        CardLayerLog(CL_INFO, "   Stored file %s to cache", csPath.c_str());
    }
    return oData;
}

// CACHE_CHECK_DER_TAIL and CACHE_CHECK_AT_OFFSET: a disk copy is compared with 16 bytes of the card
// before it is trusted; only a copy that passed (or that this object read itself) is kept in memory.
CByteArray CCard::ReadCheckedCache(const std::string& csPath, const tCacheInfo& info, unsigned long ulOffset,
                                   unsigned long ulMaxLen, bool bDoNotCache) {
    const unsigned long NO_POSITION = 0xFFFFFFFF;
    const unsigned long CHECK_LEN = 16;
    std::string csName = CCache::GetSimpleName(GetSerialNr(), csPath);
    bool bFound = false;
    bool bFromDisk = false;  // not into memory before the comparison has passed
    CByteArray oCached = m_oCache.GetFile(csName, bFound, bFromDisk, 0, FULL_FILE_LENGTH);

    if (bFound && !bFromDisk) {
        CardLayerLog(CL_INFO, "   Read file %s (%lu bytes) from memory cache", csPath.c_str(), oCached.Size());
        return CCache::Slice(oCached, ulOffset, ulMaxLen);
    }

    if (bFound) {
        unsigned long ulPos = NO_POSITION;
        unsigned long ulSize = oCached.Size();
        if (info.policy == CACHE_CHECK_AT_OFFSET) {
            ulPos = info.ulOffset;
        } else if (ulSize >= 5 && oCached.GetByte(0) == 0x30 && oCached.GetByte(1) == 0x82) {
            unsigned long ulTotal = oCached.GetByte(2) * 256UL + oCached.GetByte(3) + 4;
            if (ulTotal > CHECK_LEN)
                ulPos = ulTotal - CHECK_LEN;
        }
        if (ulPos != NO_POSITION) {
            if (CachedTailMatchesCard(csPath, oCached, ulPos, CHECK_LEN)) {
                CardLayerLog(CL_INFO, "   Read file %s (%lu bytes) from disk cache", csPath.c_str(), ulSize);
                m_oCache.StoreFileToMem(csName, oCached);
                return CCache::Slice(oCached, ulOffset, ulMaxLen);
            }
            CardLayerLog(CL_INFO, "   Cached file %s differs from the one on card, re-reading from card!",
                         csPath.c_str());
            try {
                m_oCache.Forget(csName);
            } catch (const CMWException&) {
                // A copy that cannot be deleted is still never trusted: it fails this check again.
            }
        }
    }

    CByteArray oData = ReadUncachedFile(csPath, ulOffset, ulMaxLen);
    if (!bDoNotCache && IsWholeFile(ulOffset, ulMaxLen)) {
        m_oCache.StoreFile(csName, oData);
        CardLayerLog(CL_INFO, "   (Re)stored file %s to cache", csPath.c_str());
    }
    return oData;
}

bool CCard::CachedTailMatchesCard(const std::string& csPath, const CByteArray& oCached, unsigned long ulPos,
                                  unsigned long ulLen) {
    // A copy too short for the place compared cannot be the file on the card: nothing to ask.
    const unsigned long ulSize = oCached.Size();
    if (ulPos >= ulSize || ulSize - ulPos < ulLen)
        return false;
    CByteArray oOnCard;
    try {
        oOnCard = ReadUncachedFile(csPath, ulPos, ulLen);
    } catch (const CMWException& e) {
        // The card refused the read (6B 00: the file on the card is shorter): the copy differs. Were
        // the card gone, the read of the whole file that follows says so.
        CardLayerLog(CL_INFO, "   Check read of %s failed (0x%0x)", csPath.c_str(),
                     static_cast<unsigned int>(e.GetError()));
        return false;
    }
    return oOnCard.Equals(oCached.GetBytes(ulPos, ulLen));
}

CByteArray CCard::ReadCachedFile(const std::string& /*csPath*/, const std::string& csName, bool& bFound,
                                 unsigned long ulOffset, unsigned long ulMaxLen, bool& bFromDisk) {
    bFromDisk = true;
    return m_oCache.GetFile(csName, bFound, bFromDisk, ulOffset, ulMaxLen);
}

bool CCard::SerialNrPresent(const CByteArray& oData) {
    CByteArray oSerial = GetSerialNrBytes();
    unsigned long ulSerialLen = oSerial.Size();
    unsigned long ulDataLen = oData.Size();
    if (ulSerialLen == 0 || ulDataLen < ulSerialLen)
        return false;
    const unsigned char* pData = oData.GetBytes();
    const unsigned char* pSerial = oSerial.GetBytes();
    for (unsigned long i = 0; i <= ulDataLen - ulSerialLen; i++) {
        if (std::equal(pSerial, pSerial + ulSerialLen, pData + i))
            return true;
    }
    return false;
}

void CCard::WriteFile(const std::string& csPath, unsigned long ulOffset, const CByteArray& oData) {
    WriteUncachedFile(csPath, ulOffset, oData);
    // The cached copy is stale now: the next read goes to the card.
    if (GetCacheInfo(csPath).policy == CACHE_SIMPLE)
        m_oCache.Forget(CCache::GetSimpleName(GetSerialNr(), csPath));
}

tCacheInfo CCard::GetCacheInfo(const std::string&) { return tCacheInfo(); }

void CCard::WriteUncachedFile(const std::string&, unsigned long, const CByteArray&) {
    NotSupported(__FILE__, __LINE__);
}

unsigned long CCard::PinStatus(const tPin&) { NotSupported(__FILE__, __LINE__); }

CByteArray CCard::RootCAPubKey() { NotSupported(__FILE__, __LINE__); }

bool CCard::Activate(const char*, CByteArray, bool) { NotSupported(__FILE__, __LINE__); }

unsigned long CCard::getActivateTriesLeft() { NotSupported(__FILE__, __LINE__); }

unsigned long CCard::getTriesLeftPuk(const tPin&) { NotSupported(__FILE__, __LINE__); }

bool CCard::unlockPIN(const tPin&, const tPin*, const char*, const char*, unsigned long&, unsigned long) {
    NotSupported(__FILE__, __LINE__);
}

bool CCard::PinCmd(tPinOperation, const tPin&, const std::string&, const std::string&, unsigned long&, const tPrivKey*,
                   bool, void*, unsigned long) {
    NotSupported(__FILE__, __LINE__);
}

DlgPinUsage CCard::PinUsage2Dlg(const tPin&, const tPrivKey*) { return DLG_PIN_UNKNOWN; }

tSignAlgo CCard::GetSupportedAlgorithms() { return 0; }

CByteArray CCard::Sign(const tPrivKey&, const tPin&, tSignAlgo, const CByteArray&) { NotSupported(__FILE__, __LINE__); }

CByteArray CCard::SignWithVerifiedPin(const tPrivKey&, tSignAlgo, const CByteArray&) {
    NotSupported(__FILE__, __LINE__);
}

CByteArray CCard::GetRandom(unsigned long) { NotSupported(__FILE__, __LINE__); }

CByteArray CCard::SendAPDU(const CByteArray& oCmdAPDU) {
    CTransactionGuard oTransaction(this);
    CWipedCommand oCmd(oCmdAPDU);
    CByteArray oResp = TransmitRecovering(oCmd.Get());
    for (int retry = 0; retry < MAX_RESPONSE_RETRIES && oResp.Size() == 2; retry++) {
        unsigned char sw1 = oResp.GetByte(0), sw2 = oResp.GetByte(1);
        if (sw1 == 0x61) {
            // The answer waits in the card: fetch it.
            const unsigned char getResponse[] = {m_ucCLA, 0xC0, 0x00, 0x00, sw2};
            oCmd.Set(CByteArray(getResponse, sizeof(getResponse)));
        } else if (sw1 == 0x6C) {
            // Wrong length: send the same command with the length the card asked for. Room for all
            // of it at once, so that no growth leaves a copy of the data behind.
            const CByteArray& oLast = oCmd.Get();
            CByteArray oRetry(oLast.Size() + 1);
            CWipeOnExit<CByteArray> oWipeRetry(oRetry);
            oRetry.Append(oLast.GetBytes(), std::min<unsigned long>(oLast.Size(), 4));
            oRetry.Append(sw2);
            if (oLast.Size() > 5)
                oRetry.Append(oLast.GetBytes() + 5, oLast.Size() - 5);
            oCmd.Set(oRetry);
        } else {
            break;
        }
        oResp = TransmitRecovering(oCmd.Get());
    }
    return oResp;
}

CByteArray CCard::TransmitRecovering(const CByteArray& oCmd) {
    CPCSC& oPCSC = m_poContext->m_oPCSC;
    long lRet = 0;
    try {
        return oPCSC.Transmit(m_hCard, oCmd, &lRet, m_ulProtocol);
    } catch (const CMWException& e) {
        if (m_bRecovering || !CPCSC::IsLostCommunication(lRet))
            throw;
        CMWException oLost(e);
        CFlagGuard oRecovering(m_bRecovering);
        oPCSC.Recover(m_hCard, &m_ulLockCount, &m_ulProtocol);
        if (!oPCSC.Status(m_hCard))
            throw CMWException(VELNA_ERR_NO_CARD, __FILE__, __LINE__);  // not recovered: the card has gone
        bool bReselected = false;
        try {
            bReselected = RestoreAfterRecovery(oCmd);
        } catch (const CMWException&) {
            bReselected = false;
        }
        // Without its applet (and file) selected again the card is not in the state the command expects.
        if (!bReselected)
            throw oLost;
        return oPCSC.Transmit(m_hCard, oCmd, nullptr, m_ulProtocol);
    }
}

bool CCard::RestoreAfterRecovery(const CByteArray&) { return SelectApplet(); }

CByteArray CCard::SendAPDU(unsigned char ucINS, unsigned char ucP1, unsigned char ucP2, const CByteArray& oData) {
    if (oData.Size() > 255)
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    // The data may be a PIN: the whole command fits the first allocation and is wiped after use.
    CByteArray oCmd(5 + oData.Size());
    CWipeOnExit<CByteArray> oWipeCmd(oCmd);
    oCmd.Append(m_ucCLA);
    oCmd.Append(ucINS);
    oCmd.Append(ucP1);
    oCmd.Append(ucP2);
    oCmd.Append(static_cast<unsigned char>(oData.Size()));
    oCmd.Append(oData);
    return SendAPDU(oCmd);
}

CByteArray CCard::SendAPDU(unsigned char ucINS, unsigned char ucP1, unsigned char ucP2, unsigned long ulOutLen) {
    // Le 00 asks for 256 bytes.
    if (ulOutLen > 256)
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    const unsigned char cmd[] = {m_ucCLA, ucINS, ucP1, ucP2, static_cast<unsigned char>(ulOutLen & 0xFF)};
    return SendAPDU(CByteArray(cmd, sizeof(cmd)));
}

void CCard::setPinpadHandler(GenericPinpad* poPinpad) { m_poPinpad = poPinpad; }

bool CCard::SelectApplet() { NotSupported(__FILE__, __LINE__); }

unsigned char CCard::Hex2Byte(const std::string& csHex, unsigned long ulIndex) {
    if (ulIndex >= csHex.size() / 2)
        throw CMWException(VELNA_ERR_BAD_PATH, __FILE__, __LINE__);
    return static_cast<unsigned char>(16 * Hex2Byte(csHex[2 * ulIndex]) + Hex2Byte(csHex[2 * ulIndex + 1]));
}

unsigned char CCard::Hex2Byte(char cHex) {
    if (cHex >= '0' && cHex <= '9')
        return static_cast<unsigned char>(cHex - '0');
    if (cHex >= 'A' && cHex <= 'F')
        return static_cast<unsigned char>(cHex - 'A' + 10);
    if (cHex >= 'a' && cHex <= 'f')
        return static_cast<unsigned char>(cHex - 'a' + 10);
    CardLayerLog(CL_ERROR, "Invalid hex character 0x%02X found", static_cast<unsigned char>(cHex));
    throw CMWException(VELNA_ERR_BAD_PATH, __FILE__, __LINE__);
}

CByteArray CCard::PathBytes(const std::string& csPath) {
    CByteArray oPath(csPath.size() / 2);
    for (unsigned long i = 0; i < csPath.size() / 2; i++)
        oPath.Append(Hex2Byte(csPath, i));
    return oPath;
}

bool CCard::IsDigit(char c) { return c >= '0' && c <= '9'; }

unsigned long CCard::getSW12(const CByteArray& oResp, unsigned long ulExpected) {
    unsigned long ulLen = oResp.Size();
    if (ulLen < 2) {
        CardLayerLog(CL_ERROR, "Only %lu byte(s) returned from the card", ulLen);
        throw CMWException(VELNA_ERR_CARD_COMM, __FILE__, __LINE__);
    }
    unsigned long ulSW12 = 256UL * oResp.GetByte(ulLen - 2) + oResp.GetByte(ulLen - 1);
    if (ulExpected != 0 && ulExpected != ulSW12) {
        CardLayerLog(CL_WARNING, "Card returned SW12 = %04lX, expected %04lX", ulSW12, ulExpected);
        throw CMWException(CPCSC::SW12ToErr(ulSW12), __FILE__, __LINE__);
    }
    return ulSW12;
}

}  // namespace Velna
