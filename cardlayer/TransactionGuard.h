// CTransactionGuard: holds a card transaction for one scope and releases it on every path out,
// exceptions included.
#ifndef JURN_CARDLAYER_TRANSACTIONGUARD_H
#define JURN_CARDLAYER_TRANSACTIONGUARD_H

#include "cardlayer/PCSC.h"

namespace Velna {

class CCard;

class CTransactionGuard {
public:
    // Locks the card (nested); the destructor unlocks it.
    explicit CTransactionGuard(CCard* poCard);
    // Begins a transaction on a bare handle; the destructor ends it.
    CTransactionGuard(CPCSC* poPCSC, tCardHandle hCard);
    ~CTransactionGuard();
    CTransactionGuard(const CTransactionGuard&) = delete;
    CTransactionGuard& operator=(const CTransactionGuard&) = delete;

private:
    CCard* m_poCard = nullptr;
    CPCSC* m_poPCSC = nullptr;
    tCardHandle m_hCard = 0;
};

}  // namespace Velna

#endif
