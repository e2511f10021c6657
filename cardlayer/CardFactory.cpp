#include "cardlayer/CardFactory.h"

#include "cardlayer/CardLayerLog.h"
#include "cardlayer/Context.h"
#include "cardlayer/UnknownCard.h"
#include "common/MWException.h"

#include <chrono>
#include <memory>
#include <thread>

namespace Velna {

namespace {

// Disconnects a fresh connection on every way out, until a card object has taken it over.
class CConnectionGuard {
public:
    CConnectionGuard(CPCSC& oPCSC, tCardHandle hCard) : m_oPCSC(oPCSC), m_hCard(hCard) {}
    ~CConnectionGuard() {
        if (m_hCard == 0)
            return;
        try {
            m_oPCSC.Disconnect(m_hCard, DISCONNECT_LEAVE_CARD);
        } catch (...) {
            // The handle is released either way.
        }
    }
    CConnectionGuard(const CConnectionGuard&) = delete;
    CConnectionGuard& operator=(const CConnectionGuard&) = delete;
    void Release() { m_hCard = 0; }

private:
    CPCSC& m_oPCSC;
    tCardHandle m_hCard;
};

}  // namespace

CCard* CardFactoryConnect(const std::string& csReader, CContext* poContext) {
    CPCSC& oPCSC = poContext->m_oPCSC;
    if (poContext->m_ulConnectionDelay != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(poContext->m_ulConnectionDelay));

    // The card gets a context of its own, so that a PIN-pad wait or a long command on it never holds
    // up the shared context's reader listing and status queries, nor the other readers' cards. It is
    // released after the connection (declared before the guard below).
    auto poConnectionContext = std::make_unique<CConnectionContext>();
    tCardHandle hCard = 0;
    unsigned long ulProtocol = 0;
    try {
        hCard = oPCSC.Connect(*poConnectionContext, csReader, PCSC_SHARE_SHARED, PCSC_PROTOCOL_T0_OR_T1, &ulProtocol);
    } catch (const CMWException& e) {
        tErrorCode code = e.GetError();
        if (code == VELNA_ERR_NO_CARD)
            return nullptr;
        if (code == VELNA_ERR_CARD_COMM || code == VELNA_ERR_CANT_CONNECT)
            throw CMWException(code, __FILE__, __LINE__);
        throw;
    }
    if (hCard == 0)
        return nullptr;
    CConnectionGuard oConnection(oPCSC, hCard);

    CardLayerLog(CL_DEBUG, "Using Reader: %s", csReader.c_str());
    CByteArray oATR = oPCSC.GetATR(hCard);
    CardLayerLog(CL_DEBUG, "ATR input value: %s", oATR.ToString(true, false).c_str());

    CCard* poCard = QuarnCardGetInstance(oATR, 0, hCard, ulProtocol, poContext, nullptr);
    if (poCard == nullptr)
        poCard = new CUnknownCard(hCard, ulProtocol, poContext, nullptr);
    poCard->TakeConnectionContext(std::move(poConnectionContext));
    oConnection.Release();
    return poCard;
}

}  // namespace Velna
