// CContext: what every reader, card, PIN-pad and PKCS#15 object of one card layer shares: the
// PC/SC access, the card-event threads, the single-sign-on flag and the connection delay. One lives
// inside each card layer and is lent by pointer.
#ifndef JURN_CARDLAYER_CONTEXT_H
#define JURN_CARDLAYER_CONTEXT_H

#include "cardlayer/PCSC.h"
#include "cardlayer/ThreadPool.h"

#include <atomic>

namespace Velna {

class CContext {
public:
    // Builds the PC/SC access (no service call yet) and reads the connection delay.
    CContext();
    // Stops and joins this context's event threads, then releases the PC/SC context. Event threads
    // of other card layers in the process are not touched.
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    CPCSC m_oPCSC;
    CThreadPool m_oThreadPool;
    std::atomic<bool> m_bSSO{false};    // single sign-on: the PIN is asked once per card
    unsigned long m_ulConnectionDelay;  // ms the card factory waits before each connection
};

}  // namespace Velna

#endif
