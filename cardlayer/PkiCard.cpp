#include "cardlayer/PkiCard.h"

#include "cardlayer/CardLayerLog.h"
#include "cardlayer/PinWipe.h"
#include "cardlayer/PinpadGeneric.h"
#include "cardlayer/TransactionGuard.h"
#include "common/MWException.h"
#include "common/Util.h"

#include <algorithm>

namespace Velna {

namespace {

const unsigned long MAX_WRITE_LEN = 1000;
const unsigned long WRITE_CHUNK_LEN = 255;
const unsigned char GET_CHALLENGE_CLA = 0x80;
const unsigned long CHALLENGE_LEN = 8;

const unsigned long SW_OK = 0x9000;
const unsigned long SW_NOT_AUTHENTICATED = 0x6982;
const unsigned long SW_WRONG_OFFSET = 0x6B00;
const unsigned long SW_FILE_NOT_FOUND = 0x6A82;
const unsigned long SW_WRONG_P1P2 = 0x6A86;

const unsigned long TRIES_AFTER_SUCCESS = 3;

// Restores the card's class byte on every way out of a scope.
class CClassByteScope {
public:
    CClassByteScope(unsigned char& ucCLA, unsigned char ucTemporary) : m_ucCLA(ucCLA), m_ucSaved(ucCLA) {
        m_ucCLA = ucTemporary;
    }
    ~CClassByteScope() { m_ucCLA = m_ucSaved; }
    CClassByteScope(const CClassByteScope&) = delete;
    CClassByteScope& operator=(const CClassByteScope&) = delete;

private:
    unsigned char& m_ucCLA;
    unsigned char m_ucSaved;
};

bool IsUnblock(tPinOperation operation) { return operation == PIN_OP_UNBLOCK || operation == PIN_OP_UNBLOCK_NO_PUK; }

// Packs digits two to a byte, the first in the high half; an odd last digit takes the low half
// of the pad character.
void AppendBcd(CByteArray& block, const std::string& digits, unsigned char ucPad) {
    for (size_t i = 0; i < digits.size(); i += 2) {
        const unsigned char high = static_cast<unsigned char>(digits[i] - '0');
        const unsigned char low =
            i + 1 < digits.size() ? static_cast<unsigned char>(digits[i + 1] - '0') : (ucPad & 0x0F);
        block.Append(static_cast<unsigned char>((high << 4) | low));
    }
}

}  // namespace

CPkiCard::CPkiCard(tCardHandle hCard, unsigned long ulProtocol, CContext* poContext, GenericPinpad* poPinpad)
    : CCard(hCard, ulProtocol, poContext, poPinpad) {}

CPkiCard::~CPkiCard() = default;

void CPkiCard::SelectApplication(const CByteArray& oAID) {
    CTransactionGuard oLock(this);
    if (m_ulAppletState == 1)
        SelectApplet();
    CByteArray oResp = SendAPDU(0xA4, 0x04, 0x0C, oAID);
    if (SelectApplet()) {
        m_ulAppletState = 1;
        oResp = SendAPDU(0xA4, 0x04, 0x0C, oAID);
    }
    getSW12(oResp, SW_OK);
}

tFileInfo CPkiCard::SelectFile(const std::string& csPath, bool bReturnFileInfo) {
    const size_t len = csPath.size();
    if (len == 0 || len % 4 != 0)
        throw CMWException(VELNA_ERR_BAD_PATH, __FILE__, __LINE__);
    const unsigned char ucP2 = bReturnFileInfo ? 0x00 : 0x0C;
    const unsigned long ulLast = len / 2 - 2;
    const unsigned char fid[] = {Hex2Byte(csPath, ulLast), Hex2Byte(csPath, ulLast + 1)};

    CTransactionGuard oLock(this);
    if (m_ulAppletState == 1) {
        SelectApplet();
        SelectByPath(csPath, bReturnFileInfo);
        return tFileInfo();
    }
    const unsigned long ulSW12 = getSW12(SendAPDU(0xA4, 0x02, ucP2, CByteArray(fid, sizeof(fid))));
    if (ulSW12 == SW_FILE_NOT_FOUND || ulSW12 == SW_WRONG_P1P2) {
        if (len == 4)
            throw CMWException(CPCSC::SW12ToErr(ulSW12), __FILE__, __LINE__);
        SelectByPath(csPath, bReturnFileInfo);
    } else if (ulSW12 != SW_OK) {
        throw CMWException(CPCSC::SW12ToErr(ulSW12), __FILE__, __LINE__);
    }
    return tFileInfo();
}

CByteArray CPkiCard::SelectByPath(const std::string& csPath, bool bReturnFileInfo) {
    const unsigned char ucP2 = bReturnFileInfo ? 0x00 : 0x0C;
    CByteArray oPath;
    for (unsigned long i = 0; i < csPath.size() / 2; i++)
        oPath.Append(Hex2Byte(csPath, i));
    CByteArray oResp = SendAPDU(0xA4, 0x00, ucP2, oPath);
    if (SelectApplet()) {
        m_ulAppletState = 1;
        oResp = SendAPDU(0xA4, 0x80, ucP2, oPath);
    }
    getSW12(oResp, SW_OK);
    return oResp;
}

CByteArray CPkiCard::ReadBinary(unsigned long ulOffset, unsigned long ulLen) {
    return SendAPDU(0xB0, static_cast<unsigned char>(ulOffset >> 8), static_cast<unsigned char>(ulOffset), ulLen % 256);
}

CByteArray CPkiCard::UpdateBinary(unsigned long ulOffset, const CByteArray& oData) {
    return SendAPDU(0xD6, static_cast<unsigned char>(ulOffset >> 8), static_cast<unsigned char>(ulOffset), oData);
}

void CPkiCard::WriteUncachedFile(const std::string& csPath, unsigned long ulOffset, const CByteArray& oData) {
    CTransactionGuard oLock(this);
    SelectFile(csPath, true);
    const unsigned long ulSize = oData.Size();
    if (ulSize > MAX_WRITE_LEN)
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);

    for (unsigned long ulWritten = 0; ulWritten < ulSize;) {
        const unsigned long ulChunk = std::min(WRITE_CHUNK_LEN, ulSize - ulWritten);
        const unsigned long ulSW12 = getSW12(UpdateBinary(ulOffset + ulWritten, oData.GetBytes(ulWritten, ulChunk)));
        if (ulSW12 == SW_NOT_AUTHENTICATED)
            throw CNotAuthenticatedException(VELNA_ERR_NOT_AUTHENTICATED, 0);
        // A chunk past the end of the file was not written, the first or a later one: the data
        // does not fit the file.
        if (ulSW12 == SW_WRONG_OFFSET)
            throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
        if (ulSW12 != SW_OK)
            throw CMWException(CPCSC::SW12ToErr(ulSW12), __FILE__, __LINE__);
        ulWritten += ulChunk;
    }
    CardLayerLog(CL_INFO, "Written file %s to card", csPath.c_str());
}

CByteArray CPkiCard::GetRandom(unsigned long ulLen) {
    CTransactionGuard oLock(this);
    if (m_ulAppletState == 1)
        SelectApplet();
    CClassByteScope oClass(m_ucCLA, GET_CHALLENGE_CLA);
    CByteArray oRandom(ulLen);
    while (oRandom.Size() < ulLen) {
        const CByteArray oResp = SendAPDU(0x84, 0x00, 0x00, CHALLENGE_LEN);
        getSW12(oResp, SW_OK);
        const unsigned long ulGot = oResp.Size() - 2;
        if (ulGot == 0)
            throw CMWException(VELNA_ERR_CARD_COMM, __FILE__, __LINE__);
        oRandom.Append(oResp.GetBytes(), std::min(ulGot, ulLen - oRandom.Size()));
    }
    return oRandom;
}

bool CPkiCard::SelectApplet() { return false; }

CByteArray CPkiCard::Sign(const tPrivKey& key, const tPin& Pin, tSignAlgo algo, const CByteArray& oData) {
    CardLayerLog(CL_INFO, "PKiCard::Sign(): ask PIN and sign (key: ID=0x%0lx, algo=0x%0lx, %lu bytes input)", key.ulID,
                 algo, oData.Size());
    return SignInternal(key, algo, oData, &Pin);
}

unsigned char CPkiCard::PinUsage2Pinpad(const tPin& Pin, const tPrivKey*) {
    return static_cast<unsigned char>(Pin.ulID);
}

CByteArray CPkiCard::MakePinHeader(tPinOperation operation, const tPin& Pin, bool bNoNewPin, bool bPukVerified) {
    unsigned char ucINS = 0;
    switch (operation) {
    case PIN_OP_VERIFY:
        ucINS = 0x20;
        break;
    case PIN_OP_CHANGE:
        ucINS = 0x24;
        break;
    case PIN_OP_UNBLOCK:
    case PIN_OP_UNBLOCK_NO_PUK:
        ucINS = 0x2C;
        break;
    default:
        throw CMWException(VELNA_ERR_PIN_OPERATION, __FILE__, __LINE__);
    }
    unsigned char ucP1 = 0x00;
    if (bNoNewPin)
        ucP1 = bPukVerified ? 0x03 : 0x01;
    else if (bPukVerified && IsUnblock(operation))
        ucP1 = 0x02;
    const unsigned char header[] = {m_ucCLA, ucINS, ucP1, static_cast<unsigned char>(Pin.ulPinRef)};
    return CByteArray(header, sizeof(header));
}

CByteArray CPkiCard::MakePinBuf(const tPin& Pin, const std::string& csPin, bool bEmptyPin, bool bRightAlign) {
    const unsigned long ulLen = bEmptyPin && !bRightAlign ? 0 : static_cast<unsigned long>(csPin.size());
    if (!bEmptyPin) {
        if (Pin.ulMinLen != 0 && ulLen < Pin.ulMinLen) {
            CardLayerLog(CL_WARNING, "PIN length is %lu, should be at least %lu", ulLen, Pin.ulMinLen);
            throw CMWException(VELNA_ERR_PIN_FORMAT, __FILE__, __LINE__);
        }
        if (Pin.ulMaxLen != 0 && ulLen > Pin.ulMaxLen) {
            CardLayerLog(CL_WARNING, "PIN length is %lu, should be at most %lu", ulLen, Pin.ulMaxLen);
            throw CMWException(VELNA_ERR_PIN_FORMAT, __FILE__, __LINE__);
        }
    }
    for (unsigned long i = 0; i < ulLen; i++) {
        if (!IsDigit(csPin[i])) {
            CardLayerLog(CL_WARNING, "The PIN contains non-digit values");
            throw CMWException(VELNA_ERR_PIN_FORMAT, __FILE__, __LINE__);
        }
    }

    std::string csDigits = csPin.substr(0, ulLen);
    CWipeOnExit<std::string> oWipeDigits(csDigits);
    const unsigned long ulStored = Pin.ulStoredLen;
    CByteArray oBlock(std::max(ulStored, ulLen) + 1);
    switch (Pin.encoding) {
    case PIN_ENCODING_ASCII:
        // A value longer than the stored length (possible only without a maximum) goes as it is.
        if (bRightAlign) {
            for (unsigned long i = ulLen; i < ulStored; i++)
                oBlock.Append(Pin.ucPadChar);
            oBlock.Append(csDigits);
        } else {
            oBlock.Append(csDigits);
            for (unsigned long i = ulLen; i < ulStored; i++)
                oBlock.Append(Pin.ucPadChar);
        }
        break;
    case PIN_ENCODING_BCD:
        AppendBcd(oBlock, csDigits, Pin.ucPadChar);
        while (oBlock.Size() < ulStored)
            oBlock.Append(0xFF);
        break;
    case PIN_ENCODING_FORMAT2:
        oBlock.Append(static_cast<unsigned char>(0x20 + ulLen));
        AppendBcd(oBlock, csDigits, Pin.ucPadChar);
        while (oBlock.Size() < ulStored)
            oBlock.Append(0xFF);
        break;
    default:
        throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
    }
    return oBlock;
}

void CPkiCard::KeepPin(const tPin& Pin, const std::string& csValue) {
    auto it = m_verifiedPINs.find(Pin.ulID);
    if (it != m_verifiedPINs.end())
        WipeSecret(it->second);
    if (csValue.empty()) {
        if (it != m_verifiedPINs.end())
            m_verifiedPINs.erase(it);
        return;
    }
    m_verifiedPINs[Pin.ulID] = csValue;
}

bool CPkiCard::PinCmd(tPinOperation operation, const tPin& Pin, const std::string& csPin1, const std::string& csPin2,
                      unsigned long& ulRemaining, const tPrivKey* pKey, bool bShowDlg, void* wndGeometry,
                      unsigned long unblockFlags) {
    const bool bDefineNewPin = operation == PIN_OP_CHANGE || (unblockFlags & UNLOCK_FLAG_NEW_PIN) != 0;
    const bool bPukMerge = (unblockFlags & UNLOCK_FLAG_PUK_MERGE) != 0;
    const bool bPukVerified = (unblockFlags & UNLOCK_FLAG_PUK_VERIFIED) != 0;

    bool bAskPin = true;
    switch (operation) {
    case PIN_OP_VERIFY:
    case PIN_OP_CHANGE:
        bAskPin = csPin1.empty();
        break;
    case PIN_OP_UNBLOCK:
        bAskPin = !(!csPin1.empty() && !csPin2.empty() && !bPukMerge);
        break;
    case PIN_OP_UNBLOCK_NO_PUK:
        bAskPin = bDefineNewPin;
        break;
    default:
        break;  // asked, then refused by the dialog or by MakePinHeader before anything is sent
    }
    if (IsUnblock(operation) && bPukVerified && !csPin1.empty())
        bAskPin = false;
    const bool bUsePinpad = bAskPin && m_poPinpad != nullptr;

    for (;;) {
        CardLayerLog(CL_DEBUG, "DEBUG PinCmd: operation: %d, bUsePinpad:%d, bPukMerge: %d defineNewPin=%d",
                     static_cast<int>(operation), bUsePinpad, bPukMerge, bDefineNewPin);
        std::string csFirst, csSecond;
        CWipeOnExit<std::string> oWipeFirst(csFirst), oWipeSecond(csSecond);
        if (bAskPin && !bUsePinpad) {
            std::string csEntered1, csEntered2;
            CWipeOnExit<std::string> oWipe1(csEntered1), oWipe2(csEntered2);
            AskPinDialog(operation, Pin, csEntered1, csEntered2, pKey, wndGeometry);
            csFirst = operation == PIN_OP_UNBLOCK_NO_PUK ? csPin1 : csEntered1;
            if (bPukMerge)
                csFirst = csEntered1 + csPin1;
            csSecond = csEntered2;
        } else {
            csFirst = csPin1;
            csSecond = csPin2;
        }

        CByteArray oFirstBlock = MakePinBuf(Pin, csFirst, csFirst.empty(), bPukMerge);
        CByteArray oSecondBlock;
        CWipeOnExit<CByteArray> oWipeBlock1(oFirstBlock), oWipeBlock2(oSecondBlock);
        if (bDefineNewPin && !bPukVerified)
            oSecondBlock = MakePinBuf(Pin, csSecond, bUsePinpad, false);
        CByteArray oCmd(5 + oFirstBlock.Size() + oSecondBlock.Size());
        CWipeOnExit<CByteArray> oWipeCmd(oCmd);
        oCmd.Append(MakePinHeader(operation, Pin, IsUnblock(operation) && !bDefineNewPin, bPukVerified));
        oCmd.Append(static_cast<unsigned char>(oFirstBlock.Size() + oSecondBlock.Size()));
        oCmd.Append(oFirstBlock);
        oCmd.Append(oSecondBlock);

        CByteArray oResp;
        {
            CTransactionGuard oLock(this);
            if (!Pin.csPath.empty() && Pin.csPath != "3F00")
                SelectFile(Pin.csPath, false);
            if (bUsePinpad)
                oResp = m_poPinpad->PinCmd(operation, Pin, PinUsage2Pinpad(Pin, pKey), oCmd, ulRemaining, wndGeometry);
            else
                oResp = SendAPDU(oCmd);
        }

        const unsigned long ulSW12 = getSW12(oResp);
        bool bOK = false;
        if (ulSW12 == SW_OK) {
            bOK = true;
            ulRemaining = TRIES_AFTER_SUCCESS;
        } else if (ulSW12 == 0x6983 || ulSW12 == 0x6984 || (ulSW12 == 0x6402 && operation == PIN_OP_VERIFY)) {
            ulRemaining = 0;
        } else if ((ulSW12 & 0xFFF0) == 0x63C0) {
            ulRemaining = ulSW12 & 0x000F;
        } else {
            throw CMWException(CPCSC::SW12ToErr(ulSW12), __FILE__, __LINE__);
        }

        if (!bOK && !bShowDlg)
            return false;
        if (operation == PIN_OP_UNBLOCK)
            return bOK;
        if (bOK) {
            // Kept is what the PIN is now: the value verified or the new value set (none when it
            // was typed on the PIN pad). An unblock that kept the PIN leaves its kept value.
            if (operation == PIN_OP_VERIFY)
                KeepPin(Pin, csFirst);
            else if (bDefineNewPin)
                KeepPin(Pin, bPukVerified ? csFirst : csSecond);
            return true;
        }
        if (!bAskPin)
            return false;

        const std::wstring wsLabel = utilStringWiden(Pin.csLabel);
        const DlgRet ret = CPinDialogs::Current().BadPin(PinUsage2Dlg(Pin, pKey), wsLabel.c_str(),
                                                         static_cast<uint32_t>(ulRemaining), wndGeometry);
        CardLayerLog(CL_DEBUG, "DlgBadPin returned %d", static_cast<int>(ret));
        if (ret == DLG_CANCEL)
            throw CMWException(VELNA_ERR_PIN_CANCEL, __FILE__, __LINE__);
        if (ret != DLG_RETRY || ulRemaining == 0)
            return false;
    }
}

}  // namespace Velna
