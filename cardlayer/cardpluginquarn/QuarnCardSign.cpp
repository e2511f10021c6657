// The national card's signatures: the PIN of the key, MSE:SET and the PSO commands of each chip
// version.
#include "cardlayer/cardpluginquarn/KeepAliveThread.h"
#include "cardlayer/cardpluginquarn/QuarnCard.h"

#include "cardlayer/CardLayerLog.h"
#include "cardlayer/StatusWords.h"
#include "cardlayer/Context.h"
#include "cardlayer/PinWipe.h"
#include "cardlayer/TransactionGuard.h"
#include "common/MWException.h"

namespace Velna {

namespace {

// The MSE algorithm byte: the card wraps a bare hash of one of these lengths in its DigestInfo;
// anything else (a whole DigestInfo) it signs as given.
unsigned char MseAlgorithm(unsigned long ulInputLen) {
    switch (ulInputLen) {
    case 20:
        return 0x12;  // SHA-1
    case 32:
        return 0x42;  // SHA-256
    case 48:
        return 0x52;  // SHA-384
    case 64:
        return 0x62;  // SHA-512
    default:
        return 0x02;
    }
}

}  // namespace

void CQuarnCard::SetSecurityEnv(const tPrivKey& key, unsigned long /*algo*/, unsigned long ulInputLen) {
    m_ucCLA = 0x00;
    unsigned char ucKeyRef = static_cast<unsigned char>(key.ulKeyRef & 0xFF);
    if (m_ulChipVersion == 1)
        ucKeyRef |= 0x80;
    const unsigned char data[] = {0x80, 0x01, MseAlgorithm(ulInputLen), 0x84, 0x01, ucKeyRef};
    CByteArray oResp = SendAPDU(0x22, 0x41, 0xB6, CByteArray(data, sizeof(data)));
    getSW12(oResp, SW_OK);
}

void CQuarnCard::VerifyPinForSignature(const tPrivKey& key, const tPin& pin) {
    unsigned long ulRemaining = 0;
    bool bVerified = false;
    if (m_poContext->m_bSSO) {
        std::string csPin;
        CWipeOnExit<std::string> oWipePin(csPin);
        {
            std::lock_guard<std::mutex> lock(m_poContext->m_oKeptPinsLock);
            auto kept = m_verifiedPINs.find(pin.ulID);
            if (kept != m_verifiedPINs.end())
                csPin = kept->second;
        }
        if (!csPin.empty())
            CardLayerLog(CL_DEBUG, "Using cached pin for %s", pin.csLabel.c_str());
        bVerified = PinCmd(PIN_OP_VERIFY, pin, csPin, "", ulRemaining, &key, true, nullptr, 0);
    } else {
        // The PIN is always asked from the user; the session is kept alive meanwhile.
        CKeepAliveScope oKeepAlive(&m_poContext->m_oPCSC, m_hCard);
        bVerified = PinCmd(PIN_OP_VERIFY, pin, "", "", ulRemaining, &key, true, nullptr, 0);
    }
    if (!bVerified)
        throw CMWException(ulRemaining == 0 ? VELNA_ERR_PIN_BLOCKED : VELNA_ERR_PIN_BAD, __FILE__, __LINE__);
}

CByteArray CQuarnCard::ComputeSignature(const CByteArray& oData) {
    if (m_ulChipVersion == 1)
        return SendAPDU(0x2A, 0x9E, 0x9A, oData);

    // Chip version 0: PSO:HASH hands over the input, PSO:COMPUTE DIGITAL SIGNATURE signs it.
    CByteArray oHash(2 + oData.Size());
    oHash.Append(0x90);
    oHash.Append(static_cast<unsigned char>(oData.Size()));
    oHash.Append(oData);
    SendAPDU(0x2A, 0x90, 0xA0, oHash);

    CByteArray oResp = SendAPDU(0x2A, 0x9E, 0x9A, 0UL);
    unsigned long ulLen = oResp.Size();
    if (ulLen > 2 && oResp.GetByte(ulLen - 2) == 0x61) {
        unsigned char ucMore = oResp.GetByte(ulLen - 1);
        oResp.Chop(2);
        oResp.Append(SendAPDU(0xC0, 0x00, 0x00, static_cast<unsigned long>(ucMore == 0 ? 256 : ucMore)));
    }
    return oResp;
}

CByteArray CQuarnCard::SignInternal(const tPrivKey& key, unsigned long algo, const CByteArray& oData,
                                    const tPin* pPin) {
    CTransactionGuard oTransaction(this);
    m_ucCLA = 0x00;
    CardLayerLog(CL_DEBUG, "CQuarnCard::SignInternal called with algoID=%02lx and data length=%lu", algo, oData.Size());

    if (pPin != nullptr)
        VerifyPinForSignature(key, *pPin);
    SetSecurityEnv(key, algo, oData.Size());

    CByteArray oResp = ComputeSignature(oData);
    unsigned long ulSW12 = getSW12(oResp);
    CardLayerLog(CL_INFO, "Resp oResp PSO is: 0x%2lX", ulSW12);
    if (ulSW12 != SW_OK)
        throw CMWException(CPCSC::SW12ToErr(ulSW12), __FILE__, __LINE__);
    oResp.Chop(2);
    return oResp;
}

}  // namespace Velna
