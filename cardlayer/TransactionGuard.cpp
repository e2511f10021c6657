#include "cardlayer/TransactionGuard.h"

#include "cardlayer/Card.h"

namespace Velna {

CTransactionGuard::CTransactionGuard(CCard* poCard) : m_poCard(poCard) { m_poCard->Lock(); }

CTransactionGuard::CTransactionGuard(CPCSC* poPCSC, tCardHandle hCard) : m_poPCSC(poPCSC), m_hCard(hCard) {
    m_poPCSC->BeginTransaction(m_hCard);
}

CTransactionGuard::~CTransactionGuard() {
    try {
        if (m_poCard != nullptr)
            m_poCard->Unlock();
        else
            m_poPCSC->EndTransaction(m_hCard);
    } catch (...) {
        // Ending a transaction reports its failures in the log only; a destructor never raises.
    }
}

}  // namespace Velna
