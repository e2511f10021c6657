// Recognition of the national card: the applet probe and the card factory's hook.
#include "cardlayer/CardFactory.h"
#include "cardlayer/Context.h"
#include "cardlayer/cardpluginquarn/QuarnCard.h"

#include "common/MWException.h"

#include <cstdio>
#include <memory>

namespace Velna {

const unsigned char QUARN_AID_VOB[7] = {0x60, 0x46, 0x32, 0xFF, 0x00, 0x55, 0x02};
const unsigned char QUARN_AID_KAL[7] = {0x60, 0x46, 0x32, 0xFF, 0x00, 0x55, 0x03};

namespace {

bool IsStatusWord(const CByteArray& oResp, unsigned char sw1, unsigned char sw2) {
    return oResp.Size() == 2 && oResp.GetByte(0) == sw1 && oResp.GetByte(1) == sw2;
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
    if (IsStatusWord(oResp, 0x6A, 0x82) || IsStatusWord(oResp, 0x6A, 0x86)) {
        oCmd.SetByte(QUARN_AID_KAL[sizeof(QUARN_AID_KAL) - 1], oCmd.Size() - 1);
        oResp = oPCSC.Transmit(hCard, oCmd, &lRet, ulProtocol);
        if (IsStatusWord(oResp, 0x90, 0x00))
            documentKind = CQuarnCard::DOCUMENT_KAL;
    }
    // Data in the answer means some other applet answered: not a national card.
    bool bFound = oResp.Size() == 2 && (oResp.GetByte(0) == 0x61 || oResp.GetByte(0) == 0x90);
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
        std::fprintf(stderr, "Exception thrown in QuarnCardGetInstance()\n");
        return nullptr;
    }
}

}  // namespace Velna
