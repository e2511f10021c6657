// Recognition of the national card: the applet probe and the card factory's hook.
#include "cardlayer/CardFactory.h"
#include "cardlayer/Context.h"
#include "cardlayer/StatusWords.h"
#include "cardlayer/cardpluginquarn/QuarnCard.h"
#include "common/MWException.h"
#include "common/Log.h"

#include <cstdio>
#include <memory>

namespace Velna {

const unsigned char QUARN_AID_VOB[7] = {0x60, 0x46, 0x32, 0xFF, 0x00, 0x55, 0x02};
const unsigned char QUARN_AID_KAL[7] = {0x60, 0x46, 0x32, 0xFF, 0x00, 0x55, 0x03};

namespace {

// A bare status word (no data) equal to ulSW12.
bool IsStatusWord(const CByteArray& oResp, unsigned long ulSW12) {
    return oResp.Size() == 2 && 256UL * oResp.GetByte(0) + oResp.GetByte(1) == ulSW12;
}

}  // namespace

int ProbeQuarnApplet(CPCSC& oPCSC, tCardHandle hCard, unsigned long ulProtocol, int& documentKind) {
    // SELECT by name, no Le: the applet answers with a bare status word.
    CByteArray oCmd(5 + sizeof(QUARN_AID_VOB));
    const unsigned char header[] = {0x00, 0xA4, 0x04, 0x00, sizeof(QUARN_AID_VOB)};
    oCmd.Append(header, sizeof(header));
    oCmd.Append(QUARN_AID_VOB, sizeof(QUARN_AID_VOB));
    documentKind = CQuarnCard::DOCUMENT_VOB;

    long lRet = 0;
    CByteArray oResp = oPCSC.Transmit(hCard, oCmd, &lRet, ulProtocol);
    if (IsStatusWord(oResp, SW_FILE_NOT_FOUND) || IsStatusWord(oResp, SW_WRONG_P1P2)) {
        oCmd.SetByte(QUARN_AID_KAL[sizeof(QUARN_AID_KAL) - 1], oCmd.Size() - 1);
        oResp = oPCSC.Transmit(hCard, oCmd, &lRet, ulProtocol);
        if (IsStatusWord(oResp, SW_OK))
            documentKind = CQuarnCard::DOCUMENT_KAL;
    }
    // Data in the answer means some other applet answered: not a national card.
    bool bFound = oResp.Size() == 2 && (oResp.GetByte(0) == SW1_RESPONSE_WAITING || oResp.GetByte(0) == SW1_OK);
    return bFound ? 1 : 0;
}

CCard* QuarnCardGetInstance(const CByteArray& oATR, unsigned long /*ulUnused*/, tCardHandle hCard,
                            unsigned long ulProtocol, CContext* poContext, GenericPinpad* /*poPinpad*/) {
    try {
        int documentKind = CQuarnCard::DOCUMENT_VOB;
        if (ProbeQuarnApplet(poContext->m_oPCSC, hCard, ulProtocol, documentKind) == 0)
            return nullptr;
        return new CQuarnCard(hCard, ulProtocol, poContext, oATR, documentKind);
    } catch (...) {
        MWLOG(LEV_ERROR, MOD_CARDLAYER, "Exception thrown in QuarnCardGetInstance()");
        return nullptr;
    }
}

}  // namespace Velna
